/*
 * Drives the upload operations against FakeExecutor, whose SimState answers in place of the
 * device, and checks four things: the command codes sent in order, the values copied into a
 * TDevice_KSV50, the step callbacks, and the progress reports. UploadAll reads properties,
 * parameters, cards, names and the call table in a fixed order. The number of 0x36 name reads
 * follows the named flats and the number of 0x83 page reads follows the call-table size. Failures
 * are injected either by position in the send order (FailAt) or by command code (FailCode). They
 * must end the upload with a KeyedError, leave parts not yet read as the model held them, and
 * still close the progress with ProgressDone.
 */
#include "FakeExecutor.h"
#include "operations/Commands.h"
#include "operations/UploadOps.h"
#include "util/Errors.h"

#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;

// Start position of a 0x83 request as the number it carries (digit pairs).
int startPosOf(const TSentCmd &s)
{
    // Skips the first data byte and turns the next two into the start position.
    return DigitPairsToInt(s.Data.mid(1, 2));
}

// Starts from the defaults, empties every name, then names each listed flat "[100+flat]OwnerN".
// Flat 32 is stored at index 0 because 32 % 32 is 0. Call-table entry i gets user code 1000+i and
// room i % 32 + 1, so entry 31 goes to room 32.
SimState stateWith(const QList<int> &namedFlats, int callEntries)
{
    SimState s = SimState::Defaults();
    for (QByteArray &name : s.names)
        name.clear();
    for (int flat : namedFlats)
        s.names[flat % 32] =
            "[" + QByteArray::number(100 + flat) + "]Owner" + QByteArray::number(flat);
    s.callTable.clear();
    for (int i = 0; i < callEntries; ++i)
        s.callTable.append({QByteArray::number(1000 + i), i % 32 + 1});
    return s;
}

// Records every report the progress object sends. The callback captures this, so a copy of the
// struct would still report into the original's list.
struct ProgressLog {
    QList<TProgressReport> reports;
    TProgress progress{[this](const TProgressReport &r) { reports.append(r); }};
    // Counts the reports whose Step is -1, each taken as one advance of the bar.
    int advances() const
    {
        int n = 0;
        for (const TProgressReport &r : reports)
            n += r.Step == -1;
        return n;
    }
    // Status keys in the order reported, repeats kept.
    QStringList statusKeys() const
    {
        QStringList keys;
        for (const TProgressReport &r : reports) {
            if (r.Step == ProgressStatus)
                keys << r.StatusKey;
        }
        return keys;
    }
};
} // namespace

