/*
 * Runs a bus trace through the executor and a shared trace queue: Start opens it, Collect moves
 * queued records into numbered rows, and Stop ends it. Numbering continues across Collect calls
 * until ClearRows.
 */
#include "operations/TraceOps.h"

#include "operations/CmdCall.h"
#include "operations/Commands.h"
#include "util/TextLookup.h"

namespace {
constexpr int StopTimeOut = 500;
}

void TTraceCapture::Start()
{
    TDeviceCmd_90_S cmd;
    ExecuteAcknowledged(m_executor, cmd);
    // Records queued before this start are discarded, and tracing is switched on only after that.
    m_queue.Clear();
    m_executor.SetTracing(true);
}

QList<TTraceRow> TTraceCapture::Collect()
{
    QList<TTraceRow> added;
    for (const auto &r : m_queue.Fetch()) {
        TTraceRow row;
        // Numbers continue from the rows already held, so after ClearRows they restart at 1.
        row.No = int(m_rows.size()) + 1;
        row.TraceTime = r->CmdTime;
        row.TransSucc = LookupText(r->TransSucc == '0' ? QStringLiteral("APP_Succ")
                                                       : QStringLiteral("APP_Test"));
        row.SrcAddr = r->SrcAddr;
        row.DestAddr = r->DestAddr;
        row.TransCode = r->TransCode;
        row.TransData = r->TransData;
        m_rows.append(row);
        added.append(row);
    }
    return added;
}

bool TTraceCapture::Stop()
{
    // Tracing is switched off before the stop command is sent.
    m_executor.SetTracing(false);
    TDeviceCmd_92_S cmd;
    cmd.TimeOutLen = StopTimeOut;
    if (!ExecuteAcknowledged(m_executor, cmd))
        return false;
    m_queue.Clear();
    return true;
}
