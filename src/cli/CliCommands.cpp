/*
 * Carries out the ksv50ctl commands that talk to the door station through an ICmdExecutor, plus
 * the offline PDF report and the status print. CheckInputFiles is meant to run before any device
 * work: it checks that input files exist and that output names can be written. Each command then
 * wraps device work in deviceStep, where a failure means exit 1, and file work in fileStep, where
 * a failure means exit 2 with the file named, so the exit code tells where a run failed. Commands
 * that change cards or run a trace create a TInterruptCatcher and pass its stop request to the
 * operation or check it in their loop.
 */
#include "cli/CliCommands.h"

#include "cli/CliInterrupt.h"
#include "cli/CliProgress.h"
#include "cli/CliReports.h"
#include "cli/CliText.h"
#include "i18n/StringTable.h"
#include "model/DeviceCheck.h"
#include "model/DeviceData.h"
#include "model/RoomTable.h"
#include "operations/CancelFlag.h"
#include "operations/CardOps.h"
#include "operations/DebugOps.h"
#include "operations/DownloadOps.h"
#include "operations/TextExport.h"
#include "operations/TraceOps.h"
#include "operations/UploadOps.h"
#include "util/Errors.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <functional>

namespace {
// The trace loop collects and prints queued records about every 100 ms.
constexpr int TraceTickMs = 100;
// How often the stop is sent before the trace command fails with exit 1.
constexpr int StopTraceAttempts = 3;

bool isKsv50(const QString &deviceType)
{
    // Any model text starting with "KSV50" counts.
    return deviceType.startsWith(QLatin1String("KSV50"));
}

QString messageOf(const std::exception &e)
{
    // A TAppError's text is used as it stands; any other exception gives its what() text in the
    // local 8-bit encoding.
    if (const auto *app = dynamic_cast<const TAppError *>(&e))
        return app->text();
    return QString::fromLocal8Bit(e.what());
}

// Runs a step against the door station: any failure ends the command with exit 1.
template <class F> auto deviceStep(F &&step) -> decltype(step())
{
    try {
        return step();
    } catch (const TCliFailure &) {
        // A failure that already carries an exit code passes through unchanged.
        throw;
    } catch (const SilentAbort &) {
        // SilentAbort becomes exit 1 with an empty message.
        throw TCliFailure{CliDeviceFailed, QString()};
    } catch (const std::exception &e) {
        throw TCliFailure{CliDeviceFailed, messageOf(e)};
    }
}

// Runs a step that reads or writes a file: any failure ends the command with
// exit 2 and a message that names the file.
template <class F> auto fileStep(const QString &fileName, F &&step) -> decltype(step())
{
    try {
        return step();
    } catch (const std::exception &e) {
        QString text = messageOf(e);
        // Unlike the card-file step, any std::exception is converted here; the file name is put in
        // front only when the text lacks it.
        if (!text.contains(fileName))
            text = QStringLiteral("%1: %2").arg(fileName, text);
        throw TCliFailure{CliUsageOrFile, text};
    }
}

void requireExistingFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // A missing file and one that cannot be read give different messages; a folder counts as one
    // that cannot be read.
    if (!info.exists())
        throw TCliFailure{CliUsageOrFile, QStringLiteral("%1: no such file").arg(fileName)};
    if (!info.isFile() || !info.isReadable())
        throw TCliFailure{CliUsageOrFile, QStringLiteral("%1: cannot be read").arg(fileName)};
}

// A file the command will write: its folder must exist and take a new file,
// and the name must not be taken by anything but a plain file. Checked
// before the door station is read, so a long read is never wasted.
void requireWritableTarget(const QString &fileName)
{
    // A device node, FIFO or folder is refused as it is.
    const QString problem = WriteTargetProblem(fileName, TWriteTarget::FileOrStream);
    if (!problem.isEmpty())
        throw TCliFailure{CliUsageOrFile, problem};
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile())
        return; // an output stream named on purpose (the terminal, /dev/stdout)
    const auto refuse = [&](const QString &reason) {
        throw TCliFailure{CliUsageOrFile, QStringLiteral("%1: %2").arg(fileName, reason)};
    };
    // A relative name resolves against the current folder.
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists())
        refuse(QStringLiteral("the folder %1 does not exist").arg(folder.filePath()));
    if (!folder.isDir())
        refuse(QStringLiteral("%1 is not a folder").arg(folder.filePath()));
    // Only creating a file tells for sure (permissions, read-only mounts).
    QTemporaryFile probe(QDir(folder.filePath()).filePath(QStringLiteral(".ksv50ctl-XXXXXX")));
    // The probe file is removed again when probe goes out of scope, since QTemporaryFile removes
    // its file by default.
    if (!probe.open())
        refuse(QStringLiteral("the folder %1 cannot be written: %2")
                   .arg(folder.filePath(), probe.errorString()));
}

