#pragma once
// Commands that write and read the call table (room table) page by page.
#include "protocol/CallTableItem.h"
#include "protocol/DeviceCmd.h"

#include <vector>

// A call-table page holds at most this many items.
inline constexpr int CallTablePageItems = 7;

// Write one page. Data: ParamVer, StartPos as 2 digit-pair bytes, 0x30 + the
// number of items, the packed items (81 bytes for a full page).
class TDeviceCmd_82_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_82_S() : TBaseDeviceCmd(typeid(TDeviceCmd_82_S)) {}
    int StartPos = 0;
    void AddItem(const QByteArray &userCode, const QByteArray &roomAddr);
    int ItemCount() const { return int(FList.size()); }
    const TCallTableItem &GetItem(int n) const { return FList.at(n); }
    // Throws EncodeError for more than 7 items or a StartPos outside 0 to
    // 9999, TextError for an item whose room address is not a number.
    void DoPacking() override;

private:
    std::vector<TCallTableItem> FList;
};

// Read the page that starts at StartPos. Data: ParamVer, StartPos as 2
// digit-pair bytes.
class TDeviceCmd_83_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_83_S() : TBaseDeviceCmd(typeid(TDeviceCmd_83_S)) {}
    int StartPos = 0;
    void DoPacking() override;
    // The reply echoes the start of the page.
    TReplyMatcher ReplyMatcher() const override { return EchoMatcher(2, 2, 2); }
};

// The page read: StartPos from bytes 2 and 3, the item count from byte 4,
// then 11 bytes per item. A count of 0 or less gives no items. Rejected when
// the start is not a digit-pair number or the data ends before the last
// announced item.
class TDeviceCmd_83_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_83_R() : TBaseDeviceCmd(typeid(TDeviceCmd_83_R)) {}
    int StartPos = 0;
    int ItemCount() const { return int(FList.size()); }
    const TCallTableItem &GetItem(int n) const { return FList.at(n); }
    void DoParse() override;

private:
    std::vector<TCallTableItem> FList;
};

// Read the number of call-table entries: ParamVer only.
class TDeviceCmd_84_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_84_S() : TBaseDeviceCmd(typeid(TDeviceCmd_84_S)) {}
    void DoPacking() override;
};

// Number of call-table entries: data bytes 2 and 3 as digit pairs. Rejected
// when shorter than 3 bytes or not a digit-pair number.
class TDeviceCmd_84_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_84_R() : TBaseDeviceCmd(typeid(TDeviceCmd_84_R)) {}
    int TableCount = 0;
    void DoParse() override;
};

// Begin a call-table download: ParamVer only.
class TDeviceCmd_85_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_85_S() : TBaseDeviceCmd(typeid(TDeviceCmd_85_S)) {}
    void DoPacking() override;
};
