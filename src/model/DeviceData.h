#pragma once
#include "model/CardList.h"
#include "model/DeviceItems.h"
#include "protocol/CallTableItem.h"
#include "util/SafeFile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Base of the device records.
class TBaseDeviceItem {
public:
    virtual ~TBaseDeviceItem() = default;

    bool DataChanged() const { return FDataChanged; }
    void SetDataChanged(bool value) { FDataChanged = value; }

protected:
    TBaseDeviceItem() = default;
    TBaseDeviceItem(const TBaseDeviceItem &) = default;
    TBaseDeviceItem &operator=(const TBaseDeviceItem &) = default;

private:
    bool FDataChanged = false;
};

// The in-memory record of one door station: identity, voltages, parameters,
// installer tags, card summary, name list and call table. The record owns its
// lists and their items by value.
//
// File errors are thrown, never shown here:
// - device file: KeyedError("APP_InvalidFile") when the content is not a valid
//   device file (not well-formed, beyond the bounds of XmlLimits, larger than
//   MaxFileSize, a missing element, another device type, an integer attribute
//   missing or not decimal); when the XML reader refused the document, the
//   file name and the reason follow the text;
// - card file: KeyedError("APP_InvalidFile") when Root or AccessControl is
//   missing; TextError for malformed XML, a missing attribute or a file larger
//   than MaxFileSize;
// - both: TextError when the system cannot read or write the file.
// Every TextError reads "<file>\n<reason>".
class TDevice_KSV50 : public TBaseDeviceItem {
public:
    TDevice_KSV50();

    // Largest device or card file that is read.
    static constexpr qint64 MaxFileSize = 16 * 1024 * 1024;

    // Restores the defaults of the edited data. Model, CardCount, HaveAccess,
    // MCard_Add and MCard_Del describe the device last seen and are kept.
    void Init();

