#pragma once
#include <QString>

// Qt's own texts (the Yes/No/Cancel of message boxes, file and print
// dialogs) in the program's language: installs Qt's translation for the
// language abbreviation ("DEU", "RUS", ...) and removes the one installed
// before. English, or a language Qt has no translation for, leaves Qt's
// English. Returns whether a translation is installed now.
bool ApplyQtTranslations(const QString &abbr);

// The Qt locale name of a language abbreviation ("DEU" -> "de"); empty for
// English and for abbreviations without one.
QString QtLocaleNameOf(const QString &abbr);
