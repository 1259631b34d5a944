#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

// The line the simulated door station serves. Used from the host's thread
// only, except wake(), which any thread may call.
class SimPort {
public:
    virtual ~SimPort() = default;
    virtual bool open(QString *error) = 0;
    // What the PC side opens: the pseudo-terminal's slave path or the device.
    virtual QString name() const = 0;
    // Waits until bytes arrive, wake() is called or timeoutUs pass; returns the bytes read.
    virtual QByteArray waitRead(qint64 timeoutUs) = 0;
    virtual void write(const QByteArray &bytes) = 0;
    virtual void wake() = 0;
    // Longest wait the host may ask for (a port that cannot be woken needs short waits).
    virtual qint64 maxWaitUs() const = 0;
};

// A new pseudo-terminal, in raw mode. The host keeps a slave descriptor of its
// own open, so the PC side may open and close the slave as often as it likes.
std::unique_ptr<SimPort> MakePtyPort();
// A real serial device at 9615 baud, 8N1.
std::unique_ptr<SimPort> MakeSerialPort(const QString &device);
