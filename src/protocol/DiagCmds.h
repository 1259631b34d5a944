#pragma once
// Bus diagnostics (indoor monitors online, their voltages) and the bus trace.
#include "protocol/DeviceCmd.h"

#include <QTime>

// Address byte of a monitor: 0x30 + address, with address 32 sent as 0, so
// callers may give either. Throws EncodeError for an address that does not
// fit the byte (below 0 or above 207).
char MonitorAddrByte(int addr);

// Start the bus trace: ParamVer only.
class TDeviceCmd_90_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_90_S() : TBaseDeviceCmd(typeid(TDeviceCmd_90_S)) {}
    void DoPacking() override;
};

// Trace record, sent by the door station unasked for every transfer it sees.
// With fewer than 5 data bytes the texts stay empty and TransSucc 0.
// ParamVer is not taken from the record.
class TDeviceCmd_91_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_91_R() : TBaseDeviceCmd(typeid(TDeviceCmd_91_R)) {}
    int TransSucc = 0; // raw byte; 0x30 ("0") means the transfer succeeded
    QString SrcAddr;   // 2 hex digits
    QString DestAddr;  // 2 hex digits
    QString TransCode; // 2 hex digits
    QString TransData; // hex text of the rest
    QTime CmdTime;     // the PC's time of day when the record was decoded
    void DoParse() override;
};

// Stop the bus trace: ParamVer only.
class TDeviceCmd_92_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_92_S() : TBaseDeviceCmd(typeid(TDeviceCmd_92_S)) {}
    void DoPacking() override;
};

// No data at all.
class TDeviceCmd_93_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_93_S() : TBaseDeviceCmd(typeid(TDeviceCmd_93_S)) {}
    void DoPacking() override;
};

// No data at all.
class TDeviceCmd_94_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_94_S() : TBaseDeviceCmd(typeid(TDeviceCmd_94_S)) {}
    void DoPacking() override;
};

// Is the monitor at DAddr online? ParamVer, address byte.
class TDeviceCmd_95_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_95_S() : TBaseDeviceCmd(typeid(TDeviceCmd_95_S)) {}
    int DAddr = 0;
    void DoPacking() override;
    // The reply echoes the monitor address.
    TReplyMatcher ReplyMatcher() const override { return EchoMatcher(2, 2, 1); }
};

// Monitor online: DAddr = byte 2 - 0x30; Online when byte 3 is "0".
// Rejected when shorter than 3 bytes.
class TDeviceCmd_95_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_95_R() : TBaseDeviceCmd(typeid(TDeviceCmd_95_R)) {}
    int DAddr = 0;
    bool Online = false;
    void DoParse() override;
};

// Online map of all addresses: ParamVer only.
class TDeviceCmd_96_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_96_S() : TBaseDeviceCmd(typeid(TDeviceCmd_96_S)) {}
    void DoPacking() override;
};

// Online map: data bytes 2 to 33, one per address. Rejected when shorter
// than 33 bytes.
class TDeviceCmd_96_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_96_R() : TBaseDeviceCmd(typeid(TDeviceCmd_96_R)) {}
    QByteArray Onlines;
    void DoParse() override;
};

// Voltages of the monitor at DAddr: ParamVer, address byte.
class TDeviceCmd_97_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_97_S() : TBaseDeviceCmd(typeid(TDeviceCmd_97_S)) {}
    int DAddr = 0;
    void DoPacking() override;
    // The reply echoes the monitor address.
    TReplyMatcher ReplyMatcher() const override { return EchoMatcher(2, 2, 1); }
};

// Monitor voltages: bytes 3-4 the raw standby, 5-6 the raw working voltage;
// all four 0x80 means the monitor is offline. Rejected when shorter than 6
// bytes.
class TDeviceCmd_97_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_97_R() : TBaseDeviceCmd(typeid(TDeviceCmd_97_R)) {}
    int DAddr = 0;
    bool Online = false;
    double StandByVoltage = 0; // volts, 2 decimals
    double WorkVoltage = 0;
    void DoParse() override;
};
