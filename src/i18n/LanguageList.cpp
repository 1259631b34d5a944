/*
 * Holds the language list and the current index in one static State that is built on first use.
 * LanguageIndex takes the index from the locale on its first call. The search functions share
 * findIn, which limits the search to a leading part of the list.
 */
#include "i18n/LanguageList.h"

#include "i18n/Locale.h"

namespace {

QList<LanguageEntry> defaultList()
{
    return {
        {QStringLiteral("ENU"), QStringLiteral("English")},
        {QStringLiteral("CHS"), QStringLiteral("Chinese (Simplified)")},
        {QStringLiteral("CHT"), QStringLiteral("Chinese (Traditional)")},
        {QStringLiteral("DEU"), QStringLiteral("German")},
        {QStringLiteral("ESP"), QStringLiteral("Spanish")},
        {QStringLiteral("FRA"), QStringLiteral("Frensh")},
        {QStringLiteral("ITA"), QStringLiteral("Italian")},
        {QStringLiteral("PTG"), QStringLiteral("Portuguese")},
        {QStringLiteral("RUS"), QStringLiteral("Russian")},
        {QStringLiteral("TRK"), QStringLiteral("Turkish")},
        {QStringLiteral("CSY"), QStringLiteral("Czech")},
        {QStringLiteral("SKY"), QStringLiteral("Slovak")},
    };
}

struct State {
    QList<LanguageEntry> list = defaultList();
    // -2 means the index has not been taken yet; LanguageIndex replaces it on its first call.
    int index = -2; // not yet taken from the locale
};

State &state()
{
    static State s;
    return s;
}

int findIn(const QString &abbr, qsizetype count)
{
    const QList<LanguageEntry> &list = state().list;
    // count bounds the search: with LocaleLanguageCount 10, "CSY" at position 10 is never found
    // and gives -1.
    for (qsizetype i = 0; i < count && i < list.size(); ++i) {
        if (list.at(i).abbr.compare(abbr, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

QList<LanguageEntry> &LanguageList()
{
    return state().list;
}

int LanguageIndex()
{
    State &s = state();
    if (s.index == -2) {
        const int found = FindLocaleLanguage();
        // A locale that names no selectable language falls back to position 0, English.
        s.index = found < 0 ? 0 : found;
    }
    return s.index;
}

void SetLanguageIndex(int index)
{
    if (index >= 0 && index < state().list.size())
        state().index = index;
}

QString CurrentLanguageAbbr()
{
    // at() relies on the index staying in range, which SetLanguageIndex and both start-up paths
    // keep.
    return state().list.at(LanguageIndex()).abbr;
}

int FindLanguage(const QString &abbr)
{
    return findIn(abbr, state().list.size());
}

int FindLocaleSelectableLanguage(const QString &abbr)
{
    return findIn(abbr, LocaleLanguageCount);
}

void InitLanguageList()
{
    State &s = state();
    s.list = defaultList();
    const int found = FindLocaleLanguage();
    s.index = found < 0 ? 0 : found;
}
