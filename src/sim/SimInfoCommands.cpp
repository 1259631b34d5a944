// Identity, model text, basic and advanced parameters.
#include "sim/SimCommands.h"
#include "sim/SimWire.h"

using namespace SimWire;

namespace {

QByteArray Counter(int value)
{
    // Clamped to 0..9999 and zero-padded: 42 gives "0042" and 12345 gives "9999".
    return QByteArray::number(qBound(0, value, 9999)).rightJustified(4, '0');
}

// 0x31: identity, basic parameters and, in version "1", the supply voltages.
QByteArray IdentityReply(const SimState &s)
{
    QByteArray d;
    d += s.paramVer31;
    d += DigitPairs(s.monTime, 2);
    d += DigitPairs(s.cameraSwitchTime, 2);
    d += DigitPairs(s.waitTime, 2);
    d += DigitPairs(s.talkTime, 2);
    d += DigitPairs(s.unlockTime, 1);
    d += Digit(s.monSpeak);
    d += Digit(s.monUnlock);
    d += Digit(s.unlockRelay);
    d += Fixed(s.hdVersion, 15);
    d += Fixed(s.softVersion, 8);
    d += Fixed(s.model, 10);
    // The first two digit pairs travel as one byte each, 0x30 plus their value. The default
    // "1203000123" sends 0x3C, 0x33, then "000123".
    const QByteArray serial = Fixed(s.serial, 10, '0');
    d += char(0x30 + serial.mid(0, 2).toInt());
    d += char(0x30 + serial.mid(2, 2).toInt());
    d += serial.mid(4, 6);
    if (s.paramVer31 == '1') {
        // Each 10-bit reading splits into its high 3 and low 7 bits: 384 gives 3 and 0, 320 gives
        // 2 and 64.
        for (int raw : {s.standbyRaw, s.workRaw}) {
            d += char((raw >> 7) & 0x07);
            d += char(raw & 0x7F);
        }
        d += Digit(s.ringNum);
    }
    return d;
}

QByteArray AdvancedReply(const SimState &s)
{
    QByteArray d("0");
    for (int v : {s.cardMemory, s.doorplateMode, s.dsimTalking, s.dsntTalking, s.toneSelect,
                  s.toneVolume, s.dateMode, s.timeMode, s.nameListDisplayMode, s.workingMode,
                  s.displayMode, s.mrAddr, s.language})
        d += Digit(v);
    d += Fixed(s.unlockCode1, 4);
    d += Fixed(s.inputMode, 8);
    d += Digit(s.roomTableMode);
    d += Fixed(s.unlockCode2, 4);
    d += Counter(s.totalCallCount) + Counter(s.succCallCount) + Counter(s.unlockCount);
    return d;
}

// 0x30: applied only when every field decodes.
void WriteBasic(SimState &s, const QByteArray &d)
{
    // Byte 0 is not read; bytes 1 to 8 hold four two-byte times, byte 9 the unlock time and bytes
    // 10 to 13 single digits.
    if (d.size() != 14)
        return;
    const auto mon = ReadDigitPairs(d.mid(1, 2)), cam = ReadDigitPairs(d.mid(3, 2));
    const auto wait = ReadDigitPairs(d.mid(5, 2)), talk = ReadDigitPairs(d.mid(7, 2));
    const auto unlock = ReadDigitPairs(d.mid(9, 1));
    // Only the time fields are checked before writing; the single digits are stored as FromDigit
    // returns them.
    if (!mon || !cam || !wait || !talk || !unlock)
        return;
    s.monTime = int(*mon);
    s.cameraSwitchTime = int(*cam);
    s.waitTime = int(*wait);
    s.talkTime = int(*talk);
    s.unlockTime = int(*unlock);
    s.monSpeak = FromDigit(d[10]);
    s.monUnlock = FromDigit(d[11]);
    s.unlockRelay = FromDigit(d[12]);
    s.ringNum = FromDigit(d[13]);
}

// 0x40: the fixed layout with 4-character unlock codes and an 8-character
// input mode; anything else is not applied.
void WriteAdvanced(SimState &s, const QByteArray &d)
{
    // Byte 0 is not read; bytes 1 to 11 are settings, 12 to 16 the clock, 17 the weekday and 18 to
    // 34 the codes, the input mode and the room table mode.
    if (d.size() != 35)
        return;
    SimClock clock;
    clock.set = true;
    int *clockFields[] = {&clock.year, &clock.month, &clock.day, &clock.hour, &clock.minute};
    // The clock is decoded first, so a bad clock byte returns before anything in s changes. A year
    // byte decoding to n becomes 2000 + n.
    for (int i = 0; i < 5; ++i) {
        const auto v = ReadDigitPairs(d.mid(12 + i, 1));
        if (!v)
            return;
        *clockFields[i] = int(*v) + (i == 0 ? 2000 : 0);
    }
    clock.dayOfWeek = FromDigit(d[17]);
    int *fields[] = {&s.cardMemory,          &s.doorplateMode, &s.dsimTalking, &s.dsntTalking,
                     &s.toneSelect,          &s.toneVolume,    &s.dateMode,    &s.timeMode,
                     &s.nameListDisplayMode, &s.workingMode,   &s.displayMode};
    for (int i = 0; i < 11; ++i)
        *fields[i] = FromDigit(d[1 + i]);
    // The clock is replaced whole and marked as set.
    s.clock = clock;
    s.unlockCode1 = d.mid(18, 4);
    s.inputMode = d.mid(22, 8);
    s.roomTableMode = FromDigit(d[30]);
    s.unlockCode2 = d.mid(31, 4);
}

void WriteSerial(SimState &s, const QByteArray &d)
{
    if (d.size() != 9)
        return;
    // Reverses IdentityReply's packing: 0x3C decodes to 12 and becomes "12". A value of 100 or
    // more makes the result longer than 10 bytes, and the old serial stays.
    const QByteArray serial = QByteArray::number(FromDigit(d[1])).rightJustified(2, '0') +
                              QByteArray::number(FromDigit(d[2])).rightJustified(2, '0') +
                              d.mid(3, 6);
    if (serial.size() == 10)
        s.serial = serial;
}

} // namespace

namespace SimCommands {

std::optional<QByteArray> Info(SimState &state, uint8_t code, const QByteArray &data)
{
    switch (code) {
    // Write commands return nothing and get only the acknowledgement.
    case 0x30:
        WriteBasic(state, data);
        return std::nullopt;
    case 0x31:
        return IdentityReply(state);
    case 0x32:
        WriteSerial(state, data);
        return std::nullopt;
    case 0x37:
        return QByteArray("0") + Fixed(state.model, 10);
    case 0x39:
        return AdvancedReply(state);
    case 0x40:
        WriteAdvanced(state, data);
        return std::nullopt;
    default: // 0x38 is only acknowledged
        return std::nullopt;
    }
}

} // namespace SimCommands
