/*
 * Lays out trace-record bytes and generates a repeating poll cycle over the monitors from the
 * simulator state, with the door station as one end of each record.
 */
#include "sim/SimTrace.h"

namespace SimTrace {

QByteArray Record(bool ok, uint8_t src, uint8_t dest, uint8_t code, const QByteArray &data)
{
    QByteArray d("0");
    d += ok ? '0' : '1';
    d += char(src);
    d += char(dest);
    d += char(code);
    return d + data;
}

QByteArray Synthetic(const SimState &state, uint32_t seq)
{
    // Visit addresses 1..32 in turn, two records per address that answers.
    const uint8_t addr = uint8_t(1 + (seq / 2) % SimState::Monitors);
    // Even seq is the station's question. Odd seq is the monitor's answer, or, for an offline
    // monitor, the question again marked failed.
    const bool online = state.monitors[addr - 1].online;
    if (seq % 2 == 0 || !online)
        return Record(online, DoorStationAddr, addr, 0x50, QByteArray());
    const int raw = state.monitors[addr - 1].standbyRaw;
    QByteArray reading;
    // The reading splits into bits 7..9 and bits 0..6: raw 300 gives bytes 2 and 44.
    reading += char((raw >> 7) & 0x07);
    reading += char(raw & 0x7F);
    return Record(true, addr, DoorStationAddr, 0x51, reading);
}

} // namespace SimTrace
