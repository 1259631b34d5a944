/*
 * Applies one line of the control language to the simulator's state or fault settings. The line is
 * split into words held by Args, whose single ok flag collects the result of every argument read,
 * so several can be parsed before anything changes. The set lambda then writes a field only if all
 * were valid. Commands with optional arguments use helpers that check their own word counts. nowMs
 * anchors timed faults and injected trace records.
 */
#include "sim/SimControl.h"
#include "sim/SimTrace.h"
#include "sim/SimWire.h"

#include <QStringList>

namespace {

struct Args {
    QStringList words;
    bool ok = true;

    // A missing word parses as 0 and fails; once ok is false it stays false. With base 16, "c4"
    // gives 196.
    int number(int i, int min, int max, int base = 10)
    {
        bool good = false;
        const int v = i < words.size() ? words[i].toInt(&good, base) : 0;
        ok = ok && good && v >= min && v <= max;
        return v;
    }
    // Any word other than exactly "on" or "off" fails, and invalid words return false.
    bool onOff(int i)
    {
        const QString w = i < words.size() ? words[i] : QString();
        ok = ok && (w == "on" || w == "off");
        return w == "on";
    }
};

QString Status(const Ksv50Simulator &sim)
{
    const SimState &s = sim.state();
    const SimStats &st = sim.stats();
    return QString("model %1 cards %2 scanned %3 tracing %4 polls %5 frames %6 acked %7 "
                   "replies %8 bad %9 trace-records %10")
        .arg(QString::fromLatin1(s.model))
        .arg(s.cardCount())
        .arg(s.lastScanned == SimWire::EmptyCard ? QString("none") : QString::number(s.lastScanned))
        .arg(sim.tracing() ? "on" : "off")
        .arg(st.pollsAnswered)
        .arg(st.framesReceived)
        .arg(st.framesAcked)
        .arg(st.repliesSent)
        .arg(st.badFrames)
        .arg(st.traceRecordsSent);
}

bool ApplyMonitor(Ksv50Simulator &sim, Args &a)
{
    const int addr = a.number(1, 1, SimState::Monitors);
    const bool online = a.onOff(2);
    // With an invalid address, a default monitor is used so that addr - 1 is never used as an
    // index.
    SimMonitor m = a.ok ? sim.state().monitors[addr - 1] : SimMonitor{};
    m.online = online;
    // Five words carry both readings, three only on/off; any other count fails.
    if (a.words.size() == 5) {
        m.standbyRaw = a.number(3, 0, 1023);
        m.workRaw = a.number(4, 0, 1023);
    } else if (a.words.size() != 3) {
        a.ok = false;
    }
    if (a.ok)
        sim.state().monitors[addr - 1] = m;
    return a.ok;
}

bool ApplySuccessCode(Ksv50Simulator &sim, Args &a)
{
    const int code = a.number(1, 0xC2, 0xC9, 16);
    // "succ CODE off" removes the forced answer for that code.
    if (a.words.size() == 3 && a.words[2] == "off") {
        if (a.ok)
            sim.faults().forcedCodes.remove(uint8_t(code));
        return a.ok;
    }
    const int answer = a.number(2, 0, 255, 16);
    // Without N, times is 0, which ForcedCode treats as every command.
    const int times = a.words.size() > 3 ? a.number(3, 1, 1000000) : 0;
    if (a.ok && a.words.size() <= 4)
        sim.faults().forcedCodes[uint8_t(code)] = SimFaults::ForcedCode{char(answer), times};
    // More than four words fail, even when every number was valid.
    return a.ok && a.words.size() <= 4;
}

bool ApplyTraceRecord(Ksv50Simulator &sim, Args &a, qint64 nowMs)
{
    const int src = a.number(1, 0, 255, 16);
    const int dest = a.number(2, 0, 255, 16);
    const int code = a.number(3, 0, 255, 16);
    // No DATA word gives an empty payload.
    const QByteArray data = a.words.size() > 4 ? QByteArray::fromHex(a.words[4].toLatin1()) : "";
    // The record is injected only when all arguments are valid, so a false result with a.ok still
    // true means the simulator refused it.
    return a.ok && a.words.size() <= 5 &&
           sim.injectTraceRecord(
               SimTrace::Record(true, uint8_t(src), uint8_t(dest), uint8_t(code), data), nowMs);
}

} // namespace