    // monitor timing, 6..600 s
    int MonTime() const { return FMonTime; }
    void SetMonTime(int value) { FMonTime = value; }
    // camera switch timing, 6..600 s
    int CamSwitchTime() const { return FCamSwitchTime; }
    void SetCamSwitchTime(int value) { FCamSwitchTime = value; }
    // installer tag "Project Name", at most 20 characters
    const QString &ProjectName() const { return FProjectName; }
    void SetProjectName(const QString &value) { FProjectName = value; }
    // installer tag shown as "Block Name", at most 20 characters
    const QString &DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &value) { FDeviceName = value; }
    // how long the door stays open, 1..99 s
    int UnLockTime() const { return FUnLockTime; }
    void SetUnLockTime(int value) { FUnLockTime = value; }
    // wait and ring time of the called monitor, 10..600 s
    int WaitTime() const { return FWaitTime; }
    void SetWaitTime(int value) { FWaitTime = value; }
    // limit of a conversation, 10..600 s
    int TalkTime() const { return FTalkTime; }
    void SetTalkTime(int value) { FTalkTime = value; }
    // monitor may speak while monitoring: 0 disabled, 1 enabled
    int MonSpeak() const { return FMonSpeak; }
    void SetMonSpeak(int value) { FMonSpeak = value; }
    // monitor may unlock while monitoring: 0 disable, 1 enable, 2 enable and close, 3 enable and
    // close in 5 s
    int MonUnLock() const { return FMonUnLock; }
    void SetMonUnLock(int value) { FMonUnLock = value; }
    // software version as reported
    const QString &SoftVersion() const { return FSoftVersion; }
    void SetSoftVersion(const QString &value) { FSoftVersion = value; }
    // model text as reported; survives Init
    const QString &Model() const { return FModel; }
    void SetModel(const QString &value) { FModel = value; }
    // serial number as reported
    const QString &Serial() const { return FSerial; }
    void SetSerial(const QString &value) { FSerial = value; }
    // hardware version as reported
    const QString &HDVersion() const { return FHDVersion; }
    void SetHDVersion(const QString &value) { FHDVersion = value; }
    // relay contact: 0 normally open, 1 normally closed
    int UnLockRelay() const { return FUnLockRelay; }
    void SetUnLockRelay(int value) { FUnLockRelay = value; }
    // user cards stored in the device; survives Init
    int CardCount() const { return FCardCount; }
    void SetCardCount(int value) { FCardCount = value; }
    // the device supports access control; survives Init
    bool HaveAccess() const { return FHaveAccess; }
    void SetHaveAccess(bool value) { FHaveAccess = value; }
    // master card for deleting cards; survives Init
    const QString &MCard_Del() const { return FMCard_Del; }
    void SetMCard_Del(const QString &value) { FMCard_Del = value; }
    // master card for adding cards; survives Init
    const QString &MCard_Add() const { return FMCard_Add; }
    void SetMCard_Add(const QString &value) { FMCard_Add = value; }
    // measured standby voltage; not above 0 means unknown
    double StandbyVoltage() const { return FStandbyVoltage; }
    void SetStandbyVoltage(double value) { FStandbyVoltage = value; }
    // measured working voltage; not above 0 means unknown
    double WorkVoltage() const { return FWorkVoltage; }
    void SetWorkVoltage(double value) { FWorkVoltage = value; }
    // rings of the called monitor: 1 once, 2 twice, 3 thrice, 4 cycle
    int RingNum() const { return FRingNum; }
    void SetRingNum(int value) { FRingNum = value; }
    // DS-NT talking: 0 voice switch, 1 normal
    int DSNTTalking() const { return FDSNTTalking; }
    void SetDSNTTalking(int value) { FDSNTTalking = value; }
    // 0 names as updated by the simulator, 1 as downloaded by this tool
    int NameListDisplayMode() const { return FNameListDisplayMode; }
    void SetNameListDisplayMode(int value) { FNameListDisplayMode = value; }
    // 0 call after two keys, 1 after two keys and "#"
    int DoorplateMode() const { return FDoorplateMode; }
    void SetDoorplateMode(int value) { FDoorplateMode = value; }
    // during call and talk: 0 visitor's own image, 1 icon screen
    int DisplayMode() const { return FDisplayMode; }
    void SetDisplayMode(int value) { FDisplayMode = value; }
    // 0 day-month-year, 1 month-day-year
    int DateMode() const { return FDateMode; }
    void SetDateMode(int value) { FDateMode = value; }
    // tone volume 1..15
    int ToneVoluem() const { return FToneVoluem; }
    void SetToneVoluem(int value) { FToneVoluem = value; }
    // DS-IM talking: 0 voice switch, 1 normal
    int DSIMTalking() const { return FDSIMTalking; }
    void SetDSIMTalking(int value) { FDSIMTalking = value; }
    // 0 system type, 1 single-household type
    int WorkingMode() const { return FWorkingMode; }
    void SetWorkingMode(int value) { FWorkingMode = value; }
    // ring tone 1..12
    int ToneSelect() const { return FToneSelect; }
    void SetToneSelect(int value) { FToneSelect = value; }
    // 0 24-hour, 1 12-hour
    int TimeMode() const { return FTimeMode; }
    void SetTimeMode(int value) { FTimeMode = value; }
    // cards stored 0 in the door station, 1 in the ZQ-KTR
    int CardMemory() const { return FCardMemory; }
    void SetCardMemory(int value) { FCardMemory = value; }
    // device interface language 1..13; anything else shows as English
    int Language() const { return FLanguage; }
    void SetLanguage(int value) { FLanguage = value; }
    // 0 room table and default rule, 1 room table only
    int RoomTableMode() const { return FRoomTableMode; }
    void SetRoomTableMode(int value) { FRoomTableMode = value; }
    // device counter of successful calls
    int SuccCallCount() const { return FSuccCallCount; }
    void SetSuccCallCount(int value) { FSuccCallCount = value; }
    // unlock code 2 (8-bit text)
    const QByteArray &Unlockcode2() const { return FUnlockcode2; }
    void SetUnlockcode2(const QByteArray &value) { FUnlockcode2 = value; }
    // device counter of all calls
    int TotalCallCount() const { return FTotalCallCount; }
    void SetTotalCallCount(int value) { FTotalCallCount = value; }
    // unlock code 1 (8-bit text)
    const QByteArray &Unlockcode1() const { return FUnlockcode1; }
    void SetUnlockcode1(const QByteArray &value) { FUnlockcode1 = value; }
    // the door station's own bus address as reported
    const QByteArray &MRAddr() const { return FMRAddr; }
    void SetMRAddr(const QByteArray &value) { FMRAddr = value; }
    // device counter of door openings
    int UnLockCount() const { return FUnLockCount; }
    void SetUnLockCount(int value) { FUnLockCount = value; }
    // input mode, a string of digit characters
    const QByteArray &InputMode() const { return FInputMode; }
    void SetInputMode(const QByteArray &value) { FInputMode = value; }

    // Full path of the device file last loaded or saved; empty when unnamed.
    const QString &DeviceFile() const { return FDeviceFile; }
    const QList<TNameListItem> &NameList() const { return FNameList; }
    const QList<TCallTableItem> &CallTableList() const { return FCallTableList; }

    // Replaces the name list by the items of aList, in their order, and leaves
    // aList empty.
    void SetNameList(QList<TNameListItem> &aList);
    // The same for the call table.
    void SetCallTableList(QList<TCallTableItem> &aList);

    // Writes the device file atomically: on failure (TextError) the former file
    // and DeviceFile are unchanged. On success DeviceFile becomes FileName.
    // target says whether an output stream may be named (ksv50ctl's --out).
    void SaveToFile(const QString &FileName, TWriteTarget target = TWriteTarget::FileOnly);
    // Reads a device file into the record. A missing file changes nothing.
    // The file is checked completely before anything changes; loading does not
    // reset the record: fields the file does not carry are kept and its names
    // and call-table entries are appended.
    void LoadFromFile(const QString &FileName);
    // The same for the content of a file already in memory.
    void LoadFromBytes(const QByteArray &data, const QString &FileName);

    // Reads a card file. A missing file gives an empty list and leaves the
    // master cards alone; on any error nothing is returned or changed.
    static TCardList LoadCardList(const QString &FileName, QString &ManagerCard_Add,
                                  QString &ManagerCard_Del);
    static TCardList LoadCardListFromBytes(const QByteArray &data, const QString &FileName,
                                           QString &ManagerCard_Add, QString &ManagerCard_Del);
    // Writes a card file atomically, replacing any file of that name.
    static void SaveCardList(const TCardList &CardList, const QString &ManagerCard_Add,
                             const QString &ManagerCard_Del, const QString &FileName,
                             TWriteTarget target = TWriteTarget::FileOnly);

