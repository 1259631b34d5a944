#pragma once
#include <QString>

// Directory of the executable with a trailing separator. Every file the program
// keeps next to itself (Config.xml, language files, Splash.bmp, the manual) is
// named from it.
QString GetAppPath();
QString AppPath();
// Tests and tools point the program at another directory.
void SetAppPath(const QString &dir);
