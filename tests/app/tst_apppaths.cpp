/*
 * Tests how the program picks its shipped-data folder and the user's folder, and where start-up
 * then reads and writes. Each test's init builds a scratch tree in a fresh temporary directory: an
 * installed prefix with bin/ and share/ksv50-config/ holding two language files and the manual,
 * XDG config and data homes pointed into the same directory, and a German locale. The decision
 * test feeds hand-made facts straight to DecideAppFolders. The other tests read the facts from
 * real folders with ReadAppFolderFacts, install the result with SetAppFolders, and then run the
 * start-up sequence, the path lookups or the report against those files. cleanup clears the app
 * path and the locale override.
 */
#include "app/ConfigFile.h"
#include "app/PathsReport.h"
#include "app/Startup.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/Locale.h"
#include "i18n/StringTable.h"
#include "util/AppPath.h"
#include "util/ManualPath.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
// The data folder below an installed prefix; share() and the expected data paths in decision are
// built from it.
const QString kSharePart = QStringLiteral("share/ksv50-config");

// Creates the parent folders first, so callers can name files in folders that do not exist yet,
// such as the user's config folder in userFileTakesPrecedence. Returns false if the open fails or
// fewer bytes are written than given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every file below dir, relative to it.
QStringList filesBelow(const QString &dir)
{
    QStringList out;
    // Hidden files are listed too, so the before-and-after comparison in
    // installedStartWritesOnlyUserConfig also catches a dot file written into the tree.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    // Sorted so that two listings of the same tree compare equal whatever order the iterator
    // visits the files in.
    out.sort();
    return out;
}
} // namespace

// Where the program reads its shipped files and keeps the user's own, in the
// portable and the installed layout.
class TestAppPaths : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_prefix;     // an installed tree: bin/ and share/ksv50-config/
    QString m_userConfig; // the program's folder under the scratch XDG config home

    // With no name this gives the folder itself with a trailing slash,
    // "<prefix>/share/ksv50-config/", which is the form the "data: " line of the report is
    // expected to show.
    QString share(const QString &name = QString()) const
    {
        return m_prefix + QLatin1Char('/') + kSharePart + QLatin1Char('/') + name;
    }
    void useInstalledTree()
    {
        // The facts are read from the scratch prefix's bin folder. Because share/ksv50-config
        // exists beside it, the decision table says the layout comes out Installed, whether or not
        // bin is writable.
        SetAppFolders(DecideAppFolders(ReadAppFolderFacts(m_prefix + QStringLiteral("/bin"))));
    }

