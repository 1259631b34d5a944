#pragma once
#include <QByteArray>
#include <QString>

// "<file>\n<reason>": the message of a file the system could not read or write.
QString FileErrorText(const QString &fileName, const QString &reason);

// Writes a whole file through a temporary one renamed over the target, so a
// failed write leaves the previous file intact. Throws TextError (FileErrorText)
// with the system's reason.
void WriteFileAtomically(const QString &fileName, const QByteArray &data);
