/*
 * Reads and writes the program's settings file, Config.xml in the user folder. readConfigContent
 * only parses the file into a ConfigContent and changes no settings. applyContent then pushes the
 * port, code page, backup flag and language index into the settings. LoadConfigFile and ReadConfig
 * both apply the file, then the device code page, then the language file, then the language
 * strings; ReadConfig loads a language file only when the file names a listed language. Saving
 * builds the XML with ConfigFileContent and writes it through writeConfigFile, which creates the
 * user folder first when needed.
 */
#include "app/ConfigFile.h"

#include "app/DeviceCodePage.h"
#include "app/Settings.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/Locale.h"
#include "util/AppPath.h"
#include "util/Errors.h"
#include "util/SafeFile.h"
#include "util/SafeRead.h"
#include "util/XmlLimits.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamWriter>

#include <optional>

namespace {

const QString kRoot = QStringLiteral("Root");
const QString kComPort = QStringLiteral("ComPort");
const QString kPortNum = QStringLiteral("PortNum");
const QString kBaudRate = QStringLiteral("BaudRate");
const QString kPortName = QStringLiteral("PortName");
const QString kLanguage = QStringLiteral("Language");
const QString kCodePage = QStringLiteral("CodePage");
const QString kSafetyBackup = QStringLiteral("SafetyBackup");
const QString kEnabled = QStringLiteral("Enabled");

// A settings file is a few hundred bytes; anything this large is not one.
constexpr qint64 kMaxConfigSize = 1024 * 1024;

// What the file says, before anything is applied.
struct ConfigContent {
    // Set whenever the file exists, even if it could not be read or parsed.
    bool found = false;
    // True only after parsing succeeded and a Root element was found; the backup flag is applied
    // only then.
    bool readable = false;
    QString problem;
    bool hasComPort = false;
    // Empty when PortNum is missing or not a decimal number, so the current port number stays.
    std::optional<int> portNumber;
    QString portName;
    int languageIndex = -1; // listed language named by the file, or -1
    int codePage = 0;       // code page of device texts named by the file, or 0
    bool safetyBackup = true;
};

ConfigContent readConfigContent()
{
    ConfigContent c;
    // Only a regular file is opened; a FIFO or device under the name would
    // block the start-up. Whatever cannot be read leaves the defaults.
    const TReadResult file = ReadRegularFile(ConfigFilePath(), kMaxConfigSize);
    if (file.Status == TReadStatus::Missing)
        return c;
    c.found = true;
    if (file.Status == TReadStatus::TooLarge) {
        c.problem = QStringLiteral("file too large");
        return c;
    }
    if (file.Status != TReadStatus::Ok) {
        c.problem = file.Reason;
        return c;
    }
    const QByteArray &bytes = file.Data;
    // The parser's time grows with the square of the nesting depth and of
    // the attributes of one element: bounded before it runs.
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForData(bytes, u'<');
    // The encoding comes from a byte order mark or from how the first '<' is encoded; otherwise
    // the bytes are taken as UTF-8. The decoded text serves only the limit check, because the
    // parser below is given the raw bytes.
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    const QString text = decoder.decode(bytes);
    const QString beyondLimits = XmlLimits::Check(text);
    if (!beyondLimits.isEmpty()) {
        c.problem = FileErrorText(ConfigFilePath(), beyondLimits);
        return c;
    }
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(bytes, &message, &line, &column)) {
        c.problem = QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column);
        return c;
    }
    const QDomElement root = doc.firstChildElement(kRoot);
    if (root.isNull()) {
        c.problem = QStringLiteral("no Root element");
        return c;
    }
    c.readable = true;

    const QDomElement comPort = root.firstChildElement(kComPort);
    if (!comPort.isNull()) {
        c.hasComPort = true;
        bool ok = false;
        // Surrounding spaces are allowed, so " 5 " gives 5; "COM5" fails and leaves portNumber
        // empty.
        const int number = comPort.attribute(kPortNum).trimmed().toInt(&ok, 10);
        if (ok)
            c.portNumber = number;
        c.portName = comPort.attribute(kPortName);
    }
    const QDomElement language = root.firstChildElement(kLanguage);
    if (!language.isNull()) {
        c.languageIndex = FindLanguage(language.attribute(kLanguage));
        // A missing or non-numeric CodePage gives 0.
        c.codePage = language.attribute(kCodePage).trimmed().toInt();
    }
    // Only an explicit "0" turns the backup off; nothing read by mistake can.
    const QDomElement backup = root.firstChildElement(kSafetyBackup);
    // A missing element, an empty attribute, "1" or "yes" all keep the backup on.
    c.safetyBackup = backup.isNull() || backup.attribute(kEnabled).trimmed() != QLatin1String("0");
    return c;
}