// The safety backup's folder: created now, and it must take a new file, so
// that a backup never fails after the door station's cards were read.
void requireBackupFolder(const QString &folder)
{
    const auto refuse = [&](const QString &reason) {
        throw TCliFailure{CliUsageOrFile, QStringLiteral("%1: %2 (the safety backup of the "
                                                         "device's cards goes there)")
                                              .arg(folder, reason)};
    };
    // mkpath also returns true for a folder that already exists; the isDir check then refuses a
    // name taken by something that is not a folder.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        refuse(QStringLiteral("the folder cannot be created"));
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".ksv50ctl-XXXXXX")));
    if (!probe.open())
        refuse(QStringLiteral("the folder cannot be written: %1").arg(probe.errorString()));
}

void printDone(QTextStream &out, const char *key)
{
    // The key is looked up in the language table, so the message follows the program's language.
    out << LangText(QString::fromLatin1(key)) << Qt::endl;
}

TCliExit runUpload(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    TDevice_KSV50 device;
    TCliProgressBar bar(args.Quiet);
    // The file is written only after the whole upload succeeded, so a failed read leaves no file
    // behind.
    deviceStep([&] { UploadAll(executor, device, bar.Progress()); });
    fileStep(args.OutFile, [&] { device.SaveToFile(args.OutFile, TWriteTarget::FileOrStream); });
    printDone(out, "APP_UploadSucc");
    return CliSuccess;
}

TCliExit runDownload(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    const QString fileName = args.Operands.at(0);
    requireExistingFile(fileName);
    TDevice_KSV50 device;
    fileStep(fileName, [&] { device.LoadFromFile(fileName); });
    const QStringList parts =
        args.Only.isEmpty() ? QStringList{"params", "adv", "tags", "rooms"} : args.Only;
    // Every value that is going to be sent, before the first command.
    TDeviceParts check;
    check.Params = parts.contains(QLatin1String("params"));
    check.Adv = parts.contains(QLatin1String("adv"));
    check.Tags = parts.contains(QLatin1String("tags"));
    check.Rooms = parts.contains(QLatin1String("rooms"));
    // A value that fails the check ends the command with exit 2 before anything is sent, so a bad
    // file changes nothing on the device.
    fileStep(fileName, [&] { CheckDeviceParts(device, check); });
    // The parts always go in this order, however --only lists them.
    if (parts.contains(QLatin1String("params")))
        deviceStep([&] { DownloadParams(executor, device); });
    if (parts.contains(QLatin1String("adv")))
        deviceStep([&] { DownloadFileAdvParams(executor, device); });
    if (parts.contains(QLatin1String("tags")))
        deviceStep([&] { DownloadTags(executor, device); });
    if (parts.contains(QLatin1String("rooms"))) {
        // The lists pass through the room table's 32 rows, as in the window program.
        QList<TRoomRow> rows = InitRoomRows();
        ShowNameListRows(rows, device.NameList());
        ShowCallTableRows(rows, device.CallTableList());
        // The device's lists are replaced by what comes back out of the table's rows, so only what
        // those rows hold is sent.
        QList<TNameListItem> names = CollectNameListRows(rows);
        QList<TCallTableItem> calls = CollectCallTableRows(rows);
        device.SetNameList(names);
        device.SetCallTableList(calls);
        TCliProgressBar bar(args.Quiet);
        deviceStep([&] { DownloadRoomTable(executor, device, bar.Progress()); });
    }
    printDone(out, "APP_DownloadSucc");
    return CliSuccess;
}

