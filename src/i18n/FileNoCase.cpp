#include "i18n/FileNoCase.h"

#include "util/SafeRead.h"

#include <QDir>

QString FindFileNoCase(const QString &dir, const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    // Only regular files count: a FIFO or device of that name is no file.
    const QString exact = d.filePath(name);
    if (IsRegularFile(exact))
        return exact;
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0 && IsRegularFile(d.filePath(entry)))
            return d.filePath(entry);
    }
    return {};
}
