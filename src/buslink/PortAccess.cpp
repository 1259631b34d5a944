#include "buslink/PortAccess.h"

#include <QRegularExpression>

#include <cerrno>
#include <vector>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

bool IsPlainGroupName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[a-z_][a-z0-9_-]{0,31}$"));
    return re.match(name).hasMatch();
}

TPortAccessAdvice AdvisePortAccess(const TPortAccessFacts &facts)
{
    TPortAccessAdvice advice;
    advice.device = facts.device;
    advice.group = facts.groupName;
    if (facts.accessErrno == ENOENT || facts.accessErrno == ENOTDIR) {
        advice.problem = TPortAccessProblem::NotFound;
        return advice;
    }
    // Anything but a refusal (a read-only file system, a broken link) is no
    // matter of who the user is.
    if (facts.accessErrno != EACCES)
        return advice;
    // Membership helps only when the group's own bits allow reading and
    // writing, and only when the session does not carry the group already
    // (then the owner's bits or an access list stand in the way).
    if (!facts.groupMayReadWrite || facts.inSession) {
        advice.problem = TPortAccessProblem::AskAdministrator;
        return advice;
    }
    if (facts.inGroupDatabase) {
        advice.problem = TPortAccessProblem::LogInAgain;
        return advice;
    }
    advice.problem = TPortAccessProblem::JoinGroup;
    // The name comes from the group database, yet it goes into a command the
    // user pastes into a shell: only a plain name is put there.
    if (IsPlainGroupName(facts.groupName))
        advice.command = QStringLiteral("sudo usermod -aG %1 $USER").arg(facts.groupName);
    return advice;
}

QString PortAccessReason(const TPortAccessAdvice &advice)
{
    const QString denied = QStringLiteral("Permission denied \u2014 ");
    switch (advice.problem) {
    case TPortAccessProblem::JoinGroup:
        return denied + QStringLiteral("the user must be in the %1 group (How to fix in the "
                                       "COM port setting)")
                            .arg(advice.group);
    case TPortAccessProblem::LogInAgain:
        return denied + QStringLiteral("the user joined the %1 group after logging in; log out "
                                       "and in again")
                            .arg(advice.group);
    case TPortAccessProblem::AskAdministrator:
        return denied + QStringLiteral("joining the device's group would not help; ask the "
                                       "administrator for access");
    case TPortAccessProblem::None:
    case TPortAccessProblem::NotFound:
        break;
    }
    return QStringLiteral("Permission denied");
}

#ifdef Q_OS_UNIX
namespace {
// A buffer size for the reentrant look-ups, grown while they ask for more.
constexpr size_t kLookupBuffer = 1024;
constexpr size_t kLookupBufferMax = size_t(1) << 20;

QString groupNameOf(gid_t gid)
{
    std::vector<char> buffer(kLookupBuffer);
    group entry{};
    group *found = nullptr;
    int rc = 0;
    while ((rc = getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLookupBufferMax)
        buffer.resize(buffer.size() * 2);
    if (rc == 0 && found && found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

// The groups the group database gives the user running the program.
std::vector<gid_t> databaseGroups()
{
    std::vector<char> buffer(kLookupBuffer);
    passwd entry{};
    passwd *found = nullptr;
    int rc = 0;
    while ((rc = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLookupBufferMax)
        buffer.resize(buffer.size() * 2);
    if (rc != 0 || !found || !found->pw_name)
        return {};
    std::vector<gid_t> groups(32);
    for (;;) {
        int count = int(groups.size());
        if (getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) >= 0) {
            groups.resize(size_t(count));
            return groups;
        }
        // Too small: count now holds the number needed.
        if (size_t(count) <= groups.size())
            return {};
        groups.resize(size_t(count));
    }
}

// The groups of this process: its effective group and the supplementary ones.
std::vector<gid_t> sessionGroups()
{
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? size_t(count) : 0);
    if (count > 0 && getgroups(count, groups.data()) < 0)
        groups.clear();
    groups.push_back(getegid());
    return groups;
}

bool holds(const std::vector<gid_t> &groups, gid_t gid)
{
    for (gid_t g : groups)
        if (g == gid)
            return true;
    return false;
}
} // namespace

TPortAccessFacts ReadPortAccessFacts(const QString &device)
{
    TPortAccessFacts facts;
    facts.device = device;
    const QByteArray path = device.toLocal8Bit();
    if (device.isEmpty() || path.contains('\0')) {
        facts.accessErrno = ENOENT;
        return facts;
    }
    if (::access(path.constData(), R_OK | W_OK) == 0)
        return facts;
    facts.accessErrno = errno;
    struct stat st {};
    if (facts.accessErrno != EACCES || ::stat(path.constData(), &st) != 0)
        return facts;
    // A folder (a half-typed path such as "/dev/") is no port at all.
    if (S_ISDIR(st.st_mode)) {
        facts.accessErrno = EISDIR;
        return facts;
    }
    facts.groupName = groupNameOf(st.st_gid);
    facts.groupMayReadWrite = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    facts.inGroupDatabase = holds(databaseGroups(), st.st_gid);
    facts.inSession = holds(sessionGroups(), st.st_gid);
    return facts;
}
#else
TPortAccessFacts ReadPortAccessFacts(const QString &device)
{
    TPortAccessFacts facts;
    facts.device = device;
    return facts;
}
#endif
