#pragma once
// A clean program state for window tests: its own application directory, the
// built-in English texts and the default settings.
#include "app/Settings.h"
#include "i18n/LanguageFile.h"
#include "i18n/StringTable.h"
#include "util/AppPath.h"

#include <QFile>
#include <QTemporaryDir>

struct UiEnvironment {
    QTemporaryDir dir;

    UiEnvironment()
    {
        SetAppPath(dir.path());
        InitStringTable();
        ResetLocalisation();
        ResetSettings();
    }
    ~UiEnvironment() { ResetLocalisation(); }

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeFile(const QString &name, const QByteArray &content) const
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
    }
};
