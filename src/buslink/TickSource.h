#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

// Where the bus link reads its millisecond tick. The program runs on the system
// tick; tests drive a manual clock so that time-outs, retry gaps and link-check
// intervals take effect when the test says so, not after real waiting.
class TTickSource {
public:
    virtual ~TTickSource() = default;
    virtual uint32_t Now() const = 0;
    // The longest real wait for something due in ticks. A manual clock wakes its
    // waiters when it moves, so they may block for much longer than the ticks.
    virtual uint32_t RealWaitMs(uint32_t ticks) const { return ticks; }
    // Registers a wake-up called whenever the clock moves; returns its number.
    virtual int AddMoveListener(std::function<void()>) { return 0; }
    virtual void RemoveMoveListener(int) {}
};

// The 32-bit system millisecond tick.
TTickSource &SystemTicks();

// A clock that moves only when Advance is called; every move wakes the waits of
// the bus link that run on it.
class TManualTicks : public TTickSource {
public:
    static constexpr uint32_t IdleRealWaitMs = 1000;

    explicit TManualTicks(uint32_t start = 1000) : m_now(start) {}

    uint32_t Now() const override;
    uint32_t RealWaitMs(uint32_t ticks) const override;
    int AddMoveListener(std::function<void()> wake) override;
    void RemoveMoveListener(int id) override;

    void Advance(uint32_t ms);

private:
    mutable std::mutex m_lock; // the time
    uint32_t m_now;
    // The listeners, held while they run, so that one removed is never called after.
    std::mutex m_listenLock;
    int m_nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
};
