// The Device Operation buttons of the Access Control page with a full card
// memory, against the simulated door station on a pseudo terminal that spends
// the wire time of every byte at 9615 baud, next to the same operations of
// ksv50ctl (beside this program) as a subprocess:
//
//   bench_accesspage [rounds]      (default 1; any Qt platform: under Xvfb or a
//                                   desktop for the real painting cost; the
//                                   offscreen platform copies the whole window
//                                   on every repaint and is slower)
//
// BENCH_HIDDEN=1 leaves the page unshown, to tell the painting from the rest.
//
// The window path is the real page: its buttons' handlers with the dialog
// seam answering the file and card-view dialogs at once, the communication
// thread of the program, the progress bar painted on the way. ksv50ctl's
// times include starting the program and finding the door station; the
// "status" line measures that alone, and the comparison takes it off.
#include "app/Settings.h"
#include "buslink/RS485CommThread.h"
#include "i18n/StringTable.h"
#include "sim/SimulatorHost.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/AppPath.h"
#include "util/DialogSeam.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QQueue>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {
SimState fullMemory()
{
    SimState s = SimState::Defaults();
    for (int i = 0; i < SimState::CardSlots; ++i)
        s.cardSlots[i] = SimCardSlot{SimCardSlot::Used, uint32_t(100000 + i), i % 33};
    return s;
}

// Gives the next file name, confirms every question and every dialog.
class BenchDialogs : public IDialogPresenter {
public:
    MsgResult showMessage(const MsgRequest &request) override
    {
        if (request.icon == MsgIcon::Error)
            std::fprintf(stderr, "error: %s\n", qPrintable(request.text));
        return request.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Yes;
    }
    QString askFileName(const FileRequest &) override
    {
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
    int showForm(QObject &) override { return QDialog::Accepted; }
    QQueue<QString> fileNames;
};

struct BusLink : IDeviceLink {
    TRS485CommThread *thread = nullptr;
    bool DeviceLinked() const override
    {
        return thread->LinkState().DeviceType.startsWith(QLatin1String("KSV50"));
    }
    ICmdExecutor *CmdExecutor() override { return thread; }
};

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

void expectFull(SimulatorHost &host)
{
    const SimState s = host.state();
    if (s.cardCount() != 1000 || s.findCard(100000) < 0 || s.findCard(100999) < 0)
        std::fprintf(stderr, "warning: the device holds %d cards, not those expected\n",
                     s.cardCount());
}

double runCtl(const QString &port, const QStringList &args)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ksv50ctl"),
            QStringList{"--port", port, "--quiet"} + args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        std::fprintf(stderr, "ksv50ctl %s failed: %s\n", qPrintable(args.join(' ')),
                     p.readAllStandardError().constData());
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Times {
    double backup = 0, restore = 0, restoreSafe = 0;
};

Times throughWindow(SimulatorHost &host, const QString &dir)
{
    TRS485CommThread thread;
    thread.SetPortName(host.portName());
    thread.start();
    BusLink link;
    link.thread = &thread;
    QElapsedTimer wait;
    wait.start();
    while (!link.DeviceLinked() && !wait.hasExpired(10000))
        QThread::msleep(10);
    QThread::msleep(50); // let a link check in progress finish
    BenchDialogs dialogs;
    SetDialogPresenter(&dialogs);
    Times t;
    {
        TDefDeviceWorkFrame frame(nullptr, &link);
        frame.ApplyLanguage();
        frame.resize(1000, 700);
        if (!qEnvironmentVariableIsSet("BENCH_HIDDEN"))
            frame.show();
        auto *page = qobject_cast<TAccessPage *>(frame.Page(PageAccess));
        frame.WorkPage()->setCurrentWidget(page);
        const QString file = QDir(dir).filePath(QStringLiteral("window.acd"));
        dialogs.fileNames.enqueue(file);
        t.backup = timed([&] { page->Btn_BackupAccessClick(); });
        host.access([](Ksv50Simulator &sim, qint64) { sim.state().cardSlots.fill(SimCardSlot{}); });
        SetSafetyBackupEnabled(false);
        dialogs.fileNames.enqueue(file);
        t.restore = timed([&] { page->Btn_RestoreAccessClick(); });
        expectFull(host);
        SetSafetyBackupEnabled(true);
        dialogs.fileNames.enqueue(file);
        t.restoreSafe = timed([&] { page->Btn_RestoreAccessClick(); });
        expectFull(host);
    }
    SetDialogPresenter(nullptr);
    thread.Stop();
    thread.wait();
    return t;
}

Times throughCtl(SimulatorHost &host, const QString &dir, double &startUp)
{
    const QString file = QDir(dir).filePath(QStringLiteral("ctl.acd"));
    Times t;
    startUp = runCtl(host.portName(), {"status"});
    t.backup = runCtl(host.portName(), {"cards", "backup", file});
    host.access([](Ksv50Simulator &sim, qint64) { sim.state().cardSlots.fill(SimCardSlot{}); });
    t.restore = runCtl(host.portName(), {"cards", "restore", file, "--no-backup"});
    expectFull(host);
    t.restoreSafe = runCtl(host.portName(), {"cards", "restore", file, "--backup-dir", dir});
    expectFull(host);
    return t;
}

void compare(const char *name, double window, double ctl, double startUp)
{
    const double bus = ctl - startUp;
    std::printf("%-34s window %8.1f ms   ksv50ctl %8.1f ms (%8.1f without start-up)  "
                "window/ksv50ctl %.3f\n",
                name, window, ctl, bus, window / bus);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // ksv50ctl keeps its safety backups under the program's own name.
    QApplication::setApplicationName(QStringLiteral("KSV50-Config"));
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    QTemporaryDir dir;
    SetAppPath(dir.path());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
    InitStringTable();
    SimulatorHost host(fullMemory());
    host.setPaced(true);
    QString error;
    if (!dir.isValid() || !host.startPty(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        host.access([](Ksv50Simulator &sim, qint64) { sim.state() = fullMemory(); });
        const Times window = throughWindow(host, dir.path());
        double startUp = 0;
        const Times ctl = throughCtl(host, dir.path(), startUp);
        std::printf("ksv50ctl start-up and link (status): %.1f ms\n", startUp);
        compare("backup of 1000 cards", window.backup, ctl.backup, startUp);
        compare("restore of 1000, no safety backup", window.restore, ctl.restore, startUp);
        compare("restore of 1000, safety backup", window.restoreSafe, ctl.restoreSafe, startUp);
    }
    return 0;
}
