// The device file (*.ddx): Root > FileInfo, Device > NameLists > NameList*,
// Device > CallTable > CallTableItem*.
#include "model/DeviceData.h"
#include "model/XmlFile.h"
#include "protocol/Encoding.h"
#include "util/ComputerName.h"
#include "util/Errors.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The only device type a load accepts, and the one every save writes; any other DeviceType text
// makes the file invalid.
const QString DeviceTypeText = QStringLiteral("KSV50");

using IntGetter = int (TDevice_KSV50::*)() const;
using IntSetter = void (TDevice_KSV50::*)(int);

// Pairs an attribute name with the record's getter and setter, so saving and loading walk the same
// tables and use the same names.
struct IntAttribute {
    const char *name;
    IntGetter get;
    IntSetter set;
};

// Written in this order; the voltages follow UnLockRelay.
const IntAttribute BasicInts[] = {
    {"MonTime", &TDevice_KSV50::MonTime, &TDevice_KSV50::SetMonTime},
    {"CamSwitchTime", &TDevice_KSV50::CamSwitchTime, &TDevice_KSV50::SetCamSwitchTime},
    {"UnLockTime", &TDevice_KSV50::UnLockTime, &TDevice_KSV50::SetUnLockTime},
    {"WaitTime", &TDevice_KSV50::WaitTime, &TDevice_KSV50::SetWaitTime},
    {"TalkTime", &TDevice_KSV50::TalkTime, &TDevice_KSV50::SetTalkTime},
    {"MonSpeak", &TDevice_KSV50::MonSpeak, &TDevice_KSV50::SetMonSpeak},
    {"MonUnLock", &TDevice_KSV50::MonUnLock, &TDevice_KSV50::SetMonUnLock},
    {"UnLockRelay", &TDevice_KSV50::UnLockRelay, &TDevice_KSV50::SetUnLockRelay},
};

// Kept out of BasicInts because the saved layout puts RingNum after the two voltages, which follow
// the last basic entry.
const IntAttribute RingNumInt = {"RingNum", &TDevice_KSV50::RingNum, &TDevice_KSV50::SetRingNum};

// The advanced parameters carry their field names, leading "F" included.
const IntAttribute AdvancedInts[] = {
    {"FDSNTTalking", &TDevice_KSV50::DSNTTalking, &TDevice_KSV50::SetDSNTTalking},
    {"FNameListDisplayMode", &TDevice_KSV50::NameListDisplayMode,
     &TDevice_KSV50::SetNameListDisplayMode},
    {"FDoorplateMode", &TDevice_KSV50::DoorplateMode, &TDevice_KSV50::SetDoorplateMode},
    {"FDisplayMode", &TDevice_KSV50::DisplayMode, &TDevice_KSV50::SetDisplayMode},
    {"FDateMode", &TDevice_KSV50::DateMode, &TDevice_KSV50::SetDateMode},
    {"FToneVoluem", &TDevice_KSV50::ToneVoluem, &TDevice_KSV50::SetToneVoluem},
    {"FDSIMTalking", &TDevice_KSV50::DSIMTalking, &TDevice_KSV50::SetDSIMTalking},
    {"FWorkingMode", &TDevice_KSV50::WorkingMode, &TDevice_KSV50::SetWorkingMode},
    {"FToneSelect", &TDevice_KSV50::ToneSelect, &TDevice_KSV50::SetToneSelect},
    {"FTimeMode", &TDevice_KSV50::TimeMode, &TDevice_KSV50::SetTimeMode},
    {"FCardMemory", &TDevice_KSV50::CardMemory, &TDevice_KSV50::SetCardMemory},
};

// Marked noreturn, so a call can end a branch, such as the TooLarge case in LoadFromFile, with no
// fall-through to the next case.
[[noreturn]] void InvalidFile()
{
    throw KeyedError(QStringLiteral("APP_InvalidFile"));
}

// A decimal integer: an optional sign and digits, within 32 bits.
bool ParseDecimal(const QString &text, int &value)
{
    // Skips one leading sign; the loop below then admits only ASCII digits, so blanks, hex digits
    // and decimal points are refused before toInt runs.
    qsizetype i = (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) ? 1 : 0;
    // A text of only a sign, or an empty text, has no digits: for "-", i is 1, which equals the
    // size.
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    // toInt reports false when the digits exceed int, e.g. "2147483648", so an overflowing value
    // is refused instead of wrapping.
    value = text.toInt(&ok, 10);
    return ok;
}

int RequiredInt(const XmlFile::Element &element, const QString &name)
{
    QString text;
    int value = 0;
    // An absent attribute and a malformed number both count as an invalid file; an attribute that
    // is present but empty fails ParseDecimal as well.
    if (!element.attribute(name, text) || !ParseDecimal(text, value))
        InvalidFile();
    return value;
}

