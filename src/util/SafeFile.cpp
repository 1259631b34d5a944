/*
 * Decides how a named file may be written, then writes it. planFor inspects the name and returns a
 * TWritePlan. The plan either refuses, replaces a regular file through QSaveFile, writes to the
 * program's own stdout or stderr descriptor, or opens a terminal or null device directly.
 * WriteTargetProblem runs the same planning without writing, so it reports a refusal exactly when
 * WriteFileAtomically would throw one before trying. On Unix, lstat, stat and device numbers
 * decide; elsewhere QFileInfo decides and only Replace or Refuse is planned. Every failure becomes
 * a TextError built with FileErrorText.
 */
#include "util/SafeFile.h"

#include "util/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// How a name is written.
struct TWritePlan {
    enum Kind { Replace, Descriptor, OpenDirect, Refuse } kind = Replace;
    QString path;   // Replace: the regular file (a link's target); OpenDirect: the name
    int fd = -1;    // Descriptor: the program's own stdout or stderr
    QString reason; // Refuse

    // The factories leave the unused members at their defaults: descriptor -1 and empty text.
    static TWritePlan replace(const QString &path) { return {Replace, path, -1, {}}; }
    static TWritePlan refuse(const QString &reason) { return {Refuse, {}, -1, reason}; }
};

const QString kFolder =
    QStringLiteral("The name belongs to a folder, not a file; nothing was written");
const QString kDangling =
    QStringLiteral("The name is a link to something that does not exist; nothing was written");

#ifdef Q_OS_UNIX
bool sameFile(const struct stat &a, const struct stat &b)
{
    // Device and inode identify a file whatever name or link reached it.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The descriptor 1 or 2 that is this very file, or -1.
int ownStreamOf(const struct stat &st)
{
    // Matching by identity lets any name that resolves to the file behind descriptor 1 or 2, such
    // as a pipe, be written through that open descriptor instead of being reopened.
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat s {};
        if (::fstat(fd, &s) == 0 && sameFile(s, st))
            return fd;
    }
    return -1;
}

// /dev/null, /dev/tty or the terminal of the program's standard streams:
// character devices that are written directly when a stream is wanted.
bool isStreamDevice(const struct stat &st)
{
    if (!S_ISCHR(st.st_mode))
        return false;
    for (const char *name : {"/dev/null", "/dev/tty"}) {
        struct stat s {};
        // Compared by st_rdev, the device number, so another node for the same device also counts.
        if (::stat(name, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == st.st_rdev)
            return true;
    }
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        struct stat s {};
        // A standard stream's device counts only when that descriptor is a terminal, so a
        // non-terminal character device merely redirected onto a stream is not accepted.
        if (::fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && s.st_rdev == st.st_rdev && ::isatty(fd))
            return true;
    }
    return false;
}

QString specialReason(TWriteTarget target)
{
    QString reason = QStringLiteral(
        "Not a regular file (a device, pipe or socket); it was left as it is and nothing was "
        "written");
    if (target == TWriteTarget::FileOrStream)
        reason += QStringLiteral(". Only a file, this program's terminal or its standard output "
                                 "or error can be written.");
    return reason;
}

TWritePlan planFor(const QString &fileName, TWriteTarget target)
{
    const QByteArray path = QFile::encodeName(fileName);
    struct stat link {};
    // lstat fails when nothing at all has this name, which is the plain new-file case.
    if (::lstat(path.constData(), &link) != 0)
        return TWritePlan::replace(fileName); // a new name, or the save reports why not
    struct stat st {};
    // stat follows links: when it fails after lstat succeeded on a link, the link points at
    // nothing. Any other failure is left for the save to report.
    if (::stat(path.constData(), &st) != 0) {
        if (S_ISLNK(link.st_mode))
            return TWritePlan::refuse(kDangling);
        return TWritePlan::replace(fileName);
    }
    // This comes before the regular-file test, so stdout redirected into a regular file is written
    // through its descriptor rather than having that file replaced.
    if (target == TWriteTarget::FileOrStream) {
        if (const int fd = ownStreamOf(st); fd >= 0)
            return {TWritePlan::Descriptor, {}, fd, {}};
    }
    if (S_ISREG(st.st_mode)) {
        // A link stays a link: its target is replaced.
        const QString real =
            S_ISLNK(link.st_mode) ? QFileInfo(fileName).canonicalFilePath() : fileName;
        return TWritePlan::replace(real.isEmpty() ? fileName : real);
    }
    if (S_ISDIR(st.st_mode))
        return TWritePlan::refuse(kFolder);
    // With FileOnly, every non-regular, non-folder target falls through to the refusal.
    if (target == TWriteTarget::FileOrStream && isStreamDevice(st))
        return {TWritePlan::OpenDirect, fileName, -1, {}};
    return TWritePlan::refuse(specialReason(target));
}

