#pragma once
#include <QByteArray>
#include <QString>

// "<file>\n<reason>": the message of a file the system could not read or write.
QString FileErrorText(const QString &fileName, const QString &reason);

// What a file write may replace besides a regular file or a new name.
enum class TWriteTarget {
    // Only a regular file or a new name. Everything else (a device node, a
    // FIFO, a socket, a folder) is refused and left as it is.
    FileOnly,
    // Also an output stream named on purpose: the program's own standard
    // output or error (/dev/stdout, also a pipe), its terminal, /dev/tty and
    // /dev/null. These are written directly, never replaced.
    FileOrStream,
};

// Writes a whole file through a temporary one renamed over the target, so a
// failed write leaves the previous file intact. A link to a regular file is
// kept and the file it points to is replaced. Throws TextError
// (FileErrorText) with the system's reason, or naming what kind of target was
// refused.
void WriteFileAtomically(const QString &fileName, const QByteArray &data,
                         TWriteTarget target = TWriteTarget::FileOnly);

// Why WriteFileAtomically would refuse the name without trying (a device, a
// FIFO, a folder, a link to nothing), as FileErrorText; empty otherwise.
QString WriteTargetProblem(const QString &fileName, TWriteTarget target = TWriteTarget::FileOnly);
