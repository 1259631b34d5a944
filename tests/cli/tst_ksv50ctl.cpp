// ksv50ctl end to end: the built program against the simulated door station
// on a pseudo-terminal, checking its output, the files it writes and the
// door station's state afterwards.
#include "common/ProgramRun.h"
#include "model/DeviceData.h"
#include "reports/PdfText.h"
#include "sim/SimStateFile.h"
#include "sim/SimulatorHost.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

namespace {

QString cardNo(int n)
{
    // Pads to eight decimal digits, so 7039 becomes "00007039", the form card numbers take on the
    // command line and in backup files.
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty. A comparison against its content then fails
    // instead of the test stopping elsewhere.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

// A fresh simulator host is made before each test and dropped after it. The temporary folder lives
// for the whole run, so files from earlier tests and data rows are still there unless a test
// removes them.
class TestKsv50Ctl : public QObject {
    Q_OBJECT

    std::unique_ptr<SimulatorHost> m_host;
    QTemporaryDir m_dir;
    QString m_program;

    Run ctl(const QStringList &args, const QString &port = {})
    {
        // Every run gets the simulator's port, or the one given, and --quiet. Arguments from the
        // test come after these.
        QStringList all{"--port", port.isEmpty() ? m_host->portName() : port, "--quiet"};
        return RunProgram(m_program, all + args);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Changes the simulator's state through the host's access callback. The qint64 the callback
    // receives is not used.
    void setState(const std::function<void(SimState &)> &fn)
    {
        m_host->access([&](Ksv50Simulator &sim, qint64) { fn(sim.state()); });
    }
    void setFaults(const std::function<void(SimFaults &)> &fn)
    {
        m_host->access([&](Ksv50Simulator &sim, qint64) { fn(sim.faults()); });
    }
    // Commands the door station carried out, besides the device-type query
    // with which every run identifies it.
    int commandsCarriedOut()
    {
        // Adds up how often the simulator carried out each command code, leaving out 0x37. Zero
        // then means nothing but the identifying query reached the door station.
        int n = 0;
        const SimStats stats = m_host->stats();
        for (auto it = stats.executed.cbegin(); it != stats.executed.cend(); ++it)
            n += it.key() == 0x37 ? 0 : it.value();
        return n;
    }
    // A copy of ksv50ctl in a folder of its own, with the Config.xml given.
    QString programWithConfig(const QString &folder, const QByteArray &config)
    {
        // Each folder holds its own copy of the program next to its own Config.xml.
        QDir().mkpath(path(folder));
        const QString copy = path(folder + "/ksv50ctl");
        // QFile::copy does not overwrite an existing file. Data rows that share a folder name,
        // such as the two RUS rows, would otherwise keep the first copy.
        QFile::remove(copy);
        if (!QFile::copy(m_program, copy))
            return {};
        QFile f(path(folder + "/Config.xml"));
        // A short write counts as failure, and the caller then sees an empty path.
        if (!f.open(QIODevice::WriteOnly) || f.write(config) != config.size())
            return {};
        return copy;
    }
    void storeCards(int count)
    {
        setState([count](SimState &s) {
            // Cards 7000 onward fill the first count slots. User codes cycle through 0 to 32, so
            // card 7039 at i = 39 gets 39 % 33 = 6, printed "06" in the backup tests.
            for (int i = 0; i < count; ++i)
                s.cardSlots[i] = SimCardSlot{SimCardSlot::Used, uint32_t(7000 + i), i % 33};
        });
    }

private slots:
    void initTestCase()
    {
        // KSV_BIN_DIR must name the folder with the built programs; both ksv50ctl and ksv50-sim
        // are taken from it.
        m_program = qEnvironmentVariable("KSV_BIN_DIR") + "/ksv50ctl";
        QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
        QVERIFY(m_dir.isValid());
        // The program's data folder, where the safety backups of the cards go
        // by default, lies in the test's folder for every run.
        qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    }
    void init()
    {
        // Each test gets a new simulator on a new pseudo-terminal, so state and faults set by one
        // test never reach the next.
        m_host = std::make_unique<SimulatorHost>();
        QString error;
        QVERIFY2(m_host->startPty(&error), qPrintable(error));
    }
    void cleanup() { m_host.reset(); }

    void status()
    {
        const Run r = ctl({"status"});
        // Exit code 0 with both the link and the model reported.
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.contains("Link: linked") && r.out.contains("Model: KSV50"),
                 qPrintable(r.out));
    }

    void statusOfAnotherModel()
    {
        setState([](SimState &s) { s.model = "KSV60"; });
        const Run r = ctl({"status"});
        // Another model ends with exit code 1, yet the model line is still printed before the
        // error.
        QCOMPARE(r.exit, 1);
        QVERIFY(r.out.contains("Model: KSV60"));
        QCOMPARE(r.err.trimmed(), QString("Invalid device model,Please connect valid device"));
    }

    void noDeviceOnThePort()
    {
        // The port is a path that does not exist, and --wait 1 limits how long the program waits
        // for a device.
        const Run r = ctl({"--wait", "1", "cards", "info"}, path("no-such-port"));
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.startsWith("The device not connected"), qPrintable(r.err));
    }

    void silentDevice()
    {
        // The simulator ignores polls, so the program never finds a device and must not create the
        // output file.
        setFaults([](SimFaults &f) { f.ignorePolls = true; });
        const Run r = ctl({"--wait", "1", "upload", "--out", path("never.ddx")});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.err.trimmed(), QString("The device not connected"));
        QVERIFY(!QFile::exists(path("never.ddx")));
    }

