#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The parsed command line of ksv50ctl:
//   ksv50ctl [--port PORT] [--wait SECONDS] [--quiet] COMMAND [ARGS...]
struct TCliArgs {
    QString Port;        // empty: the port of Config.xml
    int WaitSeconds = 5; // how long to wait for a linked KSV50
    bool Quiet = false;

    // "status", "upload", "download", "cards info", "cards backup", ...,
    // "check online", "check diagnose", "trace", "report".
    QString Command;
    QStringList Operands; // positional arguments after the command
    QString OutFile;      // --out
    QString PdfFile;      // --pdf (check, report)
    QStringList Only;     // --only params,adv,tags,rooms (download)
    int Seconds = -1;     // --seconds (trace)
    // cards restore|clear: no safety backup of the device's cards first
    // (--no-backup), or its folder (--backup-dir; empty: the program's own).
    bool NoBackup = false;
    QString BackupDir;
    // cards import-csv: the master cards written into the card file (empty:
    // none, as the card list editor saves).
    QString MCardAdd;
    QString MCardDel;
};

// Thrown for a malformed command line; the text says what is wrong.
struct TUsageError {
    QString Text;
};

// Parses the arguments after the program name. Throws TUsageError.
TCliArgs ParseCliArgs(const QStringList &args);
