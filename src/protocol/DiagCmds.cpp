/*
 * Builds the requests of the bus diagnostics and decodes their replies. Most requests carry only
 * ParamVer; 95 and 97 add the monitor address byte, and 93 and 94 send no data. The parsers read
 * CmdData through the checked accessors. 97_R turns the raw voltage readings into calibrated
 * volts.
 */
#include "protocol/DiagCmds.h"

#include "util/RoundFloat.h"

namespace {

// Scale of the monitors' 10-bit voltage readings: 57/2048 volt per step.
constexpr double VoltStep = 0.02783203125;

double RawVolts(quint8 high, quint8 low)
{
    // Takes the low 3 bits of high and the low 7 bits of low as one 10-bit step count. For
    // example, 0x05 and 0x10 give 5*128+16 = 656 steps, which is 18.2578125 V.
    return ((high & 0x07) * 128 + (low & 0x7F)) * VoltStep;
}

QString HexByte(quint8 b)
{
    return StrToHexText(QByteArray(1, char(b)));
}

} // namespace

char MonitorAddrByte(int addr)
{
    if (addr == 32)
        addr = 0;
    if (addr < 0 || addr > 0xFF - 0x30)
        throw EncodeError("monitor address " + std::to_string(addr) + " does not fit its byte");
    return DigitChar(addr);
}

void TDeviceCmd_90_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_91_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    // The time is set before the length check, so a short record still carries the time it was
    // decoded.
    CmdTime = QTime::currentTime();
    if (CmdData.size() < 5)
        return;
    TransSucc = DataByte(2);
    SrcAddr = HexByte(DataByte(3));
    DestAddr = HexByte(DataByte(4));
    TransCode = HexByte(DataByte(5));
    TransData = StrToHexText(DataFrom(6));
}

void TDeviceCmd_92_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_93_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData.clear();
}

void TDeviceCmd_94_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData.clear();
}

void TDeviceCmd_95_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d;
    d.append(ParamVer);
    d.append(MonitorAddrByte(DAddr));
    CmdData = d;
}

void TDeviceCmd_95_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    RequireDataLength(3);
    ParamVer = DataChar(1);
    DAddr = DigitValue(DataChar(2));
    Online = DataChar(3) == '0';
}

void TDeviceCmd_96_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_96_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    // No RequireDataLength here: DataBytes itself throws DecodeError when the data ends before
    // byte 33.
    ParamVer = DataChar(1);
    Onlines = DataBytes(2, 32);
}

void TDeviceCmd_97_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d;
    d.append(ParamVer);
    d.append(MonitorAddrByte(DAddr));
    CmdData = d;
}

void TDeviceCmd_97_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    RequireDataLength(6);
    ParamVer = DataChar(1);
    DAddr = DigitValue(DataChar(2));
    const QByteArrayView raw = DataView(3, 4);
    if (raw == QByteArrayView("\x80\x80\x80\x80")) {
        Online = false;
        return;
    }
    Online = true;
    double s = RawVolts(raw.at(0), raw.at(1));
    double w = RawVolts(raw.at(2), raw.at(3));
    // Calibration of the monitors' readings; it differs from the one of the
    // door station's own voltages.
    if (s != 0) {
        // For example, s = 18.2578125 gives 18.2578125 + 0.0115625 + 1.8 = 20.069375, stored as
        // 20.07.
        s = RoundFloat(2, s + (s - 18.2) / 5 + 1.8);
        StandByVoltage = s;
    }
    if (w != 0) {
        w = RoundFloat(2, w + (w - 17.5) / 5 + 1.7);
        WorkVoltage = w;
    }
    // A zero reading leaves its field at its previous value, so this comparison may use a default
    // of 0.
    if (StandByVoltage < WorkVoltage)
        WorkVoltage = StandByVoltage - 0.5;
}
