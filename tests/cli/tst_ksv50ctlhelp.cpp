// ksv50ctl's own documentation: --help of the program, of each command and
// group, --version against the project's version, the man page against the
// commands and options, and the bash completion run in a real bash.
#include "common/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Paths into the source tree, rooted at KSV_SOURCE_DIR.
QString sourceFile(const QString &name)
{
    return qEnvironmentVariable("KSV_SOURCE_DIR") + u'/' + name;
}

// Empty when the file cannot be read, which the man page test catches with its isEmpty check.
QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The commands and the options each one takes.
const QList<QPair<QString, QStringList>> kCommands{
    {"status", {}},
    {"upload", {"--out"}},
    {"download", {"--only"}},
    {"cards info", {}},
    {"cards backup", {}},
    {"cards restore", {"--no-backup", "--backup-dir"}},
    {"cards add", {}},
    {"cards delete", {}},
    {"cards clear", {"--no-backup", "--backup-dir"}},
    {"cards master", {}},
    {"cards export-csv", {}},
    {"cards import-csv", {"--mcard-add", "--mcard-del"}},
    {"check online", {"--out", "--pdf"}},
    {"check diagnose", {"--out", "--pdf"}},
    {"trace", {"--seconds", "--out"}},
    {"report", {"--pdf"}},
};
// Options taken before a command; they are checked against the top-level help and the man page.
const QStringList kGlobalOptions{"--port", "--wait", "--quiet", "--help", "--version"};
} // namespace

// Checks the program's help and version by running it, the man page by searching its source and
// running groff, and the bash completion script by sourcing it in a bash with no user setup. The
// help rows and the man page check both read kCommands, so a command or option listed there is
// required in both places.
class TestKsv50CtlHelp : public QObject {
    Q_OBJECT

    QString m_program;

private slots:
    void initTestCase()
    {
        m_program = qEnvironmentVariable("KSV_BIN_DIR") + "/ksv50ctl";
        QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
    }

