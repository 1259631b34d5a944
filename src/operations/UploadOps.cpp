/*
 * Reads a door station's settings, names, name list, call table and card info into a
 * TDevice_KSV50. UploadAll runs the steps in a fixed order, advancing the progress bar and calling
 * the optional step callback after each. A missing reply raises APP_UploadFail through readOrFail,
 * which ends the sequence; values already set on the device stay set. The smaller readers are also
 * usable alone: ReadDeviceIdentity reads only the identity fields, and ReadCardInfo reports its
 * own communication error. Flat addresses run from 1 to 32, and the device addresses flat 32 as 0.
 */
#include "operations/UploadOps.h"

#include "operations/CmdCall.h"
#include "operations/Commands.h"
#include "util/Errors.h"

namespace {
// UploadAll and UploadNameList together call StepProgress(-1) 40 times: 5 in UploadAll before the
// name list, 34 inside it and 1 after it.
constexpr int UploadMaximum = 41;

[[noreturn]] void uploadFailed()
{
    throw KeyedError(QStringLiteral("APP_UploadFail"));
}

// A null reply from ExecuteForReply turns into APP_UploadFail, so callers may dereference the
// result without checking it.
template <class R> std::unique_ptr<R> readOrFail(ICmdExecutor &executor, TBaseDeviceCmd &cmd)
{
    std::unique_ptr<R> reply = ExecuteForReply<R>(executor, cmd);
    if (!reply)
        uploadFailed();
    return reply;
}

// One 0x36 read; the frame type picks what is read, such as '0' for the project name, '1' for the
// device name and '3' for a flat entry.
std::unique_ptr<TDeviceCmd_36_R> readRecord(ICmdExecutor &executor, char frameType, quint8 address)
{
    TDeviceCmd_36_S cmd;
    cmd.FrameType = quint8(frameType);
    cmd.NameListAddr = address;
    return readOrFail<TDeviceCmd_36_R>(executor, cmd);
}

// An empty callback is allowed and simply skipped.
void notify(const UploadStepCallback &stepDone, TUploadStep step)
{
    if (stepDone)
        stepDone(step);
}
} // namespace

void UploadAll(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress,
               const UploadStepCallback &stepDone)
{
    TProgressScope scope(progress);
    progress.SetMaximum(UploadMaximum);
    progress.StepProgress(0);
    UploadDeviceProperty(executor, device, progress);
    notify(stepDone, TUploadStep::DeviceProperty);
    progress.StepProgress(-1);
    UploadAdvParams(executor, device, progress);
    notify(stepDone, TUploadStep::AdvParams);
    progress.StepProgress(-1);
    UploadCardInfo(executor, device);
    notify(stepDone, TUploadStep::CardInfo);
    progress.StepProgress(-1);
    UploadProjectName(executor, device, progress);
    notify(stepDone, TUploadStep::ProjectName);
    progress.StepProgress(-1);
    UploadDeviceName(executor, device, progress);
    notify(stepDone, TUploadStep::DeviceName);
    progress.StepProgress(-1);
    // UploadNameList reports the NameList step itself, between its own progress steps, so no
    // notify follows here.
    UploadNameList(executor, device, progress, stepDone);
    progress.StepProgress(-1);
    // Call table is read last; no progress step follows it.
    UploadCallTable(executor, device, progress);
    notify(stepDone, TUploadStep::CallTable);
}

