/*
 * Guards a list of trace records with one mutex: the communication thread appends one record at a
 * time, and the page swaps out the whole list in one step.
 */
#include "buslink/TraceQueue.h"

void TTraceQueue::Add(std::unique_ptr<TDeviceCmd_91_R> record)
{
    // A null record is dropped.
    if (!record) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_records.push_back(std::move(record));
}

TTraceQueue::TRecords TTraceQueue::Fetch()
{
    TRecords taken;
    std::lock_guard<std::mutex> lock(m_lock);
    taken.swap(m_records);
    return taken;
}

void TTraceQueue::Clear()
{
    TRecords dropped = Fetch(); // freed outside the lock
}

TTraceQueue &TraceQueue()
{
    static TTraceQueue queue;
    return queue;
}

TTraceQueue::TRecords FetchTraceRecords()
{
    return TraceQueue().Fetch();
}

void ClearTraceRecords()
{
    TraceQueue().Clear();
}
