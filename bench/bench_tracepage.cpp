// The Trace page while the door station sends trace records back to back at
// the wire's speed: whether every record reaches the grid, and how long the
// window's event loop is held up at a time while the rows arrive.
//
//     bench_tracepage [SECONDS [PREFILL]]   (default 10 s, no rows before; any
//                                            Qt platform, e.g. offscreen)
//
// PREFILL rows are put into the grid before the trace starts; 1000000 shows
// the page at its row limit, where every new row drops the oldest.
//
// A 5 ms probe timer measures the gaps between its ticks; a gap much longer
// than 5 ms is a stall of the event loop (painting, input, the trace timer).
#include "buslink/RS485CommThread.h"
#include "buslink/TraceQueue.h"
#include "i18n/StringTable.h"
#include "protocol/DiagCmds.h"
#include "sim/SimulatorHost.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/TracePage.h"
#include "ui/workspace/TraceTableModel.h"
#include "util/AppPath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
struct BusLink : IDeviceLink {
    TRS485CommThread *thread = nullptr;
    bool DeviceLinked() const override
    {
        return thread->LinkState().DeviceType.startsWith(QLatin1String("KSV50"));
    }
    ICmdExecutor *CmdExecutor() override { return thread; }
};

// Gaps between the ticks of a 5 ms timer.
class StallProbe {
public:
    StallProbe()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_gapsMs.push_back(double(now - m_last) / 1e6);
            m_last = now;
        });
    }
    void start()
    {
        m_gapsMs.clear();
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    double percentile(double p)
    {
        if (m_gapsMs.empty())
            return 0;
        std::vector<double> sorted = m_gapsMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
    }
    double max() const
    {
        return m_gapsMs.empty() ? 0 : *std::max_element(m_gapsMs.begin(), m_gapsMs.end());
    }
    long over(double ms) const
    {
        return long(
            std::count_if(m_gapsMs.begin(), m_gapsMs.end(), [ms](double g) { return g > ms; }));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_gapsMs;
};

// Rows as the bus thread would have queued them, moved in by the page's timer.
void prefill(TTracePage *page, int rows)
{
    for (int i = 0; i < rows; ++i) {
        auto r = std::make_unique<TDeviceCmd_91_R>();
        r->CmdData = QByteArray::fromHex("3030010A31") + char(i & 0xff);
        r->DoParse();
        r->CmdTime = QTime(10, 20, 30);
        TraceQueue().Add(std::move(r));
        if (i % 100000 == 99999)
            page->TraceTimerTimer();
    }
    page->TraceTimerTimer();
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int prefilled = argc > 2 ? std::max(0, atoi(argv[2])) : 0;
    QTemporaryDir dir;
    SetAppPath(dir.path());
    InitStringTable();

    SimState state = SimState::Defaults();
    state.traceIntervalMs = 0; // records back to back, as fast as the wire takes them
    SimulatorHost host(state);
    host.setPaced(true);
    QString error;
    if (!host.startPty(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    TRS485CommThread thread; // the program's own log and trace queue
    thread.SetPortName(host.portName());
    thread.start();
    BusLink link;
    link.thread = &thread;
    QElapsedTimer linkWait;
    linkWait.start();
    while (!link.DeviceLinked()) {
        if (linkWait.hasExpired(10000)) {
            std::fprintf(stderr, "the simulated door station was not found\n");
            return 1;
        }
        QThread::msleep(10);
    }

    TDefDeviceWorkFrame frame(nullptr, &link);
    frame.ApplyLanguage();
    frame.resize(1000, 700);
    frame.show();
    TTracePage *page = frame.TracePage();
    frame.WorkPage()->setCurrentWidget(page);

    prefill(page, prefilled);
    const auto rowsEver = [page] {
        const TTraceTable &t = page->Query_Trace()->Table();
        return qint64(t.Count()) + t.Dropped();
    };
    const qint64 rowsBefore = rowsEver();

    StallProbe probe;
    probe.start();
    const int sentBefore = host.stats().traceRecordsSent;
    page->Btn_StartTraceClick();
    QElapsedTimer clock;
    clock.start();
    runFor(seconds * 1000);
    // Counted before the stop, which discards what is still queued: the grid
    // should lag the door station by no more than the record on the wire.
    page->TraceTimerTimer();
    const qint64 rows = rowsEver() - rowsBefore;
    const int sent = host.stats().traceRecordsSent - sentBefore;
    const double elapsedS = double(clock.elapsed()) / 1000.0;
    const bool stopped = page->Btn_StopTraceClick();
    probe.stop();
    const long behind = long(sent - rows);

    std::printf("trace for %.1f s at the wire's highest record rate%s\n", elapsedS,
                stopped ? "" : "  (the stop FAILED)");
    std::printf("records sent by the door station %8d  (%.1f a second)\n", sent,
                double(sent) / elapsedS);
    std::printf("rows added to the trace grid       %8lld  (behind by %ld; %lld rows shown, "
                "%lld dropped)\n",
                static_cast<long long>(rows), behind,
                static_cast<long long>(page->Query_Trace()->Table().Count()),
                static_cast<long long>(page->Query_Trace()->Table().Dropped()));
    std::printf("event-loop gaps: median %.1f ms, 99th percentile %.1f ms, longest %.1f ms, "
                "%ld over 50 ms\n",
                probe.percentile(0.5), probe.percentile(0.99), probe.max(), probe.over(50));
    thread.Stop();
    thread.wait();
    return behind <= 2 && stopped ? 0 : 1;
}