private slots:
    void initTestCase()
    {
        // m_userConfig in init expects the program's folder under the config home to carry this
        // name.
        QCoreApplication::setApplicationName(QStringLiteral("KSV50-Config"));
        InitStringTable();
    }

    void init()
    {
        // A fresh directory for each test, so files left by one test never reach the next.
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory.
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_prefix = m_root->filePath(QStringLiteral("usr"));
        QVERIFY(QDir().mkpath(m_prefix + QStringLiteral("/bin")));
        QVERIFY(QDir().mkpath(share()));
        QVERIFY(writeFile(share(QStringLiteral("Language.ENU")), "APP_Com=Port\r\n"));
        QVERIFY(writeFile(share(QStringLiteral("Language.DEU")), "APP_Com=Anschluss\r\n"));
        QVERIFY(writeFile(share(ManualFileName()), "%PDF-1.4\n"));
        // Both XDG homes are redirected into the scratch directory before any folder is decided,
        // so no test reads or writes the real user's configuration.
        qputenv("XDG_CONFIG_HOME", m_root->filePath(QStringLiteral("xdg-config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_root->filePath(QStringLiteral("xdg-data")).toLocal8Bit());
        m_userConfig = m_root->filePath(QStringLiteral("xdg-config/KSV50-Config"));
        // A German locale, so a first start in the installed tree picks DEU from the shipped
        // Language.DEU.
        SetUserLocale(QLocale(QStringLiteral("de_DE")));
        ResetLocalisation();
    }
    void cleanup()
    {
        // An empty app path, so the next test does not inherit this one's folders.
        SetAppPath(QString());
        SetUserLocale(std::nullopt);
    }

    void decision_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("shareExists");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("dataDir");
        QTest::addColumn<QString>("userDir");
        const QString bin = QStringLiteral("/opt/k/bin/");
        const QString xdg = QStringLiteral("/home/u/.config/KSV50-Config/");
        // The rows trace the rule. Without a share folder, data stays in bin (/opt/k/bin/). The
        // user folder is bin only when bin is also writable; otherwise it is the XDG folder. Once
        // a share folder exists, data moves there and the user folder is always the XDG one.
        QTest::newRow("portable, writable") << true << false << false << bin << bin;
        QTest::newRow("portable, read-only") << false << false << false << bin << xdg;
        QTest::newRow("installed, read-only")
            << false << true << true << QStringLiteral("/opt/k/share/ksv50-config/") << xdg;
        // A writable bin beside a share folder is still an install (a DESTDIR,
        // a user prefix): the shipped files are not the user's.
        QTest::newRow("installed, writable")
            << true << true << true << QStringLiteral("/opt/k/share/ksv50-config/") << xdg;
    }
    void decision()
    {
        QFETCH(bool, writable);
        QFETCH(bool, shareExists);
        TAppFolderFacts facts;
        facts.ProgramDir = QStringLiteral("/opt/k/bin");
        facts.UserConfigDir = QStringLiteral("/home/u/.config/KSV50-Config");
        facts.ProgramDirWritable = writable;
        facts.InstalledDataDirExists = shareExists;
        const TAppFolders f = DecideAppFolders(facts);
        QTEST(f.Layout == TAppLayout::Installed, "installed");
        // The program folder comes back with a trailing slash added to the "/opt/k/bin" given in
        // the facts.
        QCOMPARE(f.ProgramDir, QStringLiteral("/opt/k/bin/"));
        QTEST(f.DataDir, "dataDir");
        QTEST(f.UserDir, "userDir");
    }

    // The first start of an installed program: Config.xml goes to the user's
    // config folder (created), the language comes from the shared folder, and
    // nothing is written into the installed tree.
    void installedStartWritesOnlyUserConfig()
    {
        // A snapshot of every file under the prefix, compared after start-up to prove that nothing
        // was written into the installed tree.
        const QStringList before = filesBelow(m_prefix);
        useInstalledTree();
        const StartupResult r = RunStartupSequence();
        QVERIFY2(r.configWritable, qPrintable(r.configError));
        QCOMPARE(ConfigFilePath(), m_userConfig + QStringLiteral("/Config.xml"));
        QVERIFY(QFileInfo(ConfigFilePath()).isFile());
        QCOMPARE(filesBelow(m_prefix), before);
        QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("DEU"));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));
        QCOMPARE(ManualPath(), share(ManualFileName()));
        // The lookup ignores case, so "enu" finds the shipped Language.ENU. FRA was never shipped,
        // so it is not found.
        QVERIFY(LanguageFileExists(QStringLiteral("enu")));
        QVERIFY(!LanguageFileExists(QStringLiteral("FRA")));
    }

    // The user's own file replaces the shipped one of the same name (language
    // files without regard to case); where the user has none, the shipped one
    // is used; where neither exists, the shipped place is named.
    void userFileTakesPrecedence_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<bool>("shipped");
        // The user's file is named in lower case, to show that a language file still replaces the
        // shipped Language.DEU.
        QTest::newRow("own language file") << "Language.DEU"
                                           << "language.deu" << true;
        QTest::newRow("own custom labels") << "CusLabel.ini"
                                           << "CusLabel.ini" << false;
        QTest::newRow("own splash") << "Splash.bmp"
                                    << "Splash.bmp" << true;
        QTest::newRow("only shipped") << "Splash.bmp" << QString() << true;
        QTest::newRow("neither") << "CusLabel.ini" << QString() << false;
    }
    void userFileTakesPrecedence()
    {
        QFETCH(QString, name);
        QFETCH(QString, userName);
        QFETCH(bool, shipped);
        if (shipped)
            QVERIFY(writeFile(share(name), "shipped"));
        // With an empty userName this names the folder itself; it is only written to, and
        // expected, when userName is set.
        const QString own = m_userConfig + QLatin1Char('/') + userName;
        if (!userName.isEmpty())
            QVERIFY(writeFile(own, "APP_Com=Mein Anschluss\r\n"));
        useInstalledTree();
        const QString expected = !userName.isEmpty() ? own : share(name);
        // Only language files go through the start-up check below; all other names are checked by
        // their path alone.
        if (name.startsWith(QStringLiteral("Language."))) {
            // mid(9) drops the nine characters of "Language.", so "Language.DEU" asks for the path
            // of "DEU".
            QCOMPARE(LanguageFilePath(name.mid(9)), expected);
            RunStartupSequence();
            // Only the language row reaches this point, and its user file holds "Mein Anschluss",
            // so the text proves that start-up loaded the user's copy.
            QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Mein Anschluss"));
        } else {
            QCOMPARE(AppFilePath(name), expected);
        }
    }

    // The portable layout keeps everything beside the executable, as the
    // tests and ./run.sh rely on.
    void portableKeepsEverythingBesideTheProgram()
    {
        // A folder with no share/ksv50-config beside it, so the facts come out Portable.
        const QString bin = m_root->filePath(QStringLiteral("portable"));
        QVERIFY(writeFile(bin + QStringLiteral("/Language.DEU"), "APP_Com=Anschluss\r\n"));
        SetAppFolders(DecideAppFolders(ReadAppFolderFacts(bin)));
        QCOMPARE(AppFolders().Layout, TAppLayout::Portable);
        QVERIFY(RunStartupSequence().configWritable);
        QVERIFY(QFileInfo(bin + QStringLiteral("/Config.xml")).isFile());
        // In the portable layout the user's config folder is never even created.
        QVERIFY(!QFileInfo::exists(m_userConfig));
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));
        QCOMPARE(ManualPath(), bin + QLatin1Char('/') + ManualFileName());
    }

    // A read-only portable copy (a CD, a shared folder) still starts: its
    // settings go to the user's config folder.
    void readOnlyPortableWritesUserConfig()
    {
        // As root the folder would stay writable and the layout would not change, so this test
        // cannot show the read-only case.
        if (geteuid() == 0)
            QSKIP("root may write into any folder; the decision table covers this case");
        const QString bin = m_root->filePath(QStringLiteral("portable"));
        QVERIFY(writeFile(bin + QStringLiteral("/Language.DEU"), "APP_Com=Anschluss\r\n"));
        // Read and enter only, so ReadAppFolderFacts finds the program folder not writable.
        QVERIFY(QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner));
        SetAppFolders(DecideAppFolders(ReadAppFolderFacts(bin)));
        const StartupResult r = RunStartupSequence();
        // Write permission is restored before any check can fail, so QTemporaryDir can still
        // delete the folder.
        QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY2(r.configWritable, qPrintable(r.configError));
        QVERIFY(QFileInfo(m_userConfig + QStringLiteral("/Config.xml")).isFile());
        QCOMPARE(LangText(QStringLiteral("APP_Com")), QStringLiteral("Anschluss"));
    }

    // A config folder that cannot be made is reported, not silently ignored.
    void unusableUserConfigIsReported()
    {
        // A plain file where the XDG config home should be, so the program's folder cannot be
        // created beneath it.
        QVERIFY(writeFile(m_root->filePath(QStringLiteral("xdg-config")), "a file"));
        useInstalledTree();
        const StartupResult r = RunStartupSequence();
        QVERIFY(!r.configWritable);
        QVERIFY2(r.configError.contains(QStringLiteral("Config.xml")), qPrintable(r.configError));
    }

    void report()
    {
        // A user copy of DEU, so the report lists DEU among the user's own languages as well as
        // among all languages.
        QVERIFY(writeFile(m_userConfig + QStringLiteral("/Language.DEU"), "APP_Com=X\r\n"));
        useInstalledTree();
        // The language list is filled before the report, so its "languages:" line shows the
        // shipped ENU and DEU.
        InitLanguageList();
        const QString text = AppPathsReport();
        for (const QString &expected :
             {QStringLiteral("layout: installed\n"), QStringLiteral("data: ") + share() + '\n',
              QStringLiteral("config: ") + m_userConfig + QStringLiteral("/Config.xml\n"),
              QStringLiteral("languages: ENU DEU\n"), QStringLiteral("own-languages: DEU\n"),
              QStringLiteral("manual: ") + share(ManualFileName()) + '\n'})
            QVERIFY2(text.contains(expected), qPrintable(text));
        // Making the report does not create Config.xml.
        QVERIFY(!QFileInfo::exists(m_userConfig + QStringLiteral("/Config.xml")));
        // Once the manual is removed, the report marks its line as missing.
        QFile::remove(share(ManualFileName()));
        QVERIFY(AppPathsReport().contains(QStringLiteral(" (missing)\n")));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
