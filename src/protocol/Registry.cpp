/*
 * Fills a command manager with every request and reply class of the door-station protocol, keyed
 * by direction and frame code. ParseFrame can turn a received frame into an object only when its
 * code has an "R" entry here. Codes listed only under "S" are sent, but no class decodes a reply
 * to them, so ParseFrame returns nothing with an empty reason. Registration order carries no
 * meaning beyond grouping, except that a class's first entry fixes its code.
 */
#include "protocol/CallTableCmds.h"
#include "protocol/CardCmds.h"
#include "protocol/DeviceCmd.h"
#include "protocol/DiagCmds.h"
#include "protocol/InfoCmds.h"
#include "protocol/NameListCmds.h"

// Every command class of the system, in protocol order. Request classes are
// registered under "S", reply classes under "R"; the first entry of a class
// gives its code.
void RegisterDeviceCmds(TDeviceCmdManager &m)
{
    // Information and parameters.
    m.AddCmdClass<TDeviceCmd_30_S>("S", 0x30);
    m.AddCmdClass<TDeviceCmd_31_S>("S", 0x31);
    // In this group only 0x31, 0x34, 0x36, 0x37 and 0x39 have reply classes. 0x30, 0x32, 0x33,
    // 0x35, 0x38 and 0x40 are registered for sending only.
    m.AddCmdClass<TDeviceCmd_31_R>("R", 0x31);
    m.AddCmdClass<TDeviceCmd_32_S>("S", 0x32);

    // Name list and tags.
    m.AddCmdClass<TDeviceCmd_33_S>("S", 0x33);
    m.AddCmdClass<TDeviceCmd_34_S>("S", 0x34);
    m.AddCmdClass<TDeviceCmd_34_R>("R", 0x34);
    m.AddCmdClass<TDeviceCmd_35_S>("S", 0x35);
    m.AddCmdClass<TDeviceCmd_36_S>("S", 0x36);
    m.AddCmdClass<TDeviceCmd_36_R>("R", 0x36);

    m.AddCmdClass<TDeviceCmd_37_S>("S", 0x37);
    m.AddCmdClass<TDeviceCmd_37_R>("R", 0x37);
    m.AddCmdClass<TDeviceCmd_38_S>("S", 0x38);
    m.AddCmdClass<TDeviceCmd_39_S>("S", 0x39);
    m.AddCmdClass<TDeviceCmd_39_R>("R", 0x39);
    // The digits in each class name are the hex code, so 0x40 directly follows 0x39.
    m.AddCmdClass<TDeviceCmd_40_S>("S", 0x40);

    // Call table.
    m.AddCmdClass<TDeviceCmd_82_S>("S", 0x82);
    m.AddCmdClass<TDeviceCmd_83_S>("S", 0x83);
    m.AddCmdClass<TDeviceCmd_83_R>("R", 0x83);
    m.AddCmdClass<TDeviceCmd_84_S>("S", 0x84);
    m.AddCmdClass<TDeviceCmd_84_R>("R", 0x84);
    m.AddCmdClass<TDeviceCmd_85_S>("S", 0x85);

    // Bus diagnostics and trace.
    m.AddCmdClass<TDeviceCmd_90_S>("S", 0x90);
    // 0x91 is TraceRecordCode: it has a reply class but no request, and the PC never acknowledges
    // it.
    m.AddCmdClass<TDeviceCmd_91_R>("R", 0x91);
    m.AddCmdClass<TDeviceCmd_92_S>("S", 0x92);
    m.AddCmdClass<TDeviceCmd_93_S>("S", 0x93);
    m.AddCmdClass<TDeviceCmd_94_S>("S", 0x94);
    m.AddCmdClass<TDeviceCmd_95_S>("S", 0x95);
    m.AddCmdClass<TDeviceCmd_95_R>("R", 0x95);
    m.AddCmdClass<TDeviceCmd_96_S>("S", 0x96);
    m.AddCmdClass<TDeviceCmd_96_R>("R", 0x96);
    m.AddCmdClass<TDeviceCmd_97_S>("S", 0x97);
    m.AddCmdClass<TDeviceCmd_97_R>("R", 0x97);

    // Access cards.
    m.AddCmdClass<TDeviceCmd_C0_S>("S", 0xC0);
    // From 0xC0 to 0xC9 every code has both a request and a reply class. The acknowledgement codes
    // 0xB0 and 0xB1 have no class at all; IsDeviceAck and PcAckFrame handle them.
    m.AddCmdClass<TDeviceCmd_C0_R>("R", 0xC0);
    m.AddCmdClass<TDeviceCmd_C1_S>("S", 0xC1);
    m.AddCmdClass<TDeviceCmd_C1_R>("R", 0xC1);
    m.AddCmdClass<TDeviceCmd_C2_S>("S", 0xC2);
    m.AddCmdClass<TDeviceCmd_C2_R>("R", 0xC2);
    m.AddCmdClass<TDeviceCmd_C3_S>("S", 0xC3);
    m.AddCmdClass<TDeviceCmd_C3_R>("R", 0xC3);
    m.AddCmdClass<TDeviceCmd_C4_S>("S", 0xC4);
    m.AddCmdClass<TDeviceCmd_C4_R>("R", 0xC4);
    m.AddCmdClass<TDeviceCmd_C5_S>("S", 0xC5);
    m.AddCmdClass<TDeviceCmd_C5_R>("R", 0xC5);
    m.AddCmdClass<TDeviceCmd_C6_S>("S", 0xC6);
    m.AddCmdClass<TDeviceCmd_C6_R>("R", 0xC6);
    m.AddCmdClass<TDeviceCmd_C7_S>("S", 0xC7);
    m.AddCmdClass<TDeviceCmd_C7_R>("R", 0xC7);
    m.AddCmdClass<TDeviceCmd_C8_S>("S", 0xC8);
    m.AddCmdClass<TDeviceCmd_C8_R>("R", 0xC8);
    m.AddCmdClass<TDeviceCmd_C9_S>("S", 0xC9);
    m.AddCmdClass<TDeviceCmd_C9_R>("R", 0xC9);
}
