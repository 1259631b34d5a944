/*
 * Maps the objectName of each integer setting's control on the parameter pages to a pair of member
 * pointers that read and write that setting on TDevice_KSV50, plus whether the control sits on the
 * Advance page. FindParamField looks a name up in a fixed table and returns nullptr for a name it
 * does not hold.
 */
#pragma once
// The integer settings of the parameter pages by the name the tests use,
// with their control's objectName.
#include "model/DeviceData.h"

#include <QString>

// One row of the lookup table. A test can read or set the setting on a device object through get
// and set without naming the accessor.
struct ParamField {
    const char *control;
    // Member-function pointers; they are called as (device.*get)() and (device.*set)(value).
    int (TDevice_KSV50::*get)() const;
    void (TDevice_KSV50::*set)(int);
    bool advanced; // on the Advance page
};

inline const ParamField *FindParamField(const QString &control)
{
    using D = TDevice_KSV50;
    // A function-local static array, built once and alive for the whole program, so the returned
    // pointers stay valid.
    static const ParamField fields[] = {
        {"Edit_MonTime", &D::MonTime, &D::SetMonTime, false},
        {"Edit_CameraSwitchTime", &D::CamSwitchTime, &D::SetCamSwitchTime, false},
        {"Edit_WaitTime", &D::WaitTime, &D::SetWaitTime, false},
        {"Edit_TalkTime", &D::TalkTime, &D::SetTalkTime, false},
        {"Edit_UnlockTime", &D::UnLockTime, &D::SetUnLockTime, false},
        {"CB_MonSpeak", &D::MonSpeak, &D::SetMonSpeak, false},
        {"CB_MonUnlock", &D::MonUnLock, &D::SetMonUnLock, false},
        {"CB_UnlockRelay", &D::UnLockRelay, &D::SetUnLockRelay, false},
        {"CB_RingNum", &D::RingNum, &D::SetRingNum, false},
        {"CB_CardMemory", &D::CardMemory, &D::SetCardMemory, true},
        {"CB_DoorplateMode", &D::DoorplateMode, &D::SetDoorplateMode, true},
        {"CB_DSIMTalking", &D::DSIMTalking, &D::SetDSIMTalking, true},
        {"CB_DSNTTalking", &D::DSNTTalking, &D::SetDSNTTalking, true},
        {"CB_ToneSelect", &D::ToneSelect, &D::SetToneSelect, true},
        {"Edit_ToneVolume", &D::ToneVoluem, &D::SetToneVoluem, true},
        {"CB_DateMode", &D::DateMode, &D::SetDateMode, true},
        {"CB_TimeMode", &D::TimeMode, &D::SetTimeMode, true},
        {"CB_NameListDisplayMode", &D::NameListDisplayMode, &D::SetNameListDisplayMode, true},
        {"CB_WorkingMode", &D::WorkingMode, &D::SetWorkingMode, true},
        {"CB_DisplayMode", &D::DisplayMode, &D::SetDisplayMode, true},
        {"Edit_RoomTableMode", &D::RoomTableMode, &D::SetRoomTableMode, true},
    };
    // A linear search with an exact, case-sensitive comparison; the first matching row wins.
    for (const ParamField &f : fields) {
        if (control == QLatin1String(f.control))
            return &f;
    }
    return nullptr;
}
