/*
 * Writes the model's settings to the door station, one command after another. Each public function
 * runs the model checks before its first command, and every command goes through send, so the
 * first unacknowledged one throws and nothing after it is sent. The name list and call table are
 * each cleared in the device and then rewritten entry by entry or page by page. DownloadRoomTable
 * runs both under one bar, and DownloadFileAdvParams reads the device's own advanced values first
 * and sends them back with the file's.
 */
#include "operations/DownloadOps.h"

#include "model/DeviceCheck.h"
#include "operations/CmdCall.h"
#include "operations/Commands.h"
#include "operations/UploadOps.h"
#include "util/Errors.h"

namespace {
// Timeout in ms for the clear commands and for each name-list entry and call-table page.
constexpr int LongTimeOut = 5000;
// A fixed bar maximum, not derived from the sizes of the lists.
constexpr int RoomTableMaximum = 35;

void send(ICmdExecutor &executor, TBaseDeviceCmd &cmd)
{
    if (!ExecuteAcknowledged(executor, cmd))
        throw KeyedError(QStringLiteral("APP_DownloadFail"));
}

// Frame type '0' carries the project name and any other type the block name; the text is checked
// under the matching field name before the command is built.
void sendTag(ICmdExecutor &executor, char frameType, const QString &text)
{
    CheckTagText(frameType == '0' ? QStringLiteral("DevProjectName") : QStringLiteral("DeviceName"),
                 text);
    TDeviceCmd_33_S cmd;
    cmd.FrameType = quint8(frameType);
    if (frameType == '0')
        cmd.ProjectName = StrToAnsi(text);
    else
        cmd.DeviceName = StrToAnsi(text);
    send(executor, cmd);
}
} // namespace

void DownloadParams(ICmdExecutor &executor, const TDevice_KSV50 &device)
{
    // Checked before the command is built, so invalid values never reach the device.
    CheckBasicParams(device);
    TDeviceCmd_30_S cmd;
    cmd.ParamVer = '1';
    cmd.MonTime = device.MonTime();
    cmd.CameraSwitchTime = device.CamSwitchTime();
    cmd.WaitTime = device.WaitTime();
    cmd.TalkTime = device.TalkTime();
    cmd.UnlockTime = device.UnLockTime();
    cmd.MonSpeak = device.MonSpeak();
    cmd.MonUnLock = device.MonUnLock();
    cmd.UnlockRelay = device.UnLockRelay();
    cmd.RingNum = device.RingNum();
    send(executor, cmd);
}

void DownloadAdvParams(ICmdExecutor &executor, const TDevice_KSV50 &device)
{
    CheckAdvParams(device);
    CheckAdvTexts(device);
    TDeviceCmd_40_S cmd;
    cmd.ParamVer = '1';
    cmd.CardMemory = device.CardMemory();
    cmd.DoorplateMode = device.DoorplateMode();
    cmd.DSIMTalking = device.DSIMTalking();
    cmd.DSNTTalking = device.DSNTTalking();
    cmd.ToneSelect = device.ToneSelect();
    cmd.ToneVoluem = device.ToneVoluem();
    cmd.DateMode = device.DateMode();
    cmd.TimeMode = device.TimeMode();
    cmd.NameListDisplayMode = device.NameListDisplayMode();
    cmd.WorkingMode = device.WorkingMode();
    cmd.DisplayMode = device.DisplayMode();
    cmd.UnlockCode1 = device.Unlockcode1();
    cmd.UnlockCode2 = device.Unlockcode2();
    cmd.InputMode = device.InputMode();
    cmd.RoomTableMode = device.RoomTableMode();
    send(executor, cmd);
}

void DownloadProjectName(ICmdExecutor &executor, const TDevice_KSV50 &device)
{
    sendTag(executor, '0', device.ProjectName());
}

void DownloadDeviceName(ICmdExecutor &executor, const TDevice_KSV50 &device)
{
    sendTag(executor, '1', device.DeviceName());
}

