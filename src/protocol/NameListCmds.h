#pragma once
// Commands for the two name tags (project and device name), the name list
// (one entry per indoor-monitor address) and the unused map record.
#include "protocol/DeviceCmd.h"

// Frame types of 0x33 and 0x36: which record is written or read.
inline constexpr char NameFrameProject = '0';
inline constexpr char NameFrameDevice = '1';
inline constexpr char NameFrameMap = '2';
inline constexpr char NameFrameEntry = '3';
// The address callers give when reading the project or device name (byte 0xD1).
inline constexpr quint8 NameTagAddr = 161;
// A name-list entry text holds at most this many characters (bytes on the bus).
inline constexpr int MaxNameStrLength = 20;
// A tag holds at most 20 characters; in a code page of two-byte characters
// that is up to 40 bytes.
inline constexpr int MaxTagLength = 20;
inline constexpr int MaxTagBytes = 2 * MaxTagLength;

// "[" + room number + "]" + owner name, cut to 20 characters.
QString NameListEntryText(const QString &roomNo, const QString &ownerName);
// Splits an entry text at its first "]": the room number is the text between
// the first character and the "]", the owner name the text after it. Without
// "]" the whole text is the owner name and the room number is empty.
void SplitNameListEntry(const QString &text, QString &roomNo, QString &ownerName);

// Address byte of a name-list entry: 0x30 + address; address 32 is sent as 0,
// so callers may give either.
char NameListAddrByte(quint8 addr);

// Write one record: project name, device name, map or one name-list entry.
class TDeviceCmd_33_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_33_S() : TBaseDeviceCmd(typeid(TDeviceCmd_33_S)) {}
    quint8 FrameType = 0; // holds the frame-type character
    quint8 NameListAddr = 0;
    // Texts already in the device's 8-bit code page (StrToAnsi).
    QByteArray ProjectName;
    QByteArray DeviceName;
    QByteArray NameStr; // sent cut to 20 bytes
    QByteArray MapType; // sent padded with "#" to at least 10 bytes
    QByteArray MapStr;
    // ParamVer, FrameType, then the record: '0' ProjectName, '1' DeviceName,
    // '2' MapType + MapStr, any other type the address byte + NameStr.
    // Throws EncodeError for a tag longer than MaxTagBytes or an entry address
    // outside 0..32.
    void DoPacking() override;
};

// Read which name-list entries are present: ParamVer only.
class TDeviceCmd_34_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_34_S() : TBaseDeviceCmd(typeid(TDeviceCmd_34_S)) {}
    void DoPacking() override;
};

// Bitmap of present entries: data bytes 2 to 6, 7 bits per byte. Entry n is
// the address n for 1 to 31, entry 0 the address 32. A reply shorter than 6
// bytes is rejected.
class TDeviceCmd_34_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_34_R() : TBaseDeviceCmd(typeid(TDeviceCmd_34_R)) {}
    QByteArray Frames; // 5 bytes
    // Bit (n mod 7) of byte (n div 7); false for n outside 0 to 34.
    bool IsFrameSet(int n) const;
    void DoParse() override;
};

// Begin a name-list download: ParamVer only.
class TDeviceCmd_35_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_35_S() : TBaseDeviceCmd(typeid(TDeviceCmd_35_S)) {}
    void DoPacking() override;
};

// Read one record. 3 data bytes: ParamVer, FrameType, 0x30 + NameListAddr
// (mod 256; 32 is sent as 0, 161 gives 0xD1).
class TDeviceCmd_36_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_36_S() : TBaseDeviceCmd(typeid(TDeviceCmd_36_S)) {}
    quint8 FrameType = 0;
    quint8 NameListAddr = 0;
    void DoPacking() override;
    // The reply echoes the frame type and, for a name-list entry, its address.
    TReplyMatcher ReplyMatcher() const override;
};

// The record read. Texts are taken whole, without trimming. The version and
// the frame type are required (2 bytes); a name-list entry also needs its
// address byte. A map record is taken only from data longer than 44 bytes.
class TDeviceCmd_36_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_36_R() : TBaseDeviceCmd(typeid(TDeviceCmd_36_R)) {}
    quint8 FrameType = 0;
    quint8 NameListAddr = 0;
    QString ProjectName;
    QString DeviceName;
    QString NameStr;
    QByteArray MapType = QByteArray(10, '0');
    QByteArray MapStr = QByteArray(34, char(0xFF));
    void DoParse() override;
};
