/*
 * Maps the program's three-letter language abbreviations to Qt locale names and swaps Qt's own
 * qtbase translation to match. A function-static pointer keeps the translator installed last and
 * removes it first on every call, so English or a failed load leaves no earlier language
 * installed.
 */
#include "ui/common/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

QString QtLocaleNameOf(const QString &abbr)
{
    static const QList<std::pair<const char *, const char *>> names{
        {"DEU", "de"}, {"FRA", "fr"},    {"ITA", "it"},
        {"ESP", "es"}, {"PTG", "pt_BR"}, // the only Portuguese Qt ships
        {"RUS", "ru"}, {"TRK", "tr"},    {"SKY", "sk"},
        {"CSY", "cs"}, {"CHS", "zh_CN"}, {"CHT", "zh_TW"},
    };
    for (const auto &[a, name] : names) {
        // Case-insensitive, so "deu" also gives "de"; no match, as for English, gives an empty
        // name.
        if (abbr.compare(QLatin1String(a), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(name);
    }
    return {};
}

bool ApplyQtTranslations(const QString &abbr)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QString name = QtLocaleNameOf(abbr);
    if (name.isEmpty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + name,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}
