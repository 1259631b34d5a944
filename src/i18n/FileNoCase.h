#pragma once
#include <QString>

// Full path of the file `name` in directory `dir`, matching the file name
// without regard to case (so "Language.DEU" and "language.deu" find the same
// file on a case-sensitive file system). An exact match is preferred; among
// several case-variants the first in name order wins. Empty when none exists.
QString FindFileNoCase(const QString &dir, const QString &name);
