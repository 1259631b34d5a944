/*
 * Serves the simulated line over a POSIX pseudo-terminal. open creates the master side, opens and
 * holds the slave path itself in raw mode, makes the master non-blocking and creates an eventfd.
 * waitRead polls the master and the eventfd together, so wake() from another thread can end a wait
 * early. write loops over partial writes and drops the rest after a 50 ms stall. name() stays
 * empty until open has found the slave path.
 */
#include "sim/SimPort.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace {

class PtyPort : public SimPort {
public:
    ~PtyPort() override
    {
        // A descriptor of -1 was never opened, so the destructor also cleans up after an open that
        // failed halfway.
        for (int fd : {m_master, m_slave, m_wake}) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    bool open(QString *error) override
    {
        // The || chain stops at the first failing step, so the errno that fail reports belongs to
        // that step.
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        char path[256] = {};
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
            ::ptsname_r(m_master, path, sizeof path) != 0)
            return fail(error, "cannot create a pseudo-terminal");
        m_name = QString::fromLocal8Bit(path);
        // This is the host's own slave descriptor; it is also where the raw settings below are
        // applied.
        m_slave = ::open(path, O_RDWR | O_NOCTTY);
        if (m_slave < 0)
            return fail(error, "cannot open " + m_name);
        // Raw: no echo back to us, no line editing, all 256 byte values pass.
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // Non-blocking, so draining the counter in waitRead never stalls.
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_wake < 0)
            return fail(error, "cannot create an event descriptor");
        return true;
    }

    QString name() const override { return m_name; }

    QByteArray waitRead(qint64 timeoutUs) override
    {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // Microseconds split into seconds and nanoseconds, e.g. 1500000 becomes 1 s and 500000000
        // ns.
        const timespec ts{time_t(timeoutUs / 1000000), long(timeoutUs % 1000000) * 1000};
        // A timeout (0) and an error such as EINTR (-1) both give an empty result.
        if (::ppoll(fds, 2, &ts, nullptr) <= 0)
            return {};
        // Reading the eventfd resets its counter, so several wake() calls since the last wait end
        // only one wait, and later waits block again.
        if (fds[1].revents & POLLIN) {
            uint64_t count;
            [[maybe_unused]] auto n = ::read(m_wake, &count, sizeof count);
        }
        QByteArray bytes;
        // One read per call: more than 4096 pending bytes come on later calls. A wake with no data
        // returns an empty array.
        if (fds[0].revents & POLLIN) {
            char buf[4096];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                bytes.append(buf, n);
        }
        return bytes;
    }

    void write(const QByteArray &bytes) override
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
            if (n > 0) {
                done += n;
                continue;
            }
            // An interrupted write is retried at once.
            if (n < 0 && errno == EINTR)
                continue;
            // Nobody drains the slave: wait a little, then let the rest go as a
            // real line would lose it.
            pollfd out{m_master, POLLOUT, 0};
            // The non-blocking master reports a full buffer as EAGAIN. A zero return, any other
            // error or a poll timeout silently drops the unsent tail.
            if (n < 0 && errno == EAGAIN && ::poll(&out, 1, 50) > 0)
                continue;
            return;
        }
    }

    void wake() override
    {
        // Adds one to the eventfd counter; the result is ignored because a pending wake is enough.
        const uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_wake, &one, sizeof one);
    }

    // A one-second cap is enough here because wake() can cut any wait short.
    qint64 maxWaitUs() const override { return 1000000; }

private:
    // Must run right after the failing call, while errno still belongs to it; it returns false so
    // callers can return its result directly.
    bool fail(QString *error, const QString &what)
    {
        if (error)
            *error = what + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }

    int m_master = -1;
    int m_slave = -1;
    int m_wake = -1;
    QString m_name;
};

} // namespace

std::unique_ptr<SimPort> MakePtyPort()
{
    return std::make_unique<PtyPort>();
}