TCliExit runCardsInfo(ICmdExecutor &executor, QTextStream &out)
{
    const TCardInfo info = deviceStep([&] {
        // The link check runs inside the same step, so a missing door station also ends with exit
        // 1.
        CheckDeviceLinked(executor);
        return ReadCardSummary(executor);
    });
    out << "Access control: " << LangText(info.HavAccess ? "APP_Support" : "APP_NotSupport")
        << Qt::endl;
    // Without access control, the count is printed as 0 whatever the device reported.
    out << "Card count: " << (info.HavAccess ? info.CardCount : 0) << Qt::endl;
    out << "Add master card: " << PrintableText(info.MCard_Add) << Qt::endl;
    out << "Delete master card: " << PrintableText(info.MCard_Del) << Qt::endl;
    return CliSuccess;
}

TCliExit runCardsBackup(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    const QString fileName = args.Operands.at(0);
    QString mcardAdd, mcardDel;
    TCliProgressBar bar(args.Quiet);
    const std::optional<TCardList> cards =
        deviceStep([&] { return BackupCards(executor, bar.Progress(), mcardAdd, mcardDel); });
    // An empty result is reported as exit 1 with the text for access control not supported.
    if (!cards)
        throw TCliFailure{CliDeviceFailed, LangText("APP_NotSupportAccess")};
    // The file is written only after all the cards were read.
    fileStep(fileName, [&] {
        TDevice_KSV50::SaveCardList(*cards, mcardAdd, mcardDel, fileName,
                                    TWriteTarget::FileOrStream);
    });
    printDone(out, "APP_BackupComplete");
    out << cards->Count() << " cards" << Qt::endl;
    return CliSuccess;
}

// The safety backup as the command line asks for it; the serial number is
// read from the door station.
TSafetyBackupPlan backupPlan(const TCliArgs &args)
{
    TSafetyBackupPlan plan;
    plan.Enabled = !args.NoBackup;
    plan.Folder = args.BackupDir;
    return plan;
}

void printBackup(QTextStream &out, const QString &backupFile)
{
    // An empty name means no backup was written, and then nothing is printed.
    if (!backupFile.isEmpty())
        out << "Cards saved before the change to " << QDir::toNativeSeparators(backupFile)
            << Qt::endl;
}

TCliExit runCardsRestore(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    const QString fileName = args.Operands.at(0);
    // A missing file would read as an empty list and clear the device.
    requireExistingFile(fileName);
    QString fileAdd, fileDel;
    const TCardList cards =
        fileStep(fileName, [&] { return TDevice_KSV50::LoadCardList(fileName, fileAdd, fileDel); });
    TCliProgressBar bar(args.Quiet);
    TInterruptCatcher catcher("; the device's cards may be incomplete");
    const QString backup = deviceStep([&] {
        try {
            return RestoreCardsWithBackup(executor, cards, bar.Progress(), backupPlan(args),
                                          catcher.StopRequest());
        } catch (TCardsIncompleteError &e) {
            // Attaches the card file's name to the error, then rethrows the error to deviceStep.
            e.SetSourceFile(fileName);
            throw;
        }
    });
    printBackup(out, backup);
    printDone(out, "APP_RestoreSucc");
    out << cards.Count() << " cards" << Qt::endl;
    return CliSuccess;
}

TCliExit runCardsClear(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    TCliProgressBar bar(args.Quiet);
    TInterruptCatcher catcher("; the device's cards may or may not be cleared");
    const QString backup = deviceStep([&] {
        return ClearCardsWithBackup(executor, bar.Progress(), backupPlan(args),
                                    catcher.StopRequest());
    });
    printBackup(out, backup);
    printDone(out, "APP_ClearAccessDataSucc");
    return CliSuccess;
}

void printRows(QTextStream &out, const QList<TDebugRow> &rows, bool voltages)
{
    for (const TDebugRow &row : rows) {
        // The address comes from the device and is passed through PrintableText.
        out << PrintableText(row.Address) << '\t' << OnlineStatusText(row.OnlineState);
        // Only diagnose prints the two voltages.
        if (voltages)
            out << '\t' << VoltageText(row.WorkVoltage) << '\t' << VoltageText(row.StandbyVoltage);
        out << Qt::endl;
    }
}

// Writes an export named by --out; the file may also be the program's own
// standard output, so what was printed goes first.
void exportLines(QTextStream &out, const QString &fileName, const QStringList &lines, int rowCount)
{
    if (fileName.isEmpty())
        return;
    // The flush writes out the lines printed so far, so that with --out /dev/stdout they come
    // before the export.
    out.flush();
    if (rowCount == 0) {
        // An empty table is not exported, as on the window program's pages.
        QTextStream(stderr) << "Nothing to export: " << fileName << " not written" << Qt::endl;
        return;
    }
    fileStep(fileName, [&] { WriteTextLines(fileName, lines, TWriteTarget::FileOrStream); });
}