    void usageErrors_data()
    {
        // Each row must be refused with exit code 2 and the usage text, before the device is
        // contacted.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"reboot"};
        QTest::newRow("upload without file") << QStringList{"upload"};
        QTest::newRow("unknown part") << QStringList{"download", "x.ddx", "--only", "names"};
        QTest::newRow("cards add one argument") << QStringList{"cards", "add", "00000001"};
        // Addresses end at 32, as the other check commands use "1 32".
        QTest::newRow("address 33") << QStringList{"check", "online", "1", "33"};
        QTest::newRow("trace without seconds") << QStringList{"trace"};
        QTest::newRow("report without pdf") << QStringList{"report", "x.ddx"};
        QTest::newRow("pdf on upload") << QStringList{"upload", "--out", "x.ddx", "--pdf", "x.pdf"};
        QTest::newRow("bad wait") << QStringList{"--wait", "soon", "status"};
        QTest::newRow("empty port") << QStringList{"--port", "", "status"};
        // Seconds beyond a day are refused, long before a timer could overflow.
        QTest::newRow("wait beyond a timer") << QStringList{"--wait", "2147484", "status"};
        // 86400 seconds make a day; 86401 is one second beyond it. The row above, 2147484 s, is
        // 2147484000 ms, just past the largest 32-bit signed millisecond count.
        QTest::newRow("wait beyond a day") << QStringList{"--wait", "86401", "status"};
        QTest::newRow("trace beyond a day") << QStringList{"trace", "--seconds", "86401"};
        QTest::newRow("no backup of a backup")
            << QStringList{"cards", "backup", "x.acd", "--no-backup"};
        QTest::newRow("no backup and a folder")
            << QStringList{"cards", "clear", "--no-backup", "--backup-dir", "x"};
        QTest::newRow("backup folder missing") << QStringList{"cards", "clear", "--backup-dir"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        // Only the exit code and the usage text are checked, not which argument was refused.
        const Run r = ctl(args);
        QCOMPARE(r.exit, 2);
        QVERIFY(r.err.contains("usage: ksv50ctl"));
    }

    // A device node, FIFO or folder as output is refused before anything is
    // sent, and stays what it was.
    void outputThatIsNoFile_data()
    {
        // Each row gives the arguments, the path the error must start with, and a word the error
        // must contain.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        const QString fifo = path("out.fifo");
        const QString folder = path("folder.acd");
        QTest::newRow("upload to a fifo")
            << QStringList{"upload", "--out", fifo} << fifo << "Not a regular file";
        QTest::newRow("backup to a folder")
            << QStringList{"cards", "backup", folder} << folder << "folder";
        // /dev/full is a character device, so it counts as "no file" like the fifo.
        QTest::newRow("export to /dev/full")
            << QStringList{"check", "online", "1", "2", "--out", "/dev/full"} << "/dev/full"
            << "Not a regular file";
    }
    void outputThatIsNoFile()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, target);
        QFETCH(QString, message);
        ::mkfifo(QFile::encodeName(path("out.fifo")).constData(), 0600);
        // The fifo and folder are made for every row. On later rows they already exist in the
        // shared folder, and the failed calls are ignored.
        QDir().mkpath(path("folder.acd"));
        const QFileInfo before(target);
        QVERIFY(before.exists());
        const Run r = ctl(args);
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.startsWith(target) && r.err.contains(message), qPrintable(r.err));
        // Not one frame reaches the simulator, not even the identifying query, so the target is
        // checked before the port is used.
        QCOMPARE(m_host->stats().framesReceived, 0);
        const QFileInfo after(target);
        // The target is not replaced by a regular file, and a folder stays a folder.
        QCOMPARE(after.isFile(), false);
        QCOMPARE(after.isDir(), before.isDir());
    }

    // "--out /dev/stdout" writes the export after the printed rows.
    void exportToStandardOutput()
    {
        // /dev/stdout is accepted as output although the refusal above covers other device nodes.
        const Run r = ctl({"check", "online", "1", "2", "--out", "/dev/stdout"});
        QCOMPARE(r.exit, 0);
        // The printed rows end in LF; the export that follows has its header and ends each line
        // with CR LF.
        QCOMPARE(r.out, QString("01\tOnline\n02\tOnline\nUser Code\tRoom No.\tName "
                                "Lable\tOnline\r\n01\t\t\tOnline\r\n02\t\t\tOnline\r\n"));
    }

    // Texts from the device are printed with their control characters escaped.
    void deviceTextIsEscaped()
    {
        // The model text is at most ten bytes long.
        setState([](SimState &s) { s.model = "A\x1B[2J\\\x7F\x9B"; });
        // The model is not KSV50, so the run ends with exit code 1. The escaped model line is
        // still printed first.
        const Run r = ctl({"status"});
        QCOMPARE(r.exit, 1); // not a KSV50
        // Device text is read in code page 1252, where 0x9B is a printable "›".
        QVERIFY2(r.out.contains(QString("Model: A\\x1B[2J\\\\\\x7F") + QChar(0x203A) + "\n"),
                 qPrintable(r.out));
        // No raw ESC or DEL may reach the terminal.
        QVERIFY(!r.out.contains(QChar(0x1B)) && !r.out.contains(QChar(0x7F)));
    }

    void upload()
    {
        // Name slot 0 comes back as address 32 and slot 5 as address 5; each text has the form
        // "[room]name".
        setState([](SimState &s) {
            s.monTime = 45;
            s.toneSelect = 7;
            s.projectName = "Tower";
            s.names.fill(QByteArray());
            s.names[0] = "[3201]Top";
            s.names[5] = "[105]Five";
            s.callTable.clear();
            // Nine call entries "300" to "308" with user codes 1 to 9. The file keeps user codes
            // as two-digit text, so the ninth becomes "09".
            for (int i = 0; i < 9; ++i)
                s.callTable.append({QByteArray::number(300 + i), i + 1});
        });
        const Run r = ctl({"upload", "--out", path("up.ddx")});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out.trimmed(), QString("Upload success!"));
        QVERIFY(readFile(path("up.ddx")).startsWith("\xFF\xFE")); // the device file form
        TDevice_KSV50 device;
        device.LoadFromFile(path("up.ddx"));
        QCOMPARE(device.MonTime(), 45);
        QCOMPARE(device.ToneSelect(), 7);
        QCOMPARE(device.ProjectName(), QString("Tower"));
        // The name list is compared in address order: Five at address 5 comes before Top at
        // address 32.
        QCOMPARE(device.NameList(), (QList<TNameListItem>{TNameListItem("Five", 5, "105"),
                                                          TNameListItem("Top", 32, "3201")}));
        QCOMPARE(device.CallTableList().size(), 9);
        QCOMPARE(device.CallTableList().at(8), TCallTableItem("308", "09"));
    }

    void download_data()
    {
        // The --only list picks parts to send: params moves MonTime, adv moves ToneSelect, tags
        // moves the project and device names, and rooms moves names and the call table. A comma
        // list combines parts.
        QTest::addColumn<QStringList>("only");
        QTest::addColumn<bool>("params");
        QTest::addColumn<bool>("adv");
        QTest::addColumn<bool>("tags");
        QTest::addColumn<bool>("rooms");
        QTest::newRow("all") << QStringList{} << true << true << true << true;
        QTest::newRow("tags") << QStringList{"--only", "tags"} << false << false << true << false;
        QTest::newRow("params and rooms")
            << QStringList{"--only", "rooms,params"} << true << false << false << true;
        QTest::newRow("adv") << QStringList{"--only", "adv"} << false << true << false << false;
    }
    void download()
    {
        QFETCH(QStringList, only);
        QFETCH(bool, params);
        QFETCH(bool, adv);
        QFETCH(bool, tags);
        QFETCH(bool, rooms);
        TDevice_KSV50 device;
        device.SetMonTime(99);
        device.SetToneSelect(11);
        device.SetProjectName("Block C");
        device.SetDeviceName("East");
        // Bob at address 32 should land in name slot 0. NoRoom has no room number, and its slot
        // must stay empty.
        QList<TNameListItem> names{TNameListItem("Ann", 3, "303"), TNameListItem("Bob", 32, "1"),
                                   TNameListItem("NoRoom", 4, "")};
        device.SetNameList(names);
        QList<TCallTableItem> calls;
        for (int i = 1; i <= 10; ++i)
            calls.append(TCallTableItem(QByteArray::number(500 + i),
                                        QByteArray::number(i).rightJustified(2, '0')));
        device.SetCallTableList(calls);
        device.SaveToFile(path("down.ddx"));
        // The device file carries no unlock code, so the value preset here must survive every row.
        setState([](SimState &s) { s.unlockCode1 = "9876"; });
        // A snapshot of the state before the run; parts not sent must equal it afterwards.
        const SimState before = m_host->state();

        const Run r = ctl(QStringList{"download", path("down.ddx")} + only);
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out.trimmed(), QString("Download success!"));
        const SimState after = m_host->state();
        QCOMPARE(after.monTime, params ? 99 : before.monTime);
        QCOMPARE(after.toneSelect, adv ? 11 : before.toneSelect);
        QCOMPARE(after.unlockCode1, QByteArray("9876")); // the file carries none
        QCOMPARE(after.projectName, tags ? QByteArray("Block C") : before.projectName);
        QCOMPARE(after.deviceName, tags ? QByteArray("East") : before.deviceName);
        if (rooms) {
            QCOMPARE(after.names[3], QByteArray("[303]Ann"));
            QCOMPARE(after.names[0], QByteArray("[1]Bob"));
            QVERIFY(after.names[4].isEmpty());
            QCOMPARE(after.callTable.size(), 10);
            // The tenth call entry arrives as room "510" with user code 10.
            QCOMPARE(after.callTable.at(9), (SimCallEntry{"510", 10}));
        } else {
            QCOMPARE(after.names, before.names);
            QCOMPARE(after.callTable, before.callTable);
        }
    }

    void downloadFileProblems_data()
    {
        // Empty content means no file is written at all, giving the missing-file row.
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not xml") << QByteArray("this is not a device file");
        QTest::newRow("other model")
            << QByteArray("<?xml version=\"1.0\"?><Root><FileInfo/><Device DeviceType=\"ksv50\"/>"
                          "</Root>");
    }
    void downloadFileProblems()
    {
        QFETCH(QByteArray, content);
        const QString file = path("bad.ddx");
        // Rows share one path in the shared folder, so an earlier row's file is removed first.
        QFile::remove(file);
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const SimState before = m_host->state();
        const Run r = ctl({"download", file});
        // Every problem ends with exit code 2, names the file and leaves the whole simulator state
        // untouched.
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.contains(file), qPrintable(r.err));
        QVERIFY(m_host->state() == before);
    }

    // A device file value that its command cannot carry, or the pages would
    // not accept, is refused with the file, the field and the value, before
    // anything reaches the door station.
    void downloadRefusesBadValues_data()
    {
        // The index selects the lambda at the same position in the faults array of
        // downloadRefusesBadValues, so the row order must match that array.
        QTest::addColumn<int>("fault"); // index into the faults of the test
        QTest::addColumn<QString>("named");
        QTest::newRow("user code of 15") << 0 << "CallTableItem 1 UserCode \"123456789012345\"";
        QTest::newRow("monitor 0") << 1 << "MonTime 0";
        QTest::newRow("monitor 9999") << 2 << "MonTime 9999";
        QTest::newRow("talk 601") << 3 << "TalkTime 601";
        QTest::newRow("ring 0") << 4 << "RingNum 0";
        QTest::newRow("ring 5") << 5 << "RingNum 5";
        QTest::newRow("mon speak 7") << 6 << "MonSpeak 7";
        QTest::newRow("mon speak -46") << 7 << "MonSpeak -46";
        QTest::newRow("tone 0") << 8 << "FToneSelect 0";
        QTest::newRow("card memory 2") << 9 << "FCardMemory 2";
        // Only the start of the quoted value is checked, so the 10000 characters need not appear
        // in the message.
        QTest::newRow("block name of 10000") << 10 << "DeviceName \"";
        QTest::newRow("project name of 21") << 11 << "DevProjectName \"";
        QTest::newRow("name address 40") << 12 << "NameList 2 RoomAddr 40";
        QTest::newRow("call address 33") << 13 << "CallTableItem 2 RoomAddr \"33\"";
        QTest::newRow("chinese name in 1252") << 14 << "\"王\" (U+738B)";
    }
    void downloadRefusesBadValues()
    {
        QFETCH(int, fault);
        QFETCH(QString, named);
        TDevice_KSV50 device;
        // Apart from the injected fault the file is valid: one name at address 3 and one call
        // entry "12" with user code "05".
        QList<TNameListItem> names{TNameListItem("Ann", 3, "303")};
        QList<TCallTableItem> calls{TCallTableItem("12", "05")};
        // Each lambda changes the device or one of the two lists; they run before the lists are
        // handed to the device and the file is saved.
        const std::function<void()> faults[] = {
            [&] { calls.prepend(TCallTableItem("123456789012345", "01")); },
            [&] { device.SetMonTime(0); },
            [&] { device.SetMonTime(9999); },
            [&] { device.SetTalkTime(601); },
            [&] { device.SetRingNum(0); },
            [&] { device.SetRingNum(5); },
            [&] { device.SetMonSpeak(7); },
            [&] { device.SetMonSpeak(-46); },
            [&] { device.SetToneSelect(0); },
            [&] { device.SetCardMemory(2); },
            [&] { device.SetDeviceName(QString(10000, 'N')); },
            [&] { device.SetProjectName(QString(21, 'P')); },
            [&] { names.append(TNameListItem("Far", 40, "4")); },
            [&] { calls.append(TCallTableItem("13", "33")); },
            [&] { names.append(TNameListItem(u"王"_qs, 4, "404")); },
        };
        // Exactly one fault is applied per row.
        faults[fault]();
        device.SetNameList(names);
        device.SetCallTableList(calls);
        device.SaveToFile(path("refused.ddx"));
        const SimState before = m_host->state();
        const Run r = ctl({"download", path("refused.ddx")});
        QCOMPARE(r.exit, 2);
        // The error starts with the file's path and names the field and value.
        QVERIFY2(r.err.startsWith(path("refused.ddx")) && r.err.contains(named), qPrintable(r.err));
        // Nothing is printed on standard output.
        QVERIFY(r.out.isEmpty());
        // Only the identifying query is allowed; no command that would change the door station is
        // carried out.
        QCOMPARE(commandsCarriedOut(), 0);
        QVERIFY(m_host->state() == before);
    }

    // Texts travel in the code page of the installation's language, or the one
    // Config.xml names; a text the code page cannot carry is refused.
    void downloadInTheCodePage_data()
    {
        // Language goes into the Language attribute of Config.xml; CodePage is added only when
        // given.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("codePage"); // empty: none configured
        QTest::addColumn<QString>("tag");
        // Expected raw bytes of the project name in the simulator. Empty means the text must be
        // refused.
        QTest::addColumn<QByteArray>("bytes"); // empty: refused
        QTest::newRow("Chinese") << "CHS"
                                 << "" << u"王府"_qs << QByteArray::fromHex("cdf5b8ae");
        QTest::newRow("Traditional") << "CHT"
                                     << "" << u"中文"_qs << QByteArray::fromHex("a4a4a4e5");
        QTest::newRow("Russian") << "RUS"
                                 << "" << u"Дом"_qs << QByteArray::fromHex("c4eeec");
        QTest::newRow("English") << "ENU"
                                 << "" << u"Café €"_qs << QByteArray::fromHex("436166e92080");
        // Russian uses code page 1251, which cannot carry this character. The refusal must name
        // both the text and 1251.
        QTest::newRow("Russian, CJK refused") << "RUS"
                                              << "" << u"王"_qs << QByteArray();
        // A configured CodePage overrides the language's own, so under ENU with 936 the text
        // arrives as the same bytes as in the CHS row.
        QTest::newRow("English, configured 936")
            << "ENU"
            << "936" << u"王府"_qs << QByteArray::fromHex("cdf5b8ae");
    }
    void downloadInTheCodePage()
    {
        QFETCH(QString, language);
        QFETCH(QString, codePage);
        QFETCH(QString, tag);
        QFETCH(QByteArray, bytes);
        QString attrs = QStringLiteral("Language=\"%1\"").arg(language);
        if (!codePage.isEmpty())
            attrs += QStringLiteral(" CodePage=\"%1\"").arg(codePage);
        // The folder name joins language and code page, so each setting gets its own program copy.
        const QString program =
            programWithConfig("cp-" + language + codePage,
                              QStringLiteral("<?xml version=\"1.0\"?><Root><Language %1/></Root>")
                                  .arg(attrs)
                                  .toUtf8());
        QVERIFY(!program.isEmpty());
        TDevice_KSV50 device;
        device.SetProjectName(tag);
        device.SetDeviceName("B");
        device.SaveToFile(path("tags.ddx"));
        const SimState before = m_host->state();

        // QProcess is used directly because ctl() always runs the program in the build folder, not
        // this copy with its Config.xml.
        QProcess p;
        p.start(program, {"--port", m_host->portName(), "--quiet", "download", path("tags.ddx"),
                          "--only", "tags"});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (bytes.isEmpty()) {
            QCOMPARE(p.exitCode(), 2);
            // The refusal names the text and code page 1251 and leaves the simulator untouched.
            QVERIFY2(err.contains(tag) && err.contains("1251"), qPrintable(err));
            QVERIFY(m_host->state() == before);
            return;
        }
        QCOMPARE(p.exitCode(), 0);
        // The project name is compared byte for byte as the simulator stored it.
        QCOMPARE(m_host->state().projectName, bytes);
        // and back again
        p.start(program,
                {"--port", m_host->portName(), "--quiet", "upload", "--out", path("back.ddx")});
        // Uploading with the same configured copy must turn the bytes back into the original text.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        TDevice_KSV50 back;
        back.LoadFromFile(path("back.ddx"));
        QCOMPARE(back.ProjectName(), tag);
    }

    // An output that cannot be written is found before the door station is read.
    void unwritableOutputs_data()
    {
        // The relative paths are made absolute inside the test folder in unwritableOutputs; "."
        // becomes the test folder itself, a folder as target.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("file");
        const QString missing = "no-such-folder/out";
        QTest::newRow("upload") << QStringList{"upload", "--out", missing + ".ddx"}
                                << missing + ".ddx";
        QTest::newRow("backup") << QStringList{"cards", "backup", missing + ".acd"}
                                << missing + ".acd";
        QTest::newRow("check") << QStringList{"check", "online", "1",
                                              "32",    "--out",  missing + ".TXT"}
                               << missing + ".TXT";
        QTest::newRow("trace") << QStringList{"trace", "--seconds", "1", "--out", missing + ".TXT"}
                               << missing + ".TXT";
        QTest::newRow("folder as target") << QStringList{"cards", "backup", "."} << ".";
    }
    void unwritableOutputs()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, file);
        // With 1000 stored cards a backup has plenty to read, so any reading would show in
        // commandsCarriedOut.
        storeCards(1000);
        // Only the output argument is rewritten; every other argument stays as the row gives it.
        for (QString &arg : args) {
            if (arg.startsWith("no-such-folder") || arg == ".")
                arg = path(arg);
        }
        const Run r = ctl(args);
        QCOMPARE(r.exit, 2);
        // The error starts with the full path of the output.
        QVERIFY2(r.err.startsWith(path(file)), qPrintable(r.err));
        QCOMPARE(commandsCarriedOut(), 0);
        // A failed run must not create the missing folder.
        QVERIFY(!QFileInfo::exists(path("no-such-folder")));
    }

    void cardsInfo()
    {
        storeCards(3);
        setState([](SimState &s) { s.masterAdd = 1234; });
        const Run r = ctl({"cards", "info"});
        QCOMPARE(r.exit, 0);
        // The add master card 1234 is printed padded to eight digits. The delete master card,
        // never set, prints as 00000000.
        QCOMPARE(r.out, QString("Access control: Support\nCard count: 3\nAdd master card: "
                                "00001234\nDelete master card: 00000000\n"));
    }

    void cardsWithoutAccessSupport()
    {
        setState([](SimState &s) { s.accessSupport = false; });
        const Run r = ctl({"cards", "clear"});
        // Without access support every card command ends with exit code 1 and this message.
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.err.trimmed(), QString("This device not support access"));
    }

    void cardsBackupAndRestore()
    {
        storeCards(40);
        setState([](SimState &s) { s.masterDel = 4242; });
        Run r = ctl({"cards", "backup", path("all.acd")});
        QCOMPARE(r.exit, 0);
        QString add, del;
        const TCardList saved = TDevice_KSV50::LoadCardList(path("all.acd"), add, del);
        QCOMPARE(saved.Count(), 40);
        // The fortieth card is 7039, with user code 39 % 33 = 6.
        QCOMPARE(saved.Objects(39).CardNo(), cardNo(7039));
        QCOMPARE(saved.Objects(39).UserCode(), QString("06"));
        QCOMPARE(add, QString("00000000"));
        // The master cards go into the backup, padded to eight digits.
        QCOMPARE(del, QString("00004242"));

        // the card memory changes, then the backup brings it back
        setState([](SimState &s) { s.cardSlots.fill(SimCardSlot{}); });
        // Two cards are stored, then slot 1's card becomes 99, a card the backup does not hold.
        storeCards(2);
        setState([](SimState &s) { s.cardSlots[1].card = 99; });
        r = ctl({"cards", "restore", path("all.acd")});
        QCOMPARE(r.exit, 0);
        const SimState after = m_host->state();
        // The restore leaves exactly the 40 backed-up cards: 99 is gone and each of 7000 to 7039
        // is back.
        QCOMPARE(after.cardCount(), 40);
        QVERIFY(after.findCard(99) < 0);
        for (int i = 0; i < 40; ++i)
            QVERIFY(after.findCard(uint32_t(7000 + i)) >= 0);
        // The delete master card is still 4242 after the restore.
        QCOMPARE(after.masterDel, 4242u);
    }

    void restoreRefusesBadFile_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("message");
        // Each bad card goes sixth into the file, after the valid cards 00000001 to 00000005. The
        // error must therefore name "card 6".
        QTest::newRow("user code 40") << "00000050"
                                      << "40"
                                      << "User code \"40\"";
        QTest::newRow("short number") << "123"
                                      << "01"
                                      << "Card No. length must be 8!";
        // Repeats 00000001, the first card of the file.
        QTest::newRow("repeat") << cardNo(1) << "01"
                                << "This card No. already exist!";
        QTest::newRow("empty number") << ""
                                      << "01"
                                      << "Please input card No.";
        // 00005555 is the add master card the test sets on the simulator with masterAdd = 5555.
        QTest::newRow("master card") << "00005555"
                                     << "01"
                                     << "The user card can't be same as master card!";
    }
    void restoreRefusesBadFile()
    {
        QFETCH(QString, card);
        QFETCH(QString, userCode);
        QFETCH(QString, message);
        TCardList list;
        for (int i = 1; i <= 5; ++i)
            list.Add(TCardItem(cardNo(i), "01"));
        list.Add(TCardItem(card, userCode));
        TDevice_KSV50::SaveCardList(list, "", "", path("badcards.acd"));
        // Seven cards are on the device. A refused file must leave all seven and must never carry
        // out 0xC2.
        storeCards(7);
        setState([](SimState &s) { s.masterAdd = 5555; });
        const Run r = ctl({"cards", "restore", path("badcards.acd")});
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.startsWith(message) && r.err.contains("card 6"), qPrintable(r.err));
        const SimState after = m_host->state();
        QCOMPARE(after.cardCount(), 7);
        QCOMPARE(m_host->stats().executed.value(0xC2), 0);
    }

    void restoreOfMissingFileClearsNothing()
    {
        storeCards(7);
        const Run r = ctl({"cards", "restore", path("nowhere.acd")});
        // A missing file is refused with exit code 2, like a usage error.
        QCOMPARE(r.exit, 2);
        QVERIFY(r.err.contains("nowhere.acd"));
        QCOMPARE(m_host->state().cardCount(), 7);
    }

    void restoreRefusedByTheDevice()
    {
        TCardList list;
        // Sixteen cards, one more than the fifteen per 0xC4 command that restoreInterrupted counts
        // with.
        for (int i = 1; i <= 16; ++i)
            list.Add(TCardItem(cardNo(i), "02"));
        TDevice_KSV50::SaveCardList(list, "", "", path("sixteen.acd"));
        // The simulator answers 0xC4 with the character '0' (code 0x30), which the program prints
        // as "Code:30".
        setFaults([](SimFaults &f) { f.forcedCodes[0xC4] = SimFaults::ForcedCode{'0', 0}; });
        const Run r = ctl({"cards", "restore", path("sixteen.acd")});
        QCOMPARE(r.exit, 1);
        // After the clear, the message also says what the device holds.
        const QStringList lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.value(0), QString("Download failed,Please try again! Code:30"));
        // The refused first 0xC4 leaves none of the 16 cards written. The next line names the
        // backup folder under the data folder set in initTestCase.
        QVERIFY2(lines.value(1).contains("only 0 of the 16 cards"), qPrintable(r.err));
        QVERIFY2(lines.value(2).contains("previous cards were saved to " + path("data")),
                 qPrintable(r.err));
        // 0xC2 is carried out exactly once.
        QCOMPARE(m_host->stats().executed.value(0xC2), 1);
    }

    void cardsAddDeleteClear()
    {
        // User code 32 and user code 00 are both accepted.
        Run r = ctl({"cards", "add", "00000042", "32"});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out.trimmed(), QString("This card is added to device"));
        r = ctl({"cards", "add", "00000043", "00"});
        QCOMPARE(r.exit, 0);
        SimState s = m_host->state();
        QCOMPARE(s.cardCount(), 2);
        QCOMPARE(s.cardSlots[s.findCard(42)].userCode, 32);
        QCOMPARE(s.cardSlots[s.findCard(43)].userCode, 0);

        // Deleting a card the device does not hold (00000099) alongside one it does still ends
        // with exit code 0.
        r = ctl({"cards", "delete", "00000042", "00000099"});
        QCOMPARE(r.exit, 0);
        s = m_host->state();
        QCOMPARE(s.cardCount(), 1);
        QVERIFY(s.findCard(43) >= 0);

        r = ctl({"cards", "clear", "--no-backup"});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out.trimmed(), QString("The acccess data have been removed!"));
        QCOMPARE(m_host->state().cardCount(), 0);
    }

    // restore and clear save the device's cards first, where they are told,
    // and say where; --no-backup saves nothing and reads nothing extra.
    void safetyBackup_data()
    {
        // Folder is relative to the test folder; empty means no backup may exist afterwards.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("folder"); // empty: no backup
        // Number of 0xC1 commands expected: 3 to read the 40 stored cards when a backup is made,
        // none with --no-backup.
        QTest::addColumn<int>("c1Pages");
        // The default backup folder under the data folder that XDG_DATA_HOME points to.
        const QString data = "data/KSV50-Config/backups";
        QTest::newRow("clear") << QStringList{"cards", "clear"} << data << 3;
        QTest::newRow("clear into a folder")
            << QStringList{"cards", "clear", "--backup-dir", path("mine/deep")} << "mine/deep" << 3;
        QTest::newRow("clear, no backup")
            << QStringList{"cards", "clear", "--no-backup"} << "" << 0;
        QTest::newRow("restore") << QStringList{"cards", "restore", path("two.acd")} << data << 3;
        QTest::newRow("restore, no backup")
            << QStringList{"cards", "restore", path("two.acd"), "--no-backup"} << "" << 0;
    }
    void safetyBackup()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, folder);
        QFETCH(int, c1Pages);
        // Both folders are wiped so the file listing below sees only this run's backup.
        QDir(path("data")).removeRecursively();
        QDir(path("mine")).removeRecursively();
        TCardList two;
        two.Add(TCardItem(cardNo(1), "01"));
        two.Add(TCardItem(cardNo(2), "02"));
        TDevice_KSV50::SaveCardList(two, "", "", path("two.acd"));
        storeCards(40);
        setState([](SimState &s) { s.masterAdd = 4711; });
        const Run r = ctl(args);
        QCOMPARE(r.exit, 0);
        QCOMPARE(m_host->stats().executed.value(0xC1), c1Pages);
        // 0xC2 is carried out once, whether or not a backup was made.
        QCOMPARE(m_host->stats().executed.value(0xC2), 1);
        const QStringList lines = r.out.trimmed().split('\n');
        if (folder.isEmpty()) {
            QVERIFY2(!r.out.contains("saved"), qPrintable(r.out));
            QVERIFY(!QFileInfo::exists(path("data")) && !QFileInfo::exists(path("mine")));
            return;
        }
        // The part of the file name after the second '-' differs from run to run, so it is taken
        // from the printed path. For ".../KSV50-1203000123-X.acd", section('-', 2) gives "X";
        // everything else must match.
        const QString file =
            QDir(path(folder))
                .absoluteFilePath(
                    QString("KSV50-1203000123-%1.acd")
                        .arg(QFileInfo(lines.value(0)).completeBaseName().section('-', 2)));
        QCOMPARE(lines.value(0), "Cards saved before the change to " + file);
        // Exactly one file is written into the backup folder.
        QCOMPARE(QDir(path(folder)).entryList(QDir::Files),
                 QStringList{QFileInfo(file).fileName()});
        QString add, del;
        const TCardList saved = TDevice_KSV50::LoadCardList(file, add, del);
        QCOMPARE(saved.Count(), 40);
        // The backup holds the cards from before the change: the fortieth is 7039 with "06", and
        // the add master card 4711 is padded.
        QCOMPARE(saved.Objects(39), TCardItem(cardNo(7039), "06"));
        QCOMPARE(add, cardNo(4711));
    }

    // A backup folder that cannot be made is refused before anything is sent.
    void unusableBackupFolder()
    {
        storeCards(5);
        // "taken" is a regular file, so no folder of that name can be made.
        QFile file(path("taken"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Run r = ctl({"cards", "clear", "--backup-dir", path("taken")});
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.startsWith(path("taken")) && r.err.contains("safety backup"),
                 qPrintable(r.err));
        // The refusal comes before anything but the identifying query, and all five cards stay.
        QCOMPARE(commandsCarriedOut(), 0);
        QCOMPARE(m_host->state().cardCount(), 5);
    }

    // A clear the device refuses after the backup names the backup.
    void clearRefusedAfterTheBackup()
    {
        storeCards(5);
        // The simulator answers 0xC2 with '0' after the backup has already been written.
        setFaults([](SimFaults &f) { f.forcedCodes[0xC2] = SimFaults::ForcedCode{'0', 0}; });
        const Run r = ctl({"cards", "clear", "--backup-dir", path("refused")});
        QCOMPARE(r.exit, 1);
        const QStringList lines = r.err.trimmed().split('\n');
        QCOMPARE(lines.value(0), QString("Clear Access Data Failure,Please try again!"));
        QVERIFY2(lines.value(1).contains(path("refused") + "/KSV50-1203000123-"),
                 qPrintable(r.err));
        // The backup exists as one file, and the second error line names its path.
        QCOMPARE(QDir(path("refused")).entryList(QDir::Files).size(), 1);
    }

    void cardsAddRefused_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        QTest::newRow("master card") << "00005555"
                                     << "The user card can't be same as master card!";
        // 16777215 is refused as out of range, while cardsMaster accepts 16777214.
        QTest::newRow("range") << "16777215"
                               << "Card No. outside the normal range!";
        QTest::newRow("letters") << "1234567A"
                                 << "Card No. must be composed of numbers!";
    }
    void cardsAddRefused()
    {
        QFETCH(QString, card);
        QFETCH(QString, message);
        setState([](SimState &s) { s.masterAdd = 5555; });
        const Run r = ctl({"cards", "add", card, "01"});
        QCOMPARE(r.exit, 1);
        QVERIFY2(r.err.startsWith(message), qPrintable(r.err));
        // No refused card reaches the device.
        QCOMPARE(m_host->state().cardCount(), 0);
    }

    void cardsMaster()
    {
        Run r = ctl({"cards", "master", "00000011", "16777214"});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out.trimmed(), QString("Successed set this manange card"));
        QCOMPARE(m_host->state().masterAdd, 11u);
        // The second master card is set to the highest value these tests accept.
        QCOMPARE(m_host->state().masterDel, 16777214u);
        // The forced reply '2' (code 0x32) to 0xC6 shows up as "Code:32".
        setFaults([](SimFaults &f) { f.forcedCodes[0xC6] = SimFaults::ForcedCode{'2', 0}; });
        r = ctl({"cards", "master", "00000012", "00000013"});
        QCOMPARE(r.exit, 1);
        QCOMPARE(r.err.trimmed(), QString("Download failed,Please try again! Code:32"));
        QCOMPARE(m_host->state().masterAdd, 12u); // the first one stays changed
    }

    void checkOnlineAndDiagnose()
    {
        setState([](SimState &s) {
            for (SimMonitor &m : s.monitors)
                m = SimMonitor{};
            // Monitor index i answers for address i + 1: index 1 is address 02, index 31 is
            // address 32.
            s.monitors[1] = SimMonitor{true, 600, 560};
            s.monitors[31] = SimMonitor{true, 600, 560};
        });
        Run r = ctl({"check", "online", "1", "3", "--out", path("online.txt")});
        QCOMPARE(r.exit, 0);
        // Printed rows have the two-digit address and the status, ending in LF.
        QCOMPARE(r.out, QString("01\tOffline\n02\tOnline\n03\tOffline\n"));
        // The file adds a header, leaves the room number and name columns empty and ends each line
        // with CR LF.
        QCOMPARE(readFile(path("online.txt")),
                 QByteArray("User Code\tRoom No.\tName Lable\tOnline\r\n01\t\t\tOffline\r\n"
                            "02\t\t\tOnline\r\n03\t\t\tOffline\r\n"));

        r = ctl({"check", "diagnose", "31", "32", "--out", path("diag.txt")});
        QCOMPARE(r.exit, 0);
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        // An offline monitor prints empty working and standby voltage fields.
        QCOMPARE(lines.at(0), QString("31\tOffline\t\t"));
        QVERIFY2(lines.at(1).startsWith("32\tOnline\t"), qPrintable(lines.at(1)));
        const QStringList volts = lines.at(1).split('\t');
        // The third and fourth fields are the working and standby voltages. The test requires 0 <
        // working < standby.
        QVERIFY(volts.at(2).toDouble() > 0 && volts.at(3).toDouble() > volts.at(2).toDouble());
        const QList<QByteArray> fileLines = readFile(path("diag.txt")).split('\n');
        QCOMPARE(fileLines.at(0), QByteArray("User Code\tRoom No.\tName Lable\tWorking "
                                             "Voltage\tStandby Voltage\tOnline\r"));
        // The file's data row for address 32 repeats the printed voltage strings exactly, between
        // the empty room and name columns and the status.
        QCOMPARE(fileLines.at(2), "32\t\t\t" + volts.at(2).toLatin1() + "\t" +
                                      volts.at(3).toLatin1() + "\tOnline\r");
    }

    void printedReports()
    {
        setState([](SimState &s) {
            for (SimMonitor &m : s.monitors)
                m = SimMonitor{};
            s.monitors[1] = SimMonitor{true, 600, 560};
        });
        Run r = ctl({"check", "diagnose", "1", "3", "--pdf", path("diag.pdf")});
        QCOMPARE(r.exit, 0);
        QStringList pages = pdfPages(path("diag.pdf"));
        // Three addresses fit on one page, which carries the title, the column name and all three
        // addresses.
        QCOMPARE(pages.size(), 1);
        for (const char *text : {"Diagnose", "Working Voltage", "01", "02", "03"})
            QVERIFY2(pages[0].contains(QString::fromLatin1(text)), text);

        // The configuration sheet of a device file needs no door station.
        QVERIFY(ctl({"upload", "--out", path("site.ddx")}).exit == 0);
        // The port does not exist, yet the report succeeds; it is built from the device file
        // alone.
        r = ctl({"report", path("site.ddx"), "--pdf", path("site.pdf")}, path("no-such-port"));
        QCOMPARE(r.exit, 0);
        pages = pdfPages(path("site.pdf"));
        QCOMPARE(pages.size(), 2);
        QVERIFY(pages[0].contains(QStringLiteral("DOOR STATION CONFIGURATION")));
        QVERIFY2(pages[0].contains(QStringLiteral("Door 1")), qPrintable(pages[0]));
        QVERIFY(pages[1].contains(QStringLiteral("USER CODE PROGRAMMING TABLE")));

        // Refused before anything is read: a missing file, a folder as target.
        r = ctl({"report", path("none.ddx"), "--pdf", path("none.pdf")});
        // A missing device file is refused with exit code 2 and named.
        QCOMPARE(r.exit, 2);
        QVERIFY(r.err.contains(path("none.ddx")));
        // Earlier runs in this test already carried out commands, so the count is compared with
        // this snapshot instead of zero.
        const int before = commandsCarriedOut();
        QVERIFY(QDir().mkpath(path("folder.pdf")));
        r = ctl({"check", "online", "1", "3", "--pdf", path("folder.pdf")});
        QCOMPARE(r.exit, 2);
        // A folder as PDF target is refused before any command beyond the identifying query.
        QCOMPARE(commandsCarriedOut(), before);
    }

    void checkEmptyRangeWritesNothing()
    {
        // A range from 5 down to 4 is empty: nothing is printed, no file is written and 0x95 is
        // never carried out.
        const Run r = ctl({"check", "online", "5", "4", "--out", path("empty.txt")});
        QCOMPARE(r.exit, 0);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!QFile::exists(path("empty.txt")));
        QCOMPARE(m_host->stats().executed.value(0x95), 0);
    }

    // The same program against the simulator program, whose state file tells
    // what the door station holds afterwards.
    void againstTheSimulatorProgram()
    {
        SimState state = SimState::Defaults();
        // One stored card, 31 with user code 4, which the backup must hold alone.
        state.cardSlots[0] = SimCardSlot{SimCardSlot::Used, 31, 4};
        const QString stateFile = path("sim-state.json");
        QVERIFY(SimStateFile::Save(state, stateFile));
        QProcess sim;
        // With --pty the simulator program prints its port path as the first line of its output.
        sim.start(qEnvironmentVariable("KSV_BIN_DIR") + "/ksv50-sim",
                  {"--pty", "--state", stateFile, "--quit-on-eof"});
        QVERIFY(sim.waitForStarted());
        QVERIFY(sim.waitForReadyRead(10000));
        // The port is read from that line and passed to every ctl run.
        const QString port = QString::fromLocal8Bit(sim.readLine()).trimmed();
        QVERIFY2(port.startsWith("/dev/"), qPrintable(port));

        Run r = ctl({"cards", "backup", path("fromsim.acd")}, port);
        QCOMPARE(r.exit, 0);
        r = ctl({"cards", "add", "00000032", "12"}, port);
        QCOMPARE(r.exit, 0);
        TDevice_KSV50 device;
        device.SetProjectName("Via Program");
        device.SaveToFile(path("tags.ddx"));
        r = ctl({"download", path("tags.ddx"), "--only", "tags"}, port);
        QCOMPARE(r.exit, 0);

        // Closing the simulator's input makes it quit (--quit-on-eof), after which the state file
        // is read back.
        sim.closeWriteChannel();
        QVERIFY(sim.waitForFinished(10000));
        QString error;
        const std::optional<SimState> after = SimStateFile::Load(stateFile, &error);
        QVERIFY2(after.has_value(), qPrintable(error));
        // The added card 32 joins card 31, and the tags download set the project name.
        QCOMPARE(after->cardCount(), 2);
        QCOMPARE(after->cardSlots[after->findCard(32)].userCode, 12);
        QCOMPARE(after->projectName, QByteArray("Via Program"));
        QString add, del;
        const TCardList backup = TDevice_KSV50::LoadCardList(path("fromsim.acd"), add, del);
        QCOMPARE(backup.Count(), 1);
        QCOMPARE(backup.Objects(0), TCardItem("00000031", "04"));
    }

    // Cards written slowly enough that a request arrives during the restore.
    QProcess *startSlowRestore(QProcess &p, const QString &file)
    {
        // Fifty cards are stored first; the stored card 7000 must be gone after an interrupted
        // restore.
        storeCards(50);
        TCardList list;
        // 1000 cards at fifteen per 0xC4 command take 67 commands to write in full.
        for (int i = 1; i <= 1000; ++i)
            list.Add(TCardItem(cardNo(i), "03"));
        TDevice_KSV50::SaveCardList(list, "", "", file);
        // A 150 ms delay per reply keeps the restore running long enough for a signal to arrive
        // mid-way.
        setFaults([](SimFaults &f) { f.replyLatencyMs = 150; });
        p.start(m_program, {"--port", m_host->portName(), "--quiet", "cards", "restore", file});
        // Returns null when the process fails to start, which the callers' QVERIFY catches.
        if (!p.waitForStarted())
            return nullptr;
        return &p;
    }

    // An interrupt during a restore lets the command on the wire finish, then
    // stops and says how many cards the device holds now.
    void restoreInterrupted()
    {
        QProcess p;
        const QString file = path("thousand.acd");
        QVERIFY(startSlowRestore(p, file));
        // At least two 0xC4 commands are carried out before the interrupt is sent.
        QTRY_VERIFY_WITH_TIMEOUT(m_host->stats().executed.value(0xC4) >= 2, 30000);
        ::kill(pid_t(p.processId()), SIGINT);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const int batches = m_host->stats().executed.value(0xC4);
        // Fewer than 67 commands shows the restore stopped before the end.
        QVERIFY(batches >= 2 && batches < 67);
        // Every card on the device is accounted for: written, or (when the
        // last batch's answer was lost on a loaded machine) named as unsure.
        const bool exact =
            err.contains(QString("only %1 of the 1000 cards were written").arg(batches * 15));
        // With 4 commands carried out, the message says either 60 cards, or 45 plus the note that
        // the last 15 may have been written too.
        const bool lastUnsure =
            err.contains(
                QString("only %1 of the 1000 cards were written").arg(batches * 15 - 15)) &&
            err.contains("The 15 cards of the last command may have been written too");
        QVERIFY2((exact || lastUnsure) && err.contains("incomplete") &&
                     err.contains(file + " again"),
                 qPrintable(err));
        const SimState after = m_host->state();
        // The device holds exactly fifteen cards per carried-out 0xC4. The earlier fifty, such as
        // 7000, are gone.
        QCOMPARE(after.cardCount(), batches * 15);
        QVERIFY(after.findCard(7000) < 0);
    }

    // A second interrupt ends the program at once, while a command waits for
    // a reply that never comes.
    void secondInterruptEndsAtOnce()
    {
        QProcess p;
        QVERIFY(startSlowRestore(p, path("thousand.acd")));
        QTRY_VERIFY_WITH_TIMEOUT(m_host->stats().executed.value(0xC4) >= 1, 30000);
        // From now on the simulator drops replies, so the command in progress waits for an answer
        // that never comes.
        setFaults([](SimFaults &f) { f.droppedReplies = 1000; });
        ::kill(pid_t(p.processId()), SIGINT);
        QByteArray err;
        // Standard error is read in pieces and kept, because each read takes what was read before
        // out of the pipe.
        QTRY_VERIFY_WITH_TIMEOUT((err += p.readAllStandardError()).contains("stopping"), 10000);
        // terminate() sends SIGTERM, the second interrupt, while the program still waits for a
        // reply.
        p.terminate();
        QVERIFY(p.waitForFinished(60000));
        err += p.readAllStandardError();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains("interrupted again, ended at once; the device's cards may be "
                              "incomplete"),
                 err.constData());
    }

    // A trace ended early by a termination request is still stopped in the
    // door station and its records written.
    void traceEndedEarly()
    {
        // A record every 50 ms, so records appear soon after the 60 s trace starts.
        setState([](SimState &s) { s.traceIntervalMs = 50; });
        QProcess p;
        p.start(m_program, {"--port", m_host->portName(), "--quiet", "trace", "--seconds", "60",
                            "--out", path("early.txt")});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_host->stats().traceRecordsSent >= 3, 10000);
        // Terminated once it has printed records.
        QByteArray printed;
        // Output is gathered in pieces until the first record has been printed.
        QTRY_VERIFY_WITH_TIMEOUT(!(printed += p.readAllStandardOutput()).isEmpty(), 10000);
        // SIGTERM ends the trace long before its 60 seconds.
        p.terminate();
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // Ending early still leaves exit code 0 and a file starting with its header.
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(readFile(path("early.txt")).startsWith("No.\tTime"));
        bool tracing = true;
        // The simulator reports no trace running afterwards.
        m_host->access([&](Ksv50Simulator &sim, qint64) { tracing = sim.tracing(); });
        QVERIFY(!tracing);
    }

    // The door station never answers the stop: the printed records are still
    // written to the file, then the failed stop is reported.
    void traceWhoseStopFails()
    {
        setState([](SimState &s) { s.traceIntervalMs = 50; });
        QProcess p;
        p.start(m_program, {"--port", m_host->portName(), "--quiet", "trace", "--seconds", "2",
                            "--out", path("unstopped.txt")});
        QVERIFY(p.waitForStarted());
        // At least two records are sent before the stop is made to fail.
        QTRY_VERIFY_WITH_TIMEOUT(m_host->stats().traceRecordsSent >= 2, 10000);
        // From here the simulator leaves frames unacknowledged, so the stop at the end of the 2 s
        // trace gets no answer.
        setFaults([](SimFaults &f) { f.unackedFrames = 1000; });
        QVERIFY(p.waitForFinished(60000));
        // The failed stop gives exit code 1 and only this message on standard error.
        QCOMPARE(p.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(p.readAllStandardError()).trimmed(),
                 QString("Stop trace failed,Please try again!"));
        const QList<QByteArray> printed = p.readAllStandardOutput().split('\n');
        const QList<QByteArray> lines = readFile(path("unstopped.txt")).split('\n');
        QVERIFY(lines.at(0).startsWith("No.\tTime"));
        QCOMPARE(lines.size(), printed.size() + 1); // header; both end with a line end
        // 0x92, carried out once when trace() ends normally, is never carried out here.
        QCOMPARE(m_host->stats().executed.value(0x92), 0);
    }

    void trace()
    {
        // A record every 100 ms over one second gives at least three rows.
        setState([](SimState &s) { s.traceIntervalMs = 100; });
        const Run r = ctl({"trace", "--seconds", "1", "--out", path("trace.txt")});
        QCOMPARE(r.exit, 0);
        const QStringList rows = r.out.split('\n', Qt::SkipEmptyParts);
        QVERIFY2(rows.size() >= 3, qPrintable(r.out));
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList f = rows.at(i).split('\t');
            QCOMPARE(f.size(), 7);
            // Each printed row has seven tab-separated fields. The first counts rows from 1 and
            // the third is "Success" or "Test".
            QCOMPARE(f.at(0), QString::number(i + 1));
            QVERIFY(f.at(2) == "Success" || f.at(2) == "Test");
        }
        const QList<QByteArray> lines = readFile(path("trace.txt")).split('\n');
        // The file header names the same seven columns and ends with CR LF.
        QCOMPARE(lines.at(0), QByteArray("No.\tTime\tTransfer Statu\tSource Address\tDestination "
                                         "Address\tCommand Code\tCommand Data\r"));
        QCOMPARE(lines.size(), rows.size() + 2); // header, rows, nothing after the last CR LF
        bool tracing = true;
        // The trace is stopped on the simulator, and 0x92 is carried out exactly once.
        m_host->access([&](Ksv50Simulator &sim, qint64) { tracing = sim.tracing(); });
        QVERIFY(!tracing);
        QCOMPARE(m_host->stats().executed.value(0x92), 1);
    }
};

QTEST_GUILESS_MAIN(TestKsv50Ctl)
#include "tst_ksv50ctl.moc"
