/*
 * Decides once per run where shipped files and the user's files live, and answers path queries
 * from that decision. ReadAppFolderFacts gathers the system facts, DecideAppFolders turns them
 * into folders without touching the system, and AppFolders caches the result in a function-local
 * optional that SetAppPath and SetAppFolders overwrite or reset. Each stored folder ends in '/',
 * so file names are appended directly.
 */
#include "util/AppPath.h"

#include "util/SafeRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <optional>

namespace {
std::optional<TAppFolders> &foldersStore()
{
    // Created on first use; an empty optional makes the next AppFolders call decide again from the
    // system.
    static std::optional<TAppFolders> folders;
    return folders;
}

QString withSeparator(QString dir)
{
    // An empty folder stays empty instead of becoming "/".
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString installedDataDir(const QString &programDir)
{
    return QDir::cleanPath(programDir + QStringLiteral("/../share/ksv50-config"));
}
} // namespace

TAppFolders DecideAppFolders(const TAppFolderFacts &facts)
{
    TAppFolders f;
    f.ProgramDir = withSeparator(facts.ProgramDir);
    // The installed layout is taken whenever the share folder exists, whether or not the program
    // folder is writable.
    if (facts.InstalledDataDirExists) {
        f.Layout = TAppLayout::Installed;
        f.DataDir = withSeparator(installedDataDir(facts.ProgramDir));
        f.UserDir = withSeparator(facts.UserConfigDir);
        return f;
    }
    f.DataDir = f.ProgramDir;
    // Example: a portable copy in a read-only folder gets DataDir equal to ProgramDir but UserDir
    // equal to the config folder.
    f.UserDir = facts.ProgramDirWritable ? f.ProgramDir : withSeparator(facts.UserConfigDir);
    return f;
}

TAppFolderFacts ReadAppFolderFacts(const QString &programDir)
{
    TAppFolderFacts facts;
    facts.ProgramDir = programDir;
    facts.UserConfigDir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    facts.ProgramDirWritable = QFileInfo(programDir).isWritable();
    facts.InstalledDataDirExists = QFileInfo(installedDataDir(programDir)).isDir();
    return facts;
}

const TAppFolders &AppFolders()
{
    std::optional<TAppFolders> &f = foldersStore();
    if (!f)
        f = DecideAppFolders(ReadAppFolderFacts(GetAppPath()));
    return *f;
}

void SetAppPath(const QString &dir)
{
    if (dir.isEmpty()) {
        foldersStore().reset();
        return;
    }
    TAppFolders f;
    f.ProgramDir = f.DataDir = f.UserDir = withSeparator(dir);
    foldersStore() = f;
}

void SetAppFolders(const TAppFolders &folders)
{
    TAppFolders f = folders;
    f.ProgramDir = withSeparator(f.ProgramDir);
    f.DataDir = withSeparator(f.DataDir);
    f.UserDir = withSeparator(f.UserDir);
    foldersStore() = f;
}

QString GetAppPath()
{
    if (QCoreApplication::instance())
        return withSeparator(QCoreApplication::applicationDirPath());
    return withSeparator(QDir::currentPath());
}

QString AppPath()
{
    return AppFolders().ProgramDir;
}

QString UserFilePath(const QString &name)
{
    return AppFolders().UserDir + name;
}

QStringList AppFileFolders()
{
    const TAppFolders &f = AppFolders();
    QStringList dirs{f.UserDir};
    // In a writable portable layout both folders are the same, so it is listed once.
    if (f.DataDir != f.UserDir)
        dirs.append(f.DataDir);
    return dirs;
}

QString AppFilePath(const QString &name)
{
    for (const QString &dir : AppFileFolders()) {
        if (IsRegularFile(dir + name))
            return dir + name;
    }
    // Not found anywhere: the shipped location is returned even though no file is there.
    return AppFolders().DataDir + name;
}
