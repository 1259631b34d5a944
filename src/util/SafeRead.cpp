/*
 * Reads a whole file only when it is a regular file within a size limit, and reports the outcome
 * in a TReadResult instead of throwing. On Unix, readPosix checks the name with stat, opens it
 * without blocking, checks the descriptor again with fstat, then reads one byte past the limit to
 * catch growth. Elsewhere, QFileInfo and QFile make the name and size checks with no descriptor
 * recheck. Status starts as Failed, so an early return that only sets Reason reports Failed.
 */
#include "util/SafeRead.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString notAFileReason(bool folder)
{
    return folder ? QStringLiteral("The name belongs to a folder, not a file")
                  : QStringLiteral("Not a file (a pipe, device or socket); it was not opened");
}

#ifdef Q_OS_UNIX
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Reads up to limit bytes from a descriptor of a regular file.
bool readAll(int fd, qint64 limit, QByteArray &data, int &error)
{
    data.clear();
    char buffer[65536];
    // Stops at end of file or once limit bytes are held; a file shorter than the limit still
    // returns true.
    while (data.size() < limit) {
        const qint64 want = std::min<qint64>(qint64(sizeof buffer), limit - data.size());
        const ssize_t n = ::read(fd, buffer, size_t(want));
        // A read interrupted by a signal is retried rather than reported.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0)
            break;
        data.append(buffer, qsizetype(n));
    }
    return true;
}

TReadResult readPosix(const QString &fileName, qint64 maxSize)
{
    TReadResult r;
    const QByteArray path = QFile::encodeName(fileName);
    struct stat before {};
    if (::stat(path.constData(), &before) != 0) {
        // A missing directory in the path (ENOTDIR) counts as Missing just like a missing name;
        // any other stat error is Failed.
        r.Status =
            (errno == ENOENT || errno == ENOTDIR) ? TReadStatus::Missing : TReadStatus::Failed;
        r.Reason = systemReason(errno);
        return r;
    }
    if (!S_ISREG(before.st_mode)) {
        r.Status = TReadStatus::NotAFile;
        r.Reason = notAFileReason(S_ISDIR(before.st_mode));
        return r;
    }
    // Non-blocking, so that a FIFO put under the name since the check cannot
    // make open() wait for a writer.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Status stays Failed here, and only Reason is filled.
    if (fd < 0) {
        r.Reason = systemReason(errno);
        return r;
    }
    struct stat opened {};
    // If fstat itself failed, opened is still zeroed, so the reason falls to the pipe-or-device
    // text.
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        r.Status = TReadStatus::NotAFile;
        r.Reason = notAFileReason(S_ISDIR(opened.st_mode));
        return r;
    }
    // A file of exactly maxSize bytes is accepted.
    if (opened.st_size > maxSize) {
        ::close(fd);
        r.Status = TReadStatus::TooLarge;
        return r;
    }
    // One byte past the limit shows a file that grew since fstat().
    int error = 0;
    // Example: with maxSize 100 up to 101 bytes are read, and receiving 101 means the file grew
    // after fstat, so it is reported as TooLarge.
    const bool ok = readAll(fd, maxSize + 1, r.Data, error);
    ::close(fd);
    if (!ok) {
        r.Data.clear();
        r.Reason = systemReason(error);
        return r;
    }
    if (r.Data.size() > maxSize) {
        r.Data.clear();
        r.Status = TReadStatus::TooLarge;
        return r;
    }
    r.Status = TReadStatus::Ok;
    return r;
}
#endif

} // namespace

bool IsRegularFile(const QString &fileName)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    // stat follows links, so a link to a regular file counts and a link to nothing does not.
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && S_ISREG(st.st_mode);
#else
    return QFileInfo(fileName).isFile();
#endif
}

TReadResult ReadRegularFile(const QString &fileName, qint64 maxSize)
{
#ifdef Q_OS_UNIX
    return readPosix(fileName, maxSize);
#else
    TReadResult r;
    const QFileInfo info(fileName);
    if (!info.exists()) {
        // Reason stays empty for Missing here, unlike the Unix path.
        r.Status = TReadStatus::Missing;
        return r;
    }
    if (!info.isFile()) {
        r.Status = TReadStatus::NotAFile;
        r.Reason = notAFileReason(info.isDir());
        return r;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        r.Reason = file.errorString();
        return r;
    }
    if (file.size() > maxSize) {
        r.Status = TReadStatus::TooLarge;
        return r;
    }
    // Reading one byte past the limit catches growth after the size check, as on Unix.
    r.Data = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError) {
        r.Data.clear();
        r.Reason = file.errorString();
        return r;
    }
    if (r.Data.size() > maxSize) {
        r.Data.clear();
        r.Status = TReadStatus::TooLarge;
        return r;
    }
    r.Status = TReadStatus::Ok;
    return r;
#endif
}