class TestUpload : public QObject {
    Q_OBJECT
private slots:
    // The command sequence of a full upload for different name lists and call
    // table sizes, and what lands in the model.
    void uploadAll_data()
    {
        QTest::addColumn<QList<int>>("namedFlats");
        QTest::addColumn<int>("callEntries");
        QTest::addColumn<QList<int>>("pageStarts");
        QTest::newRow("nothing stored") << QList<int>{} << 0 << QList<int>{};
        // Pages start every 7 entries: one entry or seven need a single page at 0, fifteen need
        // pages at 0, 7 and 14, thirty-two need five pages, and zero entries need no page.
        QTest::newRow("flat 32 and one entry") << QList<int>{32} << 1 << QList<int>{0};
        QTest::newRow("seven entries") << QList<int>{1, 2} << 7 << QList<int>{0};
        QTest::newRow("fifteen entries") << QList<int>{5, 17, 31} << 15 << QList<int>{0, 7, 14};
        QList<int> all;
        for (int i = 1; i <= 32; ++i)
            all << i;
        QTest::newRow("everything") << all << 32 << QList<int>{0, 7, 14, 21, 28};
    }
    void uploadAll()
    {
        QFETCH(QList<int>, namedFlats);
        QFETCH(int, callEntries);
        QFETCH(QList<int>, pageStarts);
        FakeExecutor fake;
        fake.State = stateWith(namedFlats, callEntries);
        TDevice_KSV50 device;
        ProgressLog log;
        QList<TUploadStep> steps;
        UploadAll(fake, device, log.progress, [&](TUploadStep s) { steps << s; });

        // Six commands always come first; then one 0x36 per named flat, the 0x84 count and one
        // 0x83 per page.
        QList<quint8> expected{0x31, 0x39, 0xC0, 0x36, 0x36, 0x34};
        for (int i = 0; i < namedFlats.size(); ++i)
            expected << 0x36;
        expected << 0x84;
        for (int i = 0; i < pageStarts.size(); ++i)
            expected << 0x83;
        QCOMPARE(fake.Codes(), expected);
        // Every command waits for a reply, with a timeout of 2000.
        for (const TSentCmd &s : fake.Sent) {
            QVERIFY(s.WantReturn);
            QCOMPARE(s.TimeOut, 2000);
        }
        // tags: frame type '0' / '1' with name-list address 161
        QCOMPARE(fake.Sent.at(3).Data, QByteArray("0\x30\xD1"));
        QCOMPARE(fake.Sent.at(4).Data, QByteArray("0\x31\xD1"));
        // one 0x36 per named flat, flat 32 asked as address 0
        for (int i = 0; i < namedFlats.size(); ++i) {
            const int flat = namedFlats.at(i);
            // Name reads start at index 6, after the six fixed commands; flat 32 is asked as 0x30,
            // the same as address 0.
            QCOMPARE(fake.Sent.at(6 + i).Data,
                     QByteArray("03") + char(0x30 + (flat == 32 ? 0 : flat)));
        }
        QList<int> starts;
        for (const TSentCmd &s : fake.Sent) {
            if (s.Code == 0x83)
                starts << startPosOf(s);
        }
        QCOMPARE(starts, pageStarts);

        // Names come back in flat order; the digits between the brackets become the room number
        // and the rest becomes the owner.
        QCOMPARE(device.NameList().size(), namedFlats.size());
        for (int i = 0; i < namedFlats.size(); ++i) {
            const int flat = namedFlats.at(i);
            QCOMPARE(device.NameList().at(i), TNameListItem(QString("Owner%1").arg(flat), flat,
                                                            QString::number(100 + flat)));
        }
        QCOMPARE(device.CallTableList().size(), callEntries);
        for (int i = 0; i < callEntries; ++i) {
            QCOMPARE(device.CallTableList().at(i).UserCode(), QByteArray::number(1000 + i));
            // Room addresses come back as two digits: room 5 gives "05".
            QCOMPARE(device.CallTableList().at(i).RoomAddr(),
                     QByteArray::number(i % 32 + 1).rightJustified(2, '0'));
        }

        // All seven steps are reported in this order even when the device holds nothing.
        QCOMPARE(steps, (QList<TUploadStep>{TUploadStep::DeviceProperty, TUploadStep::AdvParams,
                                            TUploadStep::CardInfo, TUploadStep::ProjectName,
                                            TUploadStep::DeviceName, TUploadStep::NameList,
                                            TUploadStep::CallTable}));
        // The bar maximum is 41 whatever is stored: the first report sets it at step 0, forty
        // single advances follow, and the last report is ProgressDone.
        QCOMPARE(log.reports.first().Maximum, 41);
        QCOMPARE(log.reports.first().Step, 0);
        QCOMPARE(log.advances(), 40);
        QCOMPARE(log.reports.last().Step, ProgressDone);
        // The property text is reported twice, followed by one status each for project name,
        // device name, names and call table.
        QCOMPARE(log.statusKeys(),
                 (QStringList{"APP_UploadingDevProperty", "APP_UploadingDevProperty",
                              "APP_UploadingProjectName", "APP_UploadingDeviceName",
                              "APP_UploadingNameList", "Uploading Call Table..."}));
    }

    // Each simulated value differs from the defaults, so a value the upload fails to copy shows as
    // a mismatch.
    void uploadCopiesDeviceValues()
    {
        FakeExecutor fake;
        SimState &s = fake.State;
        s.monTime = 45;
        s.cameraSwitchTime = 50;
        s.waitTime = 35;
        s.talkTime = 120;
        s.unlockTime = 7;
        s.monSpeak = 1;
        s.monUnlock = 3;
        s.unlockRelay = 1;
        s.ringNum = 4;
        s.toneSelect = 12;
        s.toneVolume = 15;
        s.language = 2;
        s.mrAddr = 4;
        s.unlockCode1 = "4321";
        s.inputMode = "22232222";
        s.totalCallCount = 17;
        s.projectName = "Tower A";
        s.deviceName = "Gate";
        s.masterAdd = 12345678;
        // One used card slot, which must give HaveAccess and a card count of 1.
        s.cardSlots[0] = SimCardSlot{SimCardSlot::Used, 42, 3};
        TDevice_KSV50 device;
        // Cleared first so the final check shows that the upload itself marks the model changed.
        device.SetDataChanged(false);
        TProgress progress;
        UploadAll(fake, device, progress);
        QCOMPARE(device.MonTime(), 45);
        QCOMPARE(device.CamSwitchTime(), 50);
        QCOMPARE(device.WaitTime(), 35);
        QCOMPARE(device.TalkTime(), 120);
        QCOMPARE(device.UnLockTime(), 7);
        QCOMPARE(device.MonSpeak(), 1);
        QCOMPARE(device.MonUnLock(), 3);
        QCOMPARE(device.UnLockRelay(), 1);
        QCOMPARE(device.RingNum(), 4);
        QCOMPARE(device.Model(), QString("KSV50"));
        QCOMPARE(device.Serial(), QString::fromLatin1(s.serial));
        // The standby voltage is only required to be positive.
        QVERIFY(device.StandbyVoltage() > 0);
        QCOMPARE(device.ToneSelect(), 12);
        QCOMPARE(device.ToneVoluem(), 15);
        QCOMPARE(device.Language(), 2);
        QCOMPARE(device.Unlockcode1(), QByteArray("4321"));
        QCOMPARE(device.InputMode(), QByteArray("22232222"));
        QCOMPARE(device.TotalCallCount(), 17);
        QCOMPARE(device.ProjectName(), QString("Tower A"));
        QCOMPARE(device.DeviceName(), QString("Gate"));
        QVERIFY(device.HaveAccess());
        QCOMPARE(device.CardCount(), 1);
        // The master add card shows as eight digits; the delete card stays at the default state's
        // value.
        QCOMPARE(device.MCard_Add(), QString("12345678"));
        QCOMPARE(device.MCard_Del(), QString("00000000"));
        QVERIFY(device.DataChanged());
    }

