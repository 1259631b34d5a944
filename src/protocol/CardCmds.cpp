/*
 * Packs the requests and parses the replies of the access-card commands. Every request starts with
 * the version byte from VersionOnly and adds counts, page numbers or card records built with the
 * card codec. Replies are read at 1-based positions after the base DoParse. Card lists are fixed
 * arrays of MaxCmdCards entries, guarded by RequireRoom when adding and by the record limit when a
 * page is parsed.
 */
#include "protocol/CardCmds.h"

namespace {

QByteArray VersionOnly(char paramVer)
{
    return QByteArray(1, paramVer);
}

// A master card that reads as the empty slot is shown as "00000000".
QString MasterCard(QByteArrayView bytes)
{
    const QString cardNo = BytesToCardNo(bytes);
    return cardNo == EmptyCardNo ? QStringLiteral("00000000") : cardNo;
}

void RequireRoom(int count)
{
    // Called before the store: with 20 cards held the add succeeds and the count becomes 21; the
    // next add throws and leaves the arrays unchanged.
    if (count >= MaxCmdCards)
        throw EncodeError("a card command holds at most 21 cards");
}

} // namespace

void TDeviceCmd_C0_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = VersionOnly(ParamVer);
}

void TDeviceCmd_C0_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    // One length check covers every read below: version at 1, access flag at 2, count at 3 and 4,
    // add card at 5 to 8, delete card at 9 to 12.
    RequireDataLength(12);
    ParamVer = DataChar(1);
    HavAccess = DataChar(2) == '1';
    CardCount = DigitPairsToInt(DataView(3, 2));
    MCard_Add = MasterCard(DataView(5, 4));
    MCard_Del = MasterCard(DataView(9, 4));
}

void TDeviceCmd_C1_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    // 0xFF - 0x30 = 207 is the largest page whose byte 0x30 + FrameNo still fits.
    if (FrameNo < 0 || FrameNo > 0xFF - 0x30)
        throw EncodeError("card page " + std::to_string(FrameNo) + " does not fit its byte");
    QByteArray d = VersionOnly(ParamVer);
    d.append(DigitChar(FrameNo));
    CmdData = d;
}

void TDeviceCmd_C1_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    // Reset so that a repeated parse refills from entry 0; entries past CardCount keep whatever
    // they held.
    CardCount = 0;
    ParamVer = DataChar(1);
    FrameNo = DigitValue(DataChar(3));

    constexpr int RecordSize = 6;
    // Integer division drops a trailing partial record: 95 data bytes give (95 - 3) / 6 = 15
    // records.
    int records = (int(CmdData.size()) - 3) / RecordSize;
    if (FrameNo == LastCardPage && records > LastCardPageRecords)
        records = LastCardPageRecords;
    // Checked before any store, since CardNos and RoomNos hold only 21 entries.
    if (records > MaxCmdCards)
        throw DecodeError("card page of " + std::to_string(records) + " records, at most 21 fit");

    for (int i = 0; i < records; ++i) {
        const int pos = 4 + RecordSize * i;
        const QByteArrayView userCode = DataView(pos + 4, 2);
        if (userCode == "\xFF\xFF" || userCode == "\xFF\xFE")
            continue;
        const QString cardNo = BytesToCardNo(DataView(pos, 4));
        if (cardNo == EmptyCardNo)
            continue;
        CardNos[CardCount] = cardNo;
        RoomNos[CardCount] = BytesToUserCode(userCode);
        ++CardCount;
    }
}

void TDeviceCmd_C2_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = VersionOnly(ParamVer);
}

void TDeviceCmd_C3_S::AddCard(const QString &cardNo)
{
    RequireRoom(FCardCount);
    FCardNos[FCardCount] = cardNo;
    ++FCardCount;
}

void TDeviceCmd_C3_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d = VersionOnly(ParamVer);
    d.append(DigitChar(FCardCount));
    for (int i = 0; i < FCardCount; ++i)
        d.append(CardNoToBytes(FCardNos[i]));
    // CmdData is replaced only after every card number has packed.
    CmdData = d;
}

void TCardBatchCmd::AddCard(const QString &cardNo, const QString &roomNo)
{
    RequireRoom(FCardCount);
    FCardNos[FCardCount] = cardNo;
    FRoomNos[FCardCount] = roomNo;
    ++FCardCount;
}

void TCardBatchCmd::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d = VersionOnly(ParamVer);
    d.append(DigitChar(FCardCount));
    for (int i = 0; i < FCardCount; ++i) {
        d.append(CardNoToBytes(FCardNos[i]));
        d.append(UserCodeToBytes(FRoomNos[i]));
    }
    CmdData = d;
}

void TDeviceCmd_C5_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d = VersionOnly(ParamVer);
    // An empty MCard_Add throws KeyedError APP_CardNoMustBeNumber through CardNoToBytes.
    d.append(CardNoToBytes(MCard_Add));
    CmdData = d;
}

void TDeviceCmd_C6_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d = VersionOnly(ParamVer);
    d.append(CardNoToBytes(MCard_Del));
    CmdData = d;
}

void TDeviceCmd_C8_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = VersionOnly(ParamVer);
}

void TDeviceCmd_C8_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    RequireDataLength(5);
    ParamVer = DataChar(1);
    const QString cardNo = BytesToCardNo(DataView(2, 4));
    // The empty-slot mark becomes an empty text, so callers test CardNo.isEmpty() rather than
    // comparing with EmptyCardNo.
    CardNo = cardNo == EmptyCardNo ? QString() : cardNo;
}

void TDeviceCmd_C9_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = VersionOnly(ParamVer);
}
