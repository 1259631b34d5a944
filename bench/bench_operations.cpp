// Bus efficiency of the long device operations: the full upload of a door
// station with 32 names and 32 call-table entries, reading 1000 cards and
// restoring 1000 cards, against the simulated door station on a pseudo
// terminal that spends the wire time of every byte at 9615 baud.
//
//   bench_operations [rounds]      (default 1)
//
// For each operation it prints the wall time, the wire-time lower bound (every
// byte the PC sent or received during the operation, 10 bits per byte at
// 9615 baud, plus the simulator's reply latency for every reply it sent) and
// the ratio of the two; the ratio to the bytes' wire time alone follows, since
// the simulator's latency overlaps its acknowledgement on the line. The bytes
// are counted from the bus link's own communication log, which records every
// byte in both directions (KSV_BENCH_DUMP=1 prints its lines to stderr).
#include "buslink/RS485CommThread.h"
#include "i18n/StringTable.h"
#include "model/DeviceData.h"
#include "operations/CardOps.h"
#include "operations/UploadOps.h"
#include "sim/SimulatorHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {
constexpr double BitsPerByte = 10.0;
constexpr double Baud = 9615.0;

SimState benchState()
{
    SimState s = SimState::Defaults();
    for (int i = 0; i < SimState::NameEntries; ++i)
        s.names[i] = "[" + QByteArray::number(100 + i) + "]Resident " + QByteArray::number(i);
    s.callTable.clear();
    for (int i = 1; i <= 32; ++i)
        s.callTable.append({QByteArray::number(1000 + i), i});
    for (int i = 0; i < SimState::CardSlots; ++i)
        s.cardSlots[i] = SimCardSlot{SimCardSlot::Used, uint32_t(100000 + i), i % 33};
    return s;
}

TCardList restoreList()
{
    TCardList list;
    for (int i = 0; i < 1000; ++i) {
        const QString no = QStringLiteral("%1").arg(200000 + i, 8, 10, QLatin1Char('0'));
        list.Add(TCardItem(no, QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0'))));
    }
    return list;
}

qint64 loggedBytes(const QStringList &lines)
{
    qint64 bytes = 0;
    for (const QString &line : lines) {
        const qsizetype sep = line.indexOf(QLatin1String(":   "));
        if (sep >= 0)
            bytes += (line.size() - sep - 4) / 2;
    }
    return bytes;
}

struct Result {
    double wallMs = 0;
    double boundMs = 0;
    qint64 bytes = 0;
    int replies = 0;
    bool failed = false;
};

Result measure(SimulatorHost &host, TCommLog &log, const std::function<void()> &operation)
{
    QThread::msleep(50); // let a link check in progress finish
    log.Fetch();
    const SimStats before = host.stats();
    int latencyMs = 0;
    host.access([&](Ksv50Simulator &sim, qint64) { latencyMs = sim.faults().replyLatencyMs; });
    QElapsedTimer timer;
    timer.start();
    bool failed = false;
    try {
        operation();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the operation failed: %s\n", e.what());
        failed = true;
    }
    const double wallMs = double(timer.nsecsElapsed()) / 1e6;
    const QStringList lines = log.Fetch();
    if (qEnvironmentVariableIsSet("KSV_BENCH_DUMP")) {
        for (const QString &line : lines)
            std::fprintf(stderr, "%s\n", qPrintable(line));
    }
    if (log.Dropped() > 0)
        std::fprintf(stderr, "warning: the log dropped lines; the bound is too low\n");
    Result r;
    r.failed = failed;
    r.wallMs = wallMs;
    r.bytes = loggedBytes(lines);
    r.replies = host.stats().repliesSent - before.repliesSent;
    r.boundMs = double(r.bytes) * BitsPerByte / Baud * 1000.0 + double(r.replies) * latencyMs;
    return r;
}

void print(const char *name, const Result &r)
{
    const double bytesMs = double(r.bytes) * BitsPerByte / Baud * 1000.0;
    std::printf("%-28s wall %8.1f ms  bound %8.1f ms (%5lld bytes, %3d replies)  ratio %.3f"
                "  (bytes alone %.3f)%s\n",
                name, r.wallMs, r.boundMs, static_cast<long long>(r.bytes), r.replies,
                r.wallMs / r.boundMs, r.wallMs / bytesMs, r.failed ? "  FAILED" : "");
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InitStringTable();
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 1;

    SimulatorHost host(benchState());
    host.setPaced(true);
    QString error;
    if (!host.startPty(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    TCommLog log;
    TTraceQueue trace;
    TRS485CommThread thread(log, trace);
    thread.SetPortName(host.portName());
    thread.start();
    QElapsedTimer linkWait;
    linkWait.start();
    while (!thread.LinkState().DeviceType.startsWith(QLatin1String("KSV50"))) {
        if (linkWait.hasExpired(10000)) {
            std::fprintf(stderr, "the simulated door station was not found\n");
            return 1;
        }
        QThread::msleep(10);
    }

    const TCardList cards = restoreList();
    for (int round = 0; round < rounds; ++round) {
        host.access([](Ksv50Simulator &sim, qint64) { sim.state() = benchState(); });
        print("upload (32 names, 32 calls)", measure(host, log, [&] {
                  TDevice_KSV50 device;
                  TProgress progress;
                  UploadAll(thread, device, progress);
              }));
        print("read 1000 cards", measure(host, log, [&] {
                  TProgress progress;
                  QString add, del;
                  const std::optional<TCardList> list =
                      ReadDeviceCardList(thread, progress, add, del);
                  if (!list || list->Count() != 1000)
                      std::fprintf(stderr, "warning: read %lld cards\n",
                                   static_cast<long long>(list ? list->Count() : -1));
              }));
        print("restore 1000 cards", measure(host, log, [&] {
                  TProgress progress;
                  RestoreCards(thread, cards, progress);
              }));
        if (host.state().cardCount() != 1000)
            std::fprintf(stderr, "warning: the device holds %d cards\n", host.state().cardCount());
    }
    thread.Stop();
    thread.wait();
    return 0;
}
