// ksv50ctl's CSV card-list commands: the built program converting between
// card files and CSV files, with no door station and no port.
#include "common/ProgramRun.h"
#include "model/DeviceData.h"
#include "operations/CardCsv.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one; tests that must tell them apart check existence with QFileInfo::exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only if the file opened and every byte was written; Truncate lets shorter content fully
// replace an earlier, longer file of the same name.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Three user cards that stress the CSV form: a name with a comma, one with double quotes, a line
// break and non-ASCII letters, and one with no name. 16777214 is one below the number refused as
// out of range in usageErrors, and the user codes include 00 and 32, the ends of the range named
// in badCsvWritesNothing.
TCardList sampleCards()
{
    TCardList cards;
    cards.Add(TCardItem("00001234", "05", "Smith, Anna"));
    cards.Add(TCardItem("00000007", "00", QString::fromUtf8("Jürgen \"Jo\"\nMüller")));
    cards.Add(TCardItem("16777214", "32"));
    return cards;
}
} // namespace

// Runs the built ksv50ctl as a separate process and judges it only by exit code, standard output,
// standard error and the files it leaves. Card files are written and read with the library's
// SaveCardList and LoadCardList, and the expected CSV comes from CardListToCsv, so the program is
// checked against the library and not against hand-written bytes. All tests share one temporary
// folder for the whole run.
class TestKsv50CtlCsv : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;

    // Every run names a port that does not exist: the commands must not need one.
    Run ctl(const QStringList &args)
    {
        return RunProgram(m_program,
                          QStringList{"--port", path("no-such-port"), "--wait", "1"} + args);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Stops the whole test case at once when the program is missing or not executable, naming the
    // path that was looked at.
    void initTestCase()
    {
        m_program = qEnvironmentVariable("KSV_BIN_DIR") + "/ksv50ctl";
        QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
        QVERIFY(m_dir.isValid());
    }

    // Round trip through CSV: the exported file must equal CardListToCsv of the same cards, and
    // importing it back must give the original list.
    void exportAndImport()
    {
        TDevice_KSV50::SaveCardList(sampleCards(), "00000011", "00000022", path("site.acd"));
        Run r = ctl({"cards", "export-csv", path("site.acd"), path("site.csv")});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, "3 cards written to " + path("site.csv") + "\n");
        // The user cards only, in the form of the library function.
        QCOMPARE(readFile(path("site.csv")), CardListToCsv(sampleCards()));

        r = ctl({"cards", "import-csv", path("site.csv"), path("back.acd")});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, "3 cards written to " + path("back.acd") + "\n");
        // Filled with "x" so the comparisons below prove that LoadCardList overwrote them with
        // empty values rather than leaving them untouched.
        QString add = "x", del = "x";
        QCOMPARE(TDevice_KSV50::LoadCardList(path("back.acd"), add, del), sampleCards());
        // No master cards unless given, as the card list editor saves.
        QCOMPARE(add, QString());
        QCOMPARE(del, QString());

        // The options follow the operands and come in del-then-add order; each must still land in
        // its own field of the card file.
        r = ctl({"cards", "import-csv", path("site.csv"), path("back.acd"), "--mcard-del",
                 "00000022", "--mcard-add", "00000011"});
        QCOMPARE(r.exit, 0);
        QCOMPARE(TDevice_KSV50::LoadCardList(path("back.acd"), add, del), sampleCards());
        QCOMPARE(add, QString("00000011"));
        QCOMPARE(del, QString("00000022"));
    }

    // Writing to /dev/stdout puts the CSV on the program's own output, where the "3 cards written
    // to" line follows it; hence startsWith instead of an exact comparison.
    void exportToStandardOutput()
    {
        TDevice_KSV50::SaveCardList(sampleCards(), "", "", path("out.acd"));
        const Run r = ctl({"cards", "export-csv", path("out.acd"), "/dev/stdout"});
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.out.startsWith(QString::fromUtf8(CardListToCsv(sampleCards()))),
                 qPrintable(r.out));
    }

    // None of these files exist, so each row also shows that the argument check runs before any
    // file is opened; a missing input would give "no such file" instead. The master card rows
    // cover a value that is too short, out of range and absent.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        QTest::newRow("export one file")
            << QStringList{"cards", "export-csv", "a.acd"} << "wrong number of arguments";
        QTest::newRow("import three files")
            << QStringList{"cards", "import-csv", "a.csv", "b.acd", "c.acd"}
            << "wrong number of arguments";
        QTest::newRow("master card on export")
            << QStringList{"cards", "export-csv", "a.acd", "b.csv", "--mcard-add", "00000001"}
            << "\"cards export-csv\" does not take the option --mcard-add";
        QTest::newRow("short master card")
            << QStringList{"cards", "import-csv", "a.csv", "b.acd", "--mcard-add", "1234"}
            << "--mcard-add: Card No. length must be 8! (\"1234\")";
        QTest::newRow("master card out of range")
            << QStringList{"cards", "import-csv", "a.csv", "b.acd", "--mcard-del", "16777215"}
            << "--mcard-del: Card No. outside the normal range!";
        QTest::newRow("master card missing")
            << QStringList{"cards", "import-csv", "a.csv", "b.acd", "--mcard-del"}
            << "--mcard-del needs a value";
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const Run r = ctl(args);
        // Exit 2, as for every refusal in these tests; stderr must start with the program name and
        // the message and go on to the usage text.
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.startsWith("ksv50ctl: " + says) && r.err.contains("usage: ksv50ctl"),
                 qPrintable(r.err));
    }

    // Refused before anything is written; what is there stays as it was.
    void refusedTargets_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("says");
        // The target is a folder, a fifo, the character device /dev/full, or a file in a folder
        // that does not exist; for the last one the message names that missing folder.
        QTest::newRow("export to a folder") << "export-csv" << path("folder") << "folder";
        QTest::newRow("import to a folder") << "import-csv" << path("folder") << "folder";
        QTest::newRow("export to a fifo") << "export-csv" << path("fifo") << "Not a regular file";
        QTest::newRow("import to /dev/full") << "import-csv"
                                             << "/dev/full"
                                             << "Not a regular file";
        QTest::newRow("folder missing")
            << "export-csv" << path("nowhere/x.csv") << "the folder " + path("nowhere");
    }
    void refusedTargets()
    {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(QString, says);
        // The fixtures are rebuilt for every row because the folder is shared, and the input
        // matches the command: a card file for export, a CSV file for import.
        QVERIFY(QDir().mkpath(path("folder")));
        ::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600);
        TDevice_KSV50::SaveCardList(sampleCards(), "", "", path("in.acd"));
        QVERIFY(writeFile(path("in.csv"), CardListToCsv(sampleCards())));
        const QString input = path(command == "export-csv" ? "in.acd" : "in.csv");
        const Run r = ctl({"cards", command, input, target});
        QCOMPARE(r.exit, 2);
        QVERIFY2(r.err.startsWith(target) && r.err.contains(says), qPrintable(r.err));
        // Nothing was created or replaced: the folder is still a folder, the missing folder was
        // not made, and the fifo did not become a regular file.
        QVERIFY(QFileInfo(path("folder")).isDir());
        QVERIFY(!QFileInfo::exists(path("nowhere")));
        QVERIFY(!QFileInfo(path("fifo")).isFile());
    }

    void missingInput_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("export") << "export-csv";
        QTest::newRow("import") << "import-csv";
    }
    // The exact stderr text names the missing input, and the output path must not have been
    // created, not even as an empty file.
    void missingInput()
    {
        QFETCH(QString, command);
        const Run r = ctl({"cards", command, path("none.in"), path("never.out")});
        QCOMPARE(r.exit, 2);
        QCOMPARE(r.err, path("none.in") + ": no such file\n");
        QVERIFY(!QFileInfo::exists(path("never.out")));
    }

    // A CSV file with bad lines writes nothing: the former card file stays.
    void badCsvWritesNothing()
    {
        TDevice_KSV50::SaveCardList(sampleCards(), "00000011", "", path("kept.acd"));
        const QByteArray before = readFile(path("kept.acd"));
        QVERIFY(writeFile(path("bad.csv"), "UserCode;CardNo\r\n05;1234\r\n40;00000002\r\n"
                                           "01;00000011\r\n"));
        const Run r = ctl(
            {"cards", "import-csv", path("bad.csv"), path("kept.acd"), "--mcard-add", "00000011"});
        QCOMPARE(r.exit, 2);
        // All three bad lines are counted and each one is reported, not only the first.
        QVERIFY2(r.err.startsWith(path("bad.csv") + "\n3 lines of the file are wrong"),
                 qPrintable(r.err));
        for (const char *says : {"Line 2: Card No. length must be 8! (\"1234\": a spreadsheet "
                                 "probably dropped its leading zeros",
                                 "Line 3: User code \"40\" is not one of 00 to 32",
                                 "Line 4: The user card can't be same as master card!"})
            QVERIFY2(r.err.contains(QString::fromUtf8(says)), says);
        QCOMPARE(r.out, QString());
        QCOMPARE(readFile(path("kept.acd")), before);
    }

    // A card file that is not one is refused, and no CSV file is made.
    void badCardFileWritesNothing()
    {
        QVERIFY(writeFile(path("broken.acd"), "<Root><Nothing/></Root>"));
        const Run r = ctl({"cards", "export-csv", path("broken.acd"), path("broken.csv")});
        QCOMPARE(r.exit, 2);
        QCOMPARE(r.err, path("broken.acd") + ": Invalid file\n");
        QVERIFY(!QFileInfo::exists(path("broken.csv")));
    }
};

QTEST_GUILESS_MAIN(TestKsv50CtlCsv)
#include "tst_ksv50ctl_csv.moc"
