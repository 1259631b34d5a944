/*
 * Keeps the bar's maximum, position and status for one operation and hands a copy of the report to
 * the callback on each change. The position is tracked locally by the same step rules the callback
 * receives. StatusText turns the stored key into display text.
 */
#include "operations/Progress.h"

#include "util/TextLookup.h"

QString TProgressReport::StatusText() const
{
    // No key means no status text, even if an argument is set.
    if (StatusKey.isEmpty())
        return {};
    QString text = LookupText(StatusKey);
    // A key missing from the string table is shown as it is.
    if (text.isEmpty())
        text = StatusKey;
    // A default argument is null and leaves "%d" in place; an empty but non-null one removes every
    // "%d".
    if (!StatusArg.isNull())
        text.replace(QStringLiteral("%d"), StatusArg);
    return text;
}

void TProgress::SetStatus(const QString &key, const QString &arg)
{
    m_report.StatusKey = key;
    m_report.StatusArg = arg;
    emitReport(ProgressStatus);
}

// From position 3, a step of -1 gives 4, 0 gives 0 and 10 gives 10.
void TProgress::StepProgress(int step)
{
    if (step == 0)
        m_position = 0;
    else if (step < 0)
        ++m_position;
    else
        m_position = step;
    emitReport(step);
}

void TProgress::Done()
{
    // Only the status is cleared; the maximum and position stay for the next operation.
    m_report.StatusKey.clear();
    m_report.StatusArg.clear();
    emitReport(ProgressDone);
}

void TProgress::emitReport(int step)
{
    if (!m_callback)
        return;
    // A copy, so Step is set for this report without changing the stored one.
    TProgressReport report = m_report;
    report.Step = step;
    m_callback(report);
}
