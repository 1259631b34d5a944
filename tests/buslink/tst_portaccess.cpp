// Whether the user may open a serial device, and the advice when not: worked
// out from given facts for every case, and the facts read from scratch files.
#include "buslink/PortAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Registering the enum as a metatype lets it be used as a QTest column type and be read with
// QFETCH.
Q_DECLARE_METATYPE(TPortAccessProblem)

class TestPortAccess : public QObject {
    Q_OBJECT
private slots:
    void advice_data();
    void advice();
    void reason_data();
    void reason();
    void factsFromTheSystem_data();
    void factsFromTheSystem();
};

namespace {
// This path goes into the facts for the advice tests only. AdvisePortAccess works from the given
// facts, and the file is never looked at here.
const QString kDevice = QStringLiteral("/dev/ttyUSB0");
} // namespace

void TestPortAccess::advice_data()
{
    // An accessErrno of 0 means read and write access was granted. Any other value is the errno
    // from the access check.
    QTest::addColumn<int>("accessErrno");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("groupMayReadWrite");
    QTest::addColumn<bool>("inDatabase");
    QTest::addColumn<bool>("inSession");
    QTest::addColumn<TPortAccessProblem>("problem");
    QTest::addColumn<QString>("command");

    using P = TPortAccessProblem;
    const QString dialout = QStringLiteral("dialout");
    QTest::newRow("may read and write")
        << 0 << dialout << true << false << false << P::None << QString();
    // ENOENT and ENOTDIR both count as a missing device, and no group advice is given for either.
    QTest::newRow("missing device")
        << ENOENT << QString() << false << false << false << P::NotFound << QString();
    QTest::newRow("a path through a file")
        << ENOTDIR << QString() << false << false << false << P::NotFound << QString();
    // Only EACCES leads to group advice: EROFS gives None even though the group could read and
    // write.
    QTest::newRow("read-only file system is no permission matter")
        << EROFS << dialout << true << false << false << P::None << QString();
    // When the user is neither in the group's database entry nor in the session, the advice is
    // JoinGroup, with a usermod command built from the group name.
    QTest::newRow("not in the group") << EACCES << dialout << true << false << false << P::JoinGroup
                                      << QStringLiteral("sudo usermod -aG dialout $USER");
    QTest::newRow("the group as found")
        << EACCES << QStringLiteral("uucp") << true << false << false << P::JoinGroup
        << QStringLiteral("sudo usermod -aG uucp $USER");
    // A user who is in the group database but not in the current session's groups only needs to
    // log in again, so no command is given.
    QTest::newRow("joined, session older")
        << EACCES << dialout << true << true << false << P::LogInAgain << QString();
    // If the group is already active in the session and access is still refused, joining cannot
    // help.
    QTest::newRow("group in session, still refused")
        << EACCES << dialout << true << true << true << P::AskAdministrator << QString();
    // A group without read and write permission gives AskAdministrator whatever the membership is.
    // The odd names after it still get JoinGroup, but with an empty command.
    QTest::newRow("group may not read and write")
        << EACCES << QStringLiteral("root") << false << false << false << P::AskAdministrator
        << QString();
    // Names a shell would read as more than a name: no command is built.
    for (const char *odd : {"dial out", "x;reboot", "$(reboot)", "-r", "Dialout", "1000", "",
                            "abcdefghijklmnopqrstuvwxyz0123456"})
        QTest::addRow("odd group name \"%s\"", odd) << EACCES << QString::fromUtf8(odd) << true
                                                    << false << false << P::JoinGroup << QString();
}

void TestPortAccess::advice()
{
    QFETCH(int, accessErrno);
    QFETCH(QString, group);
    QFETCH(bool, groupMayReadWrite);
    QFETCH(bool, inDatabase);
    QFETCH(bool, inSession);
    QFETCH(TPortAccessProblem, problem);
    QFETCH(QString, command);

    // The fields are given in this order: device, errno, group name, group permission, database
    // membership and session membership.
    const TPortAccessFacts facts{kDevice,           accessErrno, group,
                                 groupMayReadWrite, inDatabase,  inSession};
    const TPortAccessAdvice advice = AdvisePortAccess(facts);
    QCOMPARE(advice.problem, problem);
    QCOMPARE(advice.command, command);
    // The advice always repeats the device and group from the facts, even when there is no problem
    // or no command.
    QCOMPARE(advice.device, kDevice);
    QCOMPARE(advice.group, group);
}

