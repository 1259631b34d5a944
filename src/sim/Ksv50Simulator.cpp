/*
 * Simulates the door station's end of the serial protocol as a state machine driven by the
 * caller's clock. receive feeds bytes through receiveByte, which answers polls and assembles STX
 * frames; frameDone checks a finished frame, acknowledges it and hands its command to execute,
 * whose reply passes through sendReply. Output goes through schedule into one queue ordered by due
 * time, which takeOutput drains and nextEventMs reports on. The fault counters in m_faults are
 * consumed one per affected frame or reply, and trace records are generated only when output is
 * taken.
 */
#include "sim/Ksv50Simulator.h"
#include "sim/SimCommands.h"
#include "sim/SimTrace.h"
#include "sim/SimWire.h"

#include <algorithm>

using namespace SimWire;

Ksv50Simulator::Ksv50Simulator(SimState state) : m_state(std::move(state)) {}

void Ksv50Simulator::receive(const QByteArray &bytes, qint64 nowMs)
{
    // The gap check runs before the new bytes: a partial frame whose last byte came more than 100
    // ms ago is counted bad and dropped, and the new bytes start afresh.
    if (!m_frame.isEmpty() && nowMs - m_lastByteMs > FrameGapMs) {
        m_frame.clear(); // the rest of that frame is not coming
        ++m_stats.badFrames;
    }
    // While the device is off the bus, incoming bytes and any partial frame are discarded, and
    // m_lastByteMs is not updated.
    if (nowMs < m_faults.offlineUntilMs) {
        m_frame.clear();
        return;
    }
    for (char c : bytes)
        receiveByte(c, nowMs);
    // The arrival time is recorded per call, not per byte.
    m_lastByteMs = nowMs;
}

void Ksv50Simulator::receiveByte(char c, qint64 nowMs)
{
    // Outside a frame only the poll byte and STX mean anything; the ready byte is scheduled at the
    // current time, without reply latency.
    if (m_frame.isEmpty()) {
        if (c == PollByte) {
            if (m_faults.ignorePolls) {
                ++m_stats.pollsIgnored;
            } else {
                ++m_stats.pollsAnswered;
                schedule(nowMs, QByteArray(1, ReadyByte));
            }
        } else if (c == Stx) {
            m_frame.append(c);
            m_frameLength = -1;
        } else {
            ++m_stats.strayBytes;
        }
        return;
    }
    m_frame.append(c);
    if (m_frame.size() == 4) {
        // The PC does not double markers, so the length field fixes the frame's end.
        const auto length = ReadDigitPairs(m_frame.mid(2, 2));
        if (!length || *length > uint32_t(MaxFrameData)) {
            m_frame.clear();
            ++m_stats.badFrames;
            return;
        }
        // A frame is STX, code, two length bytes, data, checksum and ETX, so a length of 10 means
        // 16 bytes; until four bytes are in, m_frameLength is -1 and no frame can complete.
        m_frameLength = int(*length) + 6;
    }
    if (m_frameLength > 0 && m_frame.size() == m_frameLength)
        frameDone(nowMs);
}

void Ksv50Simulator::frameDone(qint64 nowMs)
{
    // The frame is copied and cleared before any check, so every outcome leaves the receiver ready
    // for the next byte.
    const QByteArray frame = m_frame;
    m_frame.clear();
    const int n = int(frame.size());
    // A good frame ends in ETX, with the checksum of every byte before it just ahead of the ETX.
    if (frame[n - 1] != Etx || uint8_t(frame[n - 2]) != Checksum(frame.left(n - 2))) {
        ++m_stats.badFrames;
        return;
    }
    const uint8_t code = uint8_t(frame[1]);
    if (code == PcAckCode) {
        ++m_stats.pcAcks;
        return;
    }
    if (code == AckCode)
        return; // not ours to answer
    ++m_stats.framesReceived;
    m_received.append(frame);
    // Only the last 256 valid command frames are kept, oldest dropped first.
    if (m_received.size() > KeptFrames)
        m_received.removeFirst();
    if (m_faults.unackedFrames > 0) {
        --m_faults.unackedFrames; // lost on the way: neither acknowledged nor executed
        return;
    }
    const bool badAck = m_faults.badAckChecksums > 0;
    if (badAck)
        --m_faults.badAckChecksums;
    // The acknowledgement is queued at once, before the command runs, so it precedes any reply.
    schedule(nowMs, AckFrame(badAck));
    ++m_stats.framesAcked;
    if (badAck)
        return; // the PC discards it and sends the frame again
    // The data excludes the four header bytes and the trailing checksum and ETX.
    execute(code, frame.mid(4, n - 6), nowMs);
}

