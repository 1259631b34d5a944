#pragma once
#include <QList>
#include <QString>

// The interface languages the program knows, in a fixed order; the position
// is the language's index. Czech and Slovak follow the first ten: they can be
// chosen from the language menu and stored in the settings, but the user's
// locale never selects them (see FindLocaleLanguage).
struct LanguageEntry {
    QString abbr; // three letters, upper case: "ENU", "DEU", ...
    QString name; // display name; a language file may replace it ("Language<n>=")
};

QList<LanguageEntry> &LanguageList();

// Positions 0 .. LocaleLanguageCount - 1 are the languages the user's locale
// may select at start-up; the rest are reachable from the menu only.
constexpr int LocaleLanguageCount = 10;

// Index of the current language in LanguageList.
int LanguageIndex();
// Out-of-range values are ignored.
void SetLanguageIndex(int index);
QString CurrentLanguageAbbr();

// Index of an abbreviation in the whole list, compared without regard to case; -1 if absent.
int FindLanguage(const QString &abbr);
// Same, limited to the languages a locale may select.
int FindLocaleSelectableLanguage(const QString &abbr);

// Builds the list afresh and takes the first LanguageIndex from the user's
// locale (English when the locale names no listed language).
void InitLanguageList();
