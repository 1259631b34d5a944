// The safety backup of a full card memory and the way back from it, against
// the simulated door station on a pseudo terminal that spends the wire time
// of every byte at 9615 baud:
//
//   bench_safetybackup [rounds]      (default 1)
//
// Through the operations (as the window program calls them): the backup of
// 1000 cards (0x31, 0xC0, 67 pages, the card file), the restore of that file,
// and a restore of 1000 other cards with and without the backup first. Then
// the same through ksv50ctl (next to this program) as a subprocess: "cards
// backup", "cards restore --no-backup" and "cards restore" with its backup.
// The subprocess times include starting the program and finding the door
// station on the bus (its polls run every 500 ms). Wall times in ms.
#include "buslink/RS485CommThread.h"
#include "i18n/StringTable.h"
#include "model/DeviceData.h"
#include "operations/CardOps.h"
#include "operations/SafetyBackup.h"
#include "sim/SimulatorHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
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
    s.masterAdd = 4711;
    return s;
}

TCardList otherCards()
{
    TCardList list;
    for (int i = 0; i < 1000; ++i) {
        const QString no = QStringLiteral("%1").arg(200000 + i, 8, 10, QLatin1Char('0'));
        list.Add(TCardItem(no, QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0'))));
    }
    return list;
}

void print(const char *name, double ms, const QString &note = {})
{
    std::printf("%-44s wall %8.1f ms%s%s\n", name, ms, note.isEmpty() ? "" : "  ",
                qPrintable(note));
    std::fflush(stdout);
}

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    try {
        step();
    } catch (const TAppError &e) {
        std::fprintf(stderr, "failed: %s\n", qPrintable(e.text()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Checks what the device holds after a step.
void expectCards(SimulatorHost &host, uint32_t first)
{
    const SimState s = host.state();
    if (s.cardCount() != 1000 || s.findCard(first) < 0 || s.findCard(first + 999) < 0)
        std::fprintf(stderr, "warning: the device holds %d cards, not those expected\n",
                     s.cardCount());
}

bool waitForLink(TRS485CommThread &thread)
{
    QElapsedTimer wait;
    wait.start();
    while (!thread.LinkState().DeviceType.startsWith(QLatin1String("KSV50"))) {
        if (wait.hasExpired(10000))
            return false;
        QThread::msleep(10);
    }
    QThread::msleep(50); // let a link check in progress finish
    return true;
}

void throughOperations(SimulatorHost &host, const QString &folder)
{
    TCommLog log;
    TTraceQueue trace;
    TRS485CommThread thread(log, trace);
    thread.SetPortName(host.portName());
    thread.start();
    if (!waitForLink(thread)) {
        std::fprintf(stderr, "the simulated door station was not found\n");
        return;
    }
    TSafetyBackupPlan plan;
    plan.Folder = folder;
    TProgress progress;
    QString backup;
    print("operations: backup of 1000 cards",
          timed([&] { backup = WriteSafetyBackup(thread, progress, plan); }));
    host.access([](Ksv50Simulator &sim, qint64) { sim.state().cardSlots.fill(SimCardSlot{}); });
    print("operations: restore of that backup",
          timed([&] { RestoreCardsFromFile(thread, backup, progress); }));
    expectCards(host, 100000);
    const TCardList cards = otherCards();
    print("operations: restore 1000, no backup",
          timed([&] { RestoreCards(thread, cards, progress); }));
    expectCards(host, 200000);
    host.access([](Ksv50Simulator &sim, qint64) { sim.state() = fullMemory(); });
    print("operations: restore 1000, backup first",
          timed([&] { RestoreCardsWithBackup(thread, cards, progress, plan); }));
    expectCards(host, 200000);
    thread.Stop();
    thread.wait();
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

void throughCtl(SimulatorHost &host, const QString &folder)
{
    const QString file = QDir(folder).filePath(QStringLiteral("ctl-backup.acd"));
    host.access([](Ksv50Simulator &sim, qint64) { sim.state() = fullMemory(); });
    print("ksv50ctl: cards backup (1000)", runCtl(host.portName(), {"cards", "backup", file}));
    host.access([](Ksv50Simulator &sim, qint64) { sim.state().cardSlots.fill(SimCardSlot{}); });
    print("ksv50ctl: cards restore --no-backup (1000)",
          runCtl(host.portName(), {"cards", "restore", file, "--no-backup"}));
    expectCards(host, 100000);
    print("ksv50ctl: cards restore, backup first",
          runCtl(host.portName(), {"cards", "restore", file, "--backup-dir", folder}));
    expectCards(host, 100000);
    print("ksv50ctl: status (start and link only)", runCtl(host.portName(), {"status"}));
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InitStringTable();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;
    QTemporaryDir dir;
    SimulatorHost host(fullMemory());
    host.setPaced(true);
    QString error;
    if (!dir.isValid() || !host.startPty(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        host.access([](Ksv50Simulator &sim, qint64) { sim.state() = fullMemory(); });
        throughOperations(host, dir.filePath(QStringLiteral("backups")));
        throughCtl(host, dir.path());
    }
    return 0;
}
