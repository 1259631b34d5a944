#pragma once
#include <QString>

// Process-wide communication settings, read from Config.xml at start-up and
// changed through the main window. Used on the user-interface thread.

constexpr int DefaultComPortNumber = 1;
constexpr int DefaultComBaudRate = 9615; // the bus runs at 9615 baud, not 9600

// COM port number n; the bus link opens COMn. Values outside 1..12 are kept as they are.
int ComPortNumber();
void SetComPortNumber(int number);

// Baud rate handed to the bus link.
int ComBaudRate();
void SetComBaudRate(int baud);

// A device path chosen by the user (e.g. "/dev/ttyUSB0"); when not empty it
// names the port instead of ComPortNumber. Empty by default.
QString ComPortName();
void SetComPortName(const QString &name);

// Whether the door station's cards are saved to a safety backup before they
// are wiped (restore, clear, the card editor's download). On by default.
bool SafetyBackupEnabled();
void SetSafetyBackupEnabled(bool on);

// Where the safety backups go: the program's data folder + "/backups", the
// same for the window program and ksv50ctl (both run as "KSV50-Config").
QString SafetyBackupFolder();

// Back to the defaults: port 1, 9615 baud, no device path, safety backup on.
void ResetSettings();
