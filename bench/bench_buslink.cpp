// Bus link timing: how fast a placed command reaches the line, how fast ExecuteCmd
// returns once the reply is in, what a whole exchange costs beyond its wire time,
// and how much CPU the communication thread burns while idle.
//
//   bench_buslink [commands]        (KSV_BENCH_IDLE_SECONDS overrides the 20 s idle runs)
//
// Latencies are taken against a door station played in this process on a bare
// pseudo terminal, which stamps the moment each byte arrives. The exchange cost
// and the idle CPU are taken against ksv50-sim --paced in a process of its own
// (found next to this program), so that getrusage counts the PC side alone.
#include "buslink/RS485CommThread.h"
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"
#include "sim/SimWire.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    double median = 0, p95 = 0, max = 0;
};

Stats Summarise(std::vector<double> v)
{
    Stats s;
    if (v.empty()) {
        return s;
    }
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.max = v.back();
    return s;
}

void Print(const char *what, const Stats &s)
{
    std::printf("  %-44s median %7.3f ms   p95 %7.3f ms   max %7.3f ms\n", what, s.median, s.p95,
                s.max);
}

// A door station on the master side of a pseudo terminal that answers at once
// and notes when the PC's bytes arrive and when its reply left.
class StampingPeer {
public:
    StampingPeer()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == 0) {
            m_path = name;
            m_thread = std::thread([this] { Serve(); });
        }
    }
    ~StampingPeer()
    {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        ::close(m_master);
        ::close(m_slave);
    }
    QString Path() const { return QString::fromLocal8Bit(m_path.c_str()); }

    // Stamps of the exchange of the next command frame with this code.
    void Arm(quint8 code)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_armedCode = code;
        m_pollAt = m_frameAt = m_replyAt = {};
        m_armed = true;
    }
    void Stamps(Clock::time_point &poll, Clock::time_point &frame, Clock::time_point &reply)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        poll = m_pollAt;
        frame = m_frameAt;
        reply = m_replyAt;
    }

private:
    void Write(const QByteArray &b) const { (void)!::write(m_master, b.constData(), b.size()); }

    void Serve()
    {
        QByteArray frame;
        while (!m_stop) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            const Clock::time_point now = Clock::now();
            for (ssize_t i = 0; i < n; ++i) {
                const char c = buf[i];
                if (frame.isEmpty() && c == SimWire::PollByte) {
                    {
                        std::lock_guard<std::mutex> lock(m_lock);
                        if (m_armed && m_pollAt == Clock::time_point{}) {
                            m_pollAt = now;
                        }
                    }
                    Write(QByteArray(1, SimWire::ReadyByte));
                    continue;
                }
                if (frame.isEmpty() && c != SimWire::Stx) {
                    continue;
                }
                frame.append(c);
                if (frame.size() >= 4) {
                    const auto len = SimWire::ReadDigitPairs(frame.mid(2, 2));
                    if (!len || frame.size() == int(*len) + 6) {
                        Answer(frame, now);
                        frame.clear();
                    }
                }
            }
        }
    }

    void Answer(const QByteArray &frame, Clock::time_point arrived)
    {
        const quint8 code = quint8(frame[1]);
        if (code == SimWire::PcAckCode) {
            return;
        }
        Write(SimWire::AckFrame());
        QByteArray reply;
        if (code == 0x37) {
            reply = SimWire::DeviceFrame(0x37, "0" + SimWire::Fixed("KSV50", 10));
        } else if (code == 0x31) {
            reply = SimWire::DeviceFrame(0x31, QByteArray(54, '1').replace(0, 1, "0"));
        }
        {
            // Stamped before the write: the PC may have returned before this thread
            // runs again.
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_armed && code == m_armedCode) {
                m_frameAt = arrived;
                m_replyAt = Clock::now();
                m_armed = false;
            }
        }
        if (!reply.isEmpty()) {
            Write(reply);
        }
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    bool m_armed = false;
    quint8 m_armedCode = 0;
    Clock::time_point m_pollAt, m_frameAt, m_replyAt;
};

bool WaitLinked(const TRS485CommThread &thread, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        const TLinkState s = thread.LinkState();
        if (s.DeviceLinked && s.DeviceType.startsWith(QLatin1String("KSV50"))) {
            return true;
        }
        QThread::msleep(20);
    }
    return false;
}

double CpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void IdleCpu(const char *what, int seconds)
{
    const double before = CpuMs();
    QThread::sleep(static_cast<unsigned long>(seconds));
    const double used = CpuMs() - before;
    std::printf("  idle CPU, %-33s %7.1f ms over %d s = %.3f %% of one core\n", what, used, seconds,
                used / (seconds * 10.0));
}

