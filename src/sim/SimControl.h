#pragma once
#include "sim/Ksv50Simulator.h"

#include <QString>

// Text commands that change the simulated door station while it runs, one per
// line, as typed on ksv50-sim's standard input:
//
//   card NUMBER | card none        hold a card to the reader / take it away
//   silent on|off                  do not answer polls (frames are still served)
//   offline SECONDS                off the bus for that long (0: back at once)
//   unack N                        the next N frames get no acknowledgement
//   badsum ack|reply N             the next N acknowledgements / replies carry a bad checksum
//   noreply N                      the next N replies are not sent
//   delay MS                       the next reply comes MS later than usual
//   latency MS                     time from acknowledgement to reply, every reply
//   succ CODE HEX [N] | succ CODE off
//                                  card command CODE answers success code HEX
//                                  (N times, or always) without being carried out
//   model TEXT                     the model text reported by 0x31 and 0x37
//   monitor ADDR on|off [STANDBY WORK]
//                                  indoor monitor online or not, raw voltage readings
//   trace-interval MS              one trace record every MS while the trace runs
//   trace-record SRC DEST CODE [DATA]
//                                  send one trace record now (hex bytes)
//   status                         one line of state and counters
//
// Apply returns "ok", a status line, or "error: ..." for a line it cannot use.
namespace SimControl {

QString Apply(Ksv50Simulator &sim, const QString &line, qint64 nowMs);
QString Help();

} // namespace SimControl
