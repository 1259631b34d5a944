/*
 * Checks the built-in string table that LangText reads, its lookup rules, and the shipped English
 * language file against that table. init calls ResetLocalisation before each test, so texts set by
 * SetLangText or loaded from a file do not carry over. Lookups ignore case but keep blanks, and a
 * key missing from the table comes back as itself. The file tests find Language.ENU through the
 * KSV_SOURCE_DIR environment variable.
 */
#include "common/ScriptedDialogs.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"

#include <QFile>
#include <QSet>
#include <QtTest>

// The built-in table and the shipped English language file.
class TestStringTable : public QObject {
    Q_OBJECT

    static QString englishFilePath()
    {
        // If KSV_SOURCE_DIR is unset, the path becomes /lang/Language.ENU, and the open check
        // below fails naming that path.
        return qEnvironmentVariable("KSV_SOURCE_DIR") + QStringLiteral("/lang/Language.ENU");
    }

private slots:
    void init() { ResetLocalisation(); }

    void keysAreUniqueIgnoringCase()
    {
        QSet<QString> seen;
        for (const StringTableEntry &e : StringTableEntries()) {
            QVERIFY2(!e.key.isEmpty(), "empty key");
            // Keys are compared case-folded because lookup ignores case, as the app_com row shows.
            QVERIFY2(!seen.contains(e.key.toCaseFolded()), qPrintable(e.key));
            seen.insert(e.key.toCaseFolded());
        }
    }

