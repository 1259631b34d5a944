#pragma once
// Commands that read the door station's identity, parameters, voltages and
// model text, and write its basic and advanced parameters.
#include "protocol/DeviceCmd.h"

#include <QDateTime>

// Write basic parameters (the caller sets ParamVer '1'). 14 data bytes.
class TDeviceCmd_30_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_30_S() : TBaseDeviceCmd(typeid(TDeviceCmd_30_S)) {}
    int UnlockTime = 0;
    int MonTime = 0;
    int CameraSwitchTime = 0;
    int WaitTime = 0;
    int TalkTime = 0;
    int MonSpeak = 0;
    int MonUnLock = 0;
    int UnlockRelay = 0;
    int RingNum = 0;
    // Throws EncodeError for a time that does not fit its digit pairs or an
    // option outside 0..9.
    void DoPacking() override;
};

// Read identity, basic parameters and voltages: ParamVer only.
class TDeviceCmd_31_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_31_S() : TBaseDeviceCmd(typeid(TDeviceCmd_31_S)) {}
    void DoPacking() override;
};

// Identity, basic parameters and voltages: 59 data bytes with ParamVer '1',
// 54 otherwise. A shorter reply is rejected.
class TDeviceCmd_31_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_31_R() : TBaseDeviceCmd(typeid(TDeviceCmd_31_R)) {}
    int MonTime = 0;
    int CameraSwitchTime = 0;
    int WaitTime = 0;
    int TalkTime = 0;
    int UnlockTime = 0;
    int MonSpeak = 0;
    int MonUnLock = 0;
    int UnlockRelay = 0;
    int RingNum = 0;
    QString HDVersion;
    QString SoftVersion;
    QString Modal;
    QString Serial;
    double StandbyVoltage = 0; // volts; -1 when the device does not report it
    double WorkVoltage = 0;
    void DoParse() override;
};

// Write the serial number (10 digits). 9 data bytes.
class TDeviceCmd_32_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_32_S() : TBaseDeviceCmd(typeid(TDeviceCmd_32_S)) {}
    QString Serial;
    // Throws EncodeError unless Serial is 10 decimal digits.
    void DoPacking() override;
};

// Read the model text: ParamVer only. Its frame is the device-type query.
class TDeviceCmd_37_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_37_S() : TBaseDeviceCmd(typeid(TDeviceCmd_37_S)) {}
    void DoPacking() override;
};

// Model text: data positions 2 to 11, trimmed. At least 11 data bytes.
class TDeviceCmd_37_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_37_R() : TBaseDeviceCmd(typeid(TDeviceCmd_37_R)) {}
    QString Modal;
    void DoParse() override;
};

// ParamVer only; the device sends no reply class for it.
class TDeviceCmd_38_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_38_S() : TBaseDeviceCmd(typeid(TDeviceCmd_38_S)) {}
    void DoPacking() override;
};

// Read advanced parameters and counters: ParamVer only.
class TDeviceCmd_39_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_39_S() : TBaseDeviceCmd(typeid(TDeviceCmd_39_S)) {}
    void DoPacking() override;
};

// Advanced parameters and counters: 43 data bytes. A shorter reply, or a
// counter that is not four decimal digits, is rejected.
class TDeviceCmd_39_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_39_R() : TBaseDeviceCmd(typeid(TDeviceCmd_39_R)) {}
    int CardMemory = 0;
    int DoorplateMode = 0;
    int DSIMTalking = 0;
    int DSNTTalking = 0;
    int ToneSelect = 0;
    int ToneVoluem = 0;
    int DateMode = 0;
    int TimeMode = 0;
    int NameListDisplayMode = 0;
    int WorkingMode = 0;
    int DisplayMode = 0;
    QByteArray MRAddr; // two digits, the door station's own address
    int Language = 0;
    QByteArray Unlockcode1;
    QByteArray Unlockcode2;
    QByteArray InputMode;
    int RoomTableMode = 0;
    int TotalCallCount = 0;
    int SuccCallCount = 0;
    int UnLockCount = 0;
    void DoParse() override;
};

// Write advanced parameters and set the door station's clock (the caller sets
// ParamVer '1'). 35 data bytes.
class TDeviceCmd_40_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_40_S() : TBaseDeviceCmd(typeid(TDeviceCmd_40_S)) {}
    int CardMemory = 0;
    int DoorplateMode = 0;
    int DSIMTalking = 0;
    int DSNTTalking = 0;
    int ToneSelect = 0;
    int ToneVoluem = 0;
    int DateMode = 0;
    int TimeMode = 0;
    int NameListDisplayMode = 0;
    int WorkingMode = 0;
    int DisplayMode = 0;
    int RoomTableMode = 0;
    QByteArray UnlockCode1; // exactly 4 characters
    QByteArray UnlockCode2; // exactly 4 characters
    QByteArray InputMode;   // exactly 8 characters
    // The clock to send; when invalid (the default) DoPacking takes the PC's
    // local time at that moment. Seconds are not sent.
    QDateTime ClockTime;
    // Throws EncodeError when an unlock code is not 4 characters or the input
    // mode not 8 (a different length would shift every field after it), or an
    // option is outside 0..9 (the tone outside 0..12, the volume outside 0..15).
    void DoPacking() override;
};
