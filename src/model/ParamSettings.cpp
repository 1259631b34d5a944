/*
 * Builds the parameter tables that the pages and the printed configuration read. Each entry ties a
 * control name and its caption and note keys to a getter and setter of TDevice_KSV50. It also
 * holds either a numeric range or a list of option keys together with the value of the list's
 * first entry. number and list fill the unused half of the record with zeros or an empty list, and
 * IsList tests for that. Each table is a function-local static, built on the first call and then
 * returned by reference, so callers can keep the reference.
 */
#include "model/ParamSettings.h"

namespace {
using D = TDevice_KSV50;

// Two-entry lists are keyed "<prefix>0" and "<prefix>1".
QStringList pairKeys(const char *prefix)
{
    // pairKeys("Label_CardMemory_") gives "Label_CardMemory_0" and "Label_CardMemory_1"; every
    // Advance list except the tone list uses this shape.
    const QString p = QString::fromLatin1(prefix);
    return {p + u'0', p + u'1'};
}

QStringList toneKeys()
{
    // Twelve keys, "Label_ToneSelect_1" to "Label_ToneSelect_12", paired with Base 1, so tone
    // value n shows key n.
    QStringList keys;
    for (int i = 1; i <= 12; ++i)
        keys << QStringLiteral("Label_ToneSelect_%1").arg(i);
    return keys;
}

TParamSetting number(const char *control, const char *caption, const char *note, int minimum,
                     int maximum, int (D::*get)() const, void (D::*set)(int), int restore)
{
    // An empty key list marks a number, so IsList is false; Base stays 0 and is not used.
    return {control, caption, note, minimum, maximum, {}, 0, get, set, restore};
}

TParamSetting list(const char *control, const char *caption, const char *note, QStringList keys,
                   int base, int (D::*get)() const, void (D::*set)(int), int restore)
{
    // Minimum and Maximum are zero because the valid values of a list come from its keys and Base.
    return {control, caption, note, 0, 0, std::move(keys), base, get, set, restore};
}
} // namespace

QString TParamSetting::OptionKey(int value) const
{
    // Value minus Base picks the entry: for the ring list (Base 1), value 4 gives position 3,
    // "Label_CycleRing", while 0 or 5 falls outside and yields an empty key.
    const int position = value - Base;
    return position >= 0 && position < OptionKeys.size() ? OptionKeys.at(position) : QString();
}

