#pragma once
#include "buslink/CmdExecutor.h"
#include "cli/CliArgs.h"

#include <QString>
#include <QTextStream>

// Exit status of ksv50ctl.
enum TCliExit { CliSuccess = 0, CliDeviceFailed = 1, CliUsageOrFile = 2 };

// A command that ends with this exit status and message (on standard error).
struct TCliFailure {
    TCliExit Exit;
    QString Text;
};

// Why no valid door station is linked, in the words of the string table
// ("The device not connected", "Invalid device model,Please connect valid
// device"); empty when a door station whose model text begins with "KSV50" is.
QString DeviceProblem(const TLinkState &link);

// Checks that the files a command reads exist and that the files it writes
// (--out, the backup file) are not a device, FIFO or folder and can be
// created in their folders, and that the safety backup's folder (args'
// BackupDir, filled in by the caller) can be made and written, before the bus
// is opened. Throws TCliFailure (exit 2) naming the file.
void CheckInputFiles(const TCliArgs &args);

// The report command: the configuration sheet of a device file as a PDF; it
// needs no door station. Failures throw TCliFailure (exit 2).
TCliExit RunReportCommand(const TCliArgs &args, QTextStream &out);

// Runs the command of args (except status) against a linked door station;
// results go to out. Returns the exit status; failures throw TCliFailure.
TCliExit RunCliCommand(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out);

// The status command: port state, link state and model text; exit 0 only
// when a KSV50 door station is linked.
TCliExit PrintStatus(const TLinkState &link, const QString &portName, QTextStream &out);