void writeAll(int fd, const QByteArray &data, const QString &fileName)
{
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        // A write interrupted by a signal is retried, and a short write advances done so the loop
        // sends the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw TextError(FileErrorText(fileName, QString::fromLocal8Bit(std::strerror(errno))));
        done += n;
    }
}

void writeDirect(const QString &fileName, const QByteArray &data)
{
    // No O_CREAT or O_TRUNC, so only an existing node is opened, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw TextError(FileErrorText(fileName, QString::fromLocal8Bit(std::strerror(errno))));
    // The name may have been swapped since it was looked at.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !isStreamDevice(st)) {
        ::close(fd);
        throw TextError(FileErrorText(fileName, specialReason(TWriteTarget::FileOrStream)));
    }
    try {
        writeAll(fd, data, fileName);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}
#else
TWritePlan planFor(const QString &fileName, TWriteTarget)
{
    const QFileInfo info(fileName);
    // isSymLink with exists false means the link's target is missing.
    if (info.isSymLink() && !info.exists())
        return TWritePlan::refuse(kDangling);
    if (info.isDir())
        return TWritePlan::refuse(kFolder);
    if (info.exists() && !info.isFile())
        return TWritePlan::refuse(QStringLiteral("Not a regular file; nothing was written"));
    const QString real = info.isSymLink() ? info.canonicalFilePath() : fileName;
    // As on Unix, an empty canonical path falls back to the given name.
    return TWritePlan::replace(real.isEmpty() ? fileName : real);
}
#endif

void replaceFile(const QString &fileName, const QString &path, const QByteArray &data)
{
    // QSaveFile refuses an existing target that is not writable.
    QSaveFile file(path);
    // Without the fallback, QSaveFile fails instead of writing in place when it cannot use a
    // temporary file, so the target is never half overwritten.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw TextError(FileErrorText(fileName, file.errorString()));
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        // cancelWriting discards the temporary file, leaving the target as it was.
        file.cancelWriting();
        throw TextError(FileErrorText(fileName, reason));
    }
    // commit renames the temporary over the target; only at this point is the old content
    // replaced.
    if (!file.commit())
        throw TextError(FileErrorText(fileName, file.errorString()));
}

} // namespace

QString FileErrorText(const QString &fileName, const QString &reason)
{
    return QDir::toNativeSeparators(fileName) + QLatin1Char('\n') + reason;
}

QString WriteTargetProblem(const QString &fileName, TWriteTarget target)
{
    const TWritePlan plan = planFor(fileName, target);
    // Only a Refuse plan gives text; the actual write may still fail for other reasons.
    return plan.kind == TWritePlan::Refuse ? FileErrorText(fileName, plan.reason) : QString();
}

void WriteFileAtomically(const QString &fileName, const QByteArray &data, TWriteTarget target)
{
    const TWritePlan plan = planFor(fileName, target);
    switch (plan.kind) {
    case TWritePlan::Refuse:
        throw TextError(FileErrorText(fileName, plan.reason));
    case TWritePlan::Replace:
        replaceFile(fileName, plan.path, data);
        return;
#ifdef Q_OS_UNIX
    case TWritePlan::Descriptor:
        writeAll(plan.fd, data, fileName);
        return;
    case TWritePlan::OpenDirect:
        writeDirect(fileName, data);
        return;
#else
    // Off Unix, planFor yields only Replace or Refuse, so this branch does nothing.
    default:
        return;
#endif
    }
}
