#pragma once
// A pseudo terminal whose master side plays the bus: tests write what the door
// station would send and read what the PC put on the line.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

class TestPty {
public:
    TestPty()
    {
        termios raw{};
        cfmakeraw(&raw);
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == 0) {
            m_path = QString::fromLocal8Bit(name);
        }
    }
    ~TestPty()
    {
        CloseMaster();
        if (m_slave >= 0) {
            ::close(m_slave);
        }
    }
    TestPty(const TestPty &) = delete;
    TestPty &operator=(const TestPty &) = delete;

    bool IsOpen() const { return m_master >= 0; }
    const QString &Path() const { return m_path; }

    void Write(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (m_master >= 0 && done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
            if (n <= 0) {
                return;
            }
            done += n;
        }
    }
    // Reads what the PC sends until `count` bytes came or timeoutMs passed.
    QByteArray Read(int timeoutMs, qsizetype count = -1) const
    {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (m_master >= 0 && (count < 0 || got.size() < count)) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0) {
                break;
            }
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0 || !(p.revents & POLLIN)) {
                continue;
            }
            char buf[512];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            got.append(buf, n);
        }
        return got;
    }
    // Bytes written to the line that wait, unread, on the PC's side.
    int Unread() const
    {
        int n = 0;
        return m_slave >= 0 && ::ioctl(m_slave, FIONREAD, &n) == 0 ? n : -1;
    }
    // Hangs up the line, as an unplugged adapter does.
    void CloseMaster()
    {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }
    // Also drops the test's own hold on the slave, so the device node goes away.
    void CloseAll()
    {
        CloseMaster();
        if (m_slave >= 0) {
            ::close(m_slave);
            m_slave = -1;
        }
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};