// The reason beside the port names the device's own group.
void TestPortAccess::reason_data()
{
    QTest::addColumn<TPortAccessProblem>("problem");
    QTest::addColumn<QString>("reason");
    using P = TPortAccessProblem;
    // JoinGroup and LogInAgain name the group that was given ("uucp"). AskAdministrator and None
    // do not mention it.
    QTest::newRow("join") << P::JoinGroup
                          << QString::fromUtf8("Permission denied \u2014 the user must be in the "
                                               "uucp group (How to fix in the COM port setting)");
    QTest::newRow("log in again") << P::LogInAgain
                                  << QString::fromUtf8("Permission denied \u2014 the user joined "
                                                       "the uucp group after logging in; log out "
                                                       "and in again");
    QTest::newRow("administrator")
        << P::AskAdministrator
        << QString::fromUtf8("Permission denied \u2014 joining the device's group would not "
                             "help; ask the administrator for access");
    QTest::newRow("no advice") << P::None << QStringLiteral("Permission denied");
}

void TestPortAccess::reason()
{
    QFETCH(TPortAccessProblem, problem);
    // Only the problem and the group are set, because the reason text is built from these alone.
    TPortAccessAdvice advice;
    advice.problem = problem;
    advice.group = QStringLiteral("uucp");
    // QTEST compares the result with the current row's "reason" column.
    QTEST(PortAccessReason(advice), "reason");
}

void TestPortAccess::factsFromTheSystem_data()
{
    QTest::addColumn<QString>("name"); // in a scratch folder ("x/": a folder); empty: ""
    QTest::addColumn<int>("mode");     // of the file created; -1: none created
    QTest::addColumn<int>("accessErrno");
    QTest::addColumn<TPortAccessProblem>("problem");

    using P = TPortAccessProblem;
    // With mode 0600 the owner, who is this process, may read and write, so errno is 0.
    QTest::newRow("read and write allowed") << "port" << 0600 << 0 << P::None;
    QTest::newRow("no such file") << "port" << -1 << ENOENT << P::NotFound;
    // The scratch file "port" is created and the device is "port/x" below it, so the path passes
    // through a file and gives ENOTDIR.
    QTest::newRow("below a file") << "port/x" << -1 << ENOTDIR << P::NotFound;
    // An empty name becomes an empty device path, which reports ENOENT.
    QTest::newRow("empty path") << "" << -1 << ENOENT << P::NotFound;
    // The group is the user's own and in the session: only an administrator helps.
    QTest::newRow("no access at all") << "port" << 0 << EACCES << P::AskAdministrator;
    // With mode 0060 the group may read and write but the owner may not. For the owner the owner
    // bits decide, so access is refused while groupMayReadWrite comes out true.
    QTest::newRow("group may, owner may not") << "port" << 0060 << EACCES << P::AskAdministrator;
    // A folder with mode 0 gives EISDIR, which is not EACCES, so no advice follows.
    QTest::newRow("a closed folder is no port") << "folder/" << 0 << EISDIR << P::None;
}

void TestPortAccess::factsFromTheSystem()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(int, accessErrno);
    QFETCH(TPortAccessProblem, problem);
    // Root passes permission checks, so rows that need a refusal are skipped.
    if ((accessErrno == EACCES || accessErrno == EISDIR) && geteuid() == 0)
        QSKIP("root may open anything: a refusal cannot be arranged");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file that gets created is always named "port", including for the "port/x" row, where it
    // acts as the blocking file.
    const QString scratch = dir.filePath(QStringLiteral("port"));
    // A trailing slash marks a folder row: the folder is made and given the row's mode.
    if (name.endsWith(u'/')) {
        QVERIFY(QDir(dir.path()).mkdir(name));
        QCOMPARE(::chmod(QFile::encodeName(dir.filePath(name)).constData(), mode_t(mode)), 0);
    } else if (mode >= 0 || name.contains(u'/')) {
        QFile file(scratch);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        if (mode >= 0)
            QCOMPARE(::chmod(QFile::encodeName(scratch).constData(), mode_t(mode)), 0);
    }
    // The empty row passes an empty path instead of the scratch folder path.
    const QString device = name.isEmpty() ? QString() : dir.filePath(name);
    const TPortAccessFacts facts = ReadPortAccessFacts(device);
    QCOMPARE(facts.device, device);
    QCOMPARE(facts.accessErrno, accessErrno);
    if (accessErrno == EACCES) {
        // The scratch file belongs to this process, so its group is the effective group that
        // ReadPortAccessFacts is expected to report.
        const group *own = ::getgrgid(getegid());
        QVERIFY(own);
        QCOMPARE(facts.groupName, QString::fromLocal8Bit(own->gr_name));
        // Of the EACCES rows only mode 0060 grants the group read and write. Mode 0 denies it.
        QCOMPARE(facts.groupMayReadWrite, mode == 0060);
        QVERIFY(facts.inSession);
    }
    QCOMPARE(AdvisePortAccess(facts).problem, problem);
}

QTEST_GUILESS_MAIN(TestPortAccess)
#include "tst_portaccess.moc"
