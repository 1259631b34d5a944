#pragma once
#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

#include <optional>

// Why the last Open failed.
enum class TPortOpenError { None, NotFound, PermissionDenied, InUse, Settings, Other };

// The serial port through which the PC joins the RS485 bus: fixed line settings
// (Baud, 8 data bits, no parity, one stop bit), both buffers purged on open, single
// bytes read and byte strings written. No framing and no timing of its own; the
// communication thread is its only user and the object lives in that thread.
class TMy485Comm : public QObject {
    Q_OBJECT
public:
    static constexpr quint32 DefaultBaud = 9615;

    explicit TMy485Comm(QObject *parent = nullptr);
    ~TMy485Comm() override;

    // A port number n stands for the port name "COMn".
    int ComPort() const { return m_comPort; }
    void SetComPort(int port);
    // "COM3", "/dev/ttyUSB0", "ttyUSB0"; takes effect at the next Open.
    const QString &PortName() const { return m_portName; }
    void SetPortName(const QString &name);
    quint32 Baud() const { return m_baud; }
    void SetBaud(quint32 baud) { m_baud = baud; }
    bool Opened() const { return m_opened; }

    // Opens and configures the port; false (and closed) on any failure. Opening an
    // open port is refused without effect.
    bool Open();
    void Close();
    // True when a received byte waits. A vanished device is noticed here: the
    // port is closed and false returned.
    bool CharReady();
    // One received byte, or nothing when none waits or the port is closed.
    std::optional<quint8> ReadChar();
    // The byte ReadChar would return, left in place.
    std::optional<quint8> PeekChar();
    // Writes all of s and waits until the driver has sent it. Nothing when closed.
    void PutString(const QByteArray &s);

    // The device vanished or failed while open; the next CharReady closes the port.
    bool Failed() const { return m_failed; }
    // The system's reason for the last failed Open, e.g. "/dev/ttyUSB0: Permission
    // denied — the user must be in the dialout group"; empty after a successful one.
    const QString &OpenErrorText() const { return m_openErrorText; }
    TPortOpenError OpenError() const { return m_openError; }

    // The open port, for waiting on its readyRead signal.
    QSerialPort &Port() { return m_port; }

    // The device the name stands for on this system. On Windows ports keep their
    // "COMn" names. Elsewhere a path is used as given, "COMn" stands for the n-th
    // on-board UART (/dev/ttyS<n-1>) and any other name is looked up in /dev.
    static QString SystemLocation(const QString &portName);
    // n for a name "COMn" (any case), 0 for every other name.
    static int PortNumber(const QString &portName);

signals:
    // Emitted once when the open port fails (unplugged adapter, closed pseudo terminal).
    void PortFailed();

private:
    void OnError(QSerialPort::SerialPortError error);
    bool OpenWithBaud(const QString &location, quint32 baud);
    void RecordOpenError(const QString &location);
    void RequestLowLatency();

    QSerialPort m_port;
    QString m_portName;
    int m_comPort = 0;
    quint32 m_baud = DefaultBaud;
    bool m_opened = false;
    bool m_failed = false;
    TPortOpenError m_openError = TPortOpenError::None;
    QString m_openErrorText;
};
