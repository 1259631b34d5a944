/*
 * Packs the PC's requests that read or write the door station's identity, basic and advanced
 * parameters and clock, and decodes the replies to those reads. Each DoPacking runs the base
 * packing first and then replaces CmdData with ParamVer followed by fixed-position fields. Each
 * DoParse runs the base parse and then reads the data by position, with position 1 holding
 * ParamVer. The helpers convert raw readings to voltages, check decimal text and hold text fields
 * to an exact size. They throw DecodeError or EncodeError, so a malformed reply or an unfit field
 * is refused instead of shifting every later field.
 */
#include "protocol/InfoCmds.h"

namespace {

// Scale of the 10-bit voltage readings: 57/2048 volt per step.
constexpr double VoltStep = 0.02783203125;

// Joins the low 3 bits of high and the low 7 bits of low into a 10-bit reading from 0 to 1023; for
// example 0x05 and 0x10 give 5*128+16 = 656.
int RawVoltage(quint8 high, quint8 low)
{
    return (high & 0x07) * 128 + (low & 0x7F);
}

// Also returns true for an empty string, so callers that need a length must check it separately,
// as the serial writer does.
bool AllDecimal(const QString &s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Accepts only a non-empty run of ASCII digits, so toInt never sees a sign, a space or an empty
// view. "0042" gives 42, while "" or "12a4" throws DecodeError quoting the text.
int DecimalField(QByteArrayView s)
{
    bool ok = !s.isEmpty();
    for (char c : s)
        ok = ok && c >= '0' && c <= '9';
    if (!ok)
        throw DecodeError("not a decimal counter: " + std::string(s.data(), size_t(s.size())));
    return s.toInt();
}

// Returns the text unchanged only when it has exactly size bytes; it never pads or cuts, so any
// other size throws EncodeError naming the field.
QByteArray FixedText(const QByteArray &s, int size, const char *what)
{
    if (s.size() != size)
        throw EncodeError(std::string(what) + " must be " + std::to_string(size) +
                          " characters, not " + std::to_string(s.size()));
    return s;
}

} // namespace

void TDeviceCmd_30_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d;
    d.append(ParamVer);
    // Each time field takes as many bytes as the second argument. With ParamVer and the four
    // option digits that gives 1 + 2+2+2+2+1 + 4 = 14 data bytes, with MonTime first on the wire.
    d.append(IntToDigitPairs(MonTime, 2));
    d.append(IntToDigitPairs(CameraSwitchTime, 2));
    d.append(IntToDigitPairs(WaitTime, 2));
    d.append(IntToDigitPairs(TalkTime, 2));
    d.append(IntToDigitPairs(UnlockTime, 1));
    d.append(FieldDigit(MonSpeak, "MonSpeak"));
    d.append(FieldDigit(MonUnLock, "MonUnLock"));
    d.append(FieldDigit(UnlockRelay, "UnlockRelay"));
    d.append(FieldDigit(RingNum, "RingNum"));
    CmdData = d;
}

void TDeviceCmd_31_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_31_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    // ParamVer '1' means positions 55 to 59 (two voltage readings and RingNum) must be present;
    // any other version needs only 54 positions.
    ParamVer = DataChar(1);
    const bool withVoltages = ParamVer == '1';
    RequireDataLength(withVoltages ? 59 : 54);

    // A field that is not a number leaves it and the fields after it in this
    // group at their initial values; the rest of the reply is still decoded.
    try {
        MonTime = DigitPairsToInt(DataView(2, 2));
        CameraSwitchTime = DigitPairsToInt(DataView(4, 2));
        WaitTime = DigitPairsToInt(DataView(6, 2));
        TalkTime = DigitPairsToInt(DataView(8, 2));
        UnlockTime = DigitPairsToInt(DataView(10, 1));
        MonSpeak = DigitValue(DataChar(11));
        MonUnLock = DigitValue(DataChar(12));
        UnlockRelay = DigitValue(DataChar(13));
        HDVersion = TrimText(AnsiToStr(DataView(14, 15)));
        SoftVersion = TrimText(AnsiToStr(DataView(29, 8)));
        Modal = TrimText(AnsiToStr(DataView(37, 10)));
    } catch (const DecodeError &) {
    }

    // Serial is rebuilt as 2 + 2 + 6 characters from positions 47 to 54, the same layout that
    // TDeviceCmd_32_S writes. If any part is not decimal, Serial is left empty rather than partly
    // filled.
    const QString serial = IntToZeroStr(DigitValue(DataChar(47)), 2) +
                           IntToZeroStr(DigitValue(DataChar(48)), 2) + AnsiToStr(DataView(49, 6));
    Serial = AllDecimal(serial) ? serial : QString();

    if (withVoltages) {
        // Worked example: bytes 0x05 and 0x10 give 656 steps, and 656 * 57/2048 = 18.2578125, plus
        // 4.4, is 22.6578125 V.
        StandbyVoltage = RawVoltage(DataByte(55), DataByte(56)) * VoltStep + 4.4;
        WorkVoltage = RawVoltage(DataByte(57), DataByte(58)) * VoltStep + 5.3;
        // A working voltage above the standby voltage is replaced by standby minus 0.5, so standby
        // 12.0 with work 12.3 becomes 12.0 and 11.5.
        if (StandbyVoltage < WorkVoltage)
            WorkVoltage = StandbyVoltage - 0.5;
        RingNum = DigitValue(DataChar(59));
    } else {
        // Here RingNum keeps its initial value, because position 59 is not part of a 54-byte
        // reply.
        StandbyVoltage = -1;
        WorkVoltage = -1;
    }
}

