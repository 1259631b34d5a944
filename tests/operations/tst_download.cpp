#include "FakeExecutor.h"
#include "operations/DownloadOps.h"
#include "util/Errors.h"

#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;

struct StepCounter {
    int advances = 0;
    TProgress progress{[this](const TProgressReport &r) { advances += r.Step == -1; }};
};

QString downloadError(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const KeyedError &e) {
        return e.key() + e.suffix();
    }
    return {};
}
} // namespace

class TestDownload : public QObject {
    Q_OBJECT
private slots:
    void basicParameters()
    {
        FakeExecutor fake;
        TDevice_KSV50 device;
        device.SetMonTime(30);
        device.SetCamSwitchTime(40);
        device.SetWaitTime(30);
        device.SetTalkTime(60);
        device.SetUnLockTime(1);
        device.SetMonSpeak(0);
        device.SetMonUnLock(0);
        device.SetUnLockRelay(0);
        device.SetRingNum(1);
        DownloadParams(fake, device);
        QCOMPARE(fake.Codes(), QList<quint8>{0x30});
        QCOMPARE(fake.Sent.at(0).Data, QByteArray::fromHex("3130603070306030903130303031"));
        QCOMPARE(fake.Sent.at(0).TimeOut, 2000);
        QVERIFY(!fake.Sent.at(0).WantReturn);
        QCOMPARE(fake.State.cameraSwitchTime, 40);
        QCOMPARE(fake.State.talkTime, 60);
    }

    void advancedParameters()
    {
        FakeExecutor fake;
        TDevice_KSV50 device;
        device.SetToneSelect(12);
        device.SetToneVoluem(15);
        device.SetTimeMode(1);
        device.SetUnlockcode1("1111");
        device.SetUnlockcode2("2222");
        device.SetInputMode("22232222");
        device.SetRoomTableMode(1);
        DownloadAdvParams(fake, device);
        QCOMPARE(fake.Codes(), QList<quint8>{0x40});
        const QByteArray data = fake.Sent.at(0).Data;
        QCOMPARE(data.size(), 35);
        QCOMPARE(data.at(0), '1');
        QVERIFY(!fake.Sent.at(0).WantReturn);
        QCOMPARE(fake.State.toneSelect, 12);
        QCOMPARE(fake.State.toneVolume, 15);
        QCOMPARE(fake.State.unlockCode1, QByteArray("1111"));
        QCOMPARE(fake.State.inputMode, QByteArray("22232222"));
        QCOMPARE(fake.State.roomTableMode, 1);
    }

    // A device file has no unlock codes: the door station's own go back to it.
    void advancedParametersFromFileKeepDeviceCodes()
    {
        FakeExecutor fake;
        fake.State.roomTableMode = 1;
        TDevice_KSV50 device; // as loaded from a file: empty codes
        device.SetToneVoluem(15);
        DownloadFileAdvParams(fake, device);
        QCOMPARE(fake.Codes(), (QList<quint8>{0x39, 0x40}));
        QCOMPARE(fake.State.toneVolume, 15);
        QCOMPARE(fake.State.unlockCode1, QByteArray("1234"));
        QCOMPARE(fake.State.unlockCode2, QByteArray("5678"));
        QCOMPARE(fake.State.inputMode, QByteArray("00000000"));
        QCOMPARE(fake.State.roomTableMode, 1);
    }

