#include "util/SafeFile.h"

#include "util/Errors.h"

#include <QDir>
#include <QSaveFile>

QString FileErrorText(const QString &fileName, const QString &reason)
{
    return QDir::toNativeSeparators(fileName) + QLatin1Char('\n') + reason;
}

void WriteFileAtomically(const QString &fileName, const QByteArray &data)
{
    // QSaveFile refuses an existing target that is not writable.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw TextError(FileErrorText(fileName, file.errorString()));
    if (file.write(data) != data.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw TextError(FileErrorText(fileName, reason));
    }
    if (!file.commit())
        throw TextError(FileErrorText(fileName, file.errorString()));
}
