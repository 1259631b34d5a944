#pragma once
#include <QLocale>
#include <QString>

#include <optional>

// The three-letter abbreviated language name of a locale, as Windows spells it
// for its locales: "ENU" English (United States), "ENG" English (United
// Kingdom), "DEU" German (Germany), "PTG" Portuguese (Portugal), "PTB"
// Portuguese (Brazil), "CHS"/"CHT" Chinese (mainland/Taiwan), "CSY" Czech,
// "SKY" Slovak, ... Locales without such a name get their ISO 639-2 language
// code in upper case; the C locale counts as English (United States).
QString LocaleAbbreviation(const QLocale &locale);

// The abbreviated language name of the user's locale.
QString GetLocaleText();

// Replaces the user's locale (tests); std::nullopt returns to the system's.
void SetUserLocale(std::optional<QLocale> locale);

// Index in LanguageList of the user's locale language among the languages a
// locale may select, or -1.
int FindLocaleLanguage();
