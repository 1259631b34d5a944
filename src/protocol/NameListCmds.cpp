/*
 * Builds and splits the text of name-list entries and packs and decodes the commands for name
 * tags, the name list and the map record. The write (0x33) and the read (0x36) share a layout:
 * ParamVer, then a frame-type character choosing the record. After that comes either a tag text, a
 * map record, or an address byte followed by the entry text. NameListAddrByte forms the address
 * byte for both requests. The 0x34 reply carries a presence bitmap, which IsFrameSet reads bit by
 * bit.
 */
#include "protocol/NameListCmds.h"

QString NameListEntryText(const QString &roomNo, const QString &ownerName)
{
    // The cut applies to the whole text, brackets included: room "101" with a 20-character name
    // gives "[101]" plus the first 15 characters of the name.
    return (u'[' + roomNo + u']' + ownerName).left(MaxNameStrLength);
}

void SplitNameListEntry(const QString &text, QString &roomNo, QString &ownerName)
{
    // Only the first "]" splits the text, so "[1]A]B" gives room "1" and owner "A]B". The first
    // character is dropped without being checked.
    const qsizetype close = text.indexOf(u']');
    if (close < 0) {
        roomNo.clear();
        ownerName = text;
        return;
    }
    // The room number lies between the opening character and the "]"; a "]" in
    // first place leaves no room number at all.
    roomNo = close >= 1 ? text.mid(1, close - 1) : QString();
    ownerName = text.mid(close + 1);
}

char NameListAddrByte(quint8 addr)
{
    // Address 5 gives DigitChar(5); addresses 0 and 32 produce the same byte.
    return DigitChar(addr == 32 ? 0 : addr);
}

namespace {
const QByteArray &TagBytes(const QByteArray &tag, const char *what)
{
    // The limit is counted in bytes after code-page conversion, and a tag of exactly MaxTagBytes
    // passes.
    if (tag.size() > MaxTagBytes)
        throw EncodeError(std::string(what) + " of " + std::to_string(tag.size()) +
                          " bytes, at most " + std::to_string(MaxTagBytes) + " fit");
    return tag;
}
} // namespace

void TDeviceCmd_33_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    // With false the padding never cuts: "AB" becomes "AB########", while a 12-byte type is sent
    // whole.
    const QByteArray mapType = MapType.leftJustified(10, '#', false);
    QByteArray d;
    d.append(ParamVer);
    d.append(char(FrameType));
    switch (char(FrameType)) {
    case NameFrameProject:
        d.append(TagBytes(ProjectName, "project name"));
        break;
    case NameFrameDevice:
        d.append(TagBytes(DeviceName, "device name"));
        break;
    case NameFrameMap:
        d.append(mapType);
        d.append(MapStr);
        break;
    default:
        // Only entries check their address, and 0 passes and is sent the same way as 32.
        if (NameListAddr > 32)
            throw EncodeError("name-list address " + std::to_string(NameListAddr) +
                              " is not one of 1 to 32");
        d.append(NameListAddrByte(NameListAddr));
        // Unlike MapStr, which goes out at any length, the entry text is cut to 20 bytes.
        d.append(NameStr.left(MaxNameStrLength));
        break;
    }
    CmdData = d;
}

void TDeviceCmd_34_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

bool TDeviceCmd_34_R::IsFrameSet(int n) const
{
    // Byte n/7 holds entries 7*(n/7) to 7*(n/7)+6, so n = 10 reads bit 3 of byte 1. If Frames is
    // shorter than 5 bytes, more values of n return false.
    if (n < 0 || n / 7 >= Frames.size())
        return false;
    return (quint8(Frames.at(n / 7)) >> (n % 7)) & 1;
}

void TDeviceCmd_34_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    ParamVer = DataChar(1);
    Frames = DataBytes(2, 5);
}

void TDeviceCmd_35_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_36_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d;
    d.append(ParamVer);
    d.append(char(FrameType));
    d.append(NameListAddrByte(NameListAddr));
    CmdData = d;
}

void TDeviceCmd_36_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    ParamVer = DataChar(1);
    FrameType = DataByte(2);
    switch (char(FrameType)) {
    case NameFrameProject:
        ProjectName = AnsiToStr(DataFrom(3));
        break;
    case NameFrameDevice:
        DeviceName = AnsiToStr(DataFrom(3));
        break;
    case NameFrameMap:
        // A shorter map reply keeps the defaults of ten '0' bytes and 34 bytes of 0xFF.
        if (CmdData.size() > 44) {
            MapType = DataBytes(3, 10);
            MapStr = DataFrom(13);
        }
        break;
    case NameFrameEntry:
        // The subtraction wraps in quint8: '5' gives 5, a 0xD1 byte gives 161, and the '0' sent
        // for address 32 reads back as 0.
        NameListAddr = quint8(DataByte(3) - 0x30);
        NameStr = AnsiToStr(DataFrom(4));
        break;
    default:
        break;
    }
}

TBaseDeviceCmd::TReplyMatcher TDeviceCmd_36_S::ReplyMatcher() const
{
    // The project and device names come back without the address sent for them.
    return EchoMatcher(2, 2, FrameType == '3' ? 2 : 1);
}
