#include "buslink/My485Comm.h"

#include "buslink/PortAccess.h"

#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Pseudo terminals take no line settings of their own; a refused custom rate is
// harmless there.
bool IsPseudoTerminal(const QString &location)
{
    struct stat st {};
    if (::stat(location.toLocal8Bit().constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return false;
    }
#ifdef Q_OS_LINUX
    const unsigned maj = major(st.st_rdev);
    return maj >= 136 && maj <= 143; // Unix98 pty slaves
#else
    return location.startsWith(QLatin1String("/dev/pts/"));
#endif
}
#endif

} // namespace

TMy485Comm::TMy485Comm(QObject *parent) : QObject(parent), m_port(this)
{
    connect(&m_port, &QSerialPort::errorOccurred, this, &TMy485Comm::OnError);
}

TMy485Comm::~TMy485Comm()
{
    Close();
}

void TMy485Comm::SetComPort(int port)
{
    m_comPort = port;
    m_portName = QStringLiteral("COM%1").arg(port);
}

void TMy485Comm::SetPortName(const QString &name)
{
    m_portName = name;
    m_comPort = PortNumber(name);
}

int TMy485Comm::PortNumber(const QString &portName)
{
    static const QRegularExpression com(QStringLiteral("^COM(\\d+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(portName);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QString TMy485Comm::SystemLocation(const QString &portName)
{
#ifdef Q_OS_WIN
    return portName;
#else
    if (portName.startsWith(QLatin1Char('/'))) {
        return portName;
    }
    if (const int n = PortNumber(portName); n >= 1) {
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    return QStringLiteral("/dev/") + portName;
#endif
}

bool TMy485Comm::Open()
{
    if (m_opened) {
        return false;
    }
    const QString location = SystemLocation(m_portName);
#ifdef Q_OS_UNIX
    // The thread retries an absent port ten times a second; a full open attempt
    // creates and syncs a lock file each time, a look at the device node does not.
    struct stat st {};
    if (::stat(location.toLocal8Bit().constData(), &st) != 0) {
        m_openError = TPortOpenError::NotFound;
        m_openErrorText = location + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
        return false;
    }
#endif
    bool ok = OpenWithBaud(location, m_baud);
#ifdef Q_OS_UNIX
    if (!ok && m_port.error() != QSerialPort::DeviceNotFoundError &&
        m_port.error() != QSerialPort::PermissionError && IsPseudoTerminal(location)) {
        ok = OpenWithBaud(location, 9600);
    }
#endif
    if (!ok) {
        RecordOpenError(location);
        return false;
    }
    // Whatever arrived before the open belongs to nobody.
    m_port.clear(QSerialPort::AllDirections);
    RequestLowLatency();
    m_opened = true;
    m_failed = false;
    m_openError = TPortOpenError::None;
    m_openErrorText.clear();
    return true;
}

bool TMy485Comm::OpenWithBaud(const QString &location, quint32 baud)
{
    m_port.setPortName(location);
    m_port.setBaudRate(static_cast<qint32>(baud));
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (m_port.open(QIODevice::ReadWrite)) {
        return true;
    }
    if (m_port.isOpen()) {
        m_port.close();
    }
    return false;
}

void TMy485Comm::RecordOpenError(const QString &location)
{
    const QSerialPort::SerialPortError code = m_port.error();
    QString reason = m_port.errorString();
    const TPortOpenError before = m_openError;
    m_openError = TPortOpenError::Other;
#ifdef Q_OS_UNIX
    // Qt reports several causes as one permission error; the file's own access
    // tells them apart.
    const QByteArray path = location.toLocal8Bit();
    if (::access(path.constData(), F_OK) != 0) {
        m_openError = TPortOpenError::NotFound;
    } else if (::access(path.constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        m_openError = TPortOpenError::PermissionDenied;
        // The reason names the device's own group, or that a new login is
        // needed. Working it out reads the group database, so while the
        // thread retries the same refused device it is kept, not read again.
        if (before == TPortOpenError::PermissionDenied &&
            m_openErrorText.startsWith(location + QStringLiteral(": ")))
            return;
        reason = PortAccessReason(AdvisePortAccess(ReadPortAccessFacts(location)));
    } else if (code == QSerialPort::PermissionError) {
        m_openError = TPortOpenError::InUse;
    } else if (code == QSerialPort::UnsupportedOperationError) {
        m_openError = TPortOpenError::Settings;
    }
#else
    if (code == QSerialPort::DeviceNotFoundError) {
        m_openError = TPortOpenError::NotFound;
    } else if (code == QSerialPort::PermissionError) {
        m_openError = TPortOpenError::InUse;
    } else if (code == QSerialPort::UnsupportedOperationError) {
        m_openError = TPortOpenError::Settings;
    }
#endif
    if (m_openError == TPortOpenError::NotFound && code != QSerialPort::DeviceNotFoundError) {
        reason = QStringLiteral("No such device");
    }
    m_openErrorText = location + QStringLiteral(": ") + reason;
}

void TMy485Comm::RequestLowLatency()
{
#ifdef Q_OS_LINUX
    // USB adapters otherwise hold received bytes for up to 16 ms. Not every driver
    // allows it, and nothing depends on it.
    struct serial_struct ss {};
    const int fd = static_cast<int>(m_port.handle());
    if (::ioctl(fd, TIOCGSERIAL, &ss) == 0 && !(ss.flags & ASYNC_LOW_LATENCY)) {
        ss.flags |= ASYNC_LOW_LATENCY;
        (void)::ioctl(fd, TIOCSSERIAL, &ss);
    }
#endif
}

void TMy485Comm::Close()
{
    if (m_port.isOpen()) {
        m_port.close();
    }
    m_opened = false;
    m_failed = false;
}

void TMy485Comm::OnError(QSerialPort::SerialPortError error)
{
    // A hung-up line keeps signalling readable; any read, write or resource error
    // ends this opening so that the port is closed and reopened.
    if (!m_opened || m_failed) {
        return;
    }
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError ||
        error == QSerialPort::WriteError) {
        m_failed = true;
        emit PortFailed();
    }
}

bool TMy485Comm::CharReady()
{
    if (!m_opened) {
        return false;
    }
    if (!m_failed && m_port.bytesAvailable() == 0) {
        // Takes in what the driver holds without waiting.
        m_port.waitForReadyRead(0);
    }
    if (m_failed) {
        Close();
        return false;
    }
    return m_port.bytesAvailable() > 0;
}

std::optional<quint8> TMy485Comm::ReadChar()
{
    if (!m_opened) {
        return std::nullopt;
    }
    char c = 0;
    if (m_port.bytesAvailable() > 0 && m_port.getChar(&c)) {
        return static_cast<quint8>(c);
    }
    return std::nullopt;
}

std::optional<quint8> TMy485Comm::PeekChar()
{
    char c = 0;
    if (m_opened && m_port.bytesAvailable() > 0 && m_port.peek(&c, 1) == 1) {
        return static_cast<quint8>(c);
    }
    return std::nullopt;
}

void TMy485Comm::PutString(const QByteArray &s)
{
    if (!m_opened || m_failed || s.isEmpty()) {
        return;
    }
    m_port.write(s);
    m_port.flush();
    while (m_port.bytesToWrite() > 0 && !m_failed) {
        if (!m_port.waitForBytesWritten(1000)) {
            break;
        }
    }
#ifdef Q_OS_UNIX
    // The answer windows that follow a send count from the last byte on the line.
    if (!m_failed) {
        ::tcdrain(static_cast<int>(m_port.handle()));
    }
#endif
}