TCliExit runCheck(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    const bool diagnose = args.Command == QLatin1String("check diagnose");
    // ParseCliArgs already checked these as 1..32, so toInt reads them.
    const int start = args.Operands.at(0).toInt();
    const int end = args.Operands.at(1).toInt();
    TCliProgressBar bar(args.Quiet);
    const QList<TDebugRow> rows = deviceStep([&] {
        return diagnose ? RunDiagnose(executor, start, end, bar.Progress())
                        : RunOnlineCheck(executor, start, end, bar.Progress());
    });
    printRows(out, rows, diagnose);
    exportLines(out, args.OutFile,
                diagnose ? DiagnoseExportLines(rows) : OnlineCheckExportLines(rows),
                int(rows.size()));
    // The PDF is written after the text export; a failed export throws first, so no PDF is written
    // then.
    if (!args.PdfFile.isEmpty())
        fileStep(args.PdfFile, [&] { WriteCheckPdf(rows, diagnose, args.PdfFile); });
    return CliSuccess;
}

void printTraceRows(QTextStream &out, const QList<TTraceRow> &rows)
{
    // The row's texts come from the device.
    for (const TTraceRow &row : rows) {
        out << row.No << '\t' << TraceTimeText(row.TraceTime) << '\t'
            << PrintableText(row.TransSucc) << '\t' << PrintableText(row.SrcAddr) << '\t'
            << PrintableText(row.DestAddr) << '\t' << PrintableText(row.TransCode) << '\t'
            << PrintableText(row.TransData) << Qt::endl;
    }
}

TCliExit runTrace(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    TTraceCapture capture(executor);
    TInterruptCatcher catcher("; the door station may still be tracing");
    deviceStep([&] { capture.Start(); });
    const QDeadlineTimer deadline(qint64(args.Seconds) * 1000);
    // An interrupt ends the loop early, but the stop below is still sent.
    while (!deadline.hasExpired() && !catcher.StopRequest()->Requested()) {
        QThread::msleep(
            std::min<qint64>(TraceTickMs, std::max<qint64>(deadline.remainingTime(), 1)));
        printTraceRows(out, capture.Collect());
    }
    // What is still queued belongs to the trace; a successful stop discards the rest.
    printTraceRows(out, capture.Collect());
    // Nobody is left to press "Stop Trace" again once the program has ended,
    // so a failed stop is repeated before giving up.
    bool stopped = false;
    // Each attempt runs through deviceStep, so an exception ends the loop at once; only a false
    // return is tried again.
    for (int attempt = 0; attempt < StopTraceAttempts && !stopped; ++attempt)
        stopped = deviceStep([&] { return capture.Stop(); });
    // The records were printed, so they are written even when the stop failed;
    // the failed stop is reported after them.
    QString fileProblem;
    try {
        // The export is built from capture.Rows(), and its row count decides whether anything is
        // written.
        exportLines(out, args.OutFile, TraceExportLines(capture.Rows()),
                    int(capture.Rows().size()));
    } catch (const TCliFailure &failure) {
        // With a successful stop, an export failure is the command's only failure and is rethrown
        // as it is.
        if (stopped)
            throw;
        // After a failed stop, the export's text is put in front of the stop message, so both are
        // reported together with exit 1.
        fileProblem = failure.Text + u'\n';
    }
    if (!stopped)
        throw TCliFailure{CliDeviceFailed, fileProblem + LangText("APP_StopTraceAgain")};
    return CliSuccess;
}
} // namespace

void CheckInputFiles(const TCliArgs &args)
{
    // download and cards restore read their first operand.
    if (args.Command == QLatin1String("download") || args.Command == QLatin1String("cards restore"))
        requireExistingFile(args.Operands.at(0));
    if (args.Command == QLatin1String("cards backup"))
        requireWritableTarget(args.Operands.at(0));
    if (args.Command == QLatin1String("report"))
        requireExistingFile(args.Operands.at(0));
    // Both CSV commands read operand 0 and write operand 1.
    if (args.Command.endsWith(QLatin1String("-csv"))) {
        requireExistingFile(args.Operands.at(0));
        requireWritableTarget(args.Operands.at(1));
    }
    // The backup folder is created here, before the cards are read, unless --no-backup was given.
    if ((args.Command == QLatin1String("cards restore") ||
         args.Command == QLatin1String("cards clear")) &&
        !args.NoBackup)
        requireBackupFolder(args.BackupDir);
    // Any --out or --pdf target is checked before the door station is read.
    if (!args.OutFile.isEmpty())
        requireWritableTarget(args.OutFile);
    if (!args.PdfFile.isEmpty())
        requireWritableTarget(args.PdfFile);
}

