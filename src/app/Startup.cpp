/*
 * Runs the pre-window start-up steps in a fixed order and gathers their results.
 */
#include "app/Startup.h"

#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"

QString ApplicationTitleText(const QString &documentPath)
{
    return LangText(QStringLiteral("ApplicationTitle")) + QStringLiteral(" - ") +
           (documentPath.isEmpty() ? LangText(QStringLiteral("APP_UnNamed")) : documentPath);
}

StartupResult RunStartupSequence()
{
    InitStringTable();
    InitLanguageList();
    StartupResult r;
    // Creating runs before loading, so a missing Config.xml is first written with defaults, then
    // read like any other.
    r.configWritable = CreateConfigFile(&r.configError);
    r.config = LoadConfigFile();
    r.title = ApplicationTitleText(QString());
    return r;
}
