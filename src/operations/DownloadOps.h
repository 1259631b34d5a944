#pragma once
// Writing the model's settings to the door station. Each download first
// checks the values it sends (model/DeviceCheck.h) and refuses with a
// TextError before its first command. Every command that is not carried out
// raises KeyedError("APP_DownloadFail"); the commands after it are not sent.
#include "buslink/CmdExecutor.h"
#include "model/DeviceData.h"
#include "operations/Progress.h"

// 0x30 with the basic parameters (parameter version '1'); RingNum as stored.
void DownloadParams(ICmdExecutor &executor, const TDevice_KSV50 &device);
// 0x40 with the advanced parameters and the PC clock (parameter version '1').
// The device's own address and language are not sent.
void DownloadAdvParams(ICmdExecutor &executor, const TDevice_KSV50 &device);
// The advanced parameters of a device file: a file carries no unlock codes,
// input mode or room table mode, so the door station's own are read (0x39) into
// device first and sent back unchanged with the file's values (0x40).
void DownloadFileAdvParams(ICmdExecutor &executor, TDevice_KSV50 &device);
// 0x33 frame type '0' / '1' with the model's project name / block name.
void DownloadProjectName(ICmdExecutor &executor, const TDevice_KSV50 &device);
void DownloadDeviceName(ICmdExecutor &executor, const TDevice_KSV50 &device);
// Both tags, project name first.
void DownloadTags(ICmdExecutor &executor, const TDevice_KSV50 &device);

// 0x35, then 0x33 frame type '3' for every entry with both a room number and a
// name ("[" room "]" name, cut to 20 bytes); the bar advances after 0x35 and
// after every entry.
void DownloadNameList(ICmdExecutor &executor, const TDevice_KSV50 &device, TProgress &progress);
// 0x85, then 0x82 pages of 7 entries at positions 1, 8, 15, ...; the bar
// advances before every page and once more at the end.
void DownloadCallTable(ICmdExecutor &executor, const TDevice_KSV50 &device, TProgress &progress);

// The room table download: maximum 35, the two collection steps (the caller
// has put the lists into the model), the name list and the call table.
// The progress is ended (Done) in every case.
void DownloadRoomTable(ICmdExecutor &executor, const TDevice_KSV50 &device, TProgress &progress);