void DownloadTags(ICmdExecutor &executor, const TDevice_KSV50 &device)
{
    CheckTags(device); // a bad block name must not leave a new project name behind
    DownloadProjectName(executor, device);
    DownloadDeviceName(executor, device);
}

void DownloadNameList(ICmdExecutor &executor, const TDevice_KSV50 &device, TProgress &progress)
{
    // Checked before the 0x35 clear, so an invalid list leaves the device's name list untouched.
    CheckNameList(device);
    TDeviceCmd_35_S clear;
    clear.TimeOutLen = LongTimeOut;
    send(executor, clear);
    progress.StepProgress(-1);
    // Entries lacking a room number or a name are skipped but still advance the bar, so it moves
    // once per entry either way.
    for (const TNameListItem &item : device.NameList()) {
        if (!item.RoomNo().isEmpty() && !item.OwnerName().isEmpty()) {
            TDeviceCmd_33_S cmd;
            cmd.FrameType = '3';
            // Room address 32 goes out as 0, as in the online check.
            cmd.NameListAddr = quint8(item.RoomAddr() == 32 ? 0 : item.RoomAddr());
            // Cut to the field's bytes, never through a character of two bytes.
            cmd.NameStr =
                EncodeCodePageCut(u'[' + item.RoomNo() + u']' + item.OwnerName(), MaxNameStrLength);
            cmd.TimeOutLen = LongTimeOut;
            send(executor, cmd);
        }
        progress.StepProgress(-1);
    }
}

void DownloadCallTable(ICmdExecutor &executor, const TDevice_KSV50 &device, TProgress &progress)
{
    CheckCallTable(device);
    const QList<TCallTableItem> &items = device.CallTableList();
    TDeviceCmd_85_S clear;
    clear.TimeOutLen = LongTimeOut;
    send(executor, clear);
    // The bar steps before the end test, so with 15 items and pages of 7 the pages start at
    // positions 1, 8 and 15 (the last holding one item), and the bar steps 4 times; with no items
    // it steps once.
    for (int start = 0;; start += CallTablePageItems) {
        progress.StepProgress(-1);
        if (start >= items.size())
            break;
        TDeviceCmd_82_S cmd;
        cmd.StartPos = start + 1;
        // Clips the last page to the list's end.
        const int end = std::min<int>(start + CallTablePageItems, int(items.size()));
        for (int i = start; i < end; ++i)
            cmd.AddItem(items.at(i).UserCode(), items.at(i).RoomAddr());
        cmd.TimeOutLen = LongTimeOut;
        send(executor, cmd);
    }
}

void DownloadRoomTable(ICmdExecutor &executor, const TDevice_KSV50 &device, TProgress &progress)
{
    // Both lists are checked before the name list is cleared in the device.
    CheckNameList(device);
    CheckCallTable(device);
    // From here on, Done is reported even when a send throws.
    TProgressScope scope(progress);
    progress.SetMaximum(RoomTableMaximum);
    progress.StepProgress(0);
    // These two steps stand for the lists the caller already put into the model.
    progress.StepProgress(-1); // name list collected
    progress.StepProgress(-1); // call table collected
    DownloadNameList(executor, device, progress);
    progress.StepProgress(-1);
    DownloadCallTable(executor, device, progress);
    progress.StepProgress(-1);
}

// The device passed in is changed: its unlock codes, input mode and room table mode are
// overwritten with the door station's before the 0x40 write, which checks the values again.
void DownloadFileAdvParams(ICmdExecutor &executor, TDevice_KSV50 &device)
{
    CheckAdvParams(device);
    TDevice_KSV50 current;
    // With an empty callback this TProgress emits nothing, so the read-back shows no bar.
    TProgress quiet;
    UploadAdvParams(executor, current, quiet);
    device.SetUnlockcode1(current.Unlockcode1());
    device.SetUnlockcode2(current.Unlockcode2());
    device.SetInputMode(current.InputMode());
    device.SetRoomTableMode(current.RoomTableMode());
    DownloadAdvParams(executor, device);
}
