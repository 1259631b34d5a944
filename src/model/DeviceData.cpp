/*
 * Gives a door station record its default values and takes over name lists and call tables. The
 * constructor clears the card count and access flag, which Init keeps, and then runs Init. Init
 * restores parameters, tags, reported identity, voltages, counters, the device file name and both
 * lists.
 */
#include "model/DeviceData.h"

TDevice_KSV50::TDevice_KSV50()
{
    FCardCount = 0;
    FHaveAccess = false;
    Init();
}

void TDevice_KSV50::Init()
{
    FMonTime = 30;
    FCamSwitchTime = 40;
    FProjectName.clear();
    FDeviceName.clear();
    FUnLockTime = 5;
    FWaitTime = 30;
    FTalkTime = 90;
    FMonSpeak = 1;
    FMonUnLock = 1;
    FSoftVersion.clear();
    FSerial.clear();
    FHDVersion.clear();
    FDeviceFile.clear();
    FNameList.clear();
    FUnLockRelay = 0;
    // -1 falls under the "not above 0" rule, so both voltages read as unknown until measured.
    FStandbyVoltage = -1.0;
    FWorkVoltage = -1.0;
    FRingNum = 1;
    FDSNTTalking = 0;
    FNameListDisplayMode = 0;
    FDoorplateMode = 0;
    FDisplayMode = 0;
    FDateMode = 0;
    FToneVoluem = 8;
    FDSIMTalking = 0;
    FWorkingMode = 0;
    FToneSelect = 3;
    FTimeMode = 0;
    FCardMemory = 0;
    FLanguage = 0;
    FRoomTableMode = 0;
    FSuccCallCount = 0;
    FUnlockcode2.clear();
    FTotalCallCount = 0;
    FUnlockcode1.clear();
    FMRAddr = QByteArrayLiteral("00");
    FUnLockCount = 0;
    FInputMode = QByteArrayLiteral("22232222");
    FCallTableList.clear();
}

void TDevice_KSV50::SetNameList(QList<TNameListItem> &aList)
{
    // The list is moved in, and the clear that follows leaves the caller's list empty whatever
    // state the move left it in.
    FNameList = std::move(aList);
    aList.clear();
}

void TDevice_KSV50::SetCallTableList(QList<TCallTableItem> &aList)
{
    FCallTableList = std::move(aList);
    aList.clear();
}