    void parameterFailure_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("basic") << 0;
        QTest::newRow("advanced") << 1;
    }
    void parameterFailure()
    {
        QFETCH(int, which);
        FakeExecutor fake;
        fake.FailAt[0] = Outcome::TimeOut;
        TDevice_KSV50 device;
        device.SetUnlockcode1("1111");
        device.SetUnlockcode2("2222");
        QCOMPARE(downloadError([&] {
                     which == 0 ? DownloadParams(fake, device) : DownloadAdvParams(fake, device);
                 }),
                 QString("APP_DownloadFail"));
    }

    void tags()
    {
        FakeExecutor fake;
        TDevice_KSV50 device;
        device.SetProjectName("AB");
        device.SetDeviceName("Gate 2");
        DownloadTags(fake, device);
        QCOMPARE(fake.Codes(), (QList<quint8>{0x33, 0x33}));
        QCOMPARE(fake.Sent.at(0).Data, QByteArray::fromHex("30304142"));
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("01Gate 2"));
        QCOMPARE(fake.State.projectName, QByteArray("AB"));
        QCOMPARE(fake.State.deviceName, QByteArray("Gate 2"));
    }

    void emptyTagsAreSent()
    {
        FakeExecutor fake;
        TDevice_KSV50 device;
        DownloadTags(fake, device);
        QCOMPARE(fake.Sent.at(0).Data, QByteArray("00"));
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("01"));
        QCOMPARE(fake.State.projectName, QByteArray());
    }

    void failedProjectNameKeepsBlockName()
    {
        FakeExecutor fake;
        fake.FailAt[0] = Outcome::TimeOut;
        TDevice_KSV50 device;
        QCOMPARE(downloadError([&] { DownloadTags(fake, device); }), QString("APP_DownloadFail"));
        QCOMPARE(fake.Sent.size(), 1);
    }

    // Only entries with both room number and name are sent; flat 32 as 0.
    void nameList()
    {
        FakeExecutor fake;
        TDevice_KSV50 device;
        QList<TNameListItem> names{TNameListItem("SMITH", 32, "101"),
                                   TNameListItem("No Room", 3, ""), TNameListItem("", 4, "404"),
                                   TNameListItem("ABCDEFGHIJKLMNOPQRST", 5, "101"),
                                   TNameListItem("Lee", 6, "6")};
        device.SetNameList(names);
        StepCounter steps;
        DownloadNameList(fake, device, steps.progress);
        QCOMPARE(fake.Codes(), (QList<quint8>{0x35, 0x33, 0x33, 0x33}));
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("030[101]SMITH"));
        QCOMPARE(fake.Sent.at(2).Data, QByteArray("035[101]ABCDEFGHIJKLMNO"));
        QCOMPARE(fake.Sent.at(3).Data, QByteArray("036[6]Lee"));
        for (const TSentCmd &s : fake.Sent) {
            QCOMPARE(s.TimeOut, 5000);
            QVERIFY(!s.WantReturn);
        }
        QCOMPARE(steps.advances, 1 + 5);
        QCOMPARE(fake.State.names[0], QByteArray("[101]SMITH"));
        QVERIFY(fake.State.names[3].isEmpty());
    }

    // Pages of 7 from position 1; the bar advances before every page and once
    // more when the list is done.
    void callTable_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<QList<int>>("counts");
        QTest::newRow("none") << 0 << QList<int>{} << QList<int>{};
        QTest::newRow("one") << 1 << QList<int>{1} << QList<int>{1};
        QTest::newRow("seven") << 7 << QList<int>{1} << QList<int>{7};
        QTest::newRow("fifteen") << 15 << QList<int>{1, 8, 15} << QList<int>{7, 7, 1};
        QTest::newRow("thirty-two")
            << 32 << QList<int>{1, 8, 15, 22, 29} << QList<int>{7, 7, 7, 7, 4};
    }
    void callTable()
    {
        QFETCH(int, entries);
        QFETCH(QList<int>, starts);
        QFETCH(QList<int>, counts);
        FakeExecutor fake;
        TDevice_KSV50 device;
        QList<TCallTableItem> items;
        for (int i = 0; i < entries; ++i)
            items.append(TCallTableItem(QByteArray::number(200 + i),
                                        QByteArray::number(i % 32 + 1).rightJustified(2, '0')));
        device.SetCallTableList(items);
        StepCounter steps;
        DownloadCallTable(fake, device, steps.progress);
        QCOMPARE(fake.Sent.first().Code, quint8(0x85));
        QList<int> sentStarts, sentCounts;
        for (const TSentCmd &s : fake.Sent.mid(1)) {
            QCOMPARE(s.Code, quint8(0x82));
            QCOMPARE(s.TimeOut, 5000);
            sentStarts << DigitPairsToInt(s.Data.mid(1, 2));
            sentCounts << s.Data.at(3) - 0x30;
            QCOMPARE(s.Data.size(), 4 + 11 * sentCounts.last());
        }
        QCOMPARE(sentStarts, starts);
        QCOMPARE(sentCounts, counts);
        QCOMPARE(steps.advances, starts.size() + 1);
        QCOMPARE(fake.State.callTable.size(), entries);
        for (int i = 0; i < entries; ++i)
            QCOMPARE(fake.State.callTable.at(i).userCode, QByteArray::number(200 + i));
    }

    void roomTableFailureStopsAtTheFailedCommand_data()
    {
        QTest::addColumn<int>("failIndex");
        QTest::newRow("0x35") << 0;
        QTest::newRow("a name entry") << 1;
        QTest::newRow("0x85") << 3;
        QTest::newRow("second 0x82 page") << 5;
    }
    void roomTableFailureStopsAtTheFailedCommand()
    {
        QFETCH(int, failIndex);
        FakeExecutor fake;
        fake.FailAt[failIndex] = Outcome::TimeOut;
        TDevice_KSV50 device;
        QList<TNameListItem> names{TNameListItem("A", 1, "1"), TNameListItem("B", 2, "2")};
        device.SetNameList(names);
        QList<TCallTableItem> items;
        for (int i = 0; i < 10; ++i)
            items.append(TCallTableItem(QByteArray::number(i), "01"));
        device.SetCallTableList(items);
        QList<TProgressReport> reports;
        TProgress progress([&](const TProgressReport &r) { reports << r; });
        // 0 0x35, 1-2 0x33, 3 0x85, 4-5 0x82
        QCOMPARE(downloadError([&] { DownloadRoomTable(fake, device, progress); }),
                 QString("APP_DownloadFail"));
        QCOMPARE(fake.Sent.size(), failIndex + 1);
        QCOMPARE(reports.first().Maximum, 35);
        QCOMPARE(reports.last().Step, ProgressDone);
    }

    void roomTableSequence()
    {
        FakeExecutor fake;
        TDevice_KSV50 device;
        QList<TCallTableItem> items{TCallTableItem("7", "07")};
        device.SetCallTableList(items);
        int advances = 0;
        TProgress progress([&](const TProgressReport &r) { advances += r.Step == -1; });
        DownloadRoomTable(fake, device, progress);
        QCOMPARE(fake.Codes(), (QList<quint8>{0x35, 0x85, 0x82}));
        // two collections, 0x35, the name list step, two pages checks, call-table step
        QCOMPARE(advances, 2 + 1 + 1 + 2 + 1);
    }
};

QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
