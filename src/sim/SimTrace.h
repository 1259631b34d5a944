#pragma once
#include "sim/SimState.h"

#include <QByteArray>

#include <cstdint>

// Trace records the door station reports while its bus trace runs.
namespace SimTrace {

constexpr uint8_t DoorStationAddr = 0x00;

// Data of one 0x91 record: unused byte, success ('0' = the transfer went
// through), source and destination address, code of the transfer, its data.
QByteArray Record(bool ok, uint8_t src, uint8_t dest, uint8_t code, const QByteArray &data);

// The seq-th record of the traffic the simulated bus carries: the door station
// asks each online monitor for its status and the monitor answers; a monitor
// that is offline leaves the question unanswered.
QByteArray Synthetic(const SimState &state, uint32_t seq);

} // namespace SimTrace
