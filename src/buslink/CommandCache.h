#pragma once
#include "buslink/TickSource.h"

#include <QByteArray>
#include <condition_variable>
#include <mutex>

#include <cstdint>
#include <functional>
#include <optional>

// Where the command in the slot is.
enum TCommandChaceState { ccsNone, ccsPlaced, ccsSending, ccsReturn, ccsTimeOut };

// The slot's contents. Seq numbers the placements, so that whatever belongs to a
// command its caller has given up on (a late reply, the end of its reply wait)
// can never land on the command placed after it.
struct TCommandCache {
    QByteArray CommandStr; // the complete frame to send
    int CommandTimeout = 0;
    TCommandChaceState CacheState = ccsNone;
    QByteArray ResultStr; // the reply frame, once received
    int TryCount = 0;
    bool WantReturn = false;
    uint32_t SendTick = 0;  // last send that was not acknowledged
    uint32_t PlaceTick = 0; // when the command was placed
    quint64 Seq = 0;
};

// The single command slot shared by the caller of ExecuteCmd and the
// communication thread. Every operation takes the slot's lock for a short field
// update only; the caller blocks on a condition variable, never by polling.
// (Standard library locks: the race checker sees through them, also while waiting.)
class TCommandSlot {
public:
    // Whether a reply's data answers the command; empty: any reply with its code does.
    using TMatcher = std::function<bool(const QByteArray &replyData)>;

    static constexpr int MaxTries = 3;
    static constexpr uint32_t TryGapMs = 100;       // at least this long between tries
    static constexpr int DefaultReplyWaitMs = 1000; // for a CommandTimeout of 0
    static constexpr int CallerExtraMs = 2000;      // the caller waits CommandTimeout + this

    struct TOutcome {
        TCommandChaceState State = ccsNone; // ccsReturn, ccsTimeOut, or what it was at the limit
        QByteArray ResultStr;
    };
    struct TSendJob {
        QByteArray Frame;
        int ReplyWaitMs = DefaultReplyWaitMs;
        bool WantReturn = false;
        quint64 Seq = 0;
        TMatcher Matcher;
    };

    // The caller's wait runs on ticks (the system tick unless a test drives a clock).
    explicit TCommandSlot(TTickSource &ticks = SystemTicks());
    ~TCommandSlot();
    TCommandSlot(const TCommandSlot &) = delete;
    TCommandSlot &operator=(const TCommandSlot &) = delete;

    // --- caller side

    // Places a command (replacing whatever the slot held) and returns its number.
    quint64 Place(const QByteArray &frame, int timeoutMs, bool wantReturn, uint32_t now,
                  TMatcher matcher = {});
    // Blocks until placement seq has returned or timed out, or until more than
    // limitMs ticks have passed since it was placed. The slot is empty afterwards.
    TOutcome WaitEnd(quint64 seq, int limitMs);

    // --- communication thread side

    // A placed command may be sent now (the thread checks separately that it awaits
    // no reply).
    bool CanSend(uint32_t now) const;
    // Takes the placed command for sending: ccsSending, one more try.
    std::optional<TSendJob> BeginSend();
    // Not acknowledged: back to ccsPlaced for a later try.
    void SendNotAcked(quint64 seq, uint32_t now);
    // Acknowledged without a reply wanted, or the awaited reply arrived.
    void SetReturn(quint64 seq, const QByteArray &frame = {});
    // Whether the thread should keep awaiting the reply of seq; false when the reply
    // wait has elapsed (then the command ends timed out), when it reached its last
    // try, or when its caller has given up or placed another command.
    bool KeepAwaiting(quint64 seq, bool waitElapsed);
    // Ends a placed command that was never sent in time or ran out of tries.
    void ExpireUnsent(uint32_t now);
    // Milliseconds until a placed command may be sent or expires; nothing when the
    // slot holds no placed command.
    std::optional<uint32_t> MsUntilDue(uint32_t now, bool canSendAtAll) const;

    TCommandCache Snapshot() const;

private:
    void EndLocked(TCommandChaceState state, const QByteArray &result);

    TTickSource &m_ticks;
    int m_moveListener = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    TCommandCache m_cache;
    TMatcher m_matcher;
    quint64 m_lastSeq = 0;
};
