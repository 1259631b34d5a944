/*
 * Holds one command shared by a caller thread and the communication thread under one mutex. The
 * caller places a frame, gets a new Seq and blocks in WaitEnd. The thread checks CanSend or
 * MsUntilDue, takes the command with BeginSend, and then SendNotAcked returns it to ccsPlaced,
 * while SetReturn, KeepAwaiting or ExpireUnsent end it through EndLocked, which wakes the caller.
 * Calls carrying an old Seq change nothing.
 */
#include "buslink/CommandCache.h"

#include "util/Ticks.h"

#include <algorithm>

TCommandSlot::TCommandSlot(TTickSource &ticks) : m_ticks(ticks)
{
    // A clock that moves lets a waiting caller look at the time again.
    m_moveListener = m_ticks.AddMoveListener([this] {
        // Locking before the notify means a caller between its check and its wait cannot miss the
        // wake-up.
        std::lock_guard<std::mutex> lock(m_lock);
        m_ended.notify_all();
    });
}

TCommandSlot::~TCommandSlot()
{
    m_ticks.RemoveMoveListener(m_moveListener);
}

quint64 TCommandSlot::Place(const QByteArray &frame, int timeoutMs, bool wantReturn, uint32_t now,
                            TMatcher matcher)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Resets TryCount, SendTick and ResultStr left from the previous command.
    m_cache = TCommandCache{};
    m_matcher = std::move(matcher);
    m_cache.CacheState = ccsPlaced;
    m_cache.CommandStr = frame;
    // Negative timeouts become 0.
    m_cache.CommandTimeout = std::max(timeoutMs, 0);
    m_cache.WantReturn = wantReturn;
    m_cache.PlaceTick = now;
    m_cache.Seq = ++m_lastSeq;
    return m_cache.Seq;
}

TCommandSlot::TOutcome TCommandSlot::WaitEnd(quint64 seq, int limitMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // "More than limitMs": the deadline lies one millisecond past it.
    const uint32_t placed = m_cache.PlaceTick;
    // A changed Seq means another Place replaced this command, which also ends the wait.
    auto ended = [&] {
        return m_cache.Seq != seq || m_cache.CacheState == ccsReturn ||
               m_cache.CacheState == ccsTimeOut;
    };
    while (!ended()) {
        const uint32_t passed = TickDiff(m_ticks.Now(), placed);
        if (passed > static_cast<uint32_t>(limitMs)) {
            break;
        }
        // For example, limitMs 3000 and passed 1200 wait at most 1801 ms; spurious or clock-move
        // wake-ups just loop and re-check.
        const uint32_t real = m_ticks.RealWaitMs(static_cast<uint32_t>(limitMs) + 1 - passed);
        m_ended.wait_for(lock, std::chrono::milliseconds(real));
    }
    TOutcome out;
    // Only the same placement hands over state and result; setting ccsNone stops the thread from
    // sending it again. A replaced one returns ccsNone and an empty result.
    if (m_cache.Seq == seq) {
        out.State = m_cache.CacheState;
        out.ResultStr = m_cache.ResultStr;
        m_cache.CacheState = ccsNone;
    }
    return out;
}

bool TCommandSlot::CanSend(uint32_t now) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cache.CacheState != ccsPlaced || m_cache.TryCount >= MaxTries) {
        return false;
    }
    // The first try goes at once; for example, an unacknowledged send at tick 500 blocks retries
    // until tick 600.
    return m_cache.TryCount == 0 || TickDiff(now, m_cache.SendTick) >= TryGapMs;
}

std::optional<TCommandSlot::TSendJob> TCommandSlot::BeginSend()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cache.CacheState != ccsPlaced || m_cache.TryCount >= MaxTries) {
        return std::nullopt;
    }
    m_cache.CacheState = ccsSending;
    ++m_cache.TryCount;
    TSendJob job;
    job.Frame = m_cache.CommandStr;
    // A CommandTimeout of 0 waits 1000 ms for the reply.
    job.ReplyWaitMs = m_cache.CommandTimeout > 0 ? m_cache.CommandTimeout : DefaultReplyWaitMs;
    job.WantReturn = m_cache.WantReturn;
    job.Seq = m_cache.Seq;
    job.Matcher = m_matcher;
    return job;
}

void TCommandSlot::SendNotAcked(quint64 seq, uint32_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Only the send in progress for this placement goes back to ccsPlaced.
    if (m_cache.Seq == seq && m_cache.CacheState == ccsSending) {
        m_cache.CacheState = ccsPlaced;
        m_cache.SendTick = now;
    }
}

void TCommandSlot::SetReturn(quint64 seq, const QByteArray &frame)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cache.Seq == seq && m_cache.CacheState == ccsSending) {
        EndLocked(ccsReturn, frame);
    }
}

bool TCommandSlot::KeepAwaiting(quint64 seq, bool waitElapsed)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cache.Seq != seq || m_cache.CacheState != ccsSending) {
        return false; // given up on, or replaced: stop waiting, touch nothing
    }
    // A reply to the last try is never awaited.
    if (waitElapsed || m_cache.TryCount >= MaxTries) {
        EndLocked(ccsTimeOut, {});
        return false;
    }
    return true;
}

void TCommandSlot::ExpireUnsent(uint32_t now)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cache.CacheState != ccsPlaced) {
        return;
    }
    // For example, timeout 2000 and placed at 10000: at tick 12001 it ends timed out.
    if (m_cache.TryCount >= MaxTries ||
        TickDiff(now, m_cache.PlaceTick) > static_cast<uint32_t>(m_cache.CommandTimeout)) {
        EndLocked(ccsTimeOut, {});
    }
}

std::optional<uint32_t> TCommandSlot::MsUntilDue(uint32_t now, bool canSendAtAll) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_cache.CacheState != ccsPlaced) {
        return std::nullopt;
    }
    if (m_cache.TryCount >= MaxTries) {
        // Out of tries: due now, so ExpireUnsent can end it.
        return 0;
    }
    const uint32_t sincePlaced = TickDiff(now, m_cache.PlaceTick);
    const uint32_t limit = static_cast<uint32_t>(m_cache.CommandTimeout);
    // For example, limit 2000 and 1500 since placement give 501; one try sent 40 ms ago gives 60,
    // so the result is 60.
    uint32_t due = sincePlaced > limit ? 0 : limit + 1 - sincePlaced;
    if (canSendAtAll) {
        const uint32_t sinceSend = TickDiff(now, m_cache.SendTick);
        const uint32_t untilTry =
            m_cache.TryCount == 0 || sinceSend >= TryGapMs ? 0 : TryGapMs - sinceSend;
        due = std::min(due, untilTry);
    }
    return due;
}

TCommandCache TCommandSlot::Snapshot() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A copy taken under the lock, so its fields agree with one another.
    return m_cache;
}

void TCommandSlot::EndLocked(TCommandChaceState state, const QByteArray &result)
{
    m_cache.CacheState = state;
    m_cache.ResultStr = result;
    m_ended.notify_all();
}
