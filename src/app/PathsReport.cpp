/*
 * Builds a read-only text report of this run's layout, folders, config path, language files,
 * manual and backup folder, one "key: value" line per item, with paths in native separators.
 */
#include "app/PathsReport.h"

#include "app/ConfigFile.h"
#include "app/Settings.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "util/AppPath.h"
#include "util/ManualPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {
QString line(const char *key, const QString &value)
{
    return QString::fromLatin1(key) + QStringLiteral(": ") + value + QLatin1Char('\n');
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

QString AppPathsReport()
{
    const TAppFolders &f = AppFolders();
    QStringList languages;
    QStringList ownLanguages;
    // Only languages whose file exists are listed.
    for (const LanguageEntry &e : LanguageList()) {
        if (!LanguageFileExists(e.abbr))
            continue;
        languages.append(e.abbr);
        // With the user folder equal to the data folder, every file would start with UserDir and
        // count as own, so nothing is listed then.
        if (f.UserDir != f.DataDir && LanguageFilePath(e.abbr).startsWith(f.UserDir))
            ownLanguages.append(e.abbr);
    }
    const QString manual = ManualPath();
    QString out;
    out += line("layout", f.Layout == TAppLayout::Installed ? QStringLiteral("installed")
                                                            : QStringLiteral("portable"));
    out += line("program", native(f.ProgramDir));
    out += line("data", native(f.DataDir));
    out += line("config", native(ConfigFilePath()));
    out += line("languages", languages.join(QLatin1Char(' ')));
    // Language files of the user's own that replace shipped ones.
    out += line("own-languages", ownLanguages.join(QLatin1Char(' ')));
    // The manual's path gets " (missing)" when no regular file is there; a folder at that path
    // counts as missing too.
    out +=
        line("manual", native(manual) +
                           (QFileInfo(manual).isFile() ? QString() : QStringLiteral(" (missing)")));
    out += line("backups", native(SafetyBackupFolder()));
    return out;
}
