#pragma once
#include "protocol/DiagCmds.h"

#include <memory>
#include <mutex>
#include <vector>

// Trace records (code 0x91) received while a bus trace runs, waiting for the
// trace page. The communication thread adds;
// the page takes them every 100 ms. Records handed out are no longer reachable
// from the communication thread.
class TTraceQueue {
public:
    using TRecords = std::vector<std::unique_ptr<TDeviceCmd_91_R>>;

    void Add(std::unique_ptr<TDeviceCmd_91_R> record);
    // All queued records, oldest first; the queue is empty afterwards.
    TRecords Fetch();
    // Frees all queued records.
    void Clear();

private:
    std::mutex m_lock;
    TRecords m_records;
};

// The program's trace queue.
TTraceQueue &TraceQueue();
TTraceQueue::TRecords FetchTraceRecords();
void ClearTraceRecords();