void TDeviceCmd_32_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    // The check comes first because QString::toInt on the slices below would turn non-digits
    // silently into 0.
    if (Serial.size() != 10 || !AllDecimal(Serial))
        throw EncodeError("serial number must be 10 digits");
    QByteArray d;
    d.append(ParamVer);
    // For "0123456789" the data is ParamVer, DigitChar(1), DigitChar(23) and then the text
    // "456789", 9 bytes in all.
    d.append(DigitChar(Serial.mid(0, 2).toInt()));
    d.append(DigitChar(Serial.mid(2, 2).toInt()));
    d.append(StrToAnsi(Serial.mid(4, 6)));
    CmdData = d;
}

void TDeviceCmd_37_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_37_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    ParamVer = DataChar(1);
    Modal = TrimText(AnsiToStr(DataView(2, 10)));
}

void TDeviceCmd_38_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_39_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_39_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    // The three counters fill positions 32 to 35, 36 to 39 and 40 to 43, so the last one ends
    // exactly at the required length.
    RequireDataLength(43);
    ParamVer = DataChar(1);
    CardMemory = DigitValue(DataChar(2));
    DoorplateMode = DigitValue(DataChar(3));
    DSIMTalking = DigitValue(DataChar(4));
    DSNTTalking = DigitValue(DataChar(5));
    ToneSelect = DigitValue(DataChar(6));
    ToneVoluem = DigitValue(DataChar(7));
    DateMode = DigitValue(DataChar(8));
    TimeMode = DigitValue(DataChar(9));
    NameListDisplayMode = DigitValue(DataChar(10));
    WorkingMode = DigitValue(DataChar(11));
    DisplayMode = DigitValue(DataChar(12));
    const char addr = DataChar(13);
    // The character '4' at position 13 becomes "00"; any other character becomes its digit value
    // written as two characters.
    MRAddr = addr == '4' ? QByteArray("00") : IntToZeroAnsi(DigitValue(addr), 2);
    Language = DigitValue(DataChar(14));
    Unlockcode1 = DataBytes(15, 4);
    InputMode = DataBytes(19, 8);
    RoomTableMode = DigitValue(DataChar(27));
    Unlockcode2 = DataBytes(28, 4);
    // No try block surrounds these fields, unlike the 0x31 reply, so a single bad counter makes
    // DoParse throw.
    TotalCallCount = DecimalField(DataView(32, 4));
    SuccCallCount = DecimalField(DataView(36, 4));
    UnLockCount = DecimalField(DataView(40, 4));
}

void TDeviceCmd_40_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    // Date and time come from one QDateTime, so the day and the minute that are sent always belong
    // to the same instant.
    const QDateTime now = ClockTime.isValid() ? ClockTime : QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    QByteArray d;
    d.append(ParamVer);
    d.append(FieldDigit(CardMemory, "CardMemory"));
    d.append(FieldDigit(DoorplateMode, "DoorplateMode"));
    d.append(FieldDigit(DSIMTalking, "DSIMTalking"));
    d.append(FieldDigit(DSNTTalking, "DSNTTalking"));
    // Tones 10..12 and volumes 10..15 travel as the bytes after '9'.
    d.append(FieldDigit(ToneSelect, "ToneSelect", 12));
    d.append(FieldDigit(ToneVoluem, "ToneVoluem", 15));
    d.append(FieldDigit(DateMode, "DateMode"));
    d.append(FieldDigit(TimeMode, "TimeMode"));
    d.append(FieldDigit(NameListDisplayMode, "NameListDisplayMode"));
    d.append(FieldDigit(WorkingMode, "WorkingMode"));
    d.append(FieldDigit(DisplayMode, "DisplayMode"));
    // For example, the year 2025 is sent as 25 in a single digit-pair byte.
    d.append(IntToDigitPairs(date.year() - 2000, 1));
    d.append(IntToDigitPairs(date.month(), 1));
    d.append(IntToDigitPairs(date.day(), 1));
    d.append(IntToDigitPairs(time.hour(), 1));
    d.append(IntToDigitPairs(time.minute(), 1));
    d.append(DigitChar(date.dayOfWeek() % 7)); // Monday 1 .. Sunday 7 -> Sunday 0
    d.append(FixedText(UnlockCode1, 4, "unlock code 1"));
    d.append(FixedText(InputMode, 8, "input mode"));
    d.append(FieldDigit(RoomTableMode, "RoomTableMode"));
    d.append(FixedText(UnlockCode2, 4, "unlock code 2"));
    // 35 data bytes: ParamVer, 11 options, 5 date and time bytes, the weekday, 4 + 8 code bytes,
    // the room-table mode and 4 more code bytes.
    CmdData = d;
}