// Port settings and language index from the file; returns whether the file
// named a listed language.
bool applyContent(const ConfigContent &c)
{
    if (c.hasComPort) {
        if (c.portNumber)
            SetComPortNumber(*c.portNumber);
        SetComPortName(c.portName);
        // The baud rate is reset to the default whenever a ComPort element exists, because the
        // file's BaudRate attribute is never read.
        SetComBaudRate(DefaultComBaudRate);
    }
    // Runs even for a found but unreadable file, and then resets the configured code page to 0.
    SetConfiguredCodePage(c.codePage);
    if (c.readable)
        SetSafetyBackupEnabled(c.safetyBackup);
    if (c.languageIndex < 0)
        return false;
    SetLanguageIndex(c.languageIndex);
    return true;
}

// The language menu has no entry for the Chinese languages; they check English.
QString menuLanguageFor(const QString &abbr)
{
    static const QStringList withEntry{
        QStringLiteral("DEU"), QStringLiteral("FRA"), QStringLiteral("ESP"),
        QStringLiteral("ITA"), QStringLiteral("PTG"), QStringLiteral("RUS"),
        QStringLiteral("TRK"), QStringLiteral("SKY"), QStringLiteral("CSY")};
    // For example "DEU" stays "DEU", while any abbreviation not in the list gives "ENU".
    return withEntry.contains(abbr) ? abbr : QStringLiteral("ENU");
}

ConfigResult resultFrom(const ConfigContent &c)
{
    ConfigResult r;
    r.fileFound = c.found;
    r.readable = c.readable;
    r.problem = c.problem;
    return r;
}

void writeConfigFile(const QByteArray &content)
{
    // The user's config folder may not exist yet on a first start; the
    // executable's own folder is never created.
    const TAppFolders &folders = AppFolders();
    // When the user folder is the program folder, nothing is created and the file is written
    // beside the executable.
    if (folders.UserDir != folders.ProgramDir && !QDir().mkpath(folders.UserDir))
        throw TextError(
            FileErrorText(ConfigFilePath(), QStringLiteral("the folder could not be created")));
    WriteFileAtomically(ConfigFilePath(), content);
}

} // namespace

QString ConfigFilePath()
{
    return UserFilePath(QStringLiteral("Config.xml"));
}

QByteArray ConfigFileContent(int portNumber, int baudRate, const QString &languageAbbr,
                             const QString &portName, int codePage, bool safetyBackup)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeEmptyElement(kComPort);
    // Port number and baud rate are always written; PortName and CodePage are written only when
    // set. SafetyBackup is written only when it is off, which matches the reader's default of on.
    w.writeAttribute(kPortNum, QString::number(portNumber));
    w.writeAttribute(kBaudRate, QString::number(baudRate));
    if (!portName.isEmpty())
        w.writeAttribute(kPortName, portName);
    w.writeEmptyElement(kLanguage);
    w.writeAttribute(kLanguage, languageAbbr);
    if (codePage > 0)
        w.writeAttribute(kCodePage, QString::number(codePage));
    if (!safetyBackup) {
        w.writeEmptyElement(kSafetyBackup);
        w.writeAttribute(kEnabled, QStringLiteral("0"));
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool CreateConfigFile(QString *error)
{
    // An existing file is never replaced, even if it cannot be read.
    if (QFileInfo::exists(ConfigFilePath()))
        return true;
    QString abbr = QStringLiteral("ENU");
    // The locale's language is used only if its language file exists; otherwise the file names
    // English.
    const int index = FindLocaleSelectableLanguage(GetLocaleText());
    if (index >= 0 && LanguageFileExists(LanguageList().at(index).abbr))
        abbr = LanguageList().at(index).abbr;
    try {
        writeConfigFile(ConfigFileContent(DefaultComPortNumber, DefaultComBaudRate, abbr));
    } catch (const TextError &e) {
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}

ConfigResult LoadConfigFile()
{
    const ConfigContent c = readConfigContent();
    ConfigResult r = resultFrom(c);
    // Without a file only the device code page is applied, and the language stays as it was.
    if (!c.found) {
        ApplyDeviceCodePage();
        return r;
    }
    // A found but unreadable file still passes through here; it can only reset the code page,
    // since none of its other fields are set.
    applyContent(c);
    ApplyDeviceCodePage();
    r.languageFileLoaded = LoadLanguageFile(LanguageFilePath(CurrentLanguageAbbr()));
    ApplyLanguageStrings();
    return r;
}

ConfigResult ReadConfig()
{
    const ConfigContent c = readConfigContent();
    ConfigResult r = resultFrom(c);
    if (!c.found) {
        ApplyDeviceCodePage();
        return r;
    }
    // menuLanguage stays unset unless the file named a listed language.
    const bool named = applyContent(c);
    ApplyDeviceCodePage();
    if (named) {
        r.menuLanguage = menuLanguageFor(CurrentLanguageAbbr());
        r.languageFileLoaded = LoadLanguageFile(LanguageFilePath(CurrentLanguageAbbr()));
    }
    ApplyLanguageStrings();
    return r;
}

void SaveConfig()
{
    // Writes the current settings, so a save straight after loading keeps only the fields the
    // reader understood. A folder that cannot be created throws TextError to the caller.
    writeConfigFile(ConfigFileContent(ComPortNumber(), ComBaudRate(), CurrentLanguageAbbr(),
                                      ComPortName(), ConfiguredCodePage(), SafetyBackupEnabled()));
}