    void builtInTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // The table key itself ends in a blank, and lookup keeps that blank. The same key without
        // it is the unknown-key row at the end.
        QTest::newRow("key with trailing blank") << "APP_Uploading "
                                                 << "Uploading";
        QTest::newRow("key in other case") << "app_com"
                                           << "Com";
        // Format markers such as %d come back unformatted.
        QTest::newRow("format string") << "APP_ImportAccessSucc"
                                       << "Import completed, %d cards added";
        QTest::newRow("typographic apostrophe")
            << "Label_GBInstallInfo" << QString::fromUtf8("Installer’s Information Tags");
        QTest::newRow("text with trailing blank") << "Btn_OnlineCheck"
                                                  << "Online Check ";
        QTest::newRow("quotes in text") << "Label_DoorplateMode_1"
                                        << "Call on two keys press and \"#\" key press";
        // Some option texts are stored only in Chinese characters, and LangText returns them as
        // they are.
        QTest::newRow("chinese option") << "Label_WorkingMode_0" << QString::fromUtf8("系统型");
        QTest::newRow("device language 13") << "Label_Language13"
                                            << "Russian";
        QTest::newRow("menu accelerator") << "Label_MM_File_SaveAs"
                                          << "&Save As...";
        // Without its blank the key is not in the table: the key itself shows.
        QTest::newRow("unknown key") << "APP_Uploading"
                                     << "APP_Uploading";
    }
    void builtInTexts()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        QCOMPARE(LangText(key), text);
    }

    void numberedFamiliesComplete()
    {
        for (int i = 1; i <= 12; ++i)
            QVERIFY2(HasLangText(QStringLiteral("Label_ToneSelect_%1").arg(i)),
                     qPrintable(QString::number(i)));
        for (int i = 1; i <= 13; ++i)
            QVERIFY2(HasLangText(QStringLiteral("Label_Language%1").arg(i)),
                     qPrintable(QString::number(i)));
        // The negative checks catch an extra member in either family, as the loops above catch a
        // missing one.
        QVERIFY(!HasLangText(QStringLiteral("Label_ToneSelect_13")));
        QVERIFY(!HasLangText(QStringLiteral("Label_Language14")));
    }

    void registeredAsTextSource()
    {
        InitStringTable();
        // A second InitStringTable call must leave the table working: the text set next still
        // reaches KeyedError.
        InitStringTable();
        SetLangText(QStringLiteral("APP_UploadFail"), QStringLiteral("Hochladen fehlgeschlagen"));
        // KeyedError looks up its key and appends the suffix as given, leading blank included.
        QCOMPARE(KeyedError(QStringLiteral("APP_UploadFail"), QStringLiteral(" Code:30")).text(),
                 QStringLiteral("Hochladen fehlgeschlagen Code:30"));
        // ScriptedDialogs records the dialogs instead of showing them. The captions come out as
        // Error and Confirm, the built-in English.
        ScriptedDialogs dialogs;
        ShowError(QStringLiteral("x"));
        AskConfirm(QStringLiteral("y"));
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(dialogs.messages.at(0).caption, QStringLiteral("Error"));
        QCOMPARE(dialogs.messages.at(1).caption, QStringLiteral("Confirm"));
    }

    void resetRestoresEnglish()
    {
        SetLangText(QStringLiteral("APP_Com"), QStringLiteral("Port"));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Port"));
        // ResetStringTable drops the Port override, and lookup returns the built-in Com again.
        ResetStringTable();
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Com"));
    }

    // The shipped file is UTF-8 with BOM and CR LF, and carries exactly the
    // table's keys plus the language display names. Its texts are the
    // corrected English (see tst_shippedlanguages), not the built-in ones.
    void englishFileHasEveryKey()
    {
        QFile f(englishFilePath());
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(englishFilePath()));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        // Every LF and every CR must belong to a CR LF pair, so a lone CR or LF makes one of these
        // counts differ.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));

        // mid(3) skips the three-byte UTF-8 mark checked above.
        const QString text = QString::fromUtf8(bytes.mid(3));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        // Because the file ends in CR LF, splitting leaves one empty last element, removed here.
        // Any other blank line then fails the eq > 0 check.
        QCOMPARE(lines.takeLast(), QString());
        QHash<QString, QString> fileTexts;
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // eq > 0 rejects both lines without '=' and lines with an empty key.
            QVERIFY2(eq > 0, qPrintable(line));
            const QString key = line.left(eq);
            QVERIFY2(!fileTexts.contains(key), qPrintable(key));
            fileTexts.insert(key, line.mid(eq + 1));
        }

        const QList<LanguageEntry> &list = LanguageList();
        // Keys run from Language0 to one less than the list size. Each is taken out of the map, so
        // the final check sees only keys that belong nowhere.
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString key = QStringLiteral("Language%1").arg(i);
            QVERIFY2(fileTexts.contains(key), qPrintable(key));
            QVERIFY(!fileTexts.take(key).isEmpty());
        }
        for (const StringTableEntry &e : StringTableEntries()) {
            QVERIFY2(fileTexts.contains(e.key),
                     qPrintable(QLatin1Char('"') + e.key + QLatin1Char('"')));
            // The file and the table must agree on which texts are empty, in both directions.
            QCOMPARE(fileTexts.take(e.key).isEmpty(), e.english.isEmpty());
        }
        // Anything left was neither a table key nor a display name, and its keys are printed on
        // failure.
        QVERIFY2(fileTexts.isEmpty(), qPrintable(fileTexts.keys().join(QLatin1Char(' '))));
    }

    // Loading the English file leaves no text empty; texts the file does not
    // correct stay as built in.
    void englishFileLoadsEveryText()
    {
        QVERIFY(LoadLanguageFile(englishFilePath()));
        // The file's texts take effect only after ApplyLanguageStrings, and the loop checks the
        // table as applied.
        ApplyLanguageStrings();
        for (const StringTableEntry &e : StringTableEntries())
            QCOMPARE(LangText(e.key).isEmpty(), e.english.isEmpty());
        // Two keys are checked for their exact texts after the load.
        QCOMPARE(LangText(QStringLiteral("Btn_OK")), QStringLiteral("OK"));
        QCOMPARE(LangText(QStringLiteral("Label_PRoomTableMode")),
                 QStringLiteral("Room Table Mode"));
    }
};

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
