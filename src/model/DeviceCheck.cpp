/*
 * Validates the device record against the ranges of the parameter pages and what the download
 * commands can carry, throwing a TextError at the first value that breaks a rule. Integer fields
 * go through tables of member-getter pointers with inclusive bounds, so a new range is a new row.
 * Texts pass a length check, a control-character scan and a trial encoding in the current code
 * page. CheckDeviceParts picks the checks for the parts a download sends.
 */
#include "model/DeviceCheck.h"

#include "protocol/Encoding.h"
#include "protocol/NameListCmds.h"
#include "util/CodePage.h"
#include "util/Errors.h"

#include <iterator>

namespace {

constexpr int MaxOwnerName = 20; // "User Name" column of the room table
constexpr int MaxRoomNo = 10;    // "Room No." column
constexpr int MaxUserCode = 8;   // "User Code" column and the 8 bytes of an entry

// One inclusive range check. get is called on the device and its result is compared with min and
// max; field only names the value in the message.
struct IntRule {
    const char *field; // the device file's attribute name
    int (TDevice_KSV50::*get)() const;
    int min;
    int max;
};

// Spin ranges and option-list sizes of the parameter pages.
const IntRule BasicRules[] = {
    {"MonTime", &TDevice_KSV50::MonTime, 6, 600},
    {"CamSwitchTime", &TDevice_KSV50::CamSwitchTime, 6, 600},
    {"UnLockTime", &TDevice_KSV50::UnLockTime, 1, 99},
    {"WaitTime", &TDevice_KSV50::WaitTime, 10, 600},
    {"TalkTime", &TDevice_KSV50::TalkTime, 10, 600},
    {"MonSpeak", &TDevice_KSV50::MonSpeak, 0, 1},
    {"MonUnLock", &TDevice_KSV50::MonUnLock, 0, 3},
    {"UnLockRelay", &TDevice_KSV50::UnLockRelay, 0, 1},
    {"RingNum", &TDevice_KSV50::RingNum, 1, 4},
};

const IntRule AdvRules[] = {
    {"FCardMemory", &TDevice_KSV50::CardMemory, 0, 1},
    {"FDoorplateMode", &TDevice_KSV50::DoorplateMode, 0, 1},
    {"FDSIMTalking", &TDevice_KSV50::DSIMTalking, 0, 1},
    {"FDSNTTalking", &TDevice_KSV50::DSNTTalking, 0, 1},
    {"FToneSelect", &TDevice_KSV50::ToneSelect, 1, 12},
    {"FToneVoluem", &TDevice_KSV50::ToneVoluem, 1, 15},
    {"FDateMode", &TDevice_KSV50::DateMode, 0, 1},
    {"FTimeMode", &TDevice_KSV50::TimeMode, 0, 1},
    {"FNameListDisplayMode", &TDevice_KSV50::NameListDisplayMode, 0, 1},
    {"FWorkingMode", &TDevice_KSV50::WorkingMode, 0, 1},
    {"FDisplayMode", &TDevice_KSV50::DisplayMode, 0, 1},
};

[[noreturn]] void refuse(const QString &field, const QString &rule)
{
    throw TextError(field + QStringLiteral(": ") + rule);
}

void checkInts(const TDevice_KSV50 &device, const IntRule *begin, const IntRule *end)
{
    for (const IntRule *r = begin; r != end; ++r) {
        // The getter is called through the member pointer. For example, RingNum 0 fails with
        // "RingNum 0: must be from 1 to 4".
        const int value = (device.*r->get)();
        if (value < r->min || value > r->max)
            refuse(QStringLiteral("%1 %2").arg(QLatin1String(r->field)).arg(value),
                   QStringLiteral("must be from %1 to %2").arg(r->min).arg(r->max));
    }
}

// A value as the message shows it: quoted, long ones shortened.
QString shown(const QString &text)
{
    // A text of 40 characters or fewer is quoted whole. A 50-character text shows as its first 40
    // characters and "..." inside the quotes, followed by "(50 characters)".
    constexpr int Shown = 40;
    if (text.size() <= Shown)
        return QLatin1Char('"') + text + QLatin1Char('"');
    return QStringLiteral("\"%1...\" (%2 characters)").arg(text.left(Shown)).arg(text.size());
}

bool isControl(QChar c)
{
    // Characters below U+0020, and those from U+007F to U+009F, count as control characters. Other
    // Unicode format characters pass.
    return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0);
}

// A text for the door station's display: length, control characters and the
// code page; field names the place, e.g. "NameList 3 OwnerName".
void checkText(const QString &field, const QString &text, int maxChars)
{
    // Length is counted in UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts as two.
    if (text.size() > maxChars)
        refuse(field + u' ' + shown(text), QStringLiteral("at most %1 characters").arg(maxChars));
    for (QChar c : text) {
        if (isControl(c))
            refuse(field + u' ' + shown(text), QStringLiteral("control character U+%1 not allowed")
                                                   .arg(c.unicode(), 4, 16, QLatin1Char('0')));
    }
    // A character the current code page cannot encode becomes a refusal carrying the converter's
    // own message. Only the field is named here, not the value.
    try {
        EncodeCodePage(text);
    } catch (const CodePageError &e) {
        refuse(field, e.text());
    }
}

