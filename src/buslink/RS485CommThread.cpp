/*
 * Runs the RS485 bus exchange on its own thread. run() owns the port and bus objects and opens or
 * reopens the port. Each pass reads incoming frames, sends at most one queued caller command,
 * queries a newly linked device's model, polls for the link and ends expired waits. Callers hand a
 * command to m_slot through ExecuteCmd and block until the thread records a reply, an
 * acknowledgement or a timeout. While m_wantDataReturnType says a reply is awaited, link checks,
 * model queries and new sends are held back; m_stateLock guards what other threads read, and
 * m_comm and m_bus are set only while run() executes.
 */
#include "buslink/RS485CommThread.h"

#include "buslink/BusIo.h"
#include "buslink/My485Comm.h"
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"
#include "util/Ticks.h"

#include <algorithm>

namespace {

// Sleeps with nothing to do last at most this long; only bounds the wait value.
constexpr uint32_t NoDutyMs = 24u * 3600u * 1000u;

// Two uppercase hex digits for log texts, e.g. 0x7 gives "07" and 0x3A gives "3A".
QString CodeText(quint8 code)
{
    return QString::number(code, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

// Milliseconds left of a span that began at start. For example, start 1000 and length 500 give 300
// at now 1200, and 0 at now 1600.
uint32_t MsUntil(uint32_t start, uint32_t length, uint32_t now)
{
    const uint32_t passed = TickDiff(now, start);
    return passed >= length ? 0 : length - passed;
}

} // namespace

// Uses the process-wide log, trace queue and system tick source; the other constructor takes them
// as arguments.
TRS485CommThread::TRS485CommThread(QObject *parent)
    : TRS485CommThread(CommLog(), TraceQueue(), SystemTicks(), parent)
{
}

TRS485CommThread::TRS485CommThread(TCommLog &log, TTraceQueue &trace, TTickSource &ticks,
                                   QObject *parent)
    : QThread(parent), m_log(log), m_trace(trace), m_ticks(ticks), m_slot(ticks)
{
    // WM_NewDevice carries this type out of the thread, and queued signal connections need the
    // type registered.
    qRegisterMetaType<std::shared_ptr<TDeviceCmd_37_R>>();
}

TRS485CommThread::~TRS485CommThread()
{
    // The loop ends only once interruption is requested, and waiting keeps run() from touching
    // members after they are gone.
    Stop();
    wait();
    // run() ends under this lock: taking it orders everything the thread did
    // before the members go, also for race checkers that cannot see into
    // QThread::wait().
    std::lock_guard<std::mutex> lock(m_stateLock);
}

// ---------------------------------------------------------------- caller side

TCmdExecuteResult TRS485CommThread::ExecuteCmd(TBaseDeviceCmd &cmd)
{
    // The slot holds one command at a time, so a second caller blocks here until the first has its
    // outcome.
    std::lock_guard<std::mutex> serial(m_executeLock);
    const QByteArray frame = PackFrame(cmd);
    const int timeout = std::max(cmd.TimeOutLen, 0);
    // The returned sequence number names this command in every later slot call, so an outcome is
    // never taken for another command's.
    const quint64 seq = m_slot.Place(frame, timeout, cmd.WantReturnData, Now(), cmd.ReplyMatcher());
    // Ends the thread's idle wait, so the command is seen now rather than when that wait runs out.
    Wake();
    // The caller allows CallerExtraMs beyond the command's own timeout for the thread to report
    // the outcome.
    const TCommandSlot::TOutcome out = m_slot.WaitEnd(seq, timeout + TCommandSlot::CallerExtraMs);

    TCmdExecuteResult result;
    if (out.State == ccsReturn) {
        if (cmd.WantReturnData) {
            QString why;
            // A reply that cannot be decoded still counts as a successful execution with no
            // ReturnCmd; only the reason is logged.
            result.ReturnCmd = ParseFrame(out.ResultStr, GetCmdManager(), &why);
            if (!result.ReturnCmd) {
                AddLogText(QStringLiteral("reply %1 not decoded%2")
                               .arg(CodeText(FrameCode(out.ResultStr)))
                               .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            }
        }
        result.ExecuteSucc = true;
    } else {
        result.ExecuteTimeOut = true;
        // Any state other than a reply or the thread's own timeout means the caller stopped
        // waiting first.
        if (out.State != ccsTimeOut) {
            // Given up while the thread still works on it: let it drop the command now.
            Wake();
        }
    }
    return result;
}

// ---------------------------------------------------------------- the thread

void TRS485CommThread::run()
{
    // Both objects live on this thread's stack, so the port is created and used only in this
    // thread.
    TMy485Comm comm;
    TBusIo bus(comm, m_ticks);
    {
        // Port name and baud are read once, under the lock, each time run() starts.
        std::lock_guard<std::mutex> lock(m_stateLock);
        comm.SetPortName(m_portName);
        comm.SetBaud(static_cast<quint32>(m_baud));
        m_io = &bus;
        m_isRunning = true;
        m_state = TLinkState{};
    }
    m_comm = &comm;
    m_bus = &bus;
    m_runningState.store(tsDataTrans);
    m_deviceLinked = false;
    m_isNewDeviceLink = false;
    m_lastLinkCheckTick = 0;
    m_wantDataReturnType = wdrNone;
    m_wantDataReturnCode = 0;

    // The first open happens at once; later tries come no more often than every ReopenIntervalMs.
    bool openTried = false;
    uint32_t lastOpenTry = 0;
    while (!isInterruptionRequested()) {
        try {
            if (!comm.Opened() &&
                (!openTried || TickDiff(Now(), lastOpenTry) >= ReopenIntervalMs)) {
                openTried = true;
                lastOpenTry = Now();
                comm.Open();
                PublishPort();
            }
            uint32_t idle = 0;
            if (comm.Opened()) {
                DoDataTrans();
                idle = MsUntilNextDuty();
            } else {
                CheckTimeouts();
                // While the port is closed, sleep until the next open try or the next duty,
                // whichever comes first.
                idle = std::min(MsUntil(lastOpenTry, ReopenIntervalMs, Now()), MsUntilNextDuty());
            }
            if (idle > 0) {
                bus.WaitForInput(idle, true);
            }
        } catch (const TWaitInterrupted &) {
            break;
        } catch (const TPortLost &) {
            // A lost port is closed here; the next pass reopens it once the interval has passed.
            comm.Close();
            PublishPort();
        } catch (const DecodeError &e) {
            // Bad bus data ends this pass only.
            AddLogText(QStringLiteral("bus data not decoded: ") + e.text());
        }
        // CharReady closes a failed port without throwing, so a closed port is also published
        // here.
        if (!comm.Opened()) {
            PublishPort();
        }
    }

    comm.Close();
    m_comm = nullptr;
    m_bus = nullptr;
    // The final state is written under the lock, the same lock the destructor takes.
    std::lock_guard<std::mutex> lock(m_stateLock);
    m_io = nullptr;
    m_isRunning = false;
    m_state.Connected = false;
}

uint32_t TRS485CommThread::MsUntilNextDuty()
{
    const uint32_t now = Now();
    uint32_t due = NoDutyMs;
    const bool open = m_comm->Opened();
    // For example, a reply wait that began at 1000 with a 500 ms timeout leaves 200 at now 1300.
    if (m_wantDataReturnType != wdrNone) {
        due = std::min(due, MsUntil(m_readReturnCmdStartTime, m_cmdExecuteTimeOut, now));
    }
    if (open && m_wantDataReturnType == wdrNone && !m_tracing.load() && m_detectDev.load()) {
        // A link check runs once more than the interval has passed.
        due = std::min(due, MsUntil(m_lastLinkCheckTick, LinkCheckIntervalMs + 1, now));
    }
    if (open && m_deviceLinked && m_isNewDeviceLink && m_detectDev.load() &&
        m_wantDataReturnType == wdrNone) {
        // A new link whose model is still unknown is work to do now.
        due = 0;
    }
    const bool canSend = open && m_deviceLinked && m_wantDataReturnType == wdrNone;
    // canSend implies that no reply is awaited, so the slot is consulted only while none is;
    // canSend tells it whether a send could start now.
    if (m_wantDataReturnType == wdrNone || canSend) {
        if (auto slotDue = m_slot.MsUntilDue(now, canSend)) {
            due = std::min(due, *slotDue);
        }
    }
    return due;
}

void TRS485CommThread::DoDataTrans()
{
    // Incoming bytes are taken first, so a waiting reply clears the reply wait before sends and
    // link checks look at it.
    ProcessIncoming();
    if (m_deviceLinked) {
        if (CanSendCommand()) {
            SendCachedCommand();
        } else if (m_isNewDeviceLink && m_detectDev.load() && m_wantDataReturnType == wdrNone) {
            // Never while a command's reply is awaited: that wait would be lost.
            QueryDeviceType();
        }
    }
    CheckDeviceLink();
    CheckTimeouts();
}

void TRS485CommThread::AddLogLine(const QByteArray &data, uint32_t tick)
{
    if (!m_writeLog.load() || data.isEmpty()) {
        return;
    }
    // A tick of 0 means the line is stamped with the current time.
    m_log.AddLine(data, tick == 0 ? Now() : tick);
}

void TRS485CommThread::AddLogText(const QString &text)
{
    if (m_writeLog.load()) {
        m_log.AddText(text, Now());
    }
}

void TRS485CommThread::ProcessIncoming()
{
    if (!m_comm->CharReady()) {
        return; // nothing arrived: the idle wait already was the first-byte wait
    }
    ReceiveStep(ReceiveFirstWaitMs);
}

void TRS485CommThread::ReceiveStep(uint32_t firstWait)
{
    const uint32_t t = Now();
    QByteArray frame;
    QByteArray raw;
    // raw receives every byte read, and it is logged even when no valid frame results.
    m_bus->ReadFrame(firstWait, FrameLimitMs, frame, raw);
    AddLogLine(raw, t);
    if (!frame.isEmpty() && CheckFrame(frame)) {
        HandleFrame(frame);
    }
}

void TRS485CommThread::HandleFrame(const QByteArray &frame)
{
    const quint8 code = FrameCode(frame);
    // A reply is handed over before the acknowledgement goes out, so its caller goes
    // on while those bytes are on the line; the bus sees the same bytes either way.
    if (code == TraceRecordCode) {
        QueueTraceRecord(frame);
    } else if (code != DeviceAckCode) {
        Dispatch(frame, code);
    }
    // Every frame is acknowledged unless its code is in NoAckCodes, including frames that were not
    // dispatched.
    if (!NoAckCodes().test(code)) {
        const QByteArray ack = PcAckFrame();
        m_bus->Send(ack);
        AddLogLine(ack);
    }
}

void TRS485CommThread::Dispatch(const QByteArray &frame, quint8 code)
{
    switch (m_wantDataReturnType) {
    case wdrNone:
        break;
    case wdrCommand:
        if (code != m_wantDataReturnCode) {
            break;
        }
        // The matcher sees the frame without its first four and last two bytes; a 10-byte frame
        // passes bytes 4 to 7.
        if (m_awaitedMatcher && !m_awaitedMatcher(frame.mid(4, frame.size() - 6))) {
            // A late reply to an earlier command: the wait goes on for this one's.
            AddLogText(
                QStringLiteral("reply %1 answers another request; dropped").arg(CodeText(code)));
            break;
        }
        // The matched reply completes the waiting caller's command and frees the thread to send
        // again.
        m_slot.SetReturn(m_awaitedSeq, frame);
        m_wantDataReturnType = wdrNone;
        break;
    case wdrDevType:
        if (code == m_wantDataReturnCode) {
            SetDeviceType(frame);
            m_wantDataReturnType = wdrNone;
        }
        break;
    }
}

bool TRS485CommThread::PollDevice()
{
    const QByteArray poll(1, PollByte);
    m_bus->Send(poll);
    AddLogLine(poll);
    return AwaitReady(PollAnswerWaitMs);
}

// True only when the first byte that does not start a frame is ReadyByte. Frames starting with STX
// are received and handled first, and the wait goes on with the time that is left.
bool TRS485CommThread::AwaitReady(uint32_t limit)
{
    const uint32_t start = Now();
    for (;;) {
        const uint32_t passed = TickDiff(Now(), start);
        // A frame may have used up the time: a byte already waiting still counts.
        const bool input =
            passed >= limit ? m_comm->CharReady() : m_bus->WaitForInput(limit - passed, false);
        if (!input) {
            return false;
        }
        const auto next = m_bus->PeekChar();
        if (!next) {
            return false;
        }
        if (*next == static_cast<quint8>(STX)) {
            ReceiveStep(0);
            continue;
        }
        // The byte is consumed and logged whatever its value.
        m_bus->ReadChar();
        AddLogLine(QByteArray(1, static_cast<char>(*next)));
        return *next == static_cast<quint8>(ReadyByte);
    }
}

bool TRS485CommThread::WaitForAck(uint32_t firstWait)
{
    // Frames that come before the acknowledgement (trace records, a late reply)
    // are handled as the receive step handles them, and the wait goes on.
    const uint32_t start = Now();
    for (;;) {
        const uint32_t passed = TickDiff(Now(), start);
        // Once firstWait has passed, only bytes already waiting count.
        if (passed > firstWait && !m_comm->CharReady()) {
            return false;
        }
        QByteArray frame;
        QByteArray raw;
        m_bus->ReadFrame(passed > firstWait ? 0 : firstWait - passed, FrameLimitMs, frame, raw);
        if (frame.isEmpty()) {
            AddLogLine(raw); // a stray byte; nothing when none came
            return false;
        }
        AddLogLine(raw);
        if (!CheckFrame(frame)) {
            return false;
        }
        if (FrameCode(frame) == DeviceAckCode) {
            return IsDeviceAck(frame);
        }
        HandleFrame(frame);
    }
}

void TRS485CommThread::QueryDeviceType()
{
    TDeviceCmd_37_S query;
    query.DoPacking();
    const QByteArray frame = PackFrame(query);
    m_bus->Send(frame);
    AddLogLine(frame);
    // Without an acknowledgement m_isNewDeviceLink stays set, so the query is repeated on a later
    // pass.
    if (WaitForAck(DevTypeAckWaitMs)) {
        m_wantDataReturnType = wdrDevType;
        m_wantDataReturnCode = FrameCode(frame);
        m_readReturnCmdStartTime = Now();
        m_cmdExecuteTimeOut = DevTypeReplyWaitMs;
        m_isNewDeviceLink = false;
    }
    // A query counts as bus activity and postpones the next link check.
    m_lastLinkCheckTick = Now();
}

void TRS485CommThread::SetDeviceType(const QByteArray &frame)
{
    QString why;
    std::unique_ptr<TBaseDeviceCmd> parsed = ParseFrame(frame, GetCmdManager(), &why);
    auto *reply = dynamic_cast<TDeviceCmd_37_R *>(parsed.get());
    if (!reply) {
        AddLogText(QStringLiteral("model reply not decoded: ") + why);
        return;
    }
    // Ownership moves from the unique_ptr to a shared_ptr so that receivers of the signal can
    // share the reply.
    parsed.release();
    std::shared_ptr<TDeviceCmd_37_R> owned(reply);
    {
        std::lock_guard<std::mutex> lock(m_stateLock);
        m_state.DeviceType = owned->Modal;
    }
    emit WM_NewDevice(std::move(owned));
}

void TRS485CommThread::CheckDeviceLink()
{
    // No polling while tracing, while a reply is awaited, with detection off, or before the
    // interval has passed.
    if (m_tracing.load() || m_wantDataReturnType != wdrNone || !m_detectDev.load() ||
        TickDiff(Now(), m_lastLinkCheckTick) <= LinkCheckIntervalMs) {
        return;
    }
    bool linked = false;
    const QByteArray poll(1, PollByte);
    // Up to LinkCheckPolls polls, with a pause after each one that goes unanswered.
    for (int attempt = 0; attempt < LinkCheckPolls && !linked; ++attempt) {
        m_bus->Send(poll);
        AddLogLine(poll);
        linked = AwaitReady(PollAnswerWaitMs);
        if (!linked) {
            QThread::msleep(PollRetryPauseMs);
        }
    }
    // isNew is true only on the change from unlinked to linked.
    const bool isNew = linked && !m_deviceLinked;
    if (isNew) {
        m_isNewDeviceLink = true;
    }
    m_deviceLinked = linked;
    PublishLinked(linked, isNew);
    m_lastLinkCheckTick = Now();
}

bool TRS485CommThread::CanSendCommand()
{
    return m_wantDataReturnType == wdrNone && m_slot.CanSend(Now());
}

void TRS485CommThread::SendCachedCommand()
{
    // The command goes out only after the device answers a poll with ReadyByte; otherwise it stays
    // queued.
    if (!PollDevice()) {
        return;
    }
    const auto job = m_slot.BeginSend();
    if (!job) {
        return; // its caller gave up meanwhile
    }
    m_cmdExecuteTimeOut = static_cast<uint32_t>(job->ReplyWaitMs);
    bool acked = false;
    try {
        m_bus->Send(job->Frame);
        AddLogLine(job->Frame);
        acked = WaitForAck(CommandAckWaitMs);
    } catch (...) {
        // On a port failure the command is put back unsent, and run() handles the rethrown
        // exception.
        m_slot.SendNotAcked(job->Seq, Now()); // tried again once the port is back
        throw;
    }
    if (!acked) {
        m_slot.SendNotAcked(job->Seq, Now());
    } else if (job->WantReturn) {
        m_wantDataReturnType = wdrCommand;
        m_wantDataReturnCode = FrameCode(job->Frame);
        m_readReturnCmdStartTime = Now();
        m_awaitedSeq = job->Seq;
        m_awaitedMatcher = job->Matcher;
    } else {
        m_slot.SetReturn(job->Seq);
    }
    m_lastLinkCheckTick = Now();
}

void TRS485CommThread::CheckTimeouts()
{
    const uint32_t now = Now();
    const bool elapsed = TickDiff(now, m_readReturnCmdStartTime) >= m_cmdExecuteTimeOut;
    switch (m_wantDataReturnType) {
    case wdrCommand:
        // The slot decides whether the wait goes on, for example while its caller still waits and
        // the time has not run out.
        if (!m_slot.KeepAwaiting(m_awaitedSeq, elapsed)) {
            m_wantDataReturnType = wdrNone;
        }
        break;
    case wdrDevType:
        if (elapsed) {
            m_wantDataReturnType = wdrNone;
        }
        break;
    case wdrNone:
        // With no reply awaited, the slot may drop queued commands that were never sent in time.
        m_slot.ExpireUnsent(now);
        break;
    }
}

void TRS485CommThread::QueueTraceRecord(const QByteArray &frame)
{
    if (!m_tracing.load()) {
        return;
    }
    QString why;
    std::unique_ptr<TBaseDeviceCmd> parsed = ParseFrame(frame, GetCmdManager(), &why);
    // A parse failure is logged only when a reason is given.
    if (!parsed && !why.isEmpty()) {
        AddLogText(QStringLiteral("trace record not decoded: ") + why);
    }
    // Only records of type TDeviceCmd_91_R are queued; any other parsed object is freed with
    // parsed.
    if (dynamic_cast<TDeviceCmd_91_R *>(parsed.get())) {
        m_trace.Add(
            std::unique_ptr<TDeviceCmd_91_R>(static_cast<TDeviceCmd_91_R *>(parsed.release())));
    }
}
