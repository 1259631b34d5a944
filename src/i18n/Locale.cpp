/*
 * Turns a QLocale into a three-letter abbreviation and uses it to pick the start-up language.
 * LocaleAbbreviation looks the language and territory pair up in kAbbrs and otherwise falls back
 * to the ISO 639-2/T code. GetLocaleText applies it to the override from SetUserLocale, or else to
 * the system locale. FindLocaleLanguage matches the result against the locale-selectable part of
 * the language list.
 */
#include "i18n/Locale.h"

#include "i18n/LanguageList.h"

namespace {

// One row of kAbbrs; a locale matches it only when both language and territory are equal.
struct AbbrEntry {
    QLocale::Language language;
    QLocale::Territory territory;
    const char *abbr;
};

// The Windows abbreviations of the common locales.
constexpr AbbrEntry kAbbrs[] = {
    {QLocale::English, QLocale::UnitedStates, "ENU"},
    {QLocale::English, QLocale::UnitedKingdom, "ENG"},
    {QLocale::English, QLocale::Australia, "ENA"},
    {QLocale::English, QLocale::Canada, "ENC"},
    {QLocale::English, QLocale::NewZealand, "ENZ"},
    {QLocale::English, QLocale::Ireland, "ENI"},
    {QLocale::English, QLocale::SouthAfrica, "ENS"},
    {QLocale::English, QLocale::Jamaica, "ENJ"},
    {QLocale::English, QLocale::Belize, "ENL"},
    {QLocale::English, QLocale::TrinidadAndTobago, "ENT"},
    {QLocale::English, QLocale::Zimbabwe, "ENW"},
    {QLocale::English, QLocale::Philippines, "ENP"},
    {QLocale::English, QLocale::India, "ENN"},
    {QLocale::English, QLocale::Malaysia, "ENM"},
    {QLocale::English, QLocale::Singapore, "ENE"},
    {QLocale::German, QLocale::Germany, "DEU"},
    {QLocale::German, QLocale::Switzerland, "DES"},
    {QLocale::German, QLocale::Austria, "DEA"},
    {QLocale::German, QLocale::Luxembourg, "DEL"},
    {QLocale::German, QLocale::Liechtenstein, "DEC"},
    {QLocale::French, QLocale::France, "FRA"},
    {QLocale::French, QLocale::Belgium, "FRB"},
    {QLocale::French, QLocale::Canada, "FRC"},
    {QLocale::French, QLocale::Switzerland, "FRS"},
    {QLocale::French, QLocale::Luxembourg, "FRL"},
    {QLocale::French, QLocale::Monaco, "FRM"},
    {QLocale::Spanish, QLocale::Spain, "ESP"},
    {QLocale::Spanish, QLocale::Mexico, "ESM"},
    {QLocale::Spanish, QLocale::Guatemala, "ESG"},
    {QLocale::Spanish, QLocale::CostaRica, "ESC"},
    {QLocale::Spanish, QLocale::Panama, "ESA"},
    {QLocale::Spanish, QLocale::DominicanRepublic, "ESD"},
    {QLocale::Spanish, QLocale::Venezuela, "ESV"},
    {QLocale::Spanish, QLocale::Colombia, "ESO"},
    {QLocale::Spanish, QLocale::Peru, "ESR"},
    {QLocale::Spanish, QLocale::Argentina, "ESS"},
    {QLocale::Spanish, QLocale::Ecuador, "ESF"},
    {QLocale::Spanish, QLocale::Chile, "ESL"},
    {QLocale::Spanish, QLocale::Uruguay, "ESY"},
    {QLocale::Spanish, QLocale::Paraguay, "ESZ"},
    {QLocale::Spanish, QLocale::Bolivia, "ESB"},
    {QLocale::Spanish, QLocale::ElSalvador, "ESE"},
    {QLocale::Spanish, QLocale::Honduras, "ESH"},
    {QLocale::Spanish, QLocale::Nicaragua, "ESI"},
    {QLocale::Spanish, QLocale::PuertoRico, "ESU"},
    {QLocale::Spanish, QLocale::UnitedStates, "EST"},
    {QLocale::Italian, QLocale::Italy, "ITA"},
    {QLocale::Italian, QLocale::Switzerland, "ITS"},
    {QLocale::Portuguese, QLocale::Portugal, "PTG"},
    {QLocale::Portuguese, QLocale::Brazil, "PTB"},
    {QLocale::Russian, QLocale::Russia, "RUS"},
    {QLocale::Turkish, QLocale::Turkey, "TRK"},
    {QLocale::Chinese, QLocale::China, "CHS"},
    {QLocale::Chinese, QLocale::Taiwan, "CHT"},
    {QLocale::Chinese, QLocale::HongKong, "ZHH"},
    {QLocale::Chinese, QLocale::Singapore, "ZHI"},
    {QLocale::Chinese, QLocale::Macao, "ZHM"},
    {QLocale::Czech, QLocale::Czechia, "CSY"},
    {QLocale::Slovak, QLocale::Slovakia, "SKY"},
    {QLocale::Dutch, QLocale::Netherlands, "NLD"},
    {QLocale::Dutch, QLocale::Belgium, "NLB"},
    {QLocale::Polish, QLocale::Poland, "PLK"},
    {QLocale::Greek, QLocale::Greece, "ELL"},
    {QLocale::Hungarian, QLocale::Hungary, "HUN"},
    {QLocale::Japanese, QLocale::Japan, "JPN"},
    {QLocale::Korean, QLocale::SouthKorea, "KOR"},
    {QLocale::Swedish, QLocale::Sweden, "SVE"},
    {QLocale::Swedish, QLocale::Finland, "SVF"},
    {QLocale::Finnish, QLocale::Finland, "FIN"},
    {QLocale::Danish, QLocale::Denmark, "DAN"},
    {QLocale::NorwegianBokmal, QLocale::Norway, "NOR"},
    {QLocale::NorwegianNynorsk, QLocale::Norway, "NON"},
    {QLocale::Romanian, QLocale::Romania, "ROM"},
    {QLocale::Croatian, QLocale::Croatia, "HRV"},
    {QLocale::Slovenian, QLocale::Slovenia, "SLV"},
    {QLocale::Bulgarian, QLocale::Bulgaria, "BGR"},
    {QLocale::Ukrainian, QLocale::Ukraine, "UKR"},
    {QLocale::Hebrew, QLocale::Israel, "HEB"},
    {QLocale::Arabic, QLocale::SaudiArabia, "ARA"},
    {QLocale::Catalan, QLocale::Spain, "CAT"},
    {QLocale::Lithuanian, QLocale::Lithuania, "LTH"},
    {QLocale::Latvian, QLocale::Latvia, "LVI"},
    {QLocale::Estonian, QLocale::Estonia, "ETI"},
    {QLocale::Thai, QLocale::Thailand, "THA"},
    {QLocale::Vietnamese, QLocale::Vietnam, "VIT"},
    {QLocale::Indonesian, QLocale::Indonesia, "IND"},
};

// Empty until SetUserLocale stores a locale; while set, it replaces QLocale::system() for every
// later lookup.
std::optional<QLocale> &userLocaleOverride()
{
    static std::optional<QLocale> locale;
    return locale;
}

} // namespace

