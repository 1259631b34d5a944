/*
 * Exercises the download operations that send a door station's parameters, tags, name list and
 * call table through a FakeExecutor. The executor records every sent command in Sent and keeps a
 * simulated device in State. Each test fills a TDevice_KSV50, calls one Download function, then
 * checks the recorded codes, payloads, timeouts and reply flags together with the state the
 * commands left behind. Injected failures must surface as a KeyedError reading APP_DownloadFail.
 * Values that a command cannot carry must be refused as a TextError before anything is sent.
 */
#include "FakeExecutor.h"
#include "operations/DownloadOps.h"
#include "util/CodePage.h"
#include "util/Errors.h"

#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;

// Counts bar advances: each report whose Step is -1 adds one, because the bool comparison converts
// to 0 or 1. The lambda captures this, so the counter is used in place and never copied while
// progress is in use.
struct StepCounter {
    int advances = 0;
    TProgress progress{[this](const TProgressReport &r) { advances += r.Step == -1; }};
};

// Returns the key plus suffix of the KeyedError that fn throws, or an empty string when fn returns
// normally; any other exception type passes on to the test framework.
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
    // Basic parameters go out as a single 0x30 command with a 2000 ms timeout and no reply wanted.
    // The payload is compared byte for byte, and the simulated state must then hold the camera
    // switch and talk times.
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

    // Advanced parameters travel in one 0x40 command of 35 bytes beginning with the character '1'.
    // The simulated state must then hold each value that was set.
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
        // The simulator starts in room table mode 1. A 0x39 command precedes the 0x40, and
        // afterwards the unlock codes and input mode are the simulator's own values rather than
        // the file's empty ones, while the file's volume is applied and the room table mode is
        // unchanged.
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

    // Row 0 runs DownloadParams and row 1 DownloadAdvParams; each sends a single command, so a
    // timeout there must become APP_DownloadFail.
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
        // FailAt is keyed by the index of the sent command, so index 0 makes the very first
        // command time out.
        fake.FailAt[0] = Outcome::TimeOut;
        TDevice_KSV50 device;
        device.SetUnlockcode1("1111");
        device.SetUnlockcode2("2222");
        QCOMPARE(downloadError([&] {
                     which == 0 ? DownloadParams(fake, device) : DownloadAdvParams(fake, device);
                 }),
                 QString("APP_DownloadFail"));
    }

    // Tags go out as two 0x33 commands, the project name first and then the device name. The
    // second payload shows the form: a two-character index ("01") followed by the text.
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

    // Empty names are still sent, each as its bare index, and the stored project name ends up
    // empty.
    void emptyTagsAreSent()
    {
        FakeExecutor fake;
        TDevice_KSV50 device;
        DownloadTags(fake, device);
        QCOMPARE(fake.Sent.at(0).Data, QByteArray("00"));
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("01"));
        QCOMPARE(fake.State.projectName, QByteArray());
    }

    // A timeout on the project name ends the download: only one command is recorded, so the device
    // name is never sent.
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
        // 'No Room' has no room number and the third entry has no name, so three entries follow
        // the 0x35. The twenty-letter name is cut so that '[101]' plus the name makes 20 bytes: 5
        // + 15.
        QList<TNameListItem> names{TNameListItem("SMITH", 32, "101"),
                                   TNameListItem("No Room", 3, ""), TNameListItem("", 4, "404"),
                                   TNameListItem("ABCDEFGHIJKLMNOPQRST", 5, "101"),
                                   TNameListItem("Lee", 6, "6")};
        device.SetNameList(names);
        StepCounter steps;
        DownloadNameList(fake, device, steps.progress);
        QCOMPARE(fake.Codes(), (QList<quint8>{0x35, 0x33, 0x33, 0x33}));
        // After the "03", the single character is the flat, with flat 32 sent as 0.
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("030[101]SMITH"));
        QCOMPARE(fake.Sent.at(2).Data, QByteArray("035[101]ABCDEFGHIJKLMNO"));
        QCOMPARE(fake.Sent.at(3).Data, QByteArray("036[6]Lee"));
        for (const TSentCmd &s : fake.Sent) {
            QCOMPARE(s.TimeOut, 5000);
            QVERIFY(!s.WantReturn);
        }
        // Six advances: one, plus one for each of the five listed entries, with the two skipped
        // entries counted too.
        QCOMPARE(steps.advances, 1 + 5);
        QCOMPARE(fake.State.names[0], QByteArray("[101]SMITH"));
        // Index 3 stays empty because the entry for flat 3 had no room number and was never sent.
        QVERIFY(fake.State.names[3].isEmpty());
    }

    // Pages of 7 from position 1; the bar advances before every page and once
    // more when the list is done.
    void callTable_data()
    {
        // Each row gives the entry count and the start and count of every 0x82 page. For 32
        // entries, four full pages of 7 cover 28 entries, and the last page starts at 29 with the
        // remaining 4.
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
        // User codes run from 200 upward, and two-digit room addresses cycle from 01 to 32. This
        // stays below 33, which refusedBeforeTheFirstCommand shows is refused.
        for (int i = 0; i < entries; ++i)
            items.append(TCallTableItem(QByteArray::number(200 + i),
                                        QByteArray::number(i % 32 + 1).rightJustified(2, '0')));
        device.SetCallTableList(items);
        StepCounter steps;
        DownloadCallTable(fake, device, steps.progress);
        // The first command must be 0x85, and every later one is a 0x82 page.
        QCOMPARE(fake.Sent.first().Code, quint8(0x85));
        QList<int> sentStarts, sentCounts;
        for (const TSentCmd &s : fake.Sent.mid(1)) {
            QCOMPARE(s.Code, quint8(0x82));
            QCOMPARE(s.TimeOut, 5000);
            // A page payload is one leading byte, a two-digit start, and a count sent as an ASCII
            // digit. After these come 11 bytes per entry, as the size check requires.
            sentStarts << DigitPairsToInt(s.Data.mid(1, 2));
            sentCounts << s.Data.at(3) - 0x30;
            QCOMPARE(s.Data.size(), 4 + 11 * sentCounts.last());
        }
        QCOMPARE(sentStarts, starts);
        QCOMPARE(sentCounts, counts);
        // With no entries there is no page, so exactly one advance is expected.
        QCOMPARE(steps.advances, starts.size() + 1);
        QCOMPARE(fake.State.callTable.size(), entries);
        for (int i = 0; i < entries; ++i)
            QCOMPARE(fake.State.callTable.at(i).userCode, QByteArray::number(200 + i));
    }

    void roomTableFailureStopsAtTheFailedCommand_data()
    {
        // Two names and ten call entries: ten entries make pages of 7 and 3, so index 5 is the
        // last command of the whole download.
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
        // The download stops at the failed command, so nothing after it is sent.
        QCOMPARE(fake.Sent.size(), failIndex + 1);
        // The bar's maximum is set to 35 by the first report, and the last report is ProgressDone
        // even though the download threw.
        QCOMPARE(reports.first().Maximum, 35);
        QCOMPARE(reports.last().Step, ProgressDone);
    }

    // With no names only the 0x35 comes before the call table, and a single entry fits in one 0x82
    // page.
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

    // A value that its command cannot carry, or that the pages would not
    // accept, is refused before the download's first command.
    void refusedBeforeTheFirstCommand_data()
    {
        QTest::addColumn<int>("download"); // 0 basic, 1 advanced, 2 file advanced, 3 tags, 4 rooms
        QTest::addColumn<int>("fault");    // index into the faults of the test
        QTest::addColumn<QString>("message");
        // The message column is text that the refusal must contain, usually the field's name and
        // the refused value.
        QTest::newRow("mon speak 7") << 0 << 0 << "MonSpeak 7";
        QTest::newRow("mon speak -46") << 0 << 1 << "MonSpeak -46";
        QTest::newRow("monitor 9999") << 0 << 2 << "MonTime 9999";
        QTest::newRow("ring 5") << 0 << 3 << "RingNum 5";
        QTest::newRow("tone 0") << 1 << 4 << "FToneSelect 0";
        QTest::newRow("short unlock code") << 1 << 5 << "Unlockcode1";
        QTest::newRow("file card memory 2") << 2 << 6 << "FCardMemory 2";
        QTest::newRow("block name of 21") << 3 << 7 << "DeviceName";
        QTest::newRow("block name of 10000") << 3 << 8 << "(10000 characters)";
        QTest::newRow("chinese tag in 1252") << 3 << 9 << "U+738B";
        QTest::newRow("user code of 15") << 4 << 10 << "CallTableItem 1 UserCode";
        QTest::newRow("name address 40") << 4 << 11 << "NameList 1 RoomAddr 40";
        QTest::newRow("call address 33") << 4 << 12 << "CallTableItem 1 RoomAddr";
    }
    void refusedBeforeTheFirstCommand()
    {
        QFETCH(int, download);
        QFETCH(int, fault);
        QFETCH(QString, message);
        TDevice_KSV50 device;
        device.SetUnlockcode1("1234");
        device.SetUnlockcode2("5678");
        device.SetInputMode("22232222");
        QList<TNameListItem> names;
        QList<TCallTableItem> calls;
        // The fault column indexes this array, so its order must match the rows above.
        const std::function<void()> faults[] = {
            [&] { device.SetMonSpeak(7); },
            [&] { device.SetMonSpeak(-46); },
            [&] { device.SetMonTime(9999); },
            [&] { device.SetRingNum(5); },
            [&] { device.SetToneSelect(0); },
            [&] { device.SetUnlockcode1("12"); },
            [&] { device.SetCardMemory(2); },
            [&] { device.SetDeviceName(QString(21, 'b')); },
            [&] { device.SetDeviceName(QString(10000, 'b')); },
            [&] { device.SetProjectName(u"王府"_qs); },
            [&] { calls.append(TCallTableItem("123456789012345", "01")); },
            [&] { names.append(TNameListItem("Far", 40, "4")); },
            [&] { calls.append(TCallTableItem("12", "33")); },
        };
        faults[fault]();
        device.SetNameList(names);
        device.SetCallTableList(calls);
        FakeExecutor fake;
        // A copy of the simulated state taken before the call; equality afterwards shows that no
        // command reached the device.
        const SimState before = fake.State;
        TProgress quiet;
        QString text;
        try {
            switch (download) {
            case 0:
                DownloadParams(fake, device);
                break;
            case 1:
                DownloadAdvParams(fake, device);
                break;
            case 2:
                DownloadFileAdvParams(fake, device);
                break;
            case 3:
                DownloadTags(fake, device);
                break;
            default:
                DownloadRoomTable(fake, device, quiet);
                break;
            }
        } catch (const TextError &e) {
            text = e.text();
        }
        QVERIFY2(text.contains(message), qPrintable(text));
        QVERIFY(fake.Sent.isEmpty());
        QVERIFY(fake.State == before);
    }

    // Texts go out in the code page of the installation; an entry is cut to
    // its 20 bytes without splitting a character of two bytes.
    void textsInTheCodePage()
    {
        // Switches the code page for the downloads and restores DefaultCodePage before the
        // comparisons, since a failed QCOMPARE returns from the function and would skip any later
        // restore.
        QVERIFY(SetCurrentCodePage(936));
        FakeExecutor fake;
        TDevice_KSV50 device;
        device.SetProjectName(u"王府"_qs);
        device.SetDeviceName(u"东楼"_qs);
        // Nine two-byte characters after the 5 bytes of '[101]' would take 23 bytes. Only seven
        // fit whole into 20, giving 19.
        QList<TNameListItem> names{TNameListItem(u"王伟王伟王伟王伟王"_qs, 5, "101")};
        device.SetNameList(names);
        TProgress quiet;
        DownloadTags(fake, device);
        DownloadNameList(fake, device, quiet);
        SetCurrentCodePage(DefaultCodePage);
        QCOMPARE(fake.State.projectName, QByteArray::fromHex("cdf5b8ae"));
        QCOMPARE(fake.State.deviceName, QByteArray::fromHex("b6abc2a5"));
        // "[101]" and seven of the nine characters: 19 bytes, not 20 with half a character.
        QCOMPARE(fake.State.names[5], "[101]" + QByteArray::fromHex("cdf5ceb0").repeated(3) +
                                          QByteArray::fromHex("cdf5"));
    }
};

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestDownload)
#include "tst_download.moc"