void checkFixedLength(const char *field, const QByteArray &value, int size)
{
    // The byte count must match exactly, so an empty code fails too: Unlockcode1 "" gives "must be
    // 4 characters".
    if (value.size() != size)
        refuse(QStringLiteral("%1 %2").arg(QLatin1String(field), shown(AnsiToStr(value))),
               QStringLiteral("must be %1 characters").arg(size));
}

// The checks run in a fixed order: emptiness, then the character count of the decoded text, then
// the byte count. So a code of 8 characters that takes more than 8 bytes in a multi-byte code page
// is reported with the code page number. checkText runs last and adds the control-character and
// encoding checks.
void checkUserCode(const QString &field, const QByteArray &code)
{
    const QString text = AnsiToStr(code);
    if (code.isEmpty())
        refuse(field + QStringLiteral(" \"\""), QStringLiteral("must not be empty"));
    if (text.size() > MaxUserCode)
        refuse(field + u' ' + shown(text),
               QStringLiteral("at most %1 characters").arg(MaxUserCode));
    if (code.size() > MaxUserCode)
        refuse(field + u' ' + shown(text), QStringLiteral("at most %1 bytes in code page %2")
                                               .arg(MaxUserCode)
                                               .arg(CurrentCodePage()));
    // The device pads the code with spaces and trims them when it is read back.
    if (code.startsWith(' ') || code.endsWith(' '))
        refuse(field + u' ' + shown(text), QStringLiteral("no spaces at either end"));
    checkText(field, text, MaxUserCode);
}

// Exactly two ASCII digits with a value from 1 to 32. "07" and "32" pass; "7", "00" and "33" fail.
bool isFlatAddressText(const QByteArray &addr)
{
    if (addr.size() != 2 || addr.at(0) < '0' || addr.at(0) > '9' || addr.at(1) < '0' ||
        addr.at(1) > '9')
        return false;
    const int value = addr.toInt();
    return value >= 1 && value <= 32;
}

} // namespace

void CheckBasicParams(const TDevice_KSV50 &device)
{
    checkInts(device, std::begin(BasicRules), std::end(BasicRules));
}

void CheckAdvParams(const TDevice_KSV50 &device)
{
    checkInts(device, std::begin(AdvRules), std::end(AdvRules));
}

void CheckAdvTexts(const TDevice_KSV50 &device)
{
    checkFixedLength("Unlockcode1", device.Unlockcode1(), 4);
    checkFixedLength("InputMode", device.InputMode(), 8);
    checkFixedLength("Unlockcode2", device.Unlockcode2(), 4);
    if (device.RoomTableMode() < 0 || device.RoomTableMode() > 1)
        refuse(QStringLiteral("RoomTableMode %1").arg(device.RoomTableMode()),
               QStringLiteral("must be from 0 to 1"));
}

void CheckTagText(const QString &field, const QString &text)
{
    checkText(field, text, MaxTagLength);
}

void CheckTags(const TDevice_KSV50 &device)
{
    CheckTagText(QStringLiteral("DevProjectName"), device.ProjectName());
    CheckTagText(QStringLiteral("DeviceName"), device.DeviceName());
}

void CheckNameList(const TDevice_KSV50 &device)
{
    const QList<TNameListItem> &list = device.NameList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TNameListItem &item = list.at(i);
        // Entries are numbered from 1 in messages, so the first entry is "NameList 1".
        const QString entry = QStringLiteral("NameList %1").arg(i + 1);
        if (item.RoomAddr() < 1 || item.RoomAddr() > 32)
            refuse(entry + QStringLiteral(" RoomAddr %1").arg(item.RoomAddr()),
                   QStringLiteral("must be from 1 to 32"));
        checkText(entry + QStringLiteral(" OwnerName"), item.OwnerName(), MaxOwnerName);
        checkText(entry + QStringLiteral(" RoomNo"), item.RoomNo(), MaxRoomNo);
        // This runs after checkText, so a room number that is too long and also contains "]" is
        // reported for its length.
        if (item.RoomNo().contains(u']'))
            refuse(entry + QStringLiteral(" RoomNo ") + shown(item.RoomNo()),
                   QStringLiteral("must not contain \"]\""));
    }
}

void CheckCallTable(const TDevice_KSV50 &device)
{
    const QList<TCallTableItem> &list = device.CallTableList();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const TCallTableItem &item = list.at(i);
        const QString entry = QStringLiteral("CallTableItem %1").arg(i + 1);
        checkUserCode(entry + QStringLiteral(" UserCode"), item.UserCode());
        if (!isFlatAddressText(item.RoomAddr()))
            refuse(entry + QStringLiteral(" RoomAddr ") + shown(AnsiToStr(item.RoomAddr())),
                   QStringLiteral("must be a flat address from \"01\" to \"32\""));
    }
}

// Each set flag adds its checks, and Rooms runs both the name list and the call table.
// CheckAdvTexts is not among them, so the unlock codes, input mode and room table mode are not
// checked here.
void CheckDeviceParts(const TDevice_KSV50 &device, const TDeviceParts &parts)
{
    if (parts.Params)
        CheckBasicParams(device);
    if (parts.Adv)
        CheckAdvParams(device);
    if (parts.Tags)
        CheckTags(device);
    if (parts.Rooms) {
        CheckNameList(device);
        CheckCallTable(device);
    }
}
