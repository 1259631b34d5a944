#pragma once
#include <QByteArray>
#include <QString>

// Reading of files that come from outside (settings, language files, device
// and card files, the custom label table). Only regular files are opened: a
// FIFO, a device node or a socket under such a name would block the reader or
// have side effects when opened, so it counts as "not a file".
enum class TReadStatus {
    Ok,
    Missing,  // nothing of that name
    NotAFile, // a folder, FIFO, device or socket (also behind a link)
    TooLarge, // more than the allowed size
    Failed,   // could not be opened or read; Reason says why
};

struct TReadResult {
    TReadStatus Status = TReadStatus::Failed;
    QByteArray Data; // the whole file when Status is Ok
    QString Reason;  // why, for NotAFile and Failed
};

// Reads a whole regular file of at most maxSize bytes. The name is checked
// before it is opened, the descriptor is opened without blocking and checked
// again, so a name swapped for a FIFO meanwhile cannot make it wait.
TReadResult ReadRegularFile(const QString &fileName, qint64 maxSize);

// True when the name denotes a regular file (also behind links).
bool IsRegularFile(const QString &fileName);
