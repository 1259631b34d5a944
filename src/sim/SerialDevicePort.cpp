/*
 * Serves the simulated line on a real serial device through QSerialPort, which open creates and
 * configures. The port cannot be woken, so maxWaitUs keeps the host's waits to 20 ms and wake()
 * does nothing. Reads and writes block the calling thread through Qt's waitFor calls.
 */
#include "sim/SimPort.h"

#include <QSerialPort>

namespace {

class SerialDevicePort : public SimPort {
public:
    explicit SerialDevicePort(QString device) : m_device(std::move(device)) {}

    bool open(QString *error) override
    {
        // Created here, in the host's thread, which then owns it.
        m_port = std::make_unique<QSerialPort>();
        m_port->setPortName(m_device);
        // The first step that fails stops the chain, and errorString then describes that step.
        if (!m_port->open(QIODevice::ReadWrite) || !m_port->setBaudRate(9615) ||
            !m_port->setDataBits(QSerialPort::Data8) || !m_port->setParity(QSerialPort::NoParity) ||
            !m_port->setStopBits(QSerialPort::OneStop) ||
            !m_port->setFlowControl(QSerialPort::NoFlowControl)) {
            if (error)
                *error = m_device + ": " + m_port->errorString();
            return false;
        }
        return true;
    }

    QString name() const override { return m_device; }

    QByteArray waitRead(qint64 timeoutUs) override
    {
        if (m_port->bytesAvailable() == 0)
            m_port->waitForReadyRead(int((timeoutUs + 999) / 1000));
        return m_port->readAll();
    }

    void write(const QByteArray &bytes) override
    {
        m_port->write(bytes);
        // Blocks for up to one second while the data goes out.
        m_port->waitForBytesWritten(1000);
    }

    void wake() override {} // waits are kept short instead

    qint64 maxWaitUs() const override { return 20000; }

private:
    QString m_device;
    std::unique_ptr<QSerialPort> m_port;
};

} // namespace

std::unique_ptr<SimPort> MakeSerialPort(const QString &device)
{
    return std::make_unique<SerialDevicePort>(device);
}
