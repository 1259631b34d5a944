#include "buslink/TickSource.h"

#include "util/Ticks.h"

namespace {

class TSystemTicks : public TTickSource {
public:
    uint32_t Now() const override { return GetTickCount32(); }
};

} // namespace

TTickSource &SystemTicks()
{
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
    return m_nextId++;
}

void TManualTicks::RemoveMoveListener(int id)
{
    std::lock_guard<std::mutex> lock(m_listenLock);
    std::erase_if(m_listeners, [id](const auto &l) { return l.first == id; });
}

void TManualTicks::Advance(uint32_t ms)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_now += ms;
    }
    std::lock_guard<std::mutex> lock(m_listenLock);
    for (const auto &l : m_listeners) {
        l.second();
    }
}