    // The top-level help must name every global option and command; each command's help must name
    // the command, --help, and the options listed for it in kCommands.
    void help_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("mentions");
        QStringList all = kGlobalOptions;
        for (const auto &command : kCommands)
            all << command.first;
        QTest::newRow("--help") << QStringList{"--help"} << all;
        QTest::newRow("-h after global options")
            << QStringList{"--port", "/dev/null", "--wait", "1", "-h"} << all;
        for (const auto &[command, options] : kCommands) {
            const QStringList words = command.split(u' ');
            QTest::addRow("%s --help", qPrintable(command))
                << words + QStringList{"--help"} << QStringList{command, "--help"} + options;
        }
        QTest::newRow("cards --help")
            << QStringList{"cards", "--help"}
            << QStringList{"info", "backup", "restore", "add", "delete", "clear", "master"};
        QTest::newRow("check --help")
            << QStringList{"check", "--help"} << QStringList{"online", "diagnose"};
        // Help is asked for even where operands are missing or wrong, and the
        // port is never opened for it.
        QTest::newRow("help among operands")
            << QStringList{"--port", "/nonexistent", "cards", "restore", "x.acd", "--help"}
            << QStringList{"cards restore", "--no-backup", "--backup-dir"};
    }
    // Help counts as a success: exit 0, nothing on stderr, and text that starts with the usage
    // line, after which each listed word is searched for anywhere in it.
    void help()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, mentions);
        const Run r = RunProgram(m_program, args);
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY(r.out.startsWith("usage: ksv50ctl"));
        for (const QString &word : mentions)
            QVERIFY2(r.out.contains(word), qPrintable(word + " missing in:\n" + r.out));
    }

    void helpOfUnknownCommand_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("named");
        QTest::newRow("command") << QStringList{"frobnicate", "--help"} << "\"frobnicate\"";
        QTest::newRow("sub-command") << QStringList{"cards", "wipe", "--help"} << "\"cards wipe\"";
    }
    // An unknown command is an error even with --help: exit 2, nothing on stdout, and the message
    // quotes the full command path as typed.
    void helpOfUnknownCommand()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, named);
        const Run r = RunProgram(m_program, args);
        QCOMPARE(r.exit, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains("unknown command " + named), qPrintable(r.err));
    }

    // The expected version is the group of digits and dots after VERSION in the project() call of
    // CMakeLists.txt, so the program and the build cannot disagree unnoticed.
    void version()
    {
        const QRegularExpression re(QStringLiteral(R"(project\(\w+\s+VERSION\s+([0-9.]+))"));
        const QRegularExpressionMatch m = re.match(readText(sourceFile("CMakeLists.txt")));
        QVERIFY(m.hasMatch());
        const Run r = RunProgram(m_program, {"--version"});
        QCOMPARE(r.exit, 0);
        QCOMPARE(r.out, "ksv50ctl " + m.captured(1) + "\n");
        // Only before a command; after one it is an option the command refuses.
        QCOMPARE(RunProgram(m_program, {"status", "--version"}).exit, 2);
    }

    void manPageDocumentsEveryCommandAndOption()
    {
        QString page = readText(sourceFile("doc/ksv50ctl.1"));
        QVERIFY(!page.isEmpty());
        // The man page source writes hyphens as \-, so they are unescaped before plain option
        // names can be searched for.
        page.replace(QStringLiteral("\\-"), QStringLiteral("-"));
        for (const auto &[command, options] : kCommands) {
            QVERIFY2(page.contains(command), qPrintable(command));
            for (const QString &option : options)
                QVERIFY2(page.contains(option), qPrintable(command + ' ' + option));
        }
        for (const QString &option : kGlobalOptions)
            QVERIFY2(page.contains(option), qPrintable(option));

        // groff formats it without a warning.
        const Run r = RunProgram(QStringLiteral("groff"),
                                 {"-man", "-Tutf8", "-ww", "-z", sourceFile("doc/ksv50ctl.1")});
        // An exit of -1 with nothing on stderr is taken to mean that groff never ran. -ww turns on
        // every warning and -z discards the output, so any stderr text is a warning.
        if (r.exit == -1 && r.err.isEmpty())
            QSKIP("groff is not installed");
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    }

    // Each row's words follow "ksv50ctl" on the command line, and the last one is the word being
    // completed; an empty last word completes from nothing. The expected lists are compared after
    // sorting.
    void completion_data()
    {
        QTest::addColumn<QStringList>("words"); // the command line, the last word being completed
        QTest::addColumn<QStringList>("expected");
        const QStringList commands{"cards",  "check", "download", "report",
                                   "status", "trace", "upload"};
        QTest::newRow("commands") << QStringList{""} << commands;
        QTest::newRow("commands after global options")
            << QStringList{"--port", "/dev/ttyS0", "--quiet", ""} << commands;
        QTest::newRow("prefix") << QStringList{"c"} << QStringList{"cards", "check"};
        QTest::newRow("global options")
            << QStringList{"--"}
            << QStringList{"--help", "--port", "--quiet", "--version", "--wait"};
        QTest::newRow("cards sub-commands")
            << QStringList{"cards", ""}
            << QStringList{"add",        "backup", "clear",  "delete", "export-csv",
                           "import-csv", "info",   "master", "restore"};
        QTest::newRow("check sub-commands") << QStringList{"check", "d"} << QStringList{"diagnose"};
        QTest::newRow("restore options") << QStringList{"cards", "restore", "x.acd", "--"}
                                         << QStringList{"--backup-dir", "--help", "--no-backup"};
        // A single "-" is enough to offer the options, and the positional numbers before it do not
        // change the option list.
        QTest::newRow("check options") << QStringList{"check", "online", "1", "8", "-"}
                                       << QStringList{"--help", "--out", "--pdf"};
        QTest::newRow("trace options")
            << QStringList{"trace", "--"} << QStringList{"--help", "--out", "--seconds"};
        // --only takes a comma-separated list: after "params," each completion repeats what was
        // typed and adds one more part.
        QTest::newRow("only parts after a comma")
            << QStringList{"download", "a.ddx", "--only", "params,"}
            << QStringList{"params,adv", "params,params", "params,rooms", "params,tags"};
        QTest::newRow("no completion of a number") << QStringList{"--wait", ""} << QStringList{};
        // Serial ports from the scratch device folder, without other devices.
        QTest::newRow("ports") << QStringList{"--port", ""}
                               << QStringList{"@dev/serial/by-id/usb-FTDI_RS485-if00-port0",
                                              "@dev/ttyACM0", "@dev/ttyS0", "@dev/ttyUSB0",
                                              "@dev/ttyUSB1"};
        // Only entries starting with the typed prefix remain; null and tty1, which are also made
        // in the scratch dev folder, never appear.
        QTest::newRow("ports by prefix")
            << QStringList{"--port", "@dev/ttyU"} << QStringList{"@dev/ttyUSB0", "@dev/ttyUSB1"};
        // Files of the kind the command takes, and folders.
        QTest::newRow("device files")
            << QStringList{"download", ""} << QStringList{"a.ddx", "b.DDX", "folder"};
        QTest::newRow("card files")
            << QStringList{"cards", "restore", ""} << QStringList{"c.acd", "folder"};
        // After --pdf only PDF files and folders are offered, even though the operand before it is
        // a device file.
        QTest::newRow("pdf after --pdf")
            << QStringList{"report", "a.ddx", "--pdf", ""} << QStringList{"e.pdf", "folder"};
        QTest::newRow("export after --out") << QStringList{"trace", "--seconds", "5", "--out", ""}
                                            << QStringList{"d.txt", "folder"};
        QTest::newRow("no second device file")
            << QStringList{"download", "a.ddx", ""} << QStringList{};
    }
    // Builds a fresh scratch tree for each row: dev/ with port-like and other entries, and work/
    // with one file of each kind plus a folder. It then runs the completion function in bash with
    // work as the current folder.
    void completion()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The completion script is pointed at this folder through KSV50CTL_DEV_DIR, set below.
        const QString dev = dir.filePath("dev");
        for (const char *name : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "null", "tty1",
                                 "serial/by-id/usb-FTDI_RS485-if00-port0"}) {
            const QString path = dev + u'/' + QLatin1String(name);
            QDir().mkpath(QFileInfo(path).path());
            QFile(path).open(QIODevice::WriteOnly);
        }
        const QString work = dir.filePath("work");
        QDir().mkpath(work + "/folder");
        for (const char *name : {"a.ddx", "b.DDX", "c.acd", "d.txt", "e.pdf", "f.xml"})
            QFile(work + u'/' + QLatin1String(name)).open(QIODevice::WriteOnly);

        // "@" stands for the scratch folder.
        for (QString &word : words)
            word.replace(u'@', dir.path() + u'/');
        // The words and the expected lists are both rewritten, so the absolute scratch path
        // matches on both sides.
        for (QString &word : expected)
            word.replace(u'@', dir.path() + u'/');
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KSV50CTL_DEV_DIR", dev);
        // bash runs this with the completion file as $0 and the words as $1 onward. Exit 3 means
        // the file failed to load, and exit 4 that ksv50ctl is not bound to _ksv50ctl.
        // COMP_CWORD=$# points at the last word, as when bash completes, and COMPREPLY is printed
        // one entry per line.
        const QString script =
            QStringLiteral("source \"$0\" || exit 3\n"
                           "complete -p ksv50ctl | grep -q -- '-F _ksv50ctl' || exit 4\n"
                           "COMP_WORDS=(ksv50ctl \"$@\"); COMP_CWORD=$#\n"
                           "_ksv50ctl\n"
                           "printf '%s\\n' \"${COMPREPLY[@]}\"\n");
        // --norc and --noprofile keep the user's own bash setup from adding or changing
        // completions.
        const Run r = RunProgram("bash",
                                 QStringList{"--norc", "--noprofile", "-c", script,
                                             sourceFile("tools/completion/ksv50ctl.bash")} +
                                     words,
                                 work, env);
        QCOMPARE(r.exit, 0);
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        // SkipEmptyParts turns an empty COMPREPLY into an empty list; both sides are sorted
        // because the script's order is not checked.
        QStringList got = r.out.split(u'\n', Qt::SkipEmptyParts);
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }
};

QTEST_MAIN(TestKsv50CtlHelp)
#include "tst_ksv50ctlhelp.moc"
