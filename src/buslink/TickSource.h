#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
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

    // How often the clock has moved. A waiter reads it before it looks at the time
    // and its input, and hands it to BlockBegins when it then blocks for ticksLeft;
    // BlockEnds(mark) when it runs again. A manual clock tells its test from this
    // when a wait has seen everything and can only end by a move.
    virtual uint64_t Moves() const { return 0; }
    virtual int BlockBegins(uint64_t /*moves*/, uint32_t /*ticksLeft*/) { return 0; }
    virtual void BlockEnds(int /*mark*/) {}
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
    uint64_t Moves() const override;
    int BlockBegins(uint64_t moves, uint32_t ticksLeft) override;
    void BlockEnds(int mark) override;

    // Moves the clock on by ms (0 only makes the waiters look again).
    void Advance(uint32_t ms);

    // Test side. The ticks a blocked wait still needs, when one is blocked that has
    // seen the clock as it is now (the shortest, when several are); nothing else.
    std::optional<uint32_t> BlockedFor() const;
    // Waits up to realLimitMs of real time for such a wait.
    std::optional<uint32_t> AwaitBlocked(int realLimitMs = 10000) const;
    // Once a wait is blocked, moves the clock to its end; false when none blocked
    // within realLimitMs.
    bool AdvanceToBlockedEnd(int realLimitMs = 10000);

private:
    struct TBlocked {
        uint64_t Moves;
        uint32_t TicksLeft;
    };
    std::optional<uint32_t> BlockedForLocked() const;

    mutable std::mutex m_lock; // the time and the blocked waits
    mutable std::condition_variable m_blockedChanged;
    uint32_t m_now;
    uint64_t m_moves = 0;
    int m_nextMark = 1;
    std::map<int, TBlocked> m_blocked;
    // The listeners, held while they run, so that one removed is never called after.
    std::mutex m_listenLock;
    int m_nextId = 1;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
};
