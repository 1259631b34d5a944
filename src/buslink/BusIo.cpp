#include "buslink/BusIo.h"

#include "buslink/My485Comm.h"
#include "protocol/Frame.h"
#include "util/Ticks.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QThread>

#include <algorithm>

namespace {

uint32_t MsUntil(uint32_t start, uint32_t length, uint32_t now)
{
    const uint32_t passed = TickDiff(now, start);
    return passed >= length ? 0 : length - passed;
}

} // namespace

TBusIo::TBusIo(TMy485Comm &comm, QObject *parent) : QObject(parent), m_comm(comm)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
}

void TBusIo::Wake()
{
    m_wakePending.store(true);
    // Any event posted to the owning thread ends its blocking wait.
    QMetaObject::invokeMethod(
        this, [] {}, Qt::QueuedConnection);
}

bool TBusIo::WaitForInput(uint32_t ms, bool wakeable)
{
    const bool watchPort = m_comm.Opened();
    const QDeadlineTimer deadline(std::chrono::milliseconds(ms), Qt::PreciseTimer);
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (;;) {
        if (QThread::currentThread()->isInterruptionRequested()) {
            throw TWaitInterrupted{};
        }
        if (watchPort) {
            if (m_comm.CharReady()) {
                return true;
            }
            if (!m_comm.Opened()) {
                throw TPortLost{};
            }
        }
        if (wakeable && m_wakePending.exchange(false)) {
            return false;
        }
        const qint64 ns = deadline.remainingTimeNSecs();
        if (ns <= 0) {
            return false;
        }
        m_timer.start(static_cast<int>(std::min<qint64>((ns + 999999) / 1000000, 1 << 30)));
        dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        m_timer.stop();
    }
}

void TBusIo::ReadFrame(uint32_t firstWait, uint32_t frameLimit, QByteArray &frame, QByteArray &raw)
{
    frame.clear();
    raw.clear();
    if (!WaitForInput(firstWait, false)) {
        return;
    }
    TFrameReader reader;
    const uint32_t first = GetTickCount32();
    uint32_t last = first;
    bool over = false;
    while (!over) {
        while (!over && m_comm.CharReady()) {
            const auto b = m_comm.ReadChar();
            if (!b) {
                break;
            }
            last = GetTickCount32();
            over = reader.PushByte(static_cast<char>(*b)) || TickDiff(last, first) > frameLimit;
        }
        if (over || !m_comm.Opened()) {
            break;
        }
        const uint32_t now = GetTickCount32();
        if (TickDiff(now, last) > ByteGapMs || TickDiff(now, first) > frameLimit) {
            break;
        }
        WaitForInput(
            std::min(MsUntil(last, ByteGapMs + 1, now), MsUntil(first, frameLimit + 1, now)),
            false);
    }
    frame = reader.Frame();
    raw = reader.Raw();
    if (!m_comm.Opened()) {
        throw TPortLost{};
    }
}

std::optional<quint8> TBusIo::ReadChar()
{
    return m_comm.ReadChar();
}

void TBusIo::Send(const QByteArray &bytes)
{
    m_comm.PutString(bytes);
    if (m_comm.Failed() || !m_comm.Opened()) {
        m_comm.Close();
        throw TPortLost{};
    }
}
