#pragma once
// The values of the device record that the downloads send, checked against
// what the parameter pages and the room table accept and what their commands
// can carry. Every download runs the check of its part before its first
// command; ksv50ctl also runs it right after loading a device file.
//
// Each check throws TextError for the first value that breaks a rule; the
// message names the field as the device file names it and the value, e.g.
// "MonTime 9999: must be from 6 to 600" or
// "CallTableItem 2 UserCode \"123456789012345\": at most 8 characters".
#include "model/DeviceData.h"

// Monitor, camera switch, wait, talk and unlock timing, the three options and
// the ring numbers.
void CheckBasicParams(const TDevice_KSV50 &device);
// The advanced options and the tone volume: what a device file carries.
void CheckAdvParams(const TDevice_KSV50 &device);
// Unlock codes (4 characters), input mode (8) and room table mode (0 or 1).
void CheckAdvTexts(const TDevice_KSV50 &device);
// Project name and block name: at most 20 characters of the current code
// page, no control characters.
void CheckTags(const TDevice_KSV50 &device);
// The same for one tag; field is "DevProjectName" or "DeviceName".
void CheckTagText(const QString &field, const QString &text);
// Every entry: address 1..32, owner name up to 20 and room number up to 10
// characters of the current code page, no control characters, no "]" in the
// room number (the device text "[room]name" is split at the first "]").
void CheckNameList(const TDevice_KSV50 &device);
// Every entry: user code of 1 to 8 characters of the current code page,
// without control characters or spaces at either end; address "01".."32".
void CheckCallTable(const TDevice_KSV50 &device);

// The parts of a device file that a download sends.
struct TDeviceParts {
    bool Params = true;
    bool Adv = true;
    bool Tags = true;
    bool Rooms = true;
};
// The checks of those parts, in download order (the advanced part without
// the texts that the door station supplies itself).
void CheckDeviceParts(const TDevice_KSV50 &device, const TDeviceParts &parts);
