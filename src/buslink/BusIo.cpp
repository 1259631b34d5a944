#include "buslink/BusIo.h"

#include "buslink/My485Comm.h"
#include "buslink/TickSource.h"
#include "protocol/Frame.h"
#include "util/Ticks.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <algorithm>

namespace {

uint32_t MsUntil(uint32_t start, uint32_t length, uint32_t now)
{
    const uint32_t passed = TickDiff(now, start);
    return passed >= length ? 0 : length - passed;
}

} // namespace

TBusIo::TBusIo(TMy485Comm &comm, QObject *parent) : TBusIo(comm, SystemTicks(), parent) {}

TBusIo::TBusIo(TMy485Comm &comm, TTickSource &ticks, QObject *parent)
    : QObject(parent), m_comm(comm), m_ticks(ticks),
      m_dispatcher(QAbstractEventDispatcher::instance())
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    // A clock that moves ends the current wait, which then looks at the time again.
    m_moveListener = m_ticks.AddMoveListener([this] { m_dispatcher->wakeUp(); });
}

TBusIo::~TBusIo()
{
    m_ticks.RemoveMoveListener(m_moveListener);
}

void TBusIo::Wake()
{
    m_wakePending.store(true);
    // Ends the owning thread's blocking wait, or the next one; unlike a posted call
    // it hands no object from this thread to that one.
    m_dispatcher->wakeUp();
}

bool TBusIo::WaitForInput(uint32_t ms, bool wakeable)
{
    const bool watchPort = m_comm.Opened();
    const uint32_t start = m_ticks.Now();
    for (;;) {
        // Read before the checks: a move after them makes this wait's report stale.
        const uint64_t moves = m_ticks.Moves();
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
        const uint32_t passed = TickDiff(m_ticks.Now(), start);
        if (passed >= ms) {
            return false;
        }
        const uint32_t real = m_ticks.RealWaitMs(ms - passed);
        m_timer.start(static_cast<int>(std::min<uint32_t>(real, 1u << 30)));
        const int blocked = m_ticks.BlockBegins(moves, ms - passed);
        m_dispatcher->processEvents(QEventLoop::WaitForMoreEvents);
        m_ticks.BlockEnds(blocked);
        m_timer.stop();
    }
}

void TBusIo::ReadFrame(uint32_t firstWait, uint32_t frameLimit, QByteArray &frame, QByteArray &raw)
{
    frame.clear();
    raw.clear();
    // "More than firstWait": a tick's grain never ends the wait early.
    if (!WaitForInput(firstWait + 1, false)) {
        return;
    }
    TFrameReader reader;
    const uint32_t first = m_ticks.Now();
    uint32_t last = first;
    bool over = false;
    while (!over) {
        while (!over && m_comm.CharReady()) {
            const auto b = m_comm.ReadChar();
            if (!b) {
                break;
            }
            last = m_ticks.Now();
            over = reader.PushByte(static_cast<char>(*b)) || TickDiff(last, first) > frameLimit;
        }
        if (over || !m_comm.Opened()) {
            break;
        }
        const uint32_t now = m_ticks.Now();
        if (TickDiff(now, last) > ByteGapMs || TickDiff(now, first) > frameLimit) {
            break;
        }
        // Ends once more than the gap or the limit has passed.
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

std::optional<quint8> TBusIo::PeekChar()
{
    return m_comm.PeekChar();
}

void TBusIo::Send(const QByteArray &bytes)
{
    m_comm.PutString(bytes);
    if (m_comm.Failed() || !m_comm.Opened()) {
        m_comm.Close();
        throw TPortLost{};
    }
}
