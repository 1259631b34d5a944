// ksv50ctl: the door station's operations from the command line, through the
// same bus link, commands, device sequences and files as the window program.
#include "app/ConfigFile.h"
#include "app/Settings.h"
#include "buslink/RS485CommThread.h"
#include "cli/CliArgs.h"
#include "cli/CliCardFiles.h"
#include "cli/CliCommands.h"
#include "cli/CliHelp.h"
#include "cli/CliText.h"
#include "i18n/StringTable.h"
#include "protocol/InfoCmds.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <memory>

#include <csignal>
#include <pthread.h>

namespace {
// Port, language and the code page of device texts from Config.xml.
void loadSettings()
{
    LoadConfigFile();
    // Messages stay in English whatever language the window program uses.
    ResetStringTable();
}

QString configuredPort()
{
    if (!ComPortName().isEmpty())
        return ComPortName();
    return QStringLiteral("COM%1").arg(ComPortNumber());
}

// Lets the bus link find and identify the door station: returns as soon as it
// reported its model text, or after waitSeconds.
void waitForDevice(TRS485CommThread &thread, int waitSeconds)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(
        &thread, &TRS485CommThread::WM_NewDevice, &loop,
        [&loop](const std::shared_ptr<TDeviceCmd_37_R> &) { loop.quit(); }, Qt::QueuedConnection);
    // The bus thread starts with interrupts blocked, so that SIGINT and SIGTERM
    // always reach this thread and never break a wait on the line.
    sigset_t interrupts;
    sigset_t previous;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &interrupts, &previous);
    thread.start();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    const TLinkState link = thread.LinkState();
    if (link.DeviceLinked && !link.DeviceType.isEmpty())
        return;
    deadline.start(waitSeconds * 1000);
    loop.exec();
}

// Reports are painted with fonts, which need a GUI application; only the
// commands that write a PDF make one, and it never needs a display.
std::unique_ptr<QCoreApplication> makeApplication(int &argc, char **argv)
{
    bool printing = false;
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        printing = printing || arg == "--pdf" || arg == "report";
        help = help || arg == "--help" || arg == "-h" || arg == "--version";
    }
    if (!printing || help)
        return std::make_unique<QCoreApplication>(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}
} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
    // The window program's name, so that both keep their safety backups of
    // the cards in the same data folder.
    QCoreApplication::setApplicationName(QStringLiteral("KSV50-Config"));
    InitStringTable();
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    TCliArgs args;
    try {
        if (const std::optional<QString> help = CliHelpRequest(arguments)) {
            out << *help;
            return CliSuccess;
        }
        args = ParseCliArgs(arguments);
    } catch (const TUsageError &e) {
        err << "ksv50ctl: " << e.Text << Qt::endl << CliUsageText();
        return CliUsageOrFile;
    }

    if (args.BackupDir.isEmpty())
        args.BackupDir = SafetyBackupFolder();
    try {
        CheckInputFiles(args);
    } catch (const TCliFailure &failure) {
        err << PrintableMessage(failure.Text) << Qt::endl;
        return failure.Exit;
    }

    if (args.Command == QLatin1String("report") || IsCardFileCommand(args.Command)) {
        try {
            return IsCardFileCommand(args.Command) ? RunCardFileCommand(args, out)
                                                   : RunReportCommand(args, out);
        } catch (const TCliFailure &failure) {
            out.flush();
            err << PrintableMessage(failure.Text) << Qt::endl;
            return failure.Exit;
        }
    }

    loadSettings();
    const QString port = args.Port.isEmpty() ? configuredPort() : args.Port;
    TRS485CommThread thread;
    thread.SetPortName(port);
    thread.SetBaud(DefaultComBaudRate);
    waitForDevice(thread, args.WaitSeconds);

    int exitCode = CliSuccess;
    try {
        if (args.Command == QLatin1String("status")) {
            exitCode = PrintStatus(thread.LinkState(), port, out);
        } else {
            const QString problem = DeviceProblem(thread.LinkState());
            if (!problem.isEmpty())
                throw TCliFailure{CliDeviceFailed, problem};
            exitCode = RunCliCommand(thread, args, out);
        }
    } catch (const TCliFailure &failure) {
        out.flush();
        // Messages may quote texts from the device.
        if (!failure.Text.isEmpty())
            err << PrintableMessage(failure.Text) << Qt::endl;
        exitCode = failure.Exit;
    }
    out.flush();
    thread.Stop();
    thread.wait();
    return exitCode;
}
