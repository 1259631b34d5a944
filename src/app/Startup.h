#pragma once
#include "app/ConfigFile.h"

#include <QString>

// The application title: the text of ApplicationTitle, " - ", then the device
// file's full path, or the text of APP_UnNamed while no file is named.
QString ApplicationTitleText(const QString &documentPath);

struct StartupResult {
    bool configWritable = true; // false: Config.xml was missing and could not be created
    QString configError;        // the reason, when it could not be created
    ConfigResult config;        // what LoadConfigFile found
    QString title;              // the application title to set
};

// The start-up steps before any window exists: string table and language list
// (first language from the user's locale), CreateConfigFile, LoadConfigFile,
// and the application title. Needs the application object (for AppPath).
StartupResult RunStartupSequence();
