#pragma once
// Online check and diagnosis of the indoor monitors of an address range.
#include "buslink/CmdExecutor.h"
#include "operations/Progress.h"
#include "operations/TextExport.h"

#include <functional>

// Called with each row as soon as its address was asked.
using DebugRowCallback = std::function<void(const TDebugRow &)>;

// 0x95 (3000 ms) for each address from start to end (nothing when end is
// below start); address 32 is sent as 0. Online 0, offline 1, no valid answer 2.
// Device detection is off while the check runs. The bar's maximum is
// end - start + 1; the progress is ended (Done) in every case.
QList<TDebugRow> RunOnlineCheck(ICmdExecutor &executor, int start, int end, TProgress &progress,
                                const DebugRowCallback &rowDone = {});
// The same with 0x97; an online monitor's row carries both voltages.
QList<TDebugRow> RunDiagnose(ICmdExecutor &executor, int start, int end, TProgress &progress,
                             const DebugRowCallback &rowDone = {});
