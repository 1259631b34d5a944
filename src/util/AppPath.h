#pragma once
#include <QString>
#include <QStringList>

// Where the program finds the files it ships with and keeps the user's own.
//
// Portable: everything beside the executable (Config.xml, language files,
// Splash.bmp, CusLabel.ini, the manual), as long as that folder is writable;
// a read-only portable copy keeps Config.xml in the user's config folder.
// Installed: the executable in <prefix>/bin, the shipped files in
// <prefix>/share/ksv50-config, Config.xml in the user's config folder, where
// the user's own language file, CusLabel.ini or Splash.bmp replaces the shipped
// one. The installed layout is recognised by that share folder beside bin.
enum class TAppLayout { Portable, Installed };

struct TAppFolders {
    TAppLayout Layout = TAppLayout::Portable;
    QString ProgramDir; // the executable's folder
    QString DataDir;    // the files shipped with the program
    QString UserDir;    // Config.xml and the user's replacements of shipped files
};

// What the decision depends on, read from the system by AppFolders().
struct TAppFolderFacts {
    QString ProgramDir;
    QString UserConfigDir; // the program's folder under the XDG config home
    bool ProgramDirWritable = true;
    bool InstalledDataDirExists = false; // ProgramDir/../share/ksv50-config
};

TAppFolders DecideAppFolders(const TAppFolderFacts &facts);
// Reads the facts for an executable in programDir; the config folder comes
// from QStandardPaths, so the application name must be set before.
TAppFolderFacts ReadAppFolderFacts(const QString &programDir);

// The folders of this run, decided on first use.
const TAppFolders &AppFolders();
// Tests and tools: a portable layout in dir (empty: decide again on next use).
void SetAppPath(const QString &dir);
void SetAppFolders(const TAppFolders &folders);

// Directory of the executable with a trailing separator.
QString GetAppPath();
// The program folder of this run (what SetAppPath set, else GetAppPath).
QString AppPath();

// Where the program writes a file of its own (Config.xml).
QString UserFilePath(const QString &name);
// The folders searched for a file the user may replace: the user's folder
// first, then the shipped data, each once.
QStringList AppFileFolders();
// The first regular file of that name in AppFileFolders(); when there is
// none, where the shipped file would be.
QString AppFilePath(const QString &name);
