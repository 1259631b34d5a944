#pragma once
#include "sim/SimFaults.h"
#include "sim/SimState.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <deque>

// The door station's side of the bus, without any I/O: bytes received from the
// PC go in with the time they arrived, bytes to send come out when they are due.
// Time is any monotonic millisecond count chosen by the caller.
//
// It answers the poll byte with the ready byte, acknowledges every valid frame,
// executes the command and, where the command answers, sends the reply after
// the reply latency. While the bus trace runs it sends trace records on its own.
// Not thread-safe: SimulatorHost serialises access.
class Ksv50Simulator {
public:
    static constexpr int FrameGapMs = 100; // a frame interrupted this long is dropped
    static constexpr int MaxFrameData = 255;
    static constexpr int KeptFrames = 256;

    explicit Ksv50Simulator(SimState state = SimState::Defaults());

    void receive(const QByteArray &bytes, qint64 nowMs);
    // Removes and returns everything due at nowMs, trace records included.
    QByteArray takeOutput(qint64 nowMs);
    // When the next output falls due (or a trace record is produced); -1 if never.
    qint64 nextEventMs() const;

    SimState &state() { return m_state; }
    const SimState &state() const { return m_state; }
    SimFaults &faults() { return m_faults; }
    const SimStats &stats() const { return m_stats; }
    bool tracing() const { return m_tracing; }

    // Sends one trace record (data as SimTrace::Record builds it) if the trace runs.
    bool injectTraceRecord(const QByteArray &recordData, qint64 nowMs);
    // Sends the replies kept back by SimFaults::heldReplies now, in their order.
    void releaseHeldReplies(qint64 nowMs);
    // The last valid frames received from the PC (acknowledgements excluded), oldest first.
    const QList<QByteArray> &receivedFrames() const { return m_received; }

private:
    void receiveByte(char c, qint64 nowMs);
    void frameDone(qint64 nowMs);
    void execute(uint8_t code, const QByteArray &data, qint64 nowMs);
    void sendReply(uint8_t code, const QByteArray &data, qint64 nowMs);
    void schedule(qint64 dueMs, const QByteArray &bytes);
    void produceTrace(qint64 nowMs);

    struct Pending {
        qint64 dueMs;
        QByteArray bytes;
    };

    SimState m_state;
    SimFaults m_faults;
    SimStats m_stats;
    std::deque<Pending> m_out; // ordered by due time; equal times keep their order
    QByteArray m_frame;        // frame being received, from STX on
    int m_frameLength = -1;    // expected total length once the length field is in
    qint64 m_lastByteMs = 0;
    bool m_tracing = false;
    qint64 m_nextTraceMs = 0;
    uint32_t m_traceSeq = 0;
    QList<QByteArray> m_received;
    QList<QByteArray> m_held; // replies kept back
};
