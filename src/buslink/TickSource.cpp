/*
 * Provides the two tick sources: the system's 32-bit millisecond tick, and a manual clock for
 * tests that moves only when Advance is called. The manual clock counts its moves and records each
 * blocking wait together with the move count that wait saw. From this, a test can tell when a wait
 * has seen the current time and can only end by another move, and it can then advance exactly to
 * that wait's end. Advance calls the registered listeners after it has released the time lock.
 */
#include "buslink/TickSource.h"

#include "util/Ticks.h"

#include <chrono>

namespace {

class TSystemTicks : public TTickSource {
public:
    uint32_t Now() const override { return GetTickCount32(); }
};

} // namespace

TTickSource &SystemTicks()
{
    // A single shared instance, created on first use; a function-local static is initialised
    // thread-safely.
    static TSystemTicks ticks;
    return ticks;
}

uint32_t TManualTicks::Now() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_now;
}

uint32_t TManualTicks::RealWaitMs(uint32_t ticks) const
{
    // Nothing falls due without a move, and a move wakes the waiter.
    return ticks == 0 ? 0 : IdleRealWaitMs;
}

int TManualTicks::AddMoveListener(std::function<void()> wake)
{
    std::lock_guard<std::mutex> lock(m_listenLock);
    m_listeners.emplace_back(m_nextId, std::move(wake));
    // Ids start at 1 and are never reused, so removing an old id cannot remove a later listener.
    return m_nextId++;
}

void TManualTicks::RemoveMoveListener(int id)
{
    std::lock_guard<std::mutex> lock(m_listenLock);
    std::erase_if(m_listeners, [id](const auto &l) { return l.first == id; });
}

uint64_t TManualTicks::Moves() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_moves;
}

int TManualTicks::BlockBegins(uint64_t moves, uint32_t ticksLeft)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const int mark = m_nextMark++;
    // Wakes AwaitBlocked, which then checks again whether a blocked wait has seen the latest move.
    m_blocked[mark] = TBlocked{moves, ticksLeft};
    m_blockedChanged.notify_all();
    return mark;
}

void TManualTicks::BlockEnds(int mark)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_blocked.erase(mark);
}

std::optional<uint32_t> TManualTicks::BlockedForLocked() const
{
    // A wait that began before the last move has not seen it yet: the move wakes it.
    std::optional<uint32_t> left;
    for (const auto &entry : m_blocked) {
        // Example: with waits recorded at move 4 (30 ticks left) and at move 5 (10 ticks left),
        // and m_moves at 5, the result is 10; the older wait is ignored.
        if (entry.second.Moves == m_moves && (!left || entry.second.TicksLeft < *left)) {
            left = entry.second.TicksLeft;
        }
    }
    return left;
}

std::optional<uint32_t> TManualTicks::BlockedFor() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return BlockedForLocked();
}

std::optional<uint32_t> TManualTicks::AwaitBlocked(int realLimitMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    std::optional<uint32_t> left;
    // The predicate stores its result in left, so a time-out returns empty and a met condition
    // returns the shortest ticks left.
    m_blockedChanged.wait_for(lock, std::chrono::milliseconds(realLimitMs),
                              [&] { return (left = BlockedForLocked()).has_value(); });
    return left;
}

bool TManualTicks::AdvanceToBlockedEnd(int realLimitMs)
{
    const auto left = AwaitBlocked(realLimitMs);
    if (left) {
        // Advancing by exactly the ticks left makes the blocked wait due when it looks again.
        Advance(*left);
    }
    return left.has_value();
}

void TManualTicks::Advance(uint32_t ms)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_now += ms;
        ++m_moves;
    }
    // The time lock is already released, so a listener may call Now or BlockBegins; the listener
    // lock stays held, so RemoveMoveListener waits until the calls end.
    std::lock_guard<std::mutex> lock(m_listenLock);
    for (const auto &l : m_listeners) {
        l.second();
    }
}
