#pragma once
#include "util/Errors.h"

#include <atomic>

// A request to stop a running device sequence. Anyone may raise it (a signal
// handler, another thread, a Cancel button); the sequence looks at it only
// between two commands, so the command on the wire always finishes and the
// sequence can say what the device holds when it stops.
class TCancelFlag {
public:
    // Safe in a signal handler: a lock-free atomic store.
    void Request() noexcept { m_requested.store(true, std::memory_order_relaxed); }
    void Reset() noexcept { m_requested.store(false, std::memory_order_relaxed); }
    bool Requested() const noexcept { return m_requested.load(std::memory_order_relaxed); }

private:
    static_assert(std::atomic<bool>::is_always_lock_free, "raised from signal handlers");
    std::atomic<bool> m_requested{false};
};

inline bool CancelRequested(const TCancelFlag *flag)
{
    return flag && flag->Requested();
}

// A sequence that stopped on request; the text says what the device holds.
class TStoppedError : public TextError {
public:
    using TextError::TextError;
};
