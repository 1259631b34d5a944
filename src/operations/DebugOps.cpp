/*
 * Asks each address of a range with one command, either the online check or the diagnosis, and
 * builds one row per address. Each row goes to the optional callback and the progress bar advances
 * as it goes. A guard object keeps device detection off for the whole loop, and TProgressScope
 * reports Done, both also when an exception leaves the loop.
 */
#include "operations/DebugOps.h"

#include "operations/CmdCall.h"
#include "operations/Commands.h"

namespace {
// Timeout in ms for each address's command.
constexpr int CheckTimeOut = 3000;

// Switches the thread's own probing off for the duration of a check.
class DetectDevOff {
public:
    explicit DetectDevOff(ICmdExecutor &executor) : m_executor(executor)
    {
        m_executor.SetDetectDev(false);
    }
    // Always turns detection back on, whatever it was before, also during stack unwinding.
    ~DetectDevOff() { m_executor.SetDetectDev(true); }
    // Copying is deleted so that only one object restores detection.
    DetectDevOff(const DetectDevOff &) = delete;
    DetectDevOff &operator=(const DetectDevOff &) = delete;

private:
    ICmdExecutor &m_executor;
};

template <class S, class R>
QList<TDebugRow> runCheck(ICmdExecutor &executor, int start, int end, TProgress &progress,
                          const DebugRowCallback &rowDone)
{
    // Declared before the progress scope, so Done is reported first and detection comes back on
    // after it.
    DetectDevOff detectOff(executor);
    TProgressScope scope(progress);
    // Start 1 and end 32 give a maximum of 32; with end below start the loop does not run.
    progress.SetMaximum(end - start + 1);
    progress.StepProgress(0);
    QList<TDebugRow> rows;
    for (int addr = start; addr <= end; ++addr) {
        S cmd;
        // Address 32 goes out as 0, yet the row still shows "32".
        cmd.DAddr = addr == 32 ? 0 : addr;
        cmd.TimeOutLen = CheckTimeOut;
        const std::unique_ptr<R> reply = ExecuteForReply<R>(executor, cmd);
        TDebugRow row;
        // Zero-padded to two digits: 5 becomes "05".
        row.Address = QStringLiteral("%1").arg(addr, 2, 10, QLatin1Char('0'));
        // Both a failed command and a reply of another class end up here, since ExecuteForReply
        // returns null for both.
        if (!reply) {
            row.OnlineState = TDebugRow::Error;
        } else if (!reply->Online) {
            row.OnlineState = TDebugRow::Offline;
        } else {
            row.OnlineState = TDebugRow::Online;
            // Chosen at compile time, because only the 0x97 reply has voltage fields.
            if constexpr (std::is_same_v<R, TDeviceCmd_97_R>) {
                row.StandbyVoltage = reply->StandByVoltage;
                row.WorkVoltage = reply->WorkVoltage;
            }
        }
        rows.append(row);
        if (rowDone)
            rowDone(row);
        // Advances by one per address, matching the maximum set above.
        progress.StepProgress(-1);
    }
    return rows;
}
} // namespace

QList<TDebugRow> RunOnlineCheck(ICmdExecutor &executor, int start, int end, TProgress &progress,
                                const DebugRowCallback &rowDone)
{
    return runCheck<TDeviceCmd_95_S, TDeviceCmd_95_R>(executor, start, end, progress, rowDone);
}

QList<TDebugRow> RunDiagnose(ICmdExecutor &executor, int start, int end, TProgress &progress,
                             const DebugRowCallback &rowDone)
{
    return runCheck<TDeviceCmd_97_S, TDeviceCmd_97_R>(executor, start, end, progress, rowDone);
}
