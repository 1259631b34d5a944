#pragma once
#include <QByteArray>
#include <QString>

// Config.xml next to the executable:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <Root>
//     <ComPort PortNum="1" BaudRate="9615"/>
//     <Language Language="ENU"/>
//   </Root>
//
// ComPort may carry a PortName attribute (a device path) after BaudRate; it is
// written only when set, and readers that do not know it ignore it. Likewise
// Language may carry CodePage="1251", the Windows code page of the door
// station's texts when it is not that of the language (app/DeviceCodePage.h).
// <SafetyBackup Enabled="0"/> after Language turns the safety backup of the
// cards off; it is written only then, and a file without it (or with any
// other value) leaves it on. BaudRate
// is written but never read: every read of ComPort sets the baud rate to 9615.

// AppPath + "Config.xml".
QString ConfigFilePath();

// What a read of Config.xml found.
struct ConfigResult {
    bool fileFound = false; // Config.xml existed
    bool readable = false;  // it parsed and has a Root element
    QString problem;        // why it could not be read; empty otherwise
    // ReadConfig only: abbreviation of the language menu entry to check ("ENU",
    // "DEU", "FRA", "ESP", "ITA", "PTG", "RUS", "TRK", "SKY" or "CSY"); empty
    // when the file names no listed language and the menu stays as it is.
    QString menuLanguage;
    bool languageFileLoaded = false; // a language file was loaded by this read
};

// Creates Config.xml with the defaults when it does not exist: port 1,
// 9615 baud, and the user's locale language when its language file exists
// and the locale may select it, otherwise "ENU". Never touches an existing
// file. Returns false (with the reason in *error) when it could not be written.
bool CreateConfigFile(QString *error = nullptr);

// Start-up read: port, language and code page from the file, then the
// language file of the current language is loaded and the string table
// applied. The code page of device texts is set in every case. A file that
// cannot be parsed or lacks Root keeps the defaults and is left untouched; so
// is a PortNum that is not a number.
ConfigResult LoadConfigFile();

// The main window's read: like LoadConfigFile, but the language file is
// loaded only when the file names a listed language; otherwise the texts
// already loaded are applied again. Also tells which menu entry to check.
ConfigResult ReadConfig();

// Writes the whole file from the current settings and language, replacing the
// old one atomically. Throws TextError with the system's reason on failure.
void SaveConfig();

// The bytes SaveConfig writes for the given values.
QByteArray ConfigFileContent(int portNumber, int baudRate, const QString &languageAbbr,
                             const QString &portName = {}, int codePage = 0,
                             bool safetyBackup = true);