namespace SimControl {

QString Apply(Ksv50Simulator &sim, const QString &line, qint64 nowMs)
{
    // Empty words are dropped, so repeated spaces are harmless.
    Args a{line.split(' ', Qt::SkipEmptyParts)};
    if (a.words.isEmpty())
        return "error: empty command";
    const QString cmd = a.words[0];
    SimFaults &f = sim.faults();
    // Counts the arguments only, without the command word.
    const int argc = int(a.words.size()) - 1;
    if (cmd == "status" && argc == 0)
        return Status(sim);
    // Assigns only when every argument of the line was valid.
    const auto set = [&a](auto &field, auto value) {
        if (a.ok)
            field = value;
    };
    if (cmd == "card" && argc == 1) {
        // Numbers must be exactly eight characters, so leading zeros are needed, e.g. "00001234".
        if (a.words[1] == "none")
            sim.state().lastScanned = SimWire::EmptyCard;
        else if (a.words[1].size() == 8)
            set(sim.state().lastScanned, uint32_t(a.number(1, 0, SimWire::EmptyCard - 1)));
        else
            a.ok = false;
    } else if (cmd == "silent" && argc == 1) {
        set(f.ignorePolls, a.onOff(1));
    } else if (cmd == "offline" && argc == 1) {
        set(f.offlineUntilMs, nowMs + 1000LL * a.number(1, 0, 86400));
    } else if (cmd == "unack" && argc == 1) {
        set(f.unackedFrames, a.number(1, 0, 1000000));
    } else if (cmd == "badsum" && argc == 2 && (a.words[1] == "ack" || a.words[1] == "reply")) {
        set(a.words[1] == "ack" ? f.badAckChecksums : f.badReplyChecksums, a.number(2, 0, 1000000));
    } else if (cmd == "noreply" && argc == 1) {
        set(f.droppedReplies, a.number(1, 0, 1000000));
    } else if (cmd == "delay" && argc == 1) {
        set(f.nextReplyDelayMs, a.number(1, 0, 600000));
    } else if (cmd == "latency" && argc == 1) {
        set(f.replyLatencyMs, a.number(1, 0, 600000));
    } else if (cmd == "succ" && argc >= 2) {
        // The result is ignored; the final reply comes from a.ok.
        ApplySuccessCode(sim, a);
    } else if (cmd == "model" && argc >= 1) {
        // Takes the raw rest of the line so inner spaces survive, cut to 10 bytes: "model  KSV 50X
        // " gives "KSV 50X".
        sim.state().model = line.trimmed().mid(5).trimmed().toLatin1().left(10);
    } else if (cmd == "monitor") {
        // The word count is checked inside ApplyMonitor, so no argc condition is needed here.
        ApplyMonitor(sim, a);
    } else if (cmd == "trace-interval" && argc == 1) {
        set(sim.state().traceIntervalMs, a.number(1, 0, 600000)); // 0: back to back
    } else if (cmd == "trace-record" && argc >= 3) {
        // a.ok tells bad arguments apart from an injection the simulator refused.
        if (!ApplyTraceRecord(sim, a, nowMs))
            return a.ok ? "error: the trace is not running" : "error: bad arguments";
    } else {
        // Reached both by unknown words and by known commands with the wrong number of arguments.
        return "error: unknown command: " + line.trimmed();
    }
    return a.ok ? "ok" : "error: bad arguments: " + line.trimmed();
}

QString Help()
{
    return "card NUMBER|none, silent on|off, offline SECONDS, unack N, badsum ack|reply N, "
           "noreply N, delay MS, latency MS, succ CODE HEX [N] | succ CODE off, model TEXT, "
           "monitor ADDR on|off [STANDBY WORK], trace-interval MS (0 back to back), "
           "trace-record SRC DEST CODE [DATA], status, paced on|off, save, quit";
}

} // namespace SimControl
