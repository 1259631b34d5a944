#include "util/AppPath.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &appPathStore()
{
    static QString path;
    return path;
}

QString withSeparator(QString dir)
{
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}
} // namespace

QString GetAppPath()
{
    if (QCoreApplication::instance())
        return withSeparator(QCoreApplication::applicationDirPath());
    return withSeparator(QDir::currentPath());
}

QString AppPath()
{
    QString &p = appPathStore();
    if (p.isEmpty())
        p = GetAppPath();
    return p;
}

void SetAppPath(const QString &dir)
{
    appPathStore() = withSeparator(dir);
}
