// Tags, map record, name list and call table.
#include "sim/SimCommands.h"
#include "sim/SimWire.h"

using namespace SimWire;

namespace {

constexpr int MaxTagLength = 64;
constexpr int MaxCallEntries = 9999;
constexpr int CallPageSize = 7;
// 11 bytes per call item: 8 user-code bytes, a '0', the room digit and 0xFF, as PackCallItem
// builds them.
constexpr int CallItemSize = 11;

// Entry index of an address byte as sent (address 32 travels as 0).
int EntryIndex(char addrByte)
{
    const int n = FromDigit(addrByte);
    // Any byte that does not give 0..NameEntries-1 after subtracting 0x30 yields -1, including
    // bytes below '0'.
    return n >= 0 && n < SimState::NameEntries ? n : -1;
}

void WriteRecord(SimState &s, const QByteArray &d)
{
    if (d.size() < 2)
        return;
    const QByteArray rest = d.mid(2);
    // d[0] is not read. d[1] selects the record: '0' project, '1' device, '2' map, and anything
    // else a name entry addressed by d[2].
    switch (d[1]) {
    case '0':
        s.projectName = rest.left(MaxTagLength);
        break;
    case '1':
        s.deviceName = rest.left(MaxTagLength);
        break;
    case '2':
        s.mapType = rest.left(10);
        // The first 10 bytes are the map type, and up to 200 bytes after them are the map text.
        s.mapText = rest.mid(10).left(200);
        break;
    default:
        if (d.size() >= 3 && EntryIndex(d[2]) >= 0)
            s.names[EntryIndex(d[2])] = d.mid(3).left(MaxTagLength);
        break;
    }
}

QByteArray ReadRecord(const SimState &s, const QByteArray &d)
{
    // Without a type byte the request is read as a name entry, with address '0' when none is
    // given.
    const char type = d.size() >= 2 ? d[1] : '3';
    QByteArray reply("0");
    reply += type;
    switch (type) {
    case '0':
        return reply + s.projectName;
    case '1':
        return reply + s.deviceName;
    case '2':
        // The map type is padded with '#' to 10 bytes so the text always starts at the same
        // offset.
        return reply + Fixed(s.mapType, 10, '#') + s.mapText;
    default: {
        const char addrByte = d.size() >= 3 ? d[2] : '0';
        const int index = EntryIndex(addrByte);
        return reply + addrByte + (index >= 0 ? s.names[index] : QByteArray());
    }
    }
}

QByteArray NameBitmap(const SimState &s)
{
    QByteArray bits(5, '\0');
    for (int n = 0; n < SimState::NameEntries; ++n) {
        if (!s.names[n].isEmpty())
            bits[n / 7] = char(bits[n / 7] | (1 << (n % 7)));
    }
    return QByteArray("0") + bits;
}

QByteArray PackCallItem(const SimCallEntry &e)
{
    // User code "123" with room 5 gives "     123", then '0', '5', 0xFF.
    QByteArray item = e.userCode.rightJustified(8, ' ');
    item += '0';
    item += char(0x30 + e.roomAddr);
    item += char(0xFF);
    return item;
}

// 0x82: a page of items placed from the 1-based position StartPos on.
void WriteCallPage(SimState &s, const QByteArray &d)
{
    if (d.size() < 4)
        return;
    const auto start = ReadDigitPairs(d.mid(1, 2));
    const int count = FromDigit(d[3]);
    // StartPos is 2 digit-pair bytes and the count one digit. The data must hold exactly count
    // items.
    if (!start || *start < 1 || count < 0 || d.size() != 4 + CallItemSize * count)
        return;
    // With 7 entries, StartPos 8 gives pos 7 and appends; StartPos 9 is refused.
    const int pos = int(*start) - 1;
    if (pos > s.callTable.size() || pos + count > MaxCallEntries)
        return; // a page may not leave a gap
    for (int k = 0; k < count; ++k) {
        const QByteArray item = d.mid(4 + CallItemSize * k, CallItemSize);
        // Byte 8 is skipped; byte 9 carries the room digit.
        const SimCallEntry entry{item.left(8).trimmed(), FromDigit(item[9])};
        if (pos + k < s.callTable.size())
            s.callTable[pos + k] = entry;
        else
            s.callTable.append(entry);
    }
}

// 0x83: up to 7 items from the 0-based offset StartPos.
QByteArray ReadCallPage(const SimState &s, const QByteArray &d)
{
    const auto start = ReadDigitPairs(d.mid(1, 2));
    const int offset = start && d.size() >= 3 ? int(*start) : 0;
    // Past the end the count clamps to 0: with 10 entries, offset 7 gives 3 items and offset 12
    // gives none.
    const int count = qBound(0, int(s.callTable.size()) - offset, CallPageSize);
    QByteArray reply("0");
    reply += DigitPairs(offset, 2);
    reply += Digit(count);
    for (int k = 0; k < count; ++k)
        reply += PackCallItem(s.callTable[offset + k]);
    return reply;
}

} // namespace

namespace SimCommands {

std::optional<QByteArray> Tables(SimState &state, uint8_t code, const QByteArray &data)
{
    // Read codes return a reply; writes and unknown codes return nothing.
    switch (code) {
    case 0x33:
        WriteRecord(state, data);
        return std::nullopt;
    case 0x34:
        return NameBitmap(state);
    case 0x35: // a name-list download starts from an empty list
        state.names.fill(QByteArray());
        return std::nullopt;
    case 0x36:
        return ReadRecord(state, data);
    case 0x82:
        WriteCallPage(state, data);
        return std::nullopt;
    case 0x83:
        return ReadCallPage(state, data);
    case 0x84:
        // The count travels as 2 digit-pair bytes, enough for MaxCallEntries.
        return QByteArray("0") + DigitPairs(state.callTable.size(), 2);
    case 0x85: // a call-table download replaces the whole table
        state.callTable.clear();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace SimCommands
