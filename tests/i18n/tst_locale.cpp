/*
 * Checks how a user locale maps to a three-letter language abbreviation, and how the twelve-entry
 * language list is searched and picks its starting language. Each test sets the locale with
 * SetUserLocale. InitLanguageList must run after the locale is set, because its starting index
 * comes from FindLocaleLanguage. The index numbers in the data rows are positions in that list,
 * with ENU at 0.
 */
#include "i18n/LanguageList.h"
#include "i18n/Locale.h"

#include <QtTest>

// The user's locale and the language list.
class TestLocale : public QObject {
    Q_OBJECT
private slots:
    // Runs after every data row as well as every function, so each row starts with no user locale.
    void cleanup() { SetUserLocale(std::nullopt); }

    void abbreviation_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("abbr");
        QTest::newRow("english us") << "en_US"
                                    << "ENU";
        QTest::newRow("english uk") << "en_GB"
                                    << "ENG";
        QTest::newRow("german") << "de_DE"
                                << "DEU";
        QTest::newRow("german austria") << "de_AT"
                                        << "DEA";
        QTest::newRow("french") << "fr_FR"
                                << "FRA";
        QTest::newRow("french canada") << "fr_CA"
                                       << "FRC";
        QTest::newRow("spanish") << "es_ES"
                                 << "ESP";
        QTest::newRow("italian") << "it_IT"
                                 << "ITA";
        QTest::newRow("portuguese") << "pt_PT"
                                    << "PTG";
        QTest::newRow("portuguese brazil") << "pt_BR"
                                           << "PTB";
        QTest::newRow("russian") << "ru_RU"
                                 << "RUS";
        QTest::newRow("turkish") << "tr_TR"
                                 << "TRK";
        QTest::newRow("chinese simplified") << "zh_CN"
                                            << "CHS";
        QTest::newRow("chinese traditional") << "zh_TW"
                                             << "CHT";
        QTest::newRow("czech") << "cs_CZ"
                               << "CSY";
        QTest::newRow("slovak") << "sk_SK"
                                << "SKY";
        QTest::newRow("polish") << "pl_PL"
                                << "PLK";
        // The C locale gets ENU, the same result as en_US.
        QTest::newRow("c locale") << "C"
                                  << "ENU";
        // A locale outside the rows above still gets an abbreviation, EUS for eu_ES, so the
        // mapping is not limited to the listed languages.
        QTest::newRow("no legacy name") << "eu_ES"
                                        << "EUS";
    }
    void abbreviation()
    {
        QFETCH(QString, locale);
        QFETCH(QString, abbr);
        // The mapping is checked twice: once directly on a QLocale, and once through the user
        // locale that GetLocaleText reads. Both paths must agree.
        QCOMPARE(LocaleAbbreviation(QLocale(locale)), abbr);
        SetUserLocale(QLocale(locale));
        QCOMPARE(GetLocaleText(), abbr);
    }

    // The first language of a run: the locale's, or English when the locale
    // names no language the locale may select.
    void initialLanguage_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("found");
        QTest::addColumn<QString>("current");
        QTest::newRow("english us") << "en_US" << 0 << "ENU";
        // en_GB gives ENG (see abbreviation), which the list lacks. FindLocaleLanguage therefore
        // returns -1, and the run starts at ENU.
        QTest::newRow("british english") << "en_GB" << -1 << "ENU";
        QTest::newRow("german") << "de_DE" << 3 << "DEU";
        QTest::newRow("swiss german") << "de_CH" << -1 << "ENU";
        QTest::newRow("traditional chinese") << "zh_TW" << 2 << "CHT";
        QTest::newRow("turkish") << "tr_TR" << 9 << "TRK";
        QTest::newRow("brazil") << "pt_BR" << -1 << "ENU";
        // CSY and SKY are in the list at 10 and 11 (see findLanguage), but the locale may not
        // select them, so cs_CZ and sk_SK still start in English.
        QTest::newRow("czech") << "cs_CZ" << -1 << "ENU";
        QTest::newRow("slovak") << "sk_SK" << -1 << "ENU";
    }
    void initialLanguage()
    {
        QFETCH(QString, locale);
        QFETCH(int, found);
        QFETCH(QString, current);
        SetUserLocale(QLocale(locale));
        // FindLocaleLanguage is read before InitLanguageList. The current abbreviation afterwards
        // shows what a -1 leads to.
        QCOMPARE(FindLocaleLanguage(), found);
        InitLanguageList();
        QCOMPARE(CurrentLanguageAbbr(), current);
    }

    void findLanguage_data()
    {
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<int>("index");
        // localeIndex is the result when the match must also be one the locale may select;
        // FindLanguage has no such restriction.
        QTest::addColumn<int>("localeIndex");
        QTest::newRow("upper") << "DEU" << 3 << 3;
        // Matching ignores case: deu and tRk find the same entries as DEU and TRK.
        QTest::newRow("lower") << "deu" << 3 << 3;
        QTest::newRow("mixed") << "tRk" << 9 << 9;
        QTest::newRow("first") << "ENU" << 0 << 0;
        // The two searches differ here: FindLanguage finds csy at 10, while
        // FindLocaleSelectableLanguage returns -1.
        QTest::newRow("czech") << "csy" << 10 << -1;
        QTest::newRow("slovak") << "SKY" << 11 << -1;
        QTest::newRow("unknown") << "ENG" << -1 << -1;
        QTest::newRow("empty") << "" << -1 << -1;
        // Whole abbreviations are compared: DE matches nothing, although DEU starts with it.
        QTest::newRow("prefix only") << "DE" << -1 << -1;
    }
    void findLanguage()
    {
        QFETCH(QString, abbr);
        QFETCH(int, index);
        QFETCH(int, localeIndex);
        InitLanguageList();
        QCOMPARE(FindLanguage(abbr), index);
        QCOMPARE(FindLocaleSelectableLanguage(abbr), localeIndex);
    }

    void languageList()
    {
        InitLanguageList();
        const QList<LanguageEntry> &list = LanguageList();
        // The order below is what the indices in the other tests rely on: DEU 3, TRK 9, CSY 10,
        // SKY 11.
        QCOMPARE(list.size(), 12);
        const QStringList abbrs{"ENU", "CHS", "CHT", "DEU", "ESP", "FRA",
                                "ITA", "PTG", "RUS", "TRK", "CSY", "SKY"};
        for (qsizetype i = 0; i < list.size(); ++i)
            QCOMPARE(list.at(i).abbr, abbrs.at(i));
        // Entry 5 is FRA, and its display name is compared with the exact text the list carries.
        QCOMPARE(list.at(5).name, QStringLiteral("Frensh"));
    }

    void indexOutOfRangeIgnored()
    {
        SetUserLocale(QLocale(QStringLiteral("de_DE")));
        InitLanguageList();
        // 12 is one past the end and -1 is below it. Both are ignored, so the index 3 chosen from
        // de_DE stays.
        SetLanguageIndex(12);
        SetLanguageIndex(-1);
        QCOMPARE(LanguageIndex(), 3);
        // 11 is accepted even though the locale cannot select SKY, so SetLanguageIndex does not
        // apply the locale restriction.
        SetLanguageIndex(11);
        QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("SKY"));
    }
};

QTEST_GUILESS_MAIN(TestLocale)
#include "tst_locale.moc"