// The general floating-point text under the regional settings.
QString VoltageText(double value)
{
    // The system locale sets the decimal separator, e.g. 12.5 becomes "12,5" under a comma locale;
    // group separators are off, so 1234.5 never gains one.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Format 'g' with 15 significant digits prints 12.5 as "12.5", without trailing zeros.
    return locale.toString(value, 'g', 15);
}

// Short date and time with seconds under the regional settings.
QString ExportTimeText(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    // The long time format is used for its seconds; each time-zone token ("t", "tt", ...) is then
    // removed together with the blanks before it, and trimmed() removes what is left at the edges.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    timeFormat.remove(zone);
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(when.time(), timeFormat.trimmed());
}

// A call-table text in the device's code page. A character the code page
// cannot carry makes the file unusable for this installation.
QByteArray CallTableText(const XmlFile::Element &element, const QString &name,
                         const QString &fileName)
{
    try {
        // An absent attribute converts as an empty text.
        return StrToAnsi(element.attributeOrEmpty(name));
    } catch (const CodePageError &e) {
        // The code-page error is rewrapped with the file name and the attribute name, so the
        // message shows which value could not be carried.
        throw TextError(
            FileErrorText(fileName, QStringLiteral("CallTableItem %1: %2").arg(name, e.text())));
    }
}

void ReadDeviceAttributes(const XmlFile::Element &device, TDevice_KSV50 &target)
{
    QString type;
    // A missing or different DeviceType stops the load before any field of the target is set.
    if (!device.attribute(QStringLiteral("DeviceType"), type) || type != DeviceTypeText)
        InvalidFile();
    target.SetModel(device.attributeOrEmpty(QStringLiteral("Model")));
    target.SetProjectName(device.attributeOrEmpty(QStringLiteral("DevProjectName")));
    target.SetDeviceName(device.attributeOrEmpty(QStringLiteral("DeviceName")));
    // Every integer attribute is required and is set in table order; the first missing or
    // malformed one throws, and the setters after it are not called.
    for (const IntAttribute &a : BasicInts)
        (target.*a.set)(RequiredInt(device, QLatin1String(a.name)));
    (target.*RingNumInt.set)(RequiredInt(device, QLatin1String(RingNumInt.name)));
    // The two voltages are not among the attributes read, so the target keeps whatever voltages it
    // already held.
    for (const IntAttribute &a : AdvancedInts)
        (target.*a.set)(RequiredInt(device, QLatin1String(a.name)));
}

} // namespace

void TDevice_KSV50::SaveToFile(const QString &FileName, TWriteTarget target)
{
    // The whole document is built in memory, and nothing is written to disk until the layout is
    // complete.
    XmlFile::DocumentWriter doc;
    doc.startElement(QStringLiteral("Root"));

    doc.startElement(QStringLiteral("FileInfo"));
    // FileInfo records the computer, the local export time and a fixed format version; a load only
    // checks that the element exists.
    doc.attribute(QStringLiteral("PCName"), GetLocalComputerName());
    doc.attribute(QStringLiteral("ExportTime"), ExportTimeText(QDateTime::currentDateTime()));
    doc.attribute(QStringLiteral("XMLFileVer"), QStringLiteral("V1.0"));
    doc.endElement();

    doc.startElement(QStringLiteral("Device"));
    doc.attribute(QStringLiteral("DeviceType"), DeviceTypeText);
    doc.attribute(QStringLiteral("DevProjectName"), FProjectName);
    doc.attribute(QStringLiteral("DeviceName"), FDeviceName);
    for (const IntAttribute &a : BasicInts)
        doc.attribute(QLatin1String(a.name), QString::number((this->*a.get)()));
    // The voltages are written as locale-dependent text by VoltageText.
    doc.attribute(QStringLiteral("WorkVoltage"), VoltageText(FWorkVoltage));
    doc.attribute(QStringLiteral("StandbyVoltage"), VoltageText(FStandbyVoltage));
    doc.attribute(QLatin1String(RingNumInt.name), QString::number(FRingNum));
    doc.attribute(QStringLiteral("Model"), FModel);
    for (const IntAttribute &a : AdvancedInts)
        doc.attribute(QLatin1String(a.name), QString::number((this->*a.get)()));

    doc.startElement(QStringLiteral("NameLists"));
    // Name-list entries are written in list order, each RoomAddr as a decimal number.
    for (const TNameListItem &item : FNameList) {
        doc.startElement(QStringLiteral("NameList"));
        doc.attribute(QStringLiteral("OwnerName"), item.OwnerName());
        doc.attribute(QStringLiteral("RoomAddr"), QString::number(item.RoomAddr()));
        doc.attribute(QStringLiteral("RoomNo"), item.RoomNo());
        doc.endElement();
    }
    doc.endElement();

    doc.startElement(QStringLiteral("CallTable"));
    for (const TCallTableItem &item : FCallTableList) {
        doc.startElement(QStringLiteral("CallTableItem"));
        // Call-table fields are held as code-page bytes; AnsiToStr turns them into text for the
        // file, and a load turns them back with StrToAnsi.
        doc.attribute(QStringLiteral("UserCode"), AnsiToStr(item.UserCode()));
        doc.attribute(QStringLiteral("RoomAddr"), AnsiToStr(item.RoomAddr()));
        doc.endElement();
    }
    doc.endElement();

    doc.endElement(); // Device
    doc.endElement(); // Root

    // FDeviceFile changes only after WriteFileAtomically returns, so a throwing write leaves the
    // record naming its previous file.
    WriteFileAtomically(FileName, doc.fileBytes(), target);
    FDeviceFile = FileName;
}

