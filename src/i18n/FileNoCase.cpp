#include "i18n/FileNoCase.h"

#include <QDir>
#include <QFileInfo>

QString FindFileNoCase(const QString &dir, const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QFileInfo exact(d.filePath(name));
    if (exact.isFile())
        return exact.filePath();
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return d.filePath(entry);
    }
    return {};
}