void UploadDeviceProperty(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress)
{
    progress.SetStatus(QStringLiteral("APP_UploadingDevProperty"));
    TDeviceCmd_31_S cmd;
    const std::unique_ptr<TDeviceCmd_31_R> r = readOrFail<TDeviceCmd_31_R>(executor, cmd);
    device.SetUnLockTime(r->UnlockTime);
    device.SetMonTime(r->MonTime);
    device.SetCamSwitchTime(r->CameraSwitchTime);
    device.SetWaitTime(r->WaitTime);
    device.SetTalkTime(r->TalkTime);
    device.SetMonSpeak(r->MonSpeak);
    device.SetMonUnLock(r->MonUnLock);
    device.SetUnLockRelay(r->UnlockRelay);
    device.SetRingNum(r->RingNum);
    device.SetHDVersion(r->HDVersion);
    device.SetSoftVersion(r->SoftVersion);
    device.SetSerial(r->Serial);
    device.SetWorkVoltage(r->WorkVoltage);
    device.SetStandbyVoltage(r->StandbyVoltage);
    device.SetModel(r->Modal);
    // Marks the device data as changed after all fields are copied from the reply.
    device.SetDataChanged(true);
}

// Sets only the identity and voltage fields and does not mark the data changed; the safety backup
// uses it to learn the serial.
void ReadDeviceIdentity(ICmdExecutor &executor, TDevice_KSV50 &device)
{
    TDeviceCmd_31_S cmd;
    const std::unique_ptr<TDeviceCmd_31_R> r = readOrFail<TDeviceCmd_31_R>(executor, cmd);
    device.SetHDVersion(r->HDVersion);
    device.SetSoftVersion(r->SoftVersion);
    device.SetSerial(r->Serial);
    device.SetWorkVoltage(r->WorkVoltage);
    device.SetStandbyVoltage(r->StandbyVoltage);
    device.SetModel(r->Modal);
}

void UploadAdvParams(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress)
{
    // Shares the device-property status text with UploadDeviceProperty.
    progress.SetStatus(QStringLiteral("APP_UploadingDevProperty"));
    TDeviceCmd_39_S cmd;
    const std::unique_ptr<TDeviceCmd_39_R> r = readOrFail<TDeviceCmd_39_R>(executor, cmd);
    device.SetCardMemory(r->CardMemory);
    device.SetDoorplateMode(r->DoorplateMode);
    device.SetDSIMTalking(r->DSIMTalking);
    device.SetDSNTTalking(r->DSNTTalking);
    device.SetToneSelect(r->ToneSelect);
    device.SetToneVoluem(r->ToneVoluem);
    device.SetDateMode(r->DateMode);
    device.SetTimeMode(r->TimeMode);
    device.SetNameListDisplayMode(r->NameListDisplayMode);
    device.SetWorkingMode(r->WorkingMode);
    device.SetDisplayMode(r->DisplayMode);
    device.SetUnlockcode1(r->Unlockcode1);
    device.SetUnlockcode2(r->Unlockcode2);
    device.SetInputMode(r->InputMode);
    device.SetRoomTableMode(r->RoomTableMode);
    device.SetTotalCallCount(r->TotalCallCount);
    device.SetSuccCallCount(r->SuccCallCount);
    device.SetUnLockCount(r->UnLockCount);
    device.SetMRAddr(r->MRAddr);
    device.SetLanguage(r->Language);
    device.SetDataChanged(true);
}

void UploadCardInfo(ICmdExecutor &executor, TDevice_KSV50 &device)
{
    // Goes through ReadCardInfo, so a missing reply reports APP_CommunicationFailure instead of
    // APP_UploadFail. The data is not marked changed.
    const std::unique_ptr<TDeviceCmd_C0_R> r = ReadCardInfo(executor);
    device.SetHaveAccess(r->HavAccess);
    device.SetCardCount(r->CardCount);
    device.SetMCard_Add(r->MCard_Add);
    device.SetMCard_Del(r->MCard_Del);
}

void UploadProjectName(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress)
{
    progress.SetStatus(QStringLiteral("APP_UploadingProjectName"));
    device.SetProjectName(readRecord(executor, '0', NameTagAddr)->ProjectName);
    device.SetDataChanged(true);
}

void UploadDeviceName(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress)
{
    progress.SetStatus(QStringLiteral("APP_UploadingDeviceName"));
    device.SetDeviceName(readRecord(executor, '1', NameTagAddr)->DeviceName);
    device.SetDataChanged(true);
}