private:
    int FMonTime = 0;
    int FCamSwitchTime = 0;
    QString FProjectName;
    QString FDeviceName;
    int FUnLockTime = 0;
    int FWaitTime = 0;
    int FTalkTime = 0;
    int FMonSpeak = 0;
    int FMonUnLock = 0;
    QString FSoftVersion;
    QString FModel;
    QString FSerial;
    QString FHDVersion;
    QString FDeviceFile;
    QList<TNameListItem> FNameList;
    int FUnLockRelay = 0;
    int FCardCount = 0;
    bool FHaveAccess = false;
    QString FMCard_Del;
    QString FMCard_Add;
    double FStandbyVoltage = 0.0;
    double FWorkVoltage = 0.0;
    int FRingNum = 0;
    int FDSNTTalking = 0;
    int FNameListDisplayMode = 0;
    int FDoorplateMode = 0;
    int FDisplayMode = 0;
    int FDateMode = 0;
    int FToneVoluem = 0;
    int FDSIMTalking = 0;
    int FWorkingMode = 0;
    int FToneSelect = 0;
    int FTimeMode = 0;
    int FCardMemory = 0;
    int FLanguage = 0;
    int FRoomTableMode = 0;
    int FSuccCallCount = 0;
    QByteArray FUnlockcode2;
    int FTotalCallCount = 0;
    QByteArray FUnlockcode1;
    QByteArray FMRAddr;
    int FUnLockCount = 0;
    QByteArray FInputMode;
    QList<TCallTableItem> FCallTableList;
};
