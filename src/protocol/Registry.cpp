#include "protocol/DeviceCmd.h"
#include "protocol/InfoCmds.h"

// Every command class of the system, in protocol order. Request classes are
// registered under "S", reply classes under "R"; the first entry of a class
// gives its code.
void RegisterDeviceCmds(TDeviceCmdManager &m)
{
    // Information and parameters.
    m.AddCmdClass<TDeviceCmd_30_S>("S", 0x30);
    m.AddCmdClass<TDeviceCmd_31_S>("S", 0x31);
    m.AddCmdClass<TDeviceCmd_31_R>("R", 0x31);
    m.AddCmdClass<TDeviceCmd_32_S>("S", 0x32);

    // Name list and tags: 0x33 S; 0x34 S, R; 0x35 S; 0x36 S, R.

    m.AddCmdClass<TDeviceCmd_37_S>("S", 0x37);
    m.AddCmdClass<TDeviceCmd_37_R>("R", 0x37);
    m.AddCmdClass<TDeviceCmd_38_S>("S", 0x38);
    m.AddCmdClass<TDeviceCmd_39_S>("S", 0x39);
    m.AddCmdClass<TDeviceCmd_39_R>("R", 0x39);
    m.AddCmdClass<TDeviceCmd_40_S>("S", 0x40);

    // Call table: 0x82 S; 0x83 S, R; 0x84 S, R; 0x85 S.

    // Bus diagnostics and trace: 0x90 S; 0x91 R; 0x92 S; 0x93 S; 0x94 S;
    // 0x95 S, R; 0x96 S, R; 0x97 S, R.

    // Access cards: 0xC0 to 0xC9, S then R for each.
}