    // A failed step ends the upload; the values of earlier steps stay, later
    // ones keep what the model held.
    void failedStep_data()
    {
        QTest::addColumn<int>("failIndex");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("propertyCopied");
        QTest::addColumn<bool>("namesReplaced");
        const int timeOut = int(Outcome::TimeOut), broken = int(Outcome::NoReplyObject),
                  wrong = int(Outcome::WrongReply);
        // Sequence with flats 1, 2 named and 15 call-table entries:
        // 0 0x31, 1 0x39, 2 0xC0, 3 0x36, 4 0x36, 5 0x34, 6-7 0x36, 8 0x84, 9-11 0x83
        QTest::newRow("0x31 timed out") << 0 << timeOut << "APP_UploadFail" << false << false;
        // Failures of the first command leave MonTime unset, so MonTime arrives with the 0x31
        // reply.
        QTest::newRow("0x31 undecodable") << 0 << broken << "APP_UploadFail" << false << false;
        QTest::newRow("0x31 wrong class") << 0 << wrong << "APP_UploadFail" << false << false;
        QTest::newRow("0x39 timed out") << 1 << timeOut << "APP_UploadFail" << true << false;
        // Card-info failures raise APP_CommunicationFailure instead of APP_UploadFail, the same
        // key ReadCardInfo raises on its own.
        QTest::newRow("0xC0 timed out")
            << 2 << timeOut << "APP_CommunicationFailure" << true << false;
        QTest::newRow("0xC0 wrong class")
            << 2 << wrong << "APP_CommunicationFailure" << true << false;
        QTest::newRow("project name") << 3 << broken << "APP_UploadFail" << true << false;
        QTest::newRow("block name") << 4 << timeOut << "APP_UploadFail" << true << false;
        QTest::newRow("name map") << 5 << wrong << "APP_UploadFail" << true << false;
        QTest::newRow("second name") << 7 << timeOut << "APP_UploadFail" << true << false;
        // From index 8 on, the name list is already replaced, so names are stored only after every
        // name read has succeeded.
        QTest::newRow("call-table count") << 8 << timeOut << "APP_UploadFail" << true << true;
        QTest::newRow("call-table count wrong class")
            << 8 << wrong << "APP_UploadFail" << true << true;
        QTest::newRow("last call-table page") << 11 << broken << "APP_UploadFail" << true << true;
    }
    void failedStep()
    {
        QFETCH(int, failIndex);
        QFETCH(int, outcome);
        QFETCH(QString, key);
        QFETCH(bool, propertyCopied);
        QFETCH(bool, namesReplaced);
        FakeExecutor fake;
        // Flats 1 and 2 named and fifteen entries give the twelve-command sequence the data rows
        // index into.
        fake.State = stateWith({1, 2}, 15);
        fake.State.monTime = 77;
        // Fails only the command sent at this position.
        fake.FailAt[failIndex] = Outcome(outcome);
        TDevice_KSV50 device;
        QList<TNameListItem> oldNames{TNameListItem("Before", 9, "9")};
        device.SetNameList(oldNames);
        QList<TCallTableItem> oldCalls{TCallTableItem("55", "09")};
        device.SetCallTableList(oldCalls);
        ProgressLog log;
        try {
            UploadAll(fake, device, log.progress);
            QFAIL("the upload reported success");
        } catch (const KeyedError &e) {
            QCOMPARE(e.key(), key);
            // The error carries no suffix text.
            QCOMPARE(e.suffix(), QString());
        }
        // Nothing is sent after the failing command.
        QCOMPARE(fake.Sent.size(), failIndex + 1);
        QCOMPARE(device.MonTime() == 77, propertyCopied);
        QCOMPARE(device.NameList().size(), namesReplaced ? 2 : 1);
        QCOMPARE(device.CallTableList().size(), 1); // the call table is replaced only at the end
        // Progress is closed even when the upload fails.
        QCOMPARE(log.reports.last().Step, ProgressDone);
    }

