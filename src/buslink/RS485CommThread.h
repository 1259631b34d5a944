#pragma once
#include "buslink/CmdExecutor.h"
#include "buslink/CommLog.h"
#include "buslink/CommandCache.h"
#include "buslink/TickSource.h"
#include "buslink/TraceQueue.h"

#include <QMetaType>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class TBusIo;
class TDeviceCmd_37_R;
class TMy485Comm;

// The only code that touches the serial port. It keeps the port open, reads and
// acknowledges frames, polls the door station to see whether it is there, asks a
// newly found one for its model text, sends the command placed by ExecuteCmd and
// hands its reply back, queues trace records and logs every byte.
//
// It never sleeps in slices: between duties it blocks until a byte arrives, the
// next duty falls due (link check, reply expiry, retry of a command) or a caller
// wakes it (a command placed, a switch changed, termination requested).
class TRS485CommThread : public QThread, public ICmdExecutor {
    Q_OBJECT
public:
    enum TRunningState { tsDataTrans, tsSpyMainBus };
    enum TWantDataReturnType { wdrNone, wdrCommand, wdrDevType };

    // Bus timing.
    static constexpr int LinkCheckPolls = 5;
    static constexpr uint32_t LinkCheckIntervalMs = 500; // checks run once more than this passed
    static constexpr uint32_t PollAnswerWaitMs = 50;
    static constexpr uint32_t PollRetryPauseMs = 10;
    static constexpr uint32_t ReceiveFirstWaitMs = 50;
    static constexpr uint32_t FrameLimitMs = 500;
    static constexpr uint32_t CommandAckWaitMs = 200;
    static constexpr uint32_t DevTypeAckWaitMs = 500;
    static constexpr uint32_t DevTypeReplyWaitMs = 1000;
    // A port that cannot be opened is tried again this often.
    static constexpr uint32_t ReopenIntervalMs = 100;

    // Logs to the program's communication log and queues to its trace queue.
    explicit TRS485CommThread(QObject *parent = nullptr);
    // ticks times the link checks, reply waits, tries and bus waits; tests pass a
    // clock of their own.
    TRS485CommThread(TCommLog &log, TTraceQueue &trace, TTickSource &ticks = SystemTicks(),
                     QObject *parent = nullptr);
    // Requests termination and waits for the thread to end (the port is closed).
    ~TRS485CommThread() override;

    // Set before start.
    int ComPort() const;
    void SetComPort(int port); // stands for the port name "COM<port>"
    QString PortName() const;
    void SetPortName(const QString &name); // "COM3", "/dev/ttyUSB0"
    int Baud() const;
    void SetBaud(int baud);

    bool IsRunning() const;
    TRunningState RunningState() const { return m_runningState.load(); }
    void SetRunningState(TRunningState state) { m_runningState.store(state); }
    TLinkState LinkState() const override;
    // Why the port could not be opened ("" while it is open or not yet tried).
    QString PortError() const;

    bool WriteLog() const { return m_writeLog.load(); }
    void SetWriteLog(bool on) { m_writeLog.store(on); }
    bool Tracing() const override { return m_tracing.load(); }
    void SetTracing(bool on) override;
    bool DetectDev() const override { return m_detectDev.load(); }
    void SetDetectDev(bool on) override;

    // Caller side of the command slot; blocks until the command ended. Calls from
    // several threads queue up behind each other.
    TCmdExecuteResult ExecuteCmd(TBaseDeviceCmd &cmd) override;

    // Asks the thread to end and wakes it; returns at once.
    void Stop();

    // The command slot, for inspection.
    const TCommandSlot &CommandSlot() const { return m_slot; }

signals:
    // A newly linked door station told its model text. Emitted from the
    // communication thread: connect with a queued connection; the receiver owns the
    // reply from then on.
    void WM_NewDevice(std::shared_ptr<TDeviceCmd_37_R> reply);

protected:
    void run() override;

private:
    // One pass while the port is open.
    void DoDataTrans();
    void ProcessIncoming();
    // Reads one frame or stray byte and handles it; the log line is stamped with
    // the time the step began.
    void ReceiveStep(uint32_t firstWait);
    // A validated frame: trace records are queued, the others dispatched, and all
    // but trace records and device acknowledgements acknowledged.
    void HandleFrame(const QByteArray &frame);
    // Hands a received frame to whoever awaits its code and answers it; drops it otherwise.
    void Dispatch(const QByteArray &frame, quint8 code);
    bool PollDevice();
    // Waits for the ready byte after a poll. Frames that come first are read
    // whole and handled, so a 0x0B among their bytes is data, not the answer.
    bool AwaitReady(uint32_t limit);
    bool WaitForAck(uint32_t firstWait);
    void QueryDeviceType();
    void SetDeviceType(const QByteArray &frame);
    void CheckDeviceLink();
    bool CanSendCommand();
    void SendCachedCommand();
    void CheckTimeouts();
    void QueueTraceRecord(const QByteArray &frame);
    void AddLogLine(const QByteArray &data, uint32_t tick = 0);
    void AddLogText(const QString &text);
    uint32_t Now() const { return m_ticks.Now(); }
    // How long the thread may sleep before its next duty.
    uint32_t MsUntilNextDuty();
    void Wake();
    void PublishPort();
    void PublishLinked(bool linked, bool clearType);

    TCommLog &m_log;
    TTraceQueue &m_trace;
    TTickSource &m_ticks;
    TCommandSlot m_slot;
    std::mutex m_executeLock; // one ExecuteCmd at a time

    // Guards the settings and the published state below, and the pointer to the
    // running thread's waiting object.
    mutable std::mutex m_stateLock;
    QString m_portName;
    int m_comPort = 0;
    int m_baud = 9615;
    bool m_isRunning = false;
    TLinkState m_state;
    TBusIo *m_io = nullptr;

    std::atomic<TRunningState> m_runningState{tsDataTrans};
    std::atomic<bool> m_writeLog{true};
    std::atomic<bool> m_tracing{false};
    std::atomic<bool> m_detectDev{true};

    // Touched by the communication thread only.
    TMy485Comm *m_comm = nullptr;
    TBusIo *m_bus = nullptr;
    bool m_deviceLinked = false;
    bool m_isNewDeviceLink = false;
    uint32_t m_lastLinkCheckTick = 0;
    TWantDataReturnType m_wantDataReturnType = wdrNone;
    quint8 m_wantDataReturnCode = 0;
    uint32_t m_readReturnCmdStartTime = 0;
    uint32_t m_cmdExecuteTimeOut = 0;
    quint64 m_awaitedSeq = 0;
    TCommandSlot::TMatcher m_awaitedMatcher; // which reply with the awaited code answers
};

Q_DECLARE_METATYPE(std::shared_ptr<TDeviceCmd_37_R>)