TCliExit RunReportCommand(const TCliArgs &args, QTextStream &out)
{
    const QString &deviceFile = args.Operands.at(0);
    // Reads only the device file and writes the PDF, with no door station involved.
    fileStep(deviceFile, [&] { WriteConfigurationPdf(deviceFile, args.PdfFile); });
    out << "Written: " << args.PdfFile << Qt::endl;
    return CliSuccess;
}

QString DeviceProblem(const TLinkState &link)
{
    // A linked station whose model is known but does not start with "KSV50" is refused as a
    // different device.
    if (link.DeviceLinked && !link.DeviceType.isEmpty() && !isKsv50(link.DeviceType))
        return LangText("APP_InvalidDeviceLink");
    // Only a linked KSV50 passes; a link with an empty model falls through to the not-online text.
    if (link.DeviceLinked && isKsv50(link.DeviceType))
        return {};
    QString text = LangText("APP_DeviceOnlineError");
    // The port error is added only while the port is closed.
    if (!link.Connected && !link.PortError.isEmpty())
        text += QStringLiteral(" (%1)").arg(link.PortError);
    return text;
}

TCliExit PrintStatus(const TLinkState &link, const QString &portName, QTextStream &out)
{
    // The whole state is printed before the problem check, so status shows it even when it ends
    // with exit 1.
    out << "Port: " << portName << ' ' << (link.Connected ? "open" : "closed");
    if (!link.Connected && !link.PortError.isEmpty())
        out << " (" << link.PortError << ')';
    out << Qt::endl;
    out << "Link: " << (link.DeviceLinked ? "linked" : "not linked") << Qt::endl;
    out << "Model: "
        << (link.DeviceType.isEmpty() ? LangText("APP_Unknown") : PrintableText(link.DeviceType))
        << Qt::endl;
    const QString problem = DeviceProblem(link);
    if (!problem.isEmpty())
        throw TCliFailure{CliDeviceFailed, problem};
    return CliSuccess;
}

TCliExit RunCliCommand(ICmdExecutor &executor, const TCliArgs &args, QTextStream &out)
{
    const QString &c = args.Command;
    if (c == QLatin1String("upload"))
        return runUpload(executor, args, out);
    if (c == QLatin1String("download"))
        return runDownload(executor, args, out);
    if (c == QLatin1String("cards info"))
        return runCardsInfo(executor, out);
    if (c == QLatin1String("cards backup"))
        return runCardsBackup(executor, args, out);
    if (c == QLatin1String("cards restore"))
        return runCardsRestore(executor, args, out);
    if (c == QLatin1String("cards add")) {
        // The two operands are passed to AddDeviceCard in the order they were given.
        deviceStep([&] { AddDeviceCard(executor, args.Operands.at(0), args.Operands.at(1)); });
        printDone(out, "APP_CardAddToDevice");
        return CliSuccess;
    }
    if (c == QLatin1String("cards delete")) {
        TInterruptCatcher catcher("; some of the cards given may be deleted");
        // All the operands go to DeleteCards in one call, along with the stop request.
        deviceStep([&] { DeleteCards(executor, args.Operands, catcher.StopRequest()); });
        printDone(out, "APP_DeleteComplete");
        return CliSuccess;
    }
    if (c == QLatin1String("cards clear"))
        return runCardsClear(executor, args, out);
    if (c == QLatin1String("cards master")) {
        deviceStep([&] { SetMasterCards(executor, args.Operands.at(0), args.Operands.at(1)); });
        printDone(out, "APP_ManageCardAddSucc");
        return CliSuccess;
    }
    if (c.startsWith(QLatin1String("check ")))
        return runCheck(executor, args, out);
    if (c == QLatin1String("trace"))
        return runTrace(executor, args, out);
    // status, report and the card-file commands are run by their own functions; reaching this line
    // ends with exit 2.
    throw TCliFailure{CliUsageOrFile, QStringLiteral("unknown command \"%1\"").arg(c)};
}
