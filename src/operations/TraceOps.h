#pragma once
// The bus trace: start it, move the queued trace records into numbered rows,
// stop it.
#include "buslink/CmdExecutor.h"
#include "buslink/TraceQueue.h"
#include "operations/TextExport.h"

class TTraceCapture {
public:
    explicit TTraceCapture(ICmdExecutor &executor, TTraceQueue &queue = TraceQueue())
        : m_executor(executor), m_queue(queue)
    {
    }

    // 0x90 (its outcome is not examined), discards queued records, switches
    // tracing on.
    void Start();
    // Takes every queued record and appends it as a row numbered on from the
    // last row; returns the rows added.
    QList<TTraceRow> Collect();
    // Switches tracing off and sends 0x92 (500 ms). On success discards the
    // queued records and returns true; false leaves them queued.
    bool Stop();

    const QList<TTraceRow> &Rows() const { return m_rows; }
    // Empties the table; numbering starts again at 1. Tracing is not affected.
    void ClearRows() { m_rows.clear(); }

private:
    ICmdExecutor &m_executor;
    TTraceQueue &m_queue;
    QList<TTraceRow> m_rows;
};
