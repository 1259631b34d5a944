/*
 * Runs the simulator on a thread of its own. start hands a port to a new QThread, which opens it
 * and then loops in serve, sleeping in the port until input, a simulator event or a paced byte is
 * due. Every touch of the simulator and the pacer from either thread happens under m_lock. Callers
 * wake the port after changes so the loop recomputes its wait. Time counts from construction in
 * microseconds, and the simulator sees milliseconds.
 */
#include "sim/SimulatorHost.h"
#include "sim/SimControl.h"
#include "sim/SimPort.h"

#include <QThread>

#include <chrono>
#include <future>

namespace {

qint64 SteadyNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

SimulatorHost::SimulatorHost(SimState state) : m_sim(std::move(state)), m_epochNs(SteadyNs()) {}

SimulatorHost::~SimulatorHost()
{
    stop();
}

qint64 SimulatorHost::nowUs() const
{
    return (SteadyNs() - m_epochNs) / 1000;
}

qint64 SimulatorHost::nowMs() const
{
    return nowUs() / 1000;
}

bool SimulatorHost::startPty(QString *error)
{
    return start(MakePtyPort(), error);
}

bool SimulatorHost::startSerial(const QString &device, QString *error)
{
    return start(MakeSerialPort(device), error);
}

bool SimulatorHost::start(std::unique_ptr<SimPort> port, QString *error)
{
    // Any earlier thread and port are torn down before the new port is taken.
    stop();
    m_port = std::move(port);
    m_stop = false;
    // The port is opened in the serving thread, which owns it from then on.
    auto opened = std::make_shared<std::promise<QString>>();
    auto result = opened->get_future();
    m_thread.reset(QThread::create([this, opened] {
        QString why;
        const bool ok = m_port->open(&why);
        opened->set_value(ok ? QString() : why);
        if (ok)
            serve();
    }));
    m_thread->start();
    const QString why = result.get();
    if (!why.isEmpty()) {
        // The thread returns right after a failed open, so wait joins it at once.
        m_thread->wait();
        m_thread.reset();
        m_port.reset();
        if (error)
            *error = why;
        return false;
    }
    QMutexLocker lock(&m_lock);
    m_portName = m_port->name();
    return true;
}

void SimulatorHost::stop()
{
    if (!m_thread)
        return;
    // Set before wake so the loop sees it when waitRead returns. The port is dropped only after
    // the thread has ended.
    m_stop = true;
    m_port->wake();
    m_thread->wait();
    m_thread.reset();
    m_port.reset();
    QMutexLocker lock(&m_lock);
    m_portName.clear();
}

QString SimulatorHost::portName() const
{
    QMutexLocker lock(&m_lock);
    return m_portName;
}

void SimulatorHost::setPaced(bool on)
{
    QMutexLocker lock(&m_lock);
    m_pacer.setEnabled(on);
}

bool SimulatorHost::paced() const
{
    QMutexLocker lock(&m_lock);
    return m_pacer.enabled();
}

void SimulatorHost::access(const std::function<void(Ksv50Simulator &, qint64)> &fn)
{
    {
        QMutexLocker lock(&m_lock);
        fn(m_sim, nowMs());
    }
    if (m_thread)
        m_port->wake(); // output or timers may have changed
}

SimState SimulatorHost::state()
{
    QMutexLocker lock(&m_lock);
    return m_sim.state();
}

SimStats SimulatorHost::stats()
{
    QMutexLocker lock(&m_lock);
    return m_sim.stats();
}

QString SimulatorHost::control(const QString &line)
{
    const QStringList words = line.split(' ', Qt::SkipEmptyParts);
    // Pacing belongs to the host, so this command is handled here instead of going to SimControl.
    if (words.size() == 2 && words[0] == "paced" && (words[1] == "on" || words[1] == "off")) {
        setPaced(words[1] == "on");
        return "ok";
    }
    QString answer;
    access([&](Ksv50Simulator &sim, qint64 now) { answer = SimControl::Apply(sim, line, now); });
    return answer;
}

void SimulatorHost::serve()
{
    while (!m_stop) {
        qint64 waitUs = m_port->maxWaitUs();
        {
            QMutexLocker lock(&m_lock);
            const qint64 now = nowUs();
            const qint64 simNext = m_sim.nextEventMs();
            const qint64 pacerNext = m_pacer.nextDueUs();
            // Sim time is in ms and is scaled to µs: at now 5000 µs, an event at 7 ms allows 2000
            // µs of waiting. Overdue times go negative and are clamped to 0 below.
            if (simNext >= 0)
                waitUs = std::min(waitUs, simNext * 1000 - now);
            if (pacerNext >= 0)
                waitUs = std::min(waitUs, pacerNext - now);
        }
        // Read outside the lock so other threads can reach the simulator meanwhile.
        const QByteArray in = m_port->waitRead(std::max<qint64>(0, waitUs));
        QByteArray out;
        {
            QMutexLocker lock(&m_lock);
            const qint64 now = nowUs();
            // Incoming bytes reach the simulator only when the pacer releases them, and its output
            // passes through the pacer before being written.
            m_pacer.pushIn(in, now);
            const QByteArray arrived = m_pacer.takeIn(now);
            if (!arrived.isEmpty())
                m_sim.receive(arrived, now / 1000);
            m_pacer.pushOut(m_sim.takeOutput(now / 1000), now);
            out = m_pacer.takeOut(now);
        }
        if (!out.isEmpty())
            m_port->write(out);
    }
}
