#pragma once
// Reading the door station into the device data model: the Upload button's
// sequence and its steps. Every step raises KeyedError("APP_UploadFail") when
// its command fails or the reply is not of the expected class; the card
// summary raises the message of ReadCardInfo. Values copied by earlier steps
// stay in the model.
#include "buslink/CmdExecutor.h"
#include "model/DeviceData.h"
#include "operations/Progress.h"

#include <functional>
#include <memory>

class TDeviceCmd_C0_R;

// The steps of UploadAll, reported after each one completed so that a window
// can show what arrived.
enum class TUploadStep {
    DeviceProperty,
    AdvParams,
    CardInfo,
    ProjectName,
    DeviceName,
    NameList,
    CallTable
};
using UploadStepCallback = std::function<void(TUploadStep)>;

// Status text of the call-table step; the language files do not translate it.
inline constexpr char UploadingCallTableText[] = "Uploading Call Table...";

// The whole upload: maximum 41, identity and parameters, card summary, tags,
// name list (34 steps of the bar) and call table. The progress is ended (Done)
// in every case.
void UploadAll(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress,
               const UploadStepCallback &stepDone = {});

void UploadDeviceProperty(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress);
// Re-reads only the identity of a door station that has just appeared (0x31):
// versions, serial number, voltages and model; the parameters stay as they are.
void ReadDeviceIdentity(ICmdExecutor &executor, TDevice_KSV50 &device);
void UploadAdvParams(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress);
void UploadCardInfo(ICmdExecutor &executor, TDevice_KSV50 &device);
void UploadProjectName(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress);
void UploadDeviceName(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress);
// Advances the bar 34 times: once per flat and twice at the end (the second
// after stepDone(NameList), which is when a window shows the names).
void UploadNameList(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress,
                    const UploadStepCallback &stepDone = {});
void UploadCallTable(ICmdExecutor &executor, TDevice_KSV50 &device, TProgress &progress);

// 0x34: a text of 32 characters, character i (from 1) '1' when flat i has a
// stored name.
QByteArray ReadNameListMap(ICmdExecutor &executor);
// 0x36 frame type '3' for flat address (1..32).
TNameListItem ReadNameListEntry(ICmdExecutor &executor, int address);
// Splits a stored name text "[room]name" at its first "]".
TNameListItem NameListItemFromText(const QString &text, int address);

// 0x84: the number of call-table entries.
int ReadCallTableCount(ICmdExecutor &executor);
// 0x83 from offset start; the entries of the page in order.
QList<TCallTableItem> ReadCallTableBlock(ICmdExecutor &executor, int start);

// 0xC0 with the default time-out. Raises "Communication Failure,Please try
// again!" (APP_CommunicationFailure) unless a TDeviceCmd_C0_R came back.
std::unique_ptr<TDeviceCmd_C0_R> ReadCardInfo(ICmdExecutor &executor);
