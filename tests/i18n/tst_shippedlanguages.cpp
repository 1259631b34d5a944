// Every language file the program ships: its form, every key once, the
// place-holders, trailing blanks and "..." of the English, unique menu and
// dialog-button accelerators, the language menu in each language's own name, and the
// English file free of the misspellings it once had.
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTest>

namespace {
QString langDir()
{
    return qEnvironmentVariable("KSV_SOURCE_DIR") + QStringLiteral("/lang");
}

QStringList shippedFiles()
{
    return QDir(langDir()).entryList({QStringLiteral("Language.*")}, QDir::Files, QDir::Name);
}

struct LangFile {
    QStringList keys; // in file order
    QHash<QString, QString> texts;
    QString problem;
};

LangFile readFile(const QString &name)
{
    LangFile f;
    QFile file(QDir(langDir()).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return f.problem = QStringLiteral("cannot be read"), f;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        f.problem = QStringLiteral("no UTF-8 byte-order mark");
    else if (bytes.count('\n') != bytes.count("\r\n") || bytes.count('\r') != bytes.count("\r\n"))
        f.problem = QStringLiteral("lines not ended by CR LF");
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq);
        if (f.texts.contains(key))
            f.problem = QStringLiteral("key %1 twice").arg(key);
        f.keys << key;
        f.texts.insert(key, line.mid(eq + 1));
    }
    return f;
}

// The place-holders of a text, sorted.
QStringList placeHolders(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("%[0-9a-z]"));
    QStringList out;
    for (const QRegularExpressionMatch &m : re.globalMatch(text))
        out << m.captured();
    out.sort();
    return out;
}

// The accelerator of a menu text: the letter after its one "&".
QChar accelerator(const QString &text)
{
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= text.size() || text.indexOf(QLatin1Char('&'), at + 1) >= 0)
        return {};
    return text.at(at + 1).toLower();
}

// The texts that carry an accelerator, by window or menu: the menus, and the
// buttons of dialogs.
const QList<QStringList> kAcceleratorGroups{
    {"Label_MM_File", "Label_MM_Setting", "Label_MM_Help"},
    {"Label_MM_File_New", "Label_MM_File_Open", "Label_MM_File_Save", "Label_MM_File_SaveAs",
     "Label_MM_File_PrintConfig", "Label_MM_File_Exit"},
    {"Label_MM_Setting_Com", "Label_MM_Setting_Language"},
    {"Label_MM_Help_Content", "Label_MM_Help_ViewLog"},
    {"Btn_HowToFix"},
};
} // namespace

class TestShippedLanguages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        InitStringTable();
        m_english = readFile(QStringLiteral("Language.ENU"));
        QVERIFY(m_english.problem.isEmpty());
        QVERIFY(shippedFiles().size() > 1);
    }

    void eachFile_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString &name : shippedFiles())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Every key of the table and the list's display names, once each, in the
    // English file's order; no text empty where the English has one.
    void eachFile()
    {
        QFETCH(QString, name);
        const LangFile f = readFile(name);
        QVERIFY2(f.problem.isEmpty(), qPrintable(f.problem));
        QCOMPARE(f.keys, m_english.keys);
        for (const StringTableEntry &e : StringTableEntries()) {
            const QString text = f.texts.value(e.key);
            const QString english = m_english.texts.value(e.key);
            QVERIFY2(text.isEmpty() == english.isEmpty(), qPrintable(e.key));
            QVERIFY2(placeHolders(text) == placeHolders(e.english), qPrintable(e.key));
            QVERIFY2(text.endsWith(u' ') == english.endsWith(u' '), qPrintable(e.key));
            QVERIFY2(text.endsWith(QStringLiteral("...")) ==
                         english.endsWith(QStringLiteral("...")),
                     qPrintable(e.key));
        }
        // None of the shipped languages is written in Chinese characters.
        static const QRegularExpression cjk(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"));
        for (auto it = f.texts.cbegin(); it != f.texts.cend(); ++it)
            QVERIFY2(!cjk.match(it.value()).hasMatch(), qPrintable(it.key()));
    }

    void accelerators_data() { eachFile_data(); }
    // One accelerator on every such text, none twice within a menu or window.
    void accelerators()
    {
        QFETCH(QString, name);
        const LangFile f = readFile(name);
        for (const QStringList &menu : kAcceleratorGroups) {
            QSet<QChar> used;
            for (const QString &key : menu) {
                const QChar a = accelerator(f.texts.value(key));
                QVERIFY2(!a.isNull(), qPrintable(key + u' ' + f.texts.value(key)));
                QVERIFY2(!used.contains(a), qPrintable(key + u' ' + f.texts.value(key)));
                used.insert(a);
            }
        }
    }

    // The language menu names each language in that language, in every file,
    // so that users find their own whatever is shown.
    void languageMenuInOwnNames_data() { eachFile_data(); }
    void languageMenuInOwnNames()
    {
        QFETCH(QString, name);
        const LangFile f = readFile(name);
        const QList<std::pair<const char *, QString>> names{
            {"Language_English", QStringLiteral("English")},
            {"Language_French", QStringLiteral("Français")},
            {"Language_German", QStringLiteral("Deutsch")},
            {"Language_Italian", QStringLiteral("Italiano")},
            {"Language_Portuguese", QStringLiteral("Português")},
            {"Language_Spanish", QStringLiteral("Español")},
            {"Language_Russian", QStringLiteral("Русский")},
            {"Language_Turkish", QStringLiteral("Türkçe")},
            {"Language_Slovak", QStringLiteral("Slovenčina")},
            {"Language_Czech", QStringLiteral("Čeština")},
        };
        for (const auto &[key, own] : names)
            QCOMPARE(f.texts.value(QString::fromLatin1(key)), own);
    }

    // The shipped English corrects the misspellings and broken grammar the
    // built-in texts keep.
    void englishWithoutOldMistakes_data()
    {
        QTest::addColumn<QString>("mistake");
        for (const char *m :
             {"Numberc", "roome", "acccess", "manange", "Paramter", "Lable", "Statu\\b", "Frensh",
              "Successed", "informations", "device not connected", "device not support",
              "There no card", ",Please", ",Whether", ",Do you want save", "chinese\\b", "UnNamed",
              "Normally Close\\b"})
            QTest::newRow(m) << QString::fromLatin1(m);
    }
    void englishWithoutOldMistakes()
    {
        QFETCH(QString, mistake);
        const QRegularExpression re(mistake);
        for (auto it = m_english.texts.cbegin(); it != m_english.texts.cend(); ++it)
            QVERIFY2(!re.match(it.value()).hasMatch(), qPrintable(it.key() + u'=' + it.value()));
    }

private:
    LangFile m_english;
};

QTEST_GUILESS_MAIN(TestShippedLanguages)
#include "tst_shippedlanguages.moc"