void TDevice_KSV50::LoadFromFile(const QString &FileName)
{
    const XmlFile::ReadResult file = XmlFile::ReadBounded(FileName, MaxFileSize);
    switch (file.status) {
    case XmlFile::ReadStatus::Missing:
        // A missing file is not an error: the record is left as it was.
        return;
    case XmlFile::ReadStatus::Failed:
        // A read failure carries the system's reason, while a file over MaxFileSize counts as
        // invalid.
        throw TextError(FileErrorText(FileName, file.reason));
    case XmlFile::ReadStatus::TooLarge:
        InvalidFile();
    case XmlFile::ReadStatus::Ok:
        break;
    }
    LoadFromBytes(file.data, FileName);
}

void TDevice_KSV50::LoadFromBytes(const QByteArray &data, const QString &FileName)
{
    QString text;
    // The size is checked again because bytes can reach this method without passing through
    // LoadFromFile; text that does not decode is an invalid file.
    if (data.size() > MaxFileSize || !XmlFile::DecodeText(data, text))
        InvalidFile();

    // Everything goes into a copy first; the record changes only when the
    // whole file has been read without fault.
    TDevice_KSV50 staged = *this;
    // Each holds the id of the first element found at that step of the expected path; zero means
    // not seen yet, which works because WalkElements numbers elements from 1.
    qint64 rootId = 0, fileInfoId = 0, deviceId = 0, nameListsId = 0, callTableId = 0;
    // The lambda runs once per start tag in document order, so a parent's id is recorded before
    // any of its children is met.
    const QString parseError = XmlFile::WalkElements(text, [&](const XmlFile::Element &e) {
        if (e.parentId == 0) {
            if (e.name == u"Root")
                rootId = e.id;
        } else if (e.parentId == rootId) {
            // Only the first FileInfo and the first Device under Root count; later duplicates and
            // their subtrees are skipped, because their ids are never recorded.
            if (!fileInfoId && e.name == u"FileInfo") {
                fileInfoId = e.id;
            } else if (!deviceId && e.name == u"Device") {
                deviceId = e.id;
                // Device attributes are read as soon as the element is met; a throw here leaves
                // WalkElements, the staged copy is dropped and the record stays untouched.
                ReadDeviceAttributes(e, staged);
            }
        } else if (deviceId && e.parentId == deviceId) {
            // Once NameLists is recorded, each of its direct children becomes a name-list entry:
            // RoomAddr must be decimal, OwnerName and RoomNo default to empty, and grandchildren
            // are ignored.
            if (!nameListsId && e.name == u"NameLists")
                nameListsId = e.id;
            else if (!callTableId && e.name == u"CallTable")
                callTableId = e.id;
        } else if (nameListsId && e.parentId == nameListsId) {
            // Every child counts, whatever its name.
            staged.FNameList.append(TNameListItem(e.attributeOrEmpty(QStringLiteral("OwnerName")),
                                                  RequiredInt(e, QStringLiteral("RoomAddr")),
                                                  e.attributeOrEmpty(QStringLiteral("RoomNo"))));
        } else if (callTableId && e.parentId == callTableId) {
            // Each call-table child needs texts that the code page can carry; a single one that
            // cannot aborts the whole load.
            staged.FCallTableList.append(
                TCallTableItem(CallTableText(e, QStringLiteral("UserCode"), FileName),
                               CallTableText(e, QStringLiteral("RoomAddr"), FileName)));
        }
    });
    if (!parseError.isEmpty()) {
        // Still an invalid file, with the file and what is wrong where.
        throw KeyedError(QStringLiteral("APP_InvalidFile"),
                         QLatin1Char('\n') + FileErrorText(FileName, parseError));
    }
    // All five elements must be present even when empty; only the presence of FileInfo is checked,
    // never its contents.
    if (!rootId || !fileInfoId || !deviceId || !nameListsId || !callTableId)
        InvalidFile();

    // Only now is the record replaced, by moving in the staged copy together with the file name it
    // came from.
    staged.FDeviceFile = FileName;
    *this = std::move(staged);
}
