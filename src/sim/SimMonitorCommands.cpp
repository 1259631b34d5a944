// Questions the door station relays to the indoor monitors.
#include "sim/SimCommands.h"
#include "sim/SimWire.h"

using namespace SimWire;

namespace {

// The monitor addressed by a byte as sent (address 32 travels as 0x30).
const SimMonitor *MonitorAt(const SimState &s, char addrByte)
{
    // An address outside 1..32 gives null, which the commands treat as offline.
    int addr = FromDigit(addrByte);
    if (addr == 0)
        addr = 32;
    return addr >= 1 && addr <= SimState::Monitors ? &s.monitors[addr - 1] : nullptr;
}

bool IsOnline(const SimMonitor *m)
{
    return m && m->online;
}

} // namespace

namespace SimCommands {

std::optional<QByteArray> Monitors(SimState &state, uint8_t code, const QByteArray &data)
{
    // A missing address byte defaults to '0', which means monitor 32.
    const char addrByte = data.size() >= 2 ? data[1] : '0';
    const SimMonitor *monitor = MonitorAt(state, addrByte);
    QByteArray reply("0");
    switch (code) {
    case 0x95:
        // The address byte is echoed, then '0' for online or '1' for offline.
        return reply + addrByte + (IsOnline(monitor) ? '0' : '1');
    case 0x96:
        // One character per monitor, from address 1 to 32.
        for (const SimMonitor &m : state.monitors)
            reply += m.online ? '0' : '1';
        return reply;
    case 0x97:
        reply += addrByte;
        if (!IsOnline(monitor))
            return reply + QByteArray(4, char(0x80));
        for (int raw : {monitor->standbyRaw, monitor->workRaw}) {
            reply += char((raw >> 7) & 0x07);
            reply += char(raw & 0x7F);
        }
        return reply;
    default:
        return std::nullopt;
    }
}

} // namespace SimCommands
