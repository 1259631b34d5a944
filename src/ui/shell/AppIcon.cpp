#include "ui/shell/AppIcon.h"

#include <QGuiApplication>
#include <QIcon>

QString AppDesktopId()
{
    return QStringLiteral("ksv50-config");
}

void ApplyAppIcon()
{
    // Compiled in from packaging/icons/png, so the portable build has it too.
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(AppDesktopId());
}