void UploadNameList(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress,
                    const UploadStepCallback &stepDone)
{
    // The status is set once, before the flats are read; it names how many
    // flats the step asks about.
    progress.SetStatus(QStringLiteral("APP_UploadingNameList"), QString::number(32));
    // The map is read once; entries are then fetched only for flats it marks as set.
    const QByteArray map = ReadNameListMap(executor);
    QList<TNameListItem> list;
    for (int i = 1; i <= 32; ++i) {
        if (map.at(i - 1) == '1')
            list.append(ReadNameListEntry(executor, i));
        // The step is taken for every address, read or skipped, so the name list always takes 32
        // steps.
        progress.StepProgress(-1);
    }
    device.SetNameList(list);
    progress.StepProgress(-1);
    notify(stepDone, TUploadStep::NameList);
    progress.StepProgress(-1);
}

QByteArray ReadNameListMap(ICmdExecutor &executor)
{
    TDeviceCmd_34_S cmd;
    const std::unique_ptr<TDeviceCmd_34_R> r = readOrFail<TDeviceCmd_34_R>(executor, cmd);
    // Starts with every flat at '0'; index i - 1 holds flat i. Flat 32 is checked as frame bit 0,
    // so IsFrameSet(0) sets map[31].
    QByteArray map(32, '0');
    for (int i = 1; i <= 32; ++i) {
        if (r->IsFrameSet(i == 32 ? 0 : i))
            map[i - 1] = '1';
    }
    return map;
}

TNameListItem ReadNameListEntry(ICmdExecutor &executor, int address)
{
    const std::unique_ptr<TDeviceCmd_36_R> r =
        readRecord(executor, '3', quint8(address == 32 ? 0 : address));
    return NameListItemFromText(r->NameStr, address);
}

TNameListItem NameListItemFromText(const QString &text, int address)
{
    QString roomNo;
    QString owner;
    // Room number and owner are split out of the one entry text.
    SplitNameListEntry(text, roomNo, owner);
    return TNameListItem(owner, address, roomNo);
}

void UploadCallTable(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress)
{
    progress.SetStatus(QString::fromLatin1(UploadingCallTableText));
    const int count = ReadCallTableCount(executor);
    QList<TCallTableItem> list;
    // Pages start at 0, CallTablePageItems, twice that and so on while below count. A count of 0
    // reads no page and stores an empty list.
    for (int start = 0; start < count; start += CallTablePageItems)
        list.append(ReadCallTableBlock(executor, start));
    device.SetCallTableList(list);
}

int ReadCallTableCount(ICmdExecutor &executor)
{
    TDeviceCmd_84_S cmd;
    return readOrFail<TDeviceCmd_84_R>(executor, cmd)->TableCount;
}

QList<TCallTableItem> ReadCallTableBlock(ICmdExecutor &executor, int start)
{
    TDeviceCmd_83_S cmd;
    cmd.StartPos = start;
    const std::unique_ptr<TDeviceCmd_83_R> r = readOrFail<TDeviceCmd_83_R>(executor, cmd);
    QList<TCallTableItem> items;
    // Takes as many items as this reply holds, so a short last page adds fewer items.
    for (int i = 0; i < r->ItemCount(); ++i)
        items.append(r->GetItem(i));
    return items;
}

std::unique_ptr<TDeviceCmd_C0_R> ReadCardInfo(ICmdExecutor &executor)
{
    TDeviceCmd_C0_S cmd;
    std::unique_ptr<TDeviceCmd_C0_R> reply = ExecuteForReply<TDeviceCmd_C0_R>(executor, cmd);
    // Uses a different message key from readOrFail, because ReadCardInfo is also called outside
    // uploads.
    if (!reply)
        throw KeyedError(QStringLiteral("APP_CommunicationFailure"));
    return reply;
}
