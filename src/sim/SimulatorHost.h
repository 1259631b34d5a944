#pragma once
#include "sim/Ksv50Simulator.h"
#include "sim/WirePacer.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class SimPort;

// Serves a Ksv50Simulator on a pseudo-terminal or a serial device from a
// thread of its own. Any thread may reach the simulator through access(),
// which runs under the host's lock and wakes the serving thread afterwards.
//
//     SimulatorHost host;
//     if (host.startPty(&error))
//         port.setPortName(host.portName()); // the PC side opens the slave
//
// start*, stop and the destructor belong to the thread that owns the host;
// access, state, stats, control, setPaced and portName may be called from any
// thread while it runs.
class SimulatorHost {
public:
    explicit SimulatorHost(SimState state = SimState::Defaults());
    ~SimulatorHost();
    SimulatorHost(const SimulatorHost &) = delete;
    SimulatorHost &operator=(const SimulatorHost &) = delete;

    bool startPty(QString *error = nullptr);
    bool startSerial(const QString &device, QString *error = nullptr);
    void stop();
    bool running() const { return m_thread != nullptr; }
    // The path the PC side opens (pty slave or serial device); empty when stopped.
    QString portName() const;

    // Paced: bytes take their wire time at 9615 baud in both directions.
    void setPaced(bool on);
    bool paced() const;

    // The host's clock in ms, the time base the simulator runs on.
    qint64 nowMs() const;

    void access(const std::function<void(Ksv50Simulator &sim, qint64 nowMs)> &fn);
    SimState state();
    SimStats stats();
    // A control command line (see SimControl) plus "paced on|off"; returns the answer.
    QString control(const QString &line);

private:
    bool start(std::unique_ptr<SimPort> port, QString *error);
    void serve();
    qint64 nowUs() const;

    mutable QMutex m_lock; // guards m_sim and m_pacer
    Ksv50Simulator m_sim;
    WirePacer m_pacer;
    std::unique_ptr<SimPort> m_port;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    QString m_portName;
    qint64 m_epochNs;
};
