/*
 * Exercises the language layer from bytes to shown text: DecodeLanguageText picks the encoding,
 * ParseLanguageText turns lines into a key map, LoadLanguageFile and SwitchLanguage read
 * Language.<abbr> from the application folder, and ApplyLanguageStrings puts loaded values into
 * the texts LangText returns. Every test starts with an emptied temporary folder as the
 * application path and the localisation reset, while the US English locale and the string table
 * are set once for the whole run. Language display names and the case-blind lookup FindFileNoCase
 * are covered as well.
 */
#include "common/ScriptedDialogs.h"
#include "i18n/FileNoCase.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/Locale.h"
#include "i18n/StringTable.h"
#include "util/AppPath.h"
#include "util/DialogSeam.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Without WriteBom the encoder adds no byte-order mark, so each row puts its own mark bytes in
// front, or none.
QByteArray utf16(const QString &text, QStringConverter::Encoding e)
{
    QStringEncoder enc(e, QStringConverter::Flag::Stateless);
    return enc.encode(text);
}

} // namespace

// Decoding, parsing, loading and applying language files.
class TestLanguageFile : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A failing QVERIFY here returns only from this helper; the failure is still recorded, but the
    // calling test goes on.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetUserLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        InitStringTable();
    }

    // Runs before every test. Only files are removed, so a test that makes a folder removes it
    // itself; lookups then go to this empty folder with the language state reset.
    void init()
    {
        QDir d(m_dir.path());
        for (const QString &f : d.entryList(QDir::Files))
            QVERIFY(d.remove(f));
        SetAppPath(m_dir.path());
        ResetLocalisation();
    }

    // With a byte-order mark, the mark fixes the encoding even when the bytes after it are
    // invalid: an invalid byte becomes U+FFFD instead of causing a fallback. Without a mark, valid
    // UTF-8 is read as UTF-8 and anything else in the Western code page, where an unassigned byte
    // is kept as the code point of the same value.
    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        const QString sample = QString::fromUtf8("APP_Com=Größe’\r\n");
        QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF") + sample.toUtf8() << sample;
        QTest::newRow("utf-16le bom")
            << QByteArray("\xFF\xFE") + utf16(sample, QStringConverter::Utf16LE) << sample;
        QTest::newRow("utf-16be bom")
            << QByteArray("\xFE\xFF") + utf16(sample, QStringConverter::Utf16BE) << sample;
        QTest::newRow("no bom, valid utf-8") << sample.toUtf8() << sample;
        // Not valid UTF-8: read in the Western ANSI code page.
        QTest::newRow("no bom, windows-1252") << QByteArray("APP_Com=Gr\xF6\xDF"
                                                            "e\x92\x80\r\n")
                                              << QString::fromUtf8("APP_Com=Größe’€\r\n");
        QTest::newRow("no bom, unassigned 1252 byte")
            << QByteArray("a=\x81") << QStringLiteral("a=") + QChar(0x81);
        QTest::newRow("invalid byte under utf-8 bom")
            << QByteArray("\xEF\xBB\xBF"
                          "a=x\xFFy")
            << QStringLiteral("a=x") + QChar(0xFFFD) + 'y';
        // A mark with nothing after it and no bytes at all both give empty text.
        QTest::newRow("bom only") << QByteArray("\xFF\xFE") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeLanguageText(bytes), text);
    }

    // The trailing single byte leaves an odd UTF-16 length; the complete lines before it still
    // decode, and b is checked only by its start because the stray byte may add a character to its
    // value.
    void oddUtf16KeepsEarlierLines()
    {
        const QByteArray bytes = QByteArray("\xFF\xFE") +
                                 utf16(QStringLiteral("a=1\r\nb=2"), QStringConverter::Utf16LE) +
                                 'x';
        const LanguageStringMap map = ParseLanguageText(DecodeLanguageText(bytes));
        QCOMPARE(map.value(QStringLiteral("a")), QStringLiteral("1"));
        QVERIFY(map.value(QStringLiteral("b")).startsWith(QStringLiteral("2")));
    }

    // Everything before the first = is the key, matched without regard to case but with blanks
    // kept; everything after it is the value, taken verbatim. CR, LF and CRLF all end a line, the
    // first line for a key wins, and a line without = gives nothing.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "APP_Com=Port"
                               << "APP_Com" << true << "Port";
        QTest::newRow("key case ignored") << "app_COM=Port"
                                          << "APP_Com" << true << "Port";
        QTest::newRow("blank before = is part of the key") << "APP_Com =Port"
                                                           << "APP_Com" << false << "";
        QTest::newRow("key with trailing blank") << "APP_Uploading =Hoch"
                                                 << "APP_Uploading " << true << "Hoch";
        QTest::newRow("value containing =") << "k=a=b==c"
                                            << "k" << true << "a=b==c";
        QTest::newRow("blanks kept") << "k=  x  "
                                     << "k" << true << "  x  ";
        QTest::newRow("empty value") << "k="
                                     << "k" << true << "";
        QTest::newRow("first line wins") << "K=one\nk=two"
                                         << "k" << true << "one";
        QTest::newRow("line without =") << "just text\nk=v"
                                        << "just text" << false << "";
        QTest::newRow("crlf") << "a=1\r\nk=v\r\nb=2"
                              << "k" << true << "v";
        QTest::newRow("cr only") << "a=1\rk=v\rb=2"
                                 << "k" << true << "v";
        QTest::newRow("lf only") << "a=1\nk=v\nb=2"
                                 << "k" << true << "v";
        QTest::newRow("blank line between") << "a=1\r\n\r\nk=v"
                                            << "k" << true << "v";
        QTest::newRow("last line without break") << "a=1\nk=v"
                                                 << "k" << true << "v";
        // The limit counts the whole line: "k=" plus MaxLanguageLineLength x's is two over and is
        // dropped, while "k=" plus MaxLanguageLineLength - 2 x's is exactly at the limit and is
        // kept.
        QTest::newRow("line too long")
            << "k=" + QString(MaxLanguageLineLength, QLatin1Char('x')) + "\nb=2"
            << "k" << false << "";
        QTest::newRow("longest line accepted")
            << "k=" + QString(MaxLanguageLineLength - 2, QLatin1Char('x')) << "k" << true
            << QString(MaxLanguageLineLength - 2, QLatin1Char('x'));
        // Dropping an over-long line does not swallow the line after it.
        QTest::newRow("line after too long one")
            << "k=" + QString(MaxLanguageLineLength, QLatin1Char('x')) + "\r\nb=2"
            << "b" << true << "2";
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QFETCH(bool, present);
        QFETCH(QString, value);
        const LanguageStringMap map = ParseLanguageText(text);
        QCOMPARE(map.contains(key), present);
        QCOMPARE(map.value(key), value);
    }

    // What the COM status word becomes after loading a file with these lines.
    void applyFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("comWord");
        QTest::addColumn<QString>("deviceWord");
        // Applying sets every table text from the file, so a key the file lacks becomes empty: in
        // "key in other case" APP_Device goes empty, and in the last two rows APP_Com does too.
        QTest::newRow("german") << QByteArray("APP_Com=Anschluss\r\nAPP_Device=Gerät\r\n")
                                << "Anschluss" << QString::fromUtf8("Gerät");
        QTest::newRow("key in other case") << QByteArray("app_com=Anschluss\r\n") << "Anschluss"
                                           << "";
        QTest::newRow("blank before =") << QByteArray("APP_Com =Anschluss\r\n") << ""
                                        << "";
        QTest::newRow("unknown keys only") << QByteArray("Foo=Bar\r\n") << ""
                                           << "";
    }
    // LanguageFilePath resolves the abbreviation to the file written above in the application
    // folder.
    void applyFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, comWord);
        QFETCH(QString, deviceWord);
        writeFile(QStringLiteral("Language.DEU"), content);
        QVERIFY(LoadLanguageFile(LanguageFilePath(QStringLiteral("DEU"))));
        QVERIFY(LanguageFileLoaded());
        // Loading alone changes no text.
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Com"));
        ApplyLanguageStrings();
        QCOMPARE(LangText(QStringLiteral("APP_Com")), comWord);
        QCOMPARE(LangText(QStringLiteral("APP_Device")), deviceWord);
    }

    // Config.xml names a language whose file is absent: nothing was ever
    // loaded, so the English texts stay instead of every text going empty.
    void noFileEverLoadedKeepsEnglish()
    {
        // Every string-table entry is compared with its English text, not just a sample.
        QVERIFY(!LoadLanguageFile(LanguageFilePath(QStringLiteral("DEU"))));
        ApplyLanguageStrings();
        QVERIFY(!LanguageFileLoaded());
        for (const StringTableEntry &e : StringTableEntries())
            QCOMPARE(LangText(e.key), e.english);
    }

    // Only APP_ConfirmTitle is in the file, so after the switch the error caption, whose key is
    // missing, is empty while the confirm caption is translated. The ScriptedDialogs object
    // becomes the dialog presenter when constructed, so both messages are recorded instead of
    // shown.
    void missingErrorTitleGivesEmptyCaption()
    {
        writeFile(QStringLiteral("Language.FRA"), "APP_ConfirmTitle=Confirmer\r\n");
        QVERIFY(SwitchLanguage(QStringLiteral("FRA")));
        ScriptedDialogs dialogs;
        ShowError(QStringLiteral("boom"));
        AskConfirm(QStringLiteral("sure?"));
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(dialogs.messages.at(0).caption, QString());
        QCOMPARE(dialogs.messages.at(1).caption, QStringLiteral("Confirmer"));
    }

    // A failed switch still records the new abbreviation, upper-cased, but keeps every text from
    // the DEU file, including the empty APP_Device that the DEU file left out and the display name
    // Deutsch it gave for position 3.
    void missingFileKeepsPreviousTexts()
    {
        writeFile(QStringLiteral("Language.DEU"), "APP_Com=Anschluss\r\nLanguage3=Deutsch\r\n");
        QVERIFY(SwitchLanguage(QStringLiteral("DEU")));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));

        QVERIFY(!SwitchLanguage(QStringLiteral("fra")));
        QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("FRA"));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));
        QCOMPARE(LangText(QStringLiteral("APP_Device")), QString());
        QCOMPARE(LanguageList().at(3).name, QStringLiteral("Deutsch"));
    }

    // A LanguageN key renames entry N of the language list. The key is matched in any case, but
    // the number must be written exactly, so Language05 does not reach 5. Unnamed entries keep
    // their built-in name, given here as it stands in the list, and an empty value gives an empty
    // name.
    void displayNamesFromFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::newRow("position 5")
            << QByteArray("Language5=Französisch") << 5 << QString::fromUtf8("Französisch");
        QTest::newRow("czech position")
            << QByteArray("language10=Čeština") << 10 << QString::fromUtf8("Čeština");
        QTest::newRow("not named keeps") << QByteArray("Language4=Spanisch") << 5 << "Frensh";
        QTest::newRow("leading zero is another key") << QByteArray("Language05=X") << 5 << "Frensh";
        QTest::newRow("empty name") << QByteArray("Language0=") << 0 << "";
    }
    void displayNamesFromFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, position);
        QFETCH(QString, name);
        writeFile(QStringLiteral("Language.ITA"), content);
        QVERIFY(LoadLanguageFile(LanguageFilePath(QStringLiteral("ITA"))));
        // Loading without switching leaves the current language at ENU.
        QCOMPARE(LanguageList().at(position).name, name);
        // The display names are not string-table texts.
        QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("ENU"));
    }

    // The file is found whatever the case of its name on disk and of the abbreviation asked for;
    // both the abbreviation as asked and its lower-case form are tried.
    void fileNameCaseIgnored_data()
    {
        QTest::addColumn<QString>("onDisk");
        QTest::addColumn<QString>("asked");
        QTest::newRow("lower on disk") << "language.deu"
                                       << "DEU";
        QTest::newRow("upper on disk") << "LANGUAGE.DEU"
                                       << "deu";
        QTest::newRow("exact") << "Language.DEU"
                               << "DEU";
    }
    void fileNameCaseIgnored()
    {
        QFETCH(QString, onDisk);
        QFETCH(QString, asked);
        writeFile(onDisk, "APP_Com=Anschluss\n");
        QVERIFY(LanguageFileExists(asked));
        QVERIFY(LanguageFileExists(asked.toLower()));
        QVERIFY(SwitchLanguage(asked));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));
    }

    // Sizes above MaxLanguageFileSize must be refused; DEU is loaded first so the test can show
    // that its texts survive the refusal.
    void refusedFiles_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::newRow("over the limit") << MaxLanguageFileSize + 1;
        QTest::newRow("far over the limit") << 3 * MaxLanguageFileSize;
    }
    void refusedFiles()
    {
        QFETCH(qint64, size);
        writeFile(QStringLiteral("Language.DEU"), "APP_Com=Anschluss\r\n");
        QVERIFY(SwitchLanguage(QStringLiteral("DEU")));

        QByteArray big("APP_Com=Riesig\r\n");
        // Padding brings the file to exactly size bytes; its first line is valid, so the refusal
        // can only come from the size.
        big.append(QByteArray(size - big.size(), 'x'));
        writeFile(QStringLiteral("Language.RUS"), big);
        QVERIFY(!SwitchLanguage(QStringLiteral("RUS")));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));
    }

    void fileAtLimitLoads()
    {
        QByteArray content("APP_Com=Grenze\r\n");
        // Padding with line breaks rather than x keeps every line short, so only the file size is
        // tested, at exactly MaxLanguageFileSize.
        content.append(QByteArray(MaxLanguageFileSize - content.size(), '\n'));
        writeFile(QStringLiteral("Language.RUS"), content);
        QVERIFY(SwitchLanguage(QStringLiteral("RUS")));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Grenze"));
    }

    // A folder with a language file's name is neither found nor loaded; it is removed here because
    // init deletes files only.
    void directoryIsNoLanguageFile()
    {
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("Language.TRK")));
        QVERIFY(!LanguageFileExists(QStringLiteral("TRK")));
        QVERIFY(!SwitchLanguage(QStringLiteral("TRK")));
        QVERIFY(QDir(m_dir.path()).rmdir(QStringLiteral("Language.TRK")));
    }

    // Czech and Slovak sit at list positions 10 and 11. The file name is written in lower case and
    // "sky" is asked in lower case, yet the current abbreviation comes back upper-cased.
    void czechAndSlovakFromMenu_data()
    {
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<int>("index");
        QTest::newRow("czech") << "CSY" << 10;
        QTest::newRow("slovak") << "sky" << 11;
    }
    void czechAndSlovakFromMenu()
    {
        QFETCH(QString, abbr);
        QFETCH(int, index);
        writeFile(QStringLiteral("language.") + abbr.toLower(), "APP_Com=Port\r\n");
        QVERIFY(SwitchLanguage(abbr));
        QCOMPARE(LanguageIndex(), index);
        QCOMPARE(CurrentLanguageAbbr(), abbr.toUpper());
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Port"));
    }

    // XYZ is not in the language list: the switch reports success but changes neither the current
    // abbreviation nor any text.
    void unknownAbbreviationKeepsLanguage()
    {
        writeFile(QStringLiteral("Language.DEU"), "APP_Com=Anschluss\r\n");
        QVERIFY(SwitchLanguage(QStringLiteral("DEU")));
        writeFile(QStringLiteral("Language.XYZ"), "APP_Com=Fremd\r\n");
        QVERIFY(SwitchLanguage(QStringLiteral("XYZ")));
        QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("DEU"));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));
    }

    // An exact-case match is preferred when several names differ only in case, the whole name must
    // match, and a name that contains a path is refused with an empty result.
    void findFileNoCase_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("found");
        QTest::newRow("exact") << QStringList{"Config.xml"} << "Config.xml"
                               << "Config.xml";
        QTest::newRow("other case") << QStringList{"language.enu"} << "Language.ENU"
                                    << "language.enu";
        QTest::newRow("exact preferred")
            << QStringList{"LANGUAGE.ENU", "Language.ENU"} << "Language.ENU"
            << "Language.ENU";
        QTest::newRow("none") << QStringList{"Language.ENU"} << "Language.DEU"
                              << "";
        QTest::newRow("prefix is not a match") << QStringList{"Language.ENU.bak"} << "Language.ENU"
                                               << "";
        QTest::newRow("path in name refused") << QStringList{"x"} << "../x"
                                              << "";
    }
    void findFileNoCase()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, name);
        QFETCH(QString, found);
        for (const QString &f : files)
            writeFile(f, "x");
        const QString result = FindFileNoCase(m_dir.path(), name);
        // The result is a full path; its file name is compared here, and below its folder must be
        // the one searched.
        QCOMPARE(result.isEmpty() ? QString() : QFileInfo(result).fileName(), found);
        if (!found.isEmpty())
            QCOMPARE(QFileInfo(result).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
    }
};

QTEST_GUILESS_MAIN(TestLanguageFile)
#include "tst_languagefile.moc"