QString LocaleAbbreviation(const QLocale &locale)
{
    const QLocale::Language language = locale.language();
    // The C locale and an unspecified language have no abbreviation of their own and count as US
    // English.
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("ENU");
    const QLocale::Territory territory = locale.territory();
    // The first row with the same pair wins, and a language alone never matches. French in Canada
    // gives "FRC", while French in Haiti falls through.
    for (const AbbrEntry &e : kAbbrs) {
        if (e.language == language && e.territory == territory)
            return QString::fromLatin1(e.abbr);
    }
    // The fallback is the upper-cased ISO 639-2/T code. German in Belgium is not listed and gives
    // "DEU"; Portuguese in Angola gives "POR", which the language list lacks.
    return QLocale::languageToCode(language, QLocale::ISO639Part2T).toUpper();
}

QString GetLocaleText()
{
    // The override is read on every call, so SetUserLocale affects the next call here.
    // LanguageList reads it only when its index is first taken or rebuilt.
    const std::optional<QLocale> &o = userLocaleOverride();
    return LocaleAbbreviation(o ? *o : QLocale::system());
}

void SetUserLocale(std::optional<QLocale> locale)
{
    // Passing std::nullopt removes the override, and lookups return to the system locale.
    userLocaleOverride() = std::move(locale);
}

int FindLocaleLanguage()
{
    // Only the first LocaleLanguageCount entries are searched, so the exact regional code matters.
    // Swiss German "DES" and British "ENG" are not listed and give -1, as does Czech "CSY" at
    // position 10.
    return FindLocaleSelectableLanguage(GetLocaleText());
}
