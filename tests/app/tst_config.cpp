/*
 * Tests Config.xml across the ways it is read and written: the start-up sequence, the main
 * window's ReadConfig, LoadConfigFile, CreateConfigFile and SaveConfig. init makes a fresh
 * temporary directory the app path, resets the settings and the localisation, sets an en_US locale
 * and clears the configured code page. Each test then starts from the defaults it checks for, port
 * 1 and language ENU. Most tests write Config.xml and language files there, run one or more
 * readers, and compare the settings, the StartupResult or ConfigResult fields, and the file's
 * bytes afterwards. ConfigFileContent supplies the expected bytes of a saved file.
 */
#include "app/ConfigFile.h"
#include "app/DeviceCodePage.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/Locale.h"
#include "i18n/StringTable.h"
#include "util/AppPath.h"
#include "util/CodePage.h"
#include "util/Errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using FileMap = QMap<QString, QByteArray>;

namespace {

// The body goes between the Root tags as given, so each body line must bring its own indent and
// newline, as in "  <ComPort PortNum=\"3\"/>\n".
QByteArray configXml(const QString &body)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n%1</Root>\n")
        .arg(body)
        .toUtf8();
}

} // namespace

// Config.xml: first run, start-up reads, the main window's read and saving.
class TestConfig : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        // A failing QVERIFY or QCOMPARE here returns from this helper only, so the calling test
        // goes on running after a failed write.
        QFile f(m_dir->filePath(name));
        QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(name));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    QByteArray readConfig()
    {
        QFile f(m_dir->filePath(QStringLiteral("Config.xml")));
        // An empty array stands for a file that cannot be opened, so a missing file and an empty
        // one read the same.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void startWith(const QString &locale, const FileMap &files)
    {
        // The locale is set and the localisation reset before the files are written, so the next
        // start-up chooses its language from this locale and these files.
        SetUserLocale(QLocale(locale));
        ResetLocalisation();
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFile(it.key(), it.value());
    }

private slots:
    void initTestCase() { InitStringTable(); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Config.xml and the language files are looked up in the scratch directory.
        SetAppPath(m_dir->path());
        ResetSettings();
        SetUserLocale(QLocale(QStringLiteral("en_US")));
        ResetLocalisation();
        // Cleared before each test so that a code page configured by an earlier test does not
        // carry over.
        SetConfiguredCodePage(0);
    }
    void cleanupTestCase()
    {
        SetUserLocale(std::nullopt);
        SetCurrentCodePage(DefaultCodePage);
    }

    // The code page of device texts follows the language, unless the file
    // names one this system can convert.
    void codePage_data()
    {
        QTest::addColumn<QByteArray>("config"); // empty: no file, the locale decides
        QTest::addColumn<int>("codePage");
        QTest::newRow("no file, English locale") << QByteArray() << 1252;
        // Builds one Language element, adding a CodePage attribute only when one is given.
        const auto language = [](const char *abbr, const char *codePage = nullptr) {
            QString attrs = QStringLiteral("Language=\"%1\"").arg(QLatin1String(abbr));
            if (codePage)
                attrs += QStringLiteral(" CodePage=\"%1\"").arg(QLatin1String(codePage));
            return configXml(QStringLiteral("  <Language %1/>\n").arg(attrs));
        };
        QTest::newRow("German") << language("DEU") << 1252;
        QTest::newRow("Simplified Chinese") << language("CHS") << 936;
        QTest::newRow("Traditional Chinese") << language("CHT") << 950;
        QTest::newRow("Russian") << language("RUS") << 1251;
        QTest::newRow("Turkish") << language("TRK") << 1254;
        QTest::newRow("Czech") << language("CSY") << 1250;
        QTest::newRow("Slovak") << language("SKY") << 1250;
        // A CodePage this system can convert overrides the language's own page: ENU with 936 gives
        // 936.
        QTest::newRow("English with 936") << language("ENU", "936") << 936;
        QTest::newRow("Russian with 1252") << language("RUS", "1252") << 1252;
        // A CodePage that is not a number, or one the system cannot convert (99999), is ignored,
        // and RUS falls back to its 1251.
        QTest::newRow("not a number") << language("RUS", "cyrillic") << 1251;
        QTest::newRow("unknown code page") << language("RUS", "99999") << 1251;
    }
    void codePage()
    {
        QFETCH(QByteArray, config);
        QFETCH(int, codePage);
        if (!config.isEmpty())
            writeFile(QStringLiteral("Config.xml"), config);
        // The current page is set to 1254 before each read, so any other expected value shows that
        // the read set it. The Turkish row expects 1254 anyway.
        SetCurrentCodePage(1254);
        RunStartupSequence();
        QCOMPARE(CurrentCodePage(), codePage);
        // Set back to 1254 so the second read must set the code page again on its own rather than
        // keep what start-up left.
        SetCurrentCodePage(1254);
        ReadConfig();
        QCOMPARE(CurrentCodePage(), codePage);
    }

    void fileLayout_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("defaults") << 1 << 9615 << "ENU"
                                  << ""
                                  << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                "<Root>\n"
                                                "  <ComPort PortNum=\"1\" BaudRate=\"9615\"/>\n"
                                                "  <Language Language=\"ENU\"/>\n"
                                                "</Root>\n");
        QTest::newRow("device path")
            << 12 << 9615 << "SKY"
            << "/dev/ttyUSB0"
            << QByteArray(
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<Root>\n"
                   "  <ComPort PortNum=\"12\" BaudRate=\"9615\" PortName=\"/dev/ttyUSB0\"/>\n"
                   "  <Language Language=\"SKY\"/>\n"
                   "</Root>\n");
        QTest::newRow("safety backup off")
            << 1 << 9615 << "ENU"
            << ""
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Root>\n"
                          "  <ComPort PortNum=\"1\" BaudRate=\"9615\"/>\n"
                          "  <Language Language=\"ENU\"/>\n"
                          "  <SafetyBackup Enabled=\"0\"/>\n"
                          "</Root>\n");
    }
    void fileLayout()
    {
        QFETCH(int, port);
        QFETCH(int, baud);
        QFETCH(QString, language);
        QFETCH(QString, portName);
        QFETCH(QByteArray, expected);
        // The row tag decides the last argument; only the "safety backup off" row passes false.
        // The code page argument is 0 in every row, and the expected bytes carry no CodePage
        // attribute. The PortName attribute appears only when a name is given.
        const bool backupOff = QByteArray(QTest::currentDataTag()) == "safety backup off";
        QCOMPARE(ConfigFileContent(port, baud, language, portName, 0, !backupOff), expected);
    }

    // The safety backup of the cards: on unless the file says Enabled="0";
    // each read sets it, so a file without the element turns it back on.
    void safetyBackupSetting_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("enabled");
        const QByteArray port = "  <ComPort PortNum=\"2\" BaudRate=\"9615\"/>\n";
        QTest::newRow("no element") << configXml(port) << true;
        QTest::newRow("off") << configXml(port + "  <SafetyBackup Enabled=\"0\"/>\n") << false;
        QTest::newRow("off, first in Root")
            << configXml("  <SafetyBackup Enabled=\" 0 \"/>\n" + port) << false;
        QTest::newRow("on") << configXml(port + "  <SafetyBackup Enabled=\"1\"/>\n") << true;
        QTest::newRow("no attribute") << configXml(port + "  <SafetyBackup/>\n") << true;
        // A value that is not a number leaves the backup on, like a missing attribute.
        QTest::newRow("not a number")
            << configXml(port + "  <SafetyBackup Enabled=\"no\"/>\n") << true;
        // Only an element directly under Root is read; one nested deeper is ignored.
        QTest::newRow("below another element")
            << configXml(port + "  <Other><SafetyBackup Enabled=\"0\"/></Other>\n") << true;
    }
    void safetyBackupSetting()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, enabled);
        writeFile(QStringLiteral("Config.xml"), config);
        // Set to the opposite of the expected value, so that the read itself must set it.
        SetSafetyBackupEnabled(!enabled);
        LoadConfigFile();
        QCOMPARE(SafetyBackupEnabled(), enabled);
        // PortNum 2 is read in every row, so the SafetyBackup element never stops the ComPort
        // element from being read.
        QCOMPARE(ComPortNumber(), 2);
        SetSafetyBackupEnabled(!enabled);
        ReadConfig();
        QCOMPARE(SafetyBackupEnabled(), enabled);
        // Saved and read again, it stays; the element is written only when off.
        SaveConfig();
        // After a save the element appears once when the backup is off and not at all when it is
        // on.
        QCOMPARE(readConfig().contains("<SafetyBackup Enabled=\"0\"/>"), !enabled);
        QCOMPARE(readConfig().count("SafetyBackup"), enabled ? 0 : 1);
        // ResetSettings turns the backup back on, so the following load has to turn it off again
        // from the file.
        ResetSettings();
        QVERIFY(SafetyBackupEnabled());
        LoadConfigFile();
        QCOMPARE(SafetyBackupEnabled(), enabled);
    }

    // An unreadable file leaves the setting as it was, either way.
    void safetyBackupKeptOnUnreadableFile()
    {
        // A truncated document cannot be read, so neither Enabled value takes effect.
        writeFile(QStringLiteral("Config.xml"), "<Root><SafetyBackup Enabled=\"1\"");
        SetSafetyBackupEnabled(false);
        LoadConfigFile();
        QVERIFY(!SafetyBackupEnabled());
        writeFile(QStringLiteral("Config.xml"), "<Root><SafetyBackup Enabled=\"0\"");
        SetSafetyBackupEnabled(true);
        LoadConfigFile();
        QVERIFY(SafetyBackupEnabled());
    }

    void firstRun_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<FileMap>("files");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("comWord");
        // The language file starts with a UTF-8 byte order mark, which the reader has to skip for
        // "APP_Com" to match.
        const QByteArray german("\xEF\xBB\xBF"
                                "APP_Com=Anschluss\r\n");
        QTest::newRow("german locale, german file")
            << "de_DE" << FileMap{{"Language.DEU", german}} << "DEU"
            << "Anschluss";
        QTest::newRow("german locale, file name in lower case")
            << "de_DE" << FileMap{{"language.deu", german}} << "DEU"
            << "Anschluss";
        // Without a file for the locale's language, start-up writes ENU and keeps the built-in
        // "Com".
        QTest::newRow("german locale, no german file")
            << "de_DE" << FileMap{{"Language.FRA", german}} << "ENU"
            << "Com";
        // The Czech locale ends in ENU even with Language.CSY present, just as en_GB does with
        // Language.ENG.
        QTest::newRow("czech locale, czech file")
            << "cs_CZ" << FileMap{{"Language.CSY", german}} << "ENU"
            << "Com";
        QTest::newRow("british locale") << "en_GB" << FileMap{{"Language.ENG", german}} << "ENU"
                                        << "Com";
        QTest::newRow("english file")
            << "en_US" << FileMap{{"Language.ENU", "APP_Com=COM\r\n"}} << "ENU"
            << "COM";
    }
    void firstRun()
    {
        QFETCH(QString, locale);
        QFETCH(FileMap, files);
        QFETCH(QString, written);
        QFETCH(QString, comWord);
        startWith(locale, files);
        const StartupResult r = RunStartupSequence();
        QVERIFY(r.configWritable);
        QVERIFY(r.config.readable);
        // The first start writes Config.xml with port 1, baud 9615 and the abbreviation it chose.
        QCOMPARE(readConfig(), ConfigFileContent(1, 9615, written));
        QCOMPARE(CurrentLanguageAbbr(), written);
        QCOMPARE(LangText(QStringLiteral("APP_Com")), comWord);
        QCOMPARE(ComPortNumber(), 1);
        QCOMPARE(ComBaudRate(), 9615);
    }

    void existingFileNeverRecreated()
    {
        writeFile(QStringLiteral("Config.xml"), "not xml at all");
        // CreateConfigFile reports success and leaves an existing file alone, even one that is not
        // XML.
        QVERIFY(CreateConfigFile());
        QCOMPARE(readConfig(), QByteArray("not xml at all"));
    }

    void startupRead_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("portName");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("baud");
        QTest::newRow("plain") << configXml("  <ComPort PortNum=\"3\" BaudRate=\"9615\"/>\n"
                                            "  <Language Language=\"FRA\"/>\n")
                               << true << 3 << ""
                               << "FRA" << 9615;
        QTest::newRow("lower-case abbreviation")
            << configXml("  <Language Language=\"deu\"/>\n") << true << 1 << ""
            << "DEU" << 4800;
        // Neither the XML declaration nor the order of the elements matters; a ComPort without
        // BaudRate still sets 9615.
        QTest::newRow("no declaration, other order")
            << QByteArray("<Root><Language Language=\"ITA\"/><ComPort PortNum=\"4\"/></Root>")
            << true << 4 << ""
            << "ITA" << 9615;
        // The baud rate in the file is not used: any ComPort element that is read sets 9615, and
        // without one the 4800 set before stays.
        QTest::newRow("baud rate 19200")
            << configXml("  <ComPort PortNum=\"2\" BaudRate=\"19200\"/>\n") << true << 2 << ""
            << "ENU" << 9615;
        QTest::newRow("no ComPort")
            << configXml("  <Language Language=\"ENU\"/>\n") << true << 1 << ""
            << "ENU" << 4800;
        // A port of 99 is taken as it is. Text that is not a number, a missing PortNum, and
        // 99999999999 (too large for an int) all leave the port at 1.
        QTest::newRow("port outside 1..12")
            << configXml("  <ComPort PortNum=\"99\" BaudRate=\"9615\"/>\n") << true << 99 << ""
            << "ENU" << 9615;
        QTest::newRow("port not a number")
            << configXml("  <ComPort PortNum=\"COM3\" BaudRate=\"9615\"/>\n"
                         "  <Language Language=\"RUS\"/>\n")
            << true << 1 << ""
            << "RUS" << 9615;
        QTest::newRow("port missing")
            << configXml("  <ComPort BaudRate=\"9615\"/>\n") << true << 1 << ""
            << "ENU" << 9615;
        QTest::newRow("port too large")
            << configXml("  <ComPort PortNum=\"99999999999\"/>\n") << true << 1 << ""
            << "ENU" << 9615;
        QTest::newRow("device path")
            << configXml("  <ComPort PortNum=\"5\" BaudRate=\"9615\" PortName=\"/dev/ttyUSB0\"/>\n")
            << true << 5 << "/dev/ttyUSB0"
            << "ENU" << 9615;
        QTest::newRow("czech") << configXml("  <Language Language=\"CSY\"/>\n") << true << 1 << ""
                               << "CSY" << 4800;
        QTest::newRow("chinese") << configXml("  <Language Language=\"CHT\"/>\n") << true << 1 << ""
                                 << "CHT" << 4800;
        // An abbreviation that is not in the language list, or an empty one, leaves ENU.
        QTest::newRow("unknown language")
            << configXml("  <Language Language=\"ENG\"/>\n") << true << 1 << ""
            << "ENU" << 4800;
        QTest::newRow("empty language")
            << configXml("  <Language Language=\"\"/>\n") << true << 1 << ""
            << "ENU" << 4800;
        QTest::newRow("ComPort below another element")
            << configXml("  <Other><ComPort PortNum=\"7\"/></Other>\n") << true << 1 << ""
            << "ENU" << 4800;
        // A truncated document, a root element other than Root, and an empty file are all
        // unreadable, and every setting keeps its default.
        QTest::newRow("malformed") << QByteArray("<Root><ComPort PortNum=\"5\"") << false << 1 << ""
                                   << "ENU" << 4800;
        QTest::newRow("no Root")
            << QByteArray("<Config><ComPort PortNum=\"5\"/><Language Language=\"DEU\"/></Config>")
            << false << 1 << ""
            << "ENU" << 4800;
        QTest::newRow("empty file") << QByteArray() << false << 1 << ""
                                    << "ENU" << 4800;
    }
    // Both start-up reads agree, and neither rewrites the file.
    void startupRead()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, readable);
        QFETCH(int, port);
        QFETCH(QString, portName);
        QFETCH(QString, language);
        QFETCH(int, baud);
        writeFile(QStringLiteral("Config.xml"), config);
        SetComBaudRate(4800); // shows where a read of ComPort resets it to 9615

        const StartupResult r = RunStartupSequence();
        // The file counts as found even when it is empty or cannot be read.
        QVERIFY(r.config.fileFound);
        QCOMPARE(r.config.readable, readable);
        // A problem text is given exactly when the file cannot be read.
        QCOMPARE(r.config.problem.isEmpty(), readable);
        QCOMPARE(ComPortNumber(), port);
        QCOMPARE(ComPortName(), portName);
        QCOMPARE(CurrentLanguageAbbr(), language);
        QCOMPARE(ComBaudRate(), baud);

        const ConfigResult again = ReadConfig();
        QCOMPARE(again.readable, readable);
        QCOMPARE(ComPortNumber(), port);
        QCOMPARE(CurrentLanguageAbbr(), language);
        // Neither read rewrites the file: its bytes are still the ones written.
        QCOMPARE(readConfig(), config);
    }

    // Shapes whose parsing time grows with their square are refused before
    // the parser runs: the defaults stay, the file is left as it is, and
    // the problem names the file.
    void shapesBeyondTheBounds_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root>\n";
        // ComPort comes before the 80000 open elements, yet port 5 is never applied, because the
        // whole document is refused before it is parsed.
        QTest::newRow("80000 unclosed elements")
            << head + "  <ComPort PortNum=\"5\"/>\n" + QByteArray("<a>").repeated(80000)
            << "nested more than 64 deep";
        QByteArray many = "  <ComPort PortNum=\"5\"";
        for (int i = 0; i < 80000; ++i)
            many += " A" + QByteArray::number(i) + "=\"\"";
        QTest::newRow("80000 attributes") << head + many + "/>\n</Root>\n"
                                          << "more than 256 attributes";
        // Each of the 300 repeats holds two quote marks, so the declaration has 600 quotes, more
        // than the 256 allowed.
        QTest::newRow("attribute defaults")
            << "<!DOCTYPE Root [<!ATTLIST ComPort" + QByteArray(" A CDATA \"v\"").repeated(300) +
                   ">]>\n<Root><ComPort PortNum=\"5\"/></Root>"
            << "document type declaration";
        // A UTF-16 little-endian byte order mark followed by "<a>" a hundred times: the depth is
        // counted in the decoded text, not the raw bytes.
        QTest::newRow("UTF-16 with a mark, nested")
            << QByteArray("\xFF\xFE") + QByteArray("<\0a\0>\0", 6).repeated(100)
            << "nested more than 64 deep";
    }
    void shapesBeyondTheBounds()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, reason);
        writeFile(QStringLiteral("Config.xml"), config);
        const StartupResult r = RunStartupSequence();
        QVERIFY(r.config.fileFound);
        QVERIFY(!r.config.readable);
        // The problem begins with the file's path in native separators, followed by a newline and
        // then the reason.
        QVERIFY2(r.config.problem.startsWith(QDir::toNativeSeparators(ConfigFilePath()) + '\n'),
                 qPrintable(r.config.problem));
        QVERIFY2(r.config.problem.contains(reason), qPrintable(r.config.problem));
        QCOMPARE(ComPortNumber(), 1);
        QCOMPARE(CurrentLanguageAbbr(), QString("ENU"));
        QVERIFY(!ReadConfig().readable);
        // A refused document is left on disk exactly as it was.
        QCOMPARE(readConfig(), config);
    }

    // The language menu entry the main window checks after its read.
    void menuEntry_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("entry");
        // Each of these ten abbreviations checks its own menu entry. CHS and CHT, in any case,
        // check ENU; an unknown abbreviation, a missing element or an unreadable file checks none.
        const QStringList own{"DEU", "FRA", "ESP", "ITA", "PTG", "RUS", "TRK", "SKY", "CSY", "ENU"};
        for (const QString &abbr : own)
            QTest::newRow(qPrintable(abbr))
                << configXml(QStringLiteral("  <Language Language=\"%1\"/>\n").arg(abbr)) << abbr;
        QTest::newRow("chinese simplified")
            << configXml("  <Language Language=\"CHS\"/>\n") << "ENU";
        QTest::newRow("chinese traditional")
            << configXml("  <Language Language=\"cht\"/>\n") << "ENU";
        QTest::newRow("lower case") << configXml("  <Language Language=\"sky\"/>\n") << "SKY";
        QTest::newRow("unknown") << configXml("  <Language Language=\"XYZ\"/>\n") << "";
        QTest::newRow("no element") << configXml("  <ComPort PortNum=\"1\"/>\n") << "";
        QTest::newRow("unreadable") << QByteArray("<Root>") << "";
    }
    void menuEntry()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, entry);
        writeFile(QStringLiteral("Config.xml"), config);
        QCOMPARE(ReadConfig().menuLanguage, entry);
    }

    // The main window's read loads a language file only when Config.xml names a
    // listed language; otherwise it re-applies what start-up loaded.
    void mainWindowReload_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<bool>("reloaded");
        QTest::addColumn<QString>("comWord");
        QTest::newRow("names german")
            << configXml("  <Language Language=\"DEU\"/>\n") << true << "Neu";
        QTest::newRow("no language element") << configXml("") << false << "Anschluss";
        QTest::newRow("unknown language")
            << configXml("  <Language Language=\"ENG\"/>\n") << false << "Anschluss";
    }
    void mainWindowReload()
    {
        QFETCH(QByteArray, config);
        QFETCH(bool, reloaded);
        QFETCH(QString, comWord);
        // Start-up loads Language.DEU in every row: through Config.xml in the first row, and
        // through the German locale in the others.
        startWith(QStringLiteral("de_DE"),
                  {{"Language.DEU", "APP_Com=Anschluss\r\n"}, {"Config.xml", config}});
        const StartupResult r = RunStartupSequence();
        QVERIFY(r.config.languageFileLoaded);
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));

        // The file on disk changes after start-up, so "Neu" can only appear if ReadConfig loads
        // the file again.
        writeFile(QStringLiteral("Language.DEU"), "APP_Com=Neu\r\n");
        const ConfigResult again = ReadConfig();
        QCOMPARE(again.languageFileLoaded, reloaded);
        // Without a reload, the texts start-up loaded stay in effect.
        QCOMPARE(LangText(QStringLiteral("APP_Com")), comWord);
    }

    // Config.xml names a language whose file is missing: the texts stay
    // English rather than all becoming empty.
    void configuredLanguageWithoutFile()
    {
        writeFile(QStringLiteral("Config.xml"), configXml("  <Language Language=\"DEU\"/>\n"));
        const StartupResult r = RunStartupSequence();
        QVERIFY(!r.config.languageFileLoaded);
        // The abbreviation from Config.xml is kept even though no DEU file exists, while the title
        // and the texts fall back to the built-in English.
        QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("DEU"));
        QCOMPARE(r.title, QStringLiteral("KSV50-Config - UnNamed"));
        ReadConfig();
        QCOMPARE(LangText(QStringLiteral("APP_ErrorTitle")), QStringLiteral("Error"));
        QCOMPARE(LangText(QStringLiteral("Label_RingTwice")), QStringLiteral("Ring Twice"));
    }

    // What start-up reads, SaveConfig writes back: abbreviation in the list's
    // spelling, 9615 baud whatever the file said, the device path kept.
    void saveAfterRead_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("lower-case abbreviation")
            << configXml("  <ComPort PortNum=\"2\" BaudRate=\"9615\"/>\n"
                         "  <Language Language=\"deu\"/>\n")
            << ConfigFileContent(2, 9615, "DEU");
        QTest::newRow("baud rate 19200")
            << configXml("  <ComPort PortNum=\"4\" BaudRate=\"19200\"/>\n"
                         "  <Language Language=\"ENU\"/>\n")
            << ConfigFileContent(4, 9615, "ENU");
        QTest::newRow("port 99") << configXml("  <ComPort PortNum=\"99\"/>\n")
                                 << ConfigFileContent(99, 9615, "ENU");
        // Entities are decoded on reading, so the name held in memory is the plain
        // "/dev/tty&<\"x"; the expected bytes come from ConfigFileContent given that plain name.
        QTest::newRow("device path with markup characters")
            << configXml("  <ComPort PortNum=\"1\" PortName=\"/dev/tty&amp;&lt;&quot;x\"/>\n"
                         "  <Language Language=\"CSY\"/>\n")
            << ConfigFileContent(1, 9615, "CSY", "/dev/tty&<\"x");
        QTest::newRow("code page kept")
            << configXml("  <Language Language=\"RUS\" CodePage=\"1250\"/>\n")
            << ConfigFileContent(1, 9615, "RUS", "", 1250);
        // After an unreadable file, a save writes the defaults in its place.
        QTest::newRow("unreadable file, defaults saved")
            << QByteArray("<Root") << ConfigFileContent(1, 9615, "ENU");
    }
    void saveAfterRead()
    {
        QFETCH(QByteArray, config);
        QFETCH(QByteArray, saved);
        writeFile(QStringLiteral("Config.xml"), config);
        // Both reads run before the save, in the same order as start-up followed by the main
        // window.
        RunStartupSequence();
        ReadConfig();
        SaveConfig();
        QCOMPARE(readConfig(), saved);
    }

    void portNameRoundTrip_data()
    {
        QTest::addColumn<QString>("portName");
        QTest::newRow("usb adapter") << "/dev/ttyUSB0";
        QTest::newRow("by-id path with blanks") << "/dev/serial/by-id/usb-FTDI RS485-if00";
        QTest::newRow("not set") << "";
    }
    void portNameRoundTrip()
    {
        QFETCH(QString, portName);
        SetComPortNumber(7);
        SetComPortName(portName);
        // The language is set through its index in the list, and the save writes its abbreviation,
        // PTG, which the load reads back.
        SetLanguageIndex(FindLanguage(QStringLiteral("PTG")));
        SaveConfig();
        // PortName is written only when a device path is set.
        QCOMPARE(readConfig().contains("PortName"), !portName.isEmpty());

        // The settings and localisation are reset, so the values checked below can only have come
        // from the saved file.
        ResetSettings();
        ResetLocalisation();
        LoadConfigFile();
        QCOMPARE(ComPortNumber(), 7);
        QCOMPARE(ComPortName(), portName);
        QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("PTG"));
    }

    // A ComPort without PortName clears a device path chosen earlier.
    void olderFileClearsPortName()
    {
        // A device path set earlier is cleared by a ComPort element that has no PortName.
        SetComPortName(QStringLiteral("/dev/ttyUSB1"));
        writeFile(QStringLiteral("Config.xml"), configXml("  <ComPort PortNum=\"3\"/>\n"));
        LoadConfigFile();
        QCOMPARE(ComPortName(), QString());
        QCOMPARE(ComPortNumber(), 3);
    }

    void saveFailure_data()
    {
        QTest::addColumn<QString>("appDir");
        QTest::addColumn<bool>("configIsDirectory");
        // "missing/sub" is never created, so the save has no folder to write into. In the second
        // row a directory already takes the place of Config.xml.
        QTest::newRow("directory missing") << "missing/sub" << false;
        QTest::newRow("Config.xml is a directory") << "" << true;
    }
    void saveFailure()
    {
        QFETCH(QString, appDir);
        QFETCH(bool, configIsDirectory);
        SetAppPath(m_dir->filePath(appDir));
        if (configIsDirectory)
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("Config.xml")));
        bool thrown = false;
        try {
            // A failed save throws a TextError that names Config.xml rather than failing silently.
            SaveConfig();
        } catch (const TextError &e) {
            thrown = true;
            QVERIFY2(e.text().contains(QStringLiteral("Config.xml")), qPrintable(e.text()));
        }
        QVERIFY(thrown);

        // Start-up in such a place goes on with the defaults.
        const StartupResult r = RunStartupSequence();
        // A missing folder makes start-up report the configuration as unwritable, with an error
        // text; a directory named Config.xml does not. In both cases the defaults remain in
        // effect.
        QCOMPARE(r.configWritable, configIsDirectory);
        QCOMPARE(r.configError.isEmpty(), configIsDirectory);
        QCOMPARE(ComPortNumber(), 1);
        QCOMPARE(r.title, QStringLiteral("KSV50-Config - UnNamed"));
    }

    // A FIFO (or any other non-file) named Config.xml or Language.ENU is not
    // opened: start-up goes on at once with the defaults, and a save refuses
    // to replace it.
    void specialFilesAreNotFiles_data()
    {
        QTest::addColumn<QString>("fifo");
        QTest::newRow("Config.xml") << "Config.xml";
        QTest::newRow("language file") << "Language.ENU";
        QTest::newRow("language file, other case") << "language.enu";
    }
    void specialFilesAreNotFiles()
    {
        QFETCH(QString, fifo);
        const bool configIsFifo = fifo == QLatin1String("Config.xml");
        // When the FIFO stands in for a language file, a real Config.xml with port 4 is written,
        // so the read still succeeds.
        if (!configIsFifo)
            writeFile(QStringLiteral("Config.xml"),
                      configXml("  <ComPort PortNum=\"4\"/>\n  <Language Language=\"ENU\"/>\n"));
        // mkfifo creates a named pipe that only the owner can read and write. Opening it for
        // reading would block until a writer appeared, so the start-up below finishing at all
        // shows the pipe was not opened.
        QVERIFY(::mkfifo(QFile::encodeName(m_dir->filePath(fifo)).constData(), 0600) == 0);

        const StartupResult r = RunStartupSequence();
        QCOMPARE(r.config.fileFound, true);
        QCOMPARE(r.config.readable, !configIsFifo);
        // No language file is loaded in any row: the FIFO is not a file, and in the Config.xml row
        // no Language.ENU exists.
        QCOMPARE(r.config.languageFileLoaded, false);
        QCOMPARE(ComPortNumber(), configIsFifo ? 1 : 4);
        QCOMPARE(ReadConfig().languageFileLoaded, false);
        QVERIFY(!LoadLanguageFile(m_dir->filePath(QStringLiteral("Language.ENU"))));
        // The lookup does not count a FIFO as a language file, whatever the case of its name.
        QVERIFY(!LanguageFileExists(QStringLiteral("ENU")));

        if (configIsFifo) {
            QVERIFY(r.config.problem.contains(QStringLiteral("Not a file")));
            // The save throws, and the FIFO is still there afterwards and still not a regular
            // file.
            QVERIFY_THROWS_EXCEPTION(TextError, SaveConfig());
            QVERIFY(QFileInfo(m_dir->filePath(fifo)).exists());
            QVERIFY(!QFileInfo(m_dir->filePath(fifo)).isFile());
        }
    }

    void saveKeepsOldFileOnFailure()
    {
        writeFile(QStringLiteral("Config.xml"), configXml("  <ComPort PortNum=\"3\"/>\n"));
        const QByteArray before = readConfig();
        // The folder's permissions are kept, so they can be restored before any check that might
        // fail.
        QFile::Permissions perms = QFile(m_dir->path()).permissions();
        // Read and enter only, so nothing new can be created in the folder.
        QVERIFY(QFile(m_dir->path()).setPermissions(QFile::ReadOwner | QFile::ExeOwner));
        bool thrown = false;
        try {
            SaveConfig();
        } catch (const TextError &) {
            thrown = true;
        }
        QVERIFY(QFile(m_dir->path()).setPermissions(perms));
        // If the save neither threw nor kept the old bytes, the folder was writable after all, as
        // it is for root.
        if (!thrown && readConfig() != before)
            QSKIP("the directory stays writable for this user (running as root)");
        QVERIFY(thrown);
        QCOMPARE(readConfig(), before);
    }

    void title_data()
    {
        QTest::addColumn<QByteArray>("languageFile");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("title");
        // With no German file, the built-in English title and "UnNamed" are used.
        QTest::newRow("english, unnamed") << QByteArray() << ""
                                          << "KSV50-Config - UnNamed";
        QTest::newRow("english, file") << QByteArray() << "/home/u/door.ddx"
                                       << "KSV50-Config - /home/u/door.ddx";
        QTest::newRow("german, unnamed")
            << QByteArray("ApplicationTitle=KSV50-Konfiguration\r\nAPP_UnNamed=Unbenannt\r\n") << ""
            << "KSV50-Konfiguration - Unbenannt";
        QTest::newRow("german, file")
            << QByteArray("ApplicationTitle=KSV50-Konfiguration\r\nAPP_UnNamed=Unbenannt\r\n")
            << "/d/x.ddx"
            << "KSV50-Konfiguration - /d/x.ddx";
    }
    void title()
    {
        QFETCH(QByteArray, languageFile);
        QFETCH(QString, document);
        QFETCH(QString, title);
        FileMap files;
        if (!languageFile.isEmpty())
            files.insert(QStringLiteral("Language.DEU"), languageFile);
        startWith(QStringLiteral("de_DE"), files);
        const StartupResult r = RunStartupSequence();
        QCOMPARE(ApplicationTitleText(document), title);
        // Start-up's own title has no document, so it is compared only in the unnamed rows.
        if (document.isEmpty())
            QCOMPARE(r.title, title);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