void Ksv50Simulator::execute(uint8_t code, const QByteArray &data, qint64 nowMs)
{
    ++m_stats.executed[code];
    // 0x90 turns the trace on and 0x92 off; either restarts the timer, so the first record comes
    // one interval later.
    if (code == 0x90 || code == 0x92) {
        m_tracing = code == 0x90;
        m_nextTraceMs = nowMs + m_state.traceIntervalMs;
        return;
    }
    auto forced = m_faults.forcedCodes.find(code);
    // Only commands that answer with a success code can be forced; the answer is "0" followed by
    // the forced code character. A remaining count of zero or less never runs out, while a
    // positive one removes the entry when it reaches zero.
    if (forced != m_faults.forcedCodes.end() && SimCommands::AnswersWithSuccessCode(code)) {
        // Refused by the device: nothing is carried out.
        const char answer = forced->code;
        if (forced->remaining > 0 && --forced->remaining == 0)
            m_faults.forcedCodes.erase(forced);
        sendReply(code, QByteArray("0") + answer, nowMs);
        return;
    }
    // Commands without a reply send nothing beyond the acknowledgement.
    if (const auto reply = SimCommands::Execute(m_state, code, data))
        sendReply(code, *reply, nowMs);
}

void Ksv50Simulator::sendReply(uint8_t code, const QByteArray &data, qint64 nowMs)
{
    // Faults apply in order: a dropped reply consumes no other counter, and a bad checksum is
    // decided before holding, so a held reply keeps it.
    if (m_faults.droppedReplies > 0) {
        --m_faults.droppedReplies;
        return;
    }
    const bool bad = m_faults.badReplyChecksums > 0;
    if (bad)
        --m_faults.badReplyChecksums;
    if (m_faults.heldReplies > 0) {
        --m_faults.heldReplies;
        m_held.append(DeviceFrame(code, data, bad));
        return;
    }
    // Due after the steady latency plus a one-off extra delay, which is reset so it affects only
    // this reply.
    const qint64 due = nowMs + m_faults.replyLatencyMs + m_faults.nextReplyDelayMs;
    m_faults.nextReplyDelayMs = 0;
    schedule(due, DeviceFrame(code, data, bad));
    // Held replies are counted as sent only when released.
    ++m_stats.repliesSent;
}

void Ksv50Simulator::releaseHeldReplies(qint64 nowMs)
{
    for (const QByteArray &reply : std::as_const(m_held)) {
        schedule(nowMs, reply);
        ++m_stats.repliesSent;
    }
    m_held.clear();
}

void Ksv50Simulator::schedule(qint64 dueMs, const QByteArray &bytes)
{
    // upper_bound puts the new entry after all entries with the same due time, keeping their
    // sending order.
    auto at = std::upper_bound(m_out.begin(), m_out.end(), dueMs,
                               [](qint64 due, const Pending &p) { return due < p.dueMs; });
    m_out.insert(at, Pending{dueMs, bytes});
}

namespace {

// Whole milliseconds a byte string takes on the line at 9615 baud, 10 bits a byte.
qint64 LineMs(qsizetype bytes)
{
    constexpr qint64 BitsPerSecond = 9615;
    // Rounded up and never below 1 ms: 16 bytes are 160 bits, 160000 / 9615 ≈ 16.6, so 17 ms.
    return std::max<qint64>(1, (qint64(bytes) * 10 * 1000 + BitsPerSecond - 1) / BitsPerSecond);
}

} // namespace

void Ksv50Simulator::produceTrace(qint64 nowMs)
{
    if (!m_tracing)
        return;
    const bool backToBack = m_state.traceIntervalMs <= 0;
    const int interval = backToBack ? 20 : m_state.traceIntervalMs;
    // When production is more than ten intervals late, the schedule jumps to one interval ago, so
    // only a couple of records catch up instead of a burst.
    if (nowMs - m_nextTraceMs > 10 * interval)
        m_nextTraceMs = nowMs - interval; // the host fell behind: do not flood the line
    while (m_nextTraceMs <= nowMs) {
        const QByteArray record =
            DeviceFrame(TraceCode, SimTrace::Synthetic(m_state, m_traceSeq++));
        // Records due in the past keep their due time and so go out in the current takeOutput.
        schedule(m_nextTraceMs, record);
        ++m_stats.traceRecordsSent;
        // With no positive interval, records follow each other by their own line time; the 20 ms
        // then serves only the catch-up limit.
        m_nextTraceMs += backToBack ? LineMs(record.size()) : interval;
    }
}

bool Ksv50Simulator::injectTraceRecord(const QByteArray &recordData, qint64 nowMs)
{
    if (!m_tracing)
        return false;
    schedule(nowMs, DeviceFrame(TraceCode, recordData));
    ++m_stats.traceRecordsSent;
    return true;
}

QByteArray Ksv50Simulator::takeOutput(qint64 nowMs)
{
    // Trace records are produced first, so those due now are in this output; while off the bus
    // they are discarded with everything queued, though held replies stay.
    produceTrace(nowMs);
    if (nowMs < m_faults.offlineUntilMs) {
        m_out.clear(); // nothing reaches the line while the device is off the bus
        return {};
    }
    QByteArray out;
    while (!m_out.empty() && m_out.front().dueMs <= nowMs) {
        out += m_out.front().bytes;
        m_out.pop_front();
    }
    return out;
}

qint64 Ksv50Simulator::nextEventMs() const
{
    qint64 next = m_out.empty() ? -1 : m_out.front().dueMs;
    // The next trace time counts only while the trace runs, and it may lie before now when output
    // has not been taken.
    if (m_tracing && (next < 0 || m_nextTraceMs < next))
        next = m_nextTraceMs;
    return next;
}