const QList<TParamSetting> &BasicParamSettings()
{
    // For a list, Restore is a position, not a value: the ring list's 0 means value 1, ring once.
    static const QList<TParamSetting> settings{
        number("Edit_MonTime", "Label_PMonitorTiming", "Label_FMonitorTiming", 6, 600, &D::MonTime,
               &D::SetMonTime, 30),
        number("Edit_CameraSwitchTime", "Label_PCameraSwitchTiming", "Label_FCameraSwitchTiming", 6,
               600, &D::CamSwitchTime, &D::SetCamSwitchTime, 40),
        number("Edit_WaitTime", "Label_PWaitTiming", "Label_FWaitTiming", 10, 600, &D::WaitTime,
               &D::SetWaitTime, 30),
        number("Edit_TalkTime", "Label_PTalkTiming", "Label_FTalkTiming", 10, 600, &D::TalkTime,
               &D::SetTalkTime, 90),
        number("Edit_UnlockTime", "Label_PUnLockTiming", "Label_FUnLockTiming", 1, 99,
               &D::UnLockTime, &D::SetUnLockTime, 5),
        list("CB_MonSpeak", "Label_PMonSpeak", "Label_FMonSpeak",
             {"Label_Disabled", "Label_Enabled"}, 0, &D::MonSpeak, &D::SetMonSpeak, 1),
        list("CB_MonUnlock", "Label_PMonUnlock", "Label_FMonUnlock",
             {"Label_Disable", "Label_Enable", "Label_EnableAndClose", "Label_EnableAndCloseIn5s"},
             0, &D::MonUnLock, &D::SetMonUnLock, 1),
        list("CB_UnlockRelay", "Label_PUnLockRelay", "Label_FUnLockRelay",
             {"Label_NormallyOpen", "Label_NormallyClose"}, 0, &D::UnLockRelay, &D::SetUnLockRelay,
             0),
        // Ring numbers count from one.
        list("CB_RingNum", "Label_PRingNumbers", "Label_FRingNumbers",
             {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"}, 1,
             &D::RingNum, &D::SetRingNum, 0),
    };
    return settings;
}

const QList<TParamSetting> &AdvParamSettings()
{
    // The tone's Restore of 2 is position 2, which with Base 1 is tone 3.
    static const QList<TParamSetting> settings{
        list("CB_CardMemory", "Label_PCardMemory", "Label_FCardMemory",
             pairKeys("Label_CardMemory_"), 0, &D::CardMemory, &D::SetCardMemory, 0),
        list("CB_DoorplateMode", "Label_PDoorplateMode", "Label_FDoorplateMode",
             pairKeys("Label_DoorplateMode_"), 0, &D::DoorplateMode, &D::SetDoorplateMode, 0),
        list("CB_DSIMTalking", "Label_PDSIMTalking", "Label_FDSIMTalking",
             pairKeys("Label_DSIMTalking_"), 0, &D::DSIMTalking, &D::SetDSIMTalking, 0),
        list("CB_DSNTTalking", "Label_PDSNTTalking", "Label_FDSNTTalking",
             pairKeys("Label_DSNTTalking_"), 0, &D::DSNTTalking, &D::SetDSNTTalking, 0),
        // Tones count from one; the factory tone is 3.
        list("CB_ToneSelect", "Label_PToneSelect", "Label_FToneSelect", toneKeys(), 1,
             &D::ToneSelect, &D::SetToneSelect, 2),
        number("Edit_ToneVolume", "Label_PToneVolume", "Label_FToneVolume", 1, 15, &D::ToneVoluem,
               &D::SetToneVoluem, 8),
        list("CB_DateMode", "Label_PDateMode", "Label_FDateMode", pairKeys("Label_DateMode_"), 0,
             &D::DateMode, &D::SetDateMode, 0),
        list("CB_TimeMode", "Label_PTimeMode", "Label_FTimeMode", pairKeys("Label_TimeMode_"), 0,
             &D::TimeMode, &D::SetTimeMode, 0),
        list("CB_NameListDisplayMode", "Label_PNameListDisplayMode", "Label_FNameListDisplayMode",
             pairKeys("Label_NameListDisplayMode_"), 0, &D::NameListDisplayMode,
             &D::SetNameListDisplayMode, 0),
        list("CB_WorkingMode", "Label_PWorkingMode", "Label_FWorkingMode",
             pairKeys("Label_WorkingMode_"), 0, &D::WorkingMode, &D::SetWorkingMode, 0),
        list("CB_DisplayMode", "Label_PDisplayMode", "Label_FDisplayMode",
             pairKeys("Label_DisplayMode_"), 0, &D::DisplayMode, &D::SetDisplayMode, 0),
    };
    return settings;
}

const TParamSetting &RoomTableModeSetting()
{
    // Kept apart from the two page tables; with Base 0, its two modes take the values 0 and 1.
    static const TParamSetting setting =
        list("Edit_RoomTableMode", "Label_PRoomTableMode", "Label_FRoomTableMode",
             {"Label_RoomTableMode1", "Label_RoomTableMode2"}, 0, &D::RoomTableMode,
             &D::SetRoomTableMode, 0);
    return setting;
}

QString DeviceLanguageKey(int code)
{
    // Codes outside 1..13 fall back to 1, so both 0 and 14 give "Label_Language1".
    return QStringLiteral("Label_Language%1").arg(code >= 1 && code <= 13 ? code : 1);
}
