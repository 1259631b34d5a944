#include "app/Settings.h"

namespace {

struct Settings {
    int portNumber = DefaultComPortNumber;
    int baudRate = DefaultComBaudRate;
    QString portName;
};

Settings &settings()
{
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

void ResetSettings()
{
    settings() = Settings();
}
