// The communication thread's settings and the link state it publishes: read
// and set from any thread, under the state lock.
#include "buslink/RS485CommThread.h"

#include "buslink/BusIo.h"
#include "buslink/My485Comm.h"

// Reads under the same lock the setters use, so a read racing SetPortName sees either the old or
// the new number, never a half-written one.
int TRS485CommThread::ComPort() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_comPort;
}

void TRS485CommThread::SetComPort(int port)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_comPort = port;
    // Setting a number replaces any name given before; for example 3 becomes "COM3".
    m_portName = QStringLiteral("COM%1").arg(port);
}

QString TRS485CommThread::PortName() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_portName;
}

void TRS485CommThread::SetPortName(const QString &name)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_portName = name;
    // The number is taken from the name through TMy485Comm::PortNumber, so the two fields follow
    // whichever setter ran last.
    m_comPort = TMy485Comm::PortNumber(name);
}

int TRS485CommThread::Baud() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_baud;
}

void TRS485CommThread::SetBaud(int baud)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_baud = baud;
}

bool TRS485CommThread::IsRunning() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_isRunning;
}

TLinkState TRS485CommThread::LinkState() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    // Returns a copy taken under the lock, so the port, link and model fields all come from one
    // moment.
    return m_state;
}

QString TRS485CommThread::PortError() const
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    return m_state.PortError;
}

void TRS485CommThread::SetTracing(bool on)
{
    m_tracing.store(on);
    Wake();
}

void TRS485CommThread::SetDetectDev(bool on)
{
    m_detectDev.store(on);
    Wake();
}

void TRS485CommThread::Stop()
{
    // The interruption flag is set before the wake, so the woken thread finds it on the pass the
    // wake starts.
    requestInterruption();
    Wake();
}

void TRS485CommThread::Wake()
{
    // A command placed before the thread waits is seen by its next pass anyway.
    std::lock_guard<std::mutex> lock(m_stateLock);
    // m_io is null while the thread has no waiting object; then there is nothing to wake.
    if (m_io) {
        m_io->Wake();
    }
}

void TRS485CommThread::PublishPort()
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state.Connected = m_comm->Opened();
    // The error text is emptied once the port is open, so PortError is empty while the port is
    // open.
    m_state.PortError = m_comm->Opened() ? QString() : m_comm->OpenErrorText();
}

void TRS485CommThread::PublishLinked(bool linked, bool clearType)
{
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_state.DeviceLinked = linked;
    // With clearType, LinkState reports no model until one is set again.
    if (clearType) {
        m_state.DeviceType.clear();
    }
}