    // ReadDeviceIdentity sends only 0x31 and takes serial and model from it, but not MonTime,
    // although the reply carries 77.
    void identityReadKeepsParameters()
    {
        FakeExecutor fake;
        fake.State.serial = "1203000999";
        fake.State.monTime = 77;
        TDevice_KSV50 device;
        device.SetMonTime(5);
        ReadDeviceIdentity(fake, device);
        QCOMPARE(fake.Codes(), QList<quint8>{0x31});
        QCOMPARE(device.Serial(), QString("1203000999"));
        QCOMPARE(device.Model(), QString("KSV50"));
        QCOMPARE(device.MonTime(), 5); // parameters are not touched

        // FailCode fails every command with that code, wherever it is sent.
        fake.FailCode[0x31] = Outcome::TimeOut;
        try {
            ReadDeviceIdentity(fake, device);
            QFAIL("a failed read reported success");
        } catch (const KeyedError &e) {
            QCOMPARE(e.key(), QString("APP_UploadFail"));
        }
    }

    // With no names stored only the 0x34 map is sent, yet the bar still advances 34 times, so the
    // bar does not depend on how many names exist.
    void nameListBarAdvancesWithoutNames()
    {
        FakeExecutor fake;
        fake.State = stateWith({}, 0);
        TDevice_KSV50 device;
        ProgressLog log;
        UploadNameList(fake, device, log.progress);
        QCOMPARE(fake.Codes(), QList<quint8>{0x34});
        QCOMPARE(log.advances(), 34);
        QVERIFY(device.NameList().isEmpty());
    }

    // The map holds 32 characters, '1' for each named flat at index flat-1; flat 32 is at index 31
    // although the state stores it at index 0.
    void readNameListMap()
    {
        FakeExecutor fake;
        fake.State = stateWith({1, 32}, 0);
        QByteArray expected(32, '0');
        expected[0] = '1';
        expected[31] = '1';
        QCOMPARE(ReadNameListMap(fake), expected);
    }

    void nameText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("roomNo");
        QTest::addColumn<QString>("owner");
        // The first character can be anything; the room runs up to the first ']' and everything
        // after it is the owner. Without a ']' the whole text is the owner, and a later ']' stays
        // in the owner.
        QTest::newRow("room and name") << "[101]Office"
                                       << "101"
                                       << "Office";
        QTest::newRow("any opening character") << "(7]Lee"
                                               << "7"
                                               << "Lee";
        QTest::newRow("no bracket") << "Caretaker"
                                    << ""
                                    << "Caretaker";
        QTest::newRow("empty room") << "[]Name"
                                    << ""
                                    << "Name";
        QTest::newRow("bracket first") << "]Name"
                                       << ""
                                       << "Name";
        QTest::newRow("second bracket kept") << "[1]a]b"
                                             << "1"
                                             << "a]b";
        QTest::newRow("empty text") << ""
                                    << ""
                                    << "";
    }
    void nameText()
    {
        QFETCH(QString, text);
        QFETCH(QString, roomNo);
        QFETCH(QString, owner);
        // The address passed in is kept as it is, whatever the text holds.
        QCOMPARE(NameListItemFromText(text, 32), TNameListItem(owner, 32, roomNo));
    }

    // A count of zero ends the call-table read after 0x84, with no page requests.
    void callTableCountZeroSendsNoPage()
    {
        FakeExecutor fake;
        fake.State = stateWith({}, 0);
        TDevice_KSV50 device;
        TProgress progress;
        UploadCallTable(fake, device, progress);
        QCOMPARE(fake.Codes(), QList<quint8>{0x84});
        QVERIFY(device.CallTableList().isEmpty());
    }

    void readCardInfoFailure_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("timed out") << int(Outcome::TimeOut);
        QTest::newRow("undecodable") << int(Outcome::NoReplyObject);
        QTest::newRow("wrong class") << int(Outcome::WrongReply);
    }
    void readCardInfoFailure()
    {
        QFETCH(int, outcome);
        FakeExecutor fake;
        fake.FailCode[0xC0] = Outcome(outcome);
        QVERIFY_THROWS_EXCEPTION(KeyedError, ReadCardInfo(fake));
        // Called again because the macro above checks only the type; catching the error here lets
        // the key be compared.
        try {
            ReadCardInfo(fake);
        } catch (const KeyedError &e) {
            QCOMPARE(e.key(), QString("APP_CommunicationFailure"));
        }
    }
};

QTEST_GUILESS_MAIN(TestUpload)
#include "tst_upload.moc"
