/*
 * Packs and parses the call-table commands: one request writes a page of up to seven entries, one
 * reads the page that starts at StartPos, one reads the entry count and one sends the version
 * alone. Each method runs the base DoPacking or DoParse first, then builds or reads 1-based data
 * positions in which entries travel in TCallTableItem's 11-byte form.
 */
#include "protocol/CallTableCmds.h"

void TDeviceCmd_82_S::AddItem(const QByteArray &userCode, const QByteArray &roomAddr)
{
    FList.emplace_back(userCode, roomAddr);
}

void TDeviceCmd_82_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    // Checked before anything is packed; a full page is 1 + 2 + 1 + 7 × 11 = 81 bytes.
    if (FList.size() > size_t(CallTablePageItems))
        throw EncodeError("a call-table page holds at most 7 items, not " +
                          std::to_string(FList.size()));
    QByteArray d;
    d.append(ParamVer);
    d.append(IntToDigitPairs(StartPos, 2));
    d.append(DigitChar(int(FList.size())));
    for (const TCallTableItem &item : FList)
        d.append(item.GetPack());
    // CmdData receives the bytes only after every item has packed.
    CmdData = d;
}

void TDeviceCmd_83_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    QByteArray d;
    d.append(ParamVer);
    d.append(IntToDigitPairs(StartPos, 2));
    CmdData = d;
}

void TDeviceCmd_83_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    ParamVer = DataChar(1);
    StartPos = DigitPairsToInt(DataView(2, 2));
    const int count = DigitValue(DataChar(4));
    FList.clear();
    for (int k = 0; k < count; ++k) {
        TCallTableItem item;
        // Item k starts at data position 5 + 11k (k = 1 starts at 16); DataBytes throws
        // DecodeError when the data ends sooner.
        item.SetPack(DataBytes(5 + TCallTableItem::PackSize * k, TCallTableItem::PackSize));
        FList.push_back(std::move(item));
    }
}

void TDeviceCmd_84_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}

void TDeviceCmd_84_R::DoParse()
{
    TBaseDeviceCmd::DoParse();
    ParamVer = DataChar(1);
    TableCount = DigitPairsToInt(DataView(2, 2));
}

void TDeviceCmd_85_S::DoPacking()
{
    TBaseDeviceCmd::DoPacking();
    CmdData = QByteArray(1, ParamVer);
}
