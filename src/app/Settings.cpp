/*
 * Holds port number, baud rate, device path and safety-backup flag in one function-local static
 * struct; the getters and setters read and write it without checks or locking, and ResetSettings
 * swaps in a default-built one.
 */
#include "app/Settings.h"

#include <QStandardPaths>

namespace {

struct Settings {
    int portNumber = DefaultComPortNumber;
    int baudRate = DefaultComBaudRate;
    QString portName;
    bool safetyBackup = true;
};

Settings &settings()
{
    // Built on first use, so the defaults are in place before any read.
    static Settings s;
    return s;
}

} // namespace

int ComPortNumber()
{
    return settings().portNumber;
}

void SetComPortNumber(int number)
{
    settings().portNumber = number;
}

int ComBaudRate()
{
    return settings().baudRate;
}

void SetComBaudRate(int baud)
{
    settings().baudRate = baud;
}

QString ComPortName()
{
    return settings().portName;
}

void SetComPortName(const QString &name)
{
    settings().portName = name;
}

bool SafetyBackupEnabled()
{
    return settings().safetyBackup;
}

void SetSafetyBackupEnabled(bool on)
{
    settings().safetyBackup = on;
}

QString SafetyBackupFolder()
{
    // Only builds the path; nothing here creates the folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/backups");
}

void ResetSettings()
{
    settings() = Settings();
}