void Latencies(int commands)
{
    std::printf("Latency against an in-process peer on a pseudo terminal (%d commands):\n",
                commands);
    StampingPeer peer;
    TCommLog log;
    TTraceQueue trace;
    TRS485CommThread thread(log, trace);
    thread.SetPortName(peer.Path());
    thread.start();
    if (!WaitLinked(thread, 5000)) {
        std::printf("  peer not linked\n");
        return;
    }
    std::vector<double> toWire, toFrame, afterReply, total;
    for (int i = 0; i < commands; ++i) {
        TDeviceCmd_31_S cmd;
        cmd.WantReturnData = true;
        cmd.DoPacking();
        peer.Arm(0x31);
        const Clock::time_point placed = Clock::now();
        const TCmdExecuteResult r = thread.ExecuteCmd(cmd);
        const Clock::time_point returned = Clock::now();
        if (!r.ExecuteSucc || !r.ReturnCmd) {
            std::printf("  command %d failed\n", i);
            continue;
        }
        Clock::time_point poll, frame, reply;
        peer.Stamps(poll, frame, reply);
        toWire.push_back(Ms(poll - placed));
        toFrame.push_back(Ms(frame - placed));
        afterReply.push_back(Ms(returned - reply));
        total.push_back(Ms(returned - placed));
        log.Fetch();
        if (i % 20 == 19) {
            QThread::msleep(30); // let a link check fall between some commands
        }
    }
    Print("placed -> poll byte at the device", Summarise(toWire));
    Print("placed -> command frame at the device", Summarise(toFrame));
    Print("reply written -> ExecuteCmd returned", Summarise(afterReply));
    Print("whole exchange, unpaced", Summarise(total));
}

// Bytes of one 0x31 exchange on the line: poll, ready, request, acknowledgement,
// reply, and the PC's acknowledgement of the reply, which still occupies the line
// when the next command of a back-to-back series starts.
int ExchangeBytes(const TDeviceCmd_31_R &reply)
{
    TDeviceCmd_31_S request;
    request.DoPacking();
    return 1 + 1 + int(PackFrame(request).size()) + int(SimWire::AckFrame().size()) +
           int(SimWire::DeviceFrame(0x31, reply.CmdData).size()) + int(PcAckFrame().size());
}

void AgainstSimulator(int commands, int idleSeconds)
{
    const QString sim = QCoreApplication::applicationDirPath() + QStringLiteral("/ksv50-sim");
    QProcess process;
    process.start(sim, {"--pty", "--paced", "--quit-on-eof"});
    if (!process.waitForStarted(3000) || !process.waitForReadyRead(5000)) {
        std::printf("ksv50-sim not found next to the benchmark (%s): skipped\n", qPrintable(sim));
        return;
    }
    const QString pty = QString::fromLocal8Bit(process.readLine()).trimmed();
    std::printf("Against ksv50-sim --paced on %s:\n", qPrintable(pty));
    // The thread opens a name of its own that goes away with the simulator: a
    // pseudo terminal's number is soon reused by other programs.
    QTemporaryDir dir;
    const QString port = dir.filePath(QStringLiteral("ttyBench"));
    if (!QFile::link(pty, port)) {
        std::printf("  cannot link %s\n", qPrintable(port));
        return;
    }

    TCommLog log;
    TTraceQueue trace;
    {
        TRS485CommThread thread(log, trace);
        thread.SetPortName(port);
        thread.start();
        if (!WaitLinked(thread, 5000)) {
            std::printf("  simulator not linked\n");
            return;
        }
        std::vector<double> overhead, total;
        int lineBytes = 0;
        for (int i = 0; i < commands; ++i) {
            TDeviceCmd_31_S cmd;
            cmd.WantReturnData = true;
            cmd.DoPacking();
            const Clock::time_point placed = Clock::now();
            const TCmdExecuteResult r = thread.ExecuteCmd(cmd);
            const double took = Ms(Clock::now() - placed);
            const auto *reply = dynamic_cast<const TDeviceCmd_31_R *>(r.ReturnCmd.get());
            if (!r.ExecuteSucc || !reply) {
                continue;
            }
            lineBytes = ExchangeBytes(*reply);
            // The wire time of every byte (10 bits at 9615 baud) is the line's share; the
            // simulator's 2 ms before its reply pass while its acknowledgement is sent.
            const double deviceMs = lineBytes * 10 * 1000.0 / 9615;
            total.push_back(took);
            overhead.push_back(took - deviceMs);
            log.Fetch();
        }
        std::printf(
            "  0x31 exchange: %d bytes on the line (PC acknowledgement included) = %.1f ms\n",
            lineBytes, lineBytes * 10 * 1000.0 / 9615);
        Print("whole exchange, paced", Summarise(total));
        Print("per-command overhead beyond wire + device", Summarise(overhead));

        log.Fetch();
        IdleCpu("linked (polls every 500 ms)", idleSeconds);
        const QStringList idleLines = log.Fetch();
        std::printf("  %lld log lines while idle linked\n",
                    static_cast<long long>(idleLines.size()));

        process.closeWriteChannel(); // the simulator quits; its pty goes away
        process.waitForFinished(3000);
        QFile::remove(port);
        QThread::msleep(300);
        std::printf("  after unplugging: Connected=%d, reason \"%s\"\n", int(thread.Connected()),
                    qPrintable(thread.PortError()));
        IdleCpu("just unplugged", idleSeconds);
    }
}

void PortAbsent(int idleSeconds)
{
    QTemporaryDir dir;
    TCommLog log;
    TTraceQueue trace;
    TRS485CommThread thread(log, trace);
    thread.SetPortName(dir.filePath("ttyAbsent"));
    thread.start();
    QThread::msleep(200);
    std::printf("Port absent (%s):\n", qPrintable(thread.PortError()));
    IdleCpu("port absent", idleSeconds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int commands = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int idleSeconds =
        qEnvironmentVariableIsSet("KSV_BENCH_IDLE_SECONDS")
            ? std::max(1, qEnvironmentVariableIntValue("KSV_BENCH_IDLE_SECONDS"))
            : 20;
    Latencies(commands);
    AgainstSimulator(std::min(commands, 50), idleSeconds);
    PortAbsent(idleSeconds);
    return 0;
}
