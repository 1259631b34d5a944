#pragma once
// Access-card commands: card memory status and master cards, reading the card
// memory page by page, clearing, deleting, adding and writing user cards,
// setting the master cards, and the reader's last scanned card.
#include "protocol/CardCodec.h"
#include "protocol/DeviceCmd.h"

#include <array>

// Card memory pages: 15 records on pages 0 to 65, at most 10 on page 66.
inline constexpr int LastCardPage = 66;
inline constexpr int LastCardPageRecords = 10;

// Read access support, number of stored cards and both master cards.
class TDeviceCmd_C0_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C0_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C0_S)) {}
    void DoPacking() override;
};

// 12 data bytes: version, access support ("1"), card count (2 digit-pair
// bytes), master card for adding, master card for deleting (4 bytes each).
// An empty master-card slot reads "00000000". Rejected when shorter than 12
// bytes or when the card count is not a digit-pair number.
class TDeviceCmd_C0_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_C0_R() : TBaseDeviceCmd(typeid(TDeviceCmd_C0_R)) {}
    int CardCount = 0;
    QString MCard_Del;
    QString MCard_Add;
    bool HavAccess = false;
    void DoParse() override;
};

// Read one page of the card memory: version, page byte (0x30 + FrameNo).
class TDeviceCmd_C1_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C1_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C1_S)) {}
    int FrameNo = 0;
    // Throws EncodeError for a page that does not fit the page byte.
    void DoPacking() override;
    // The reply carries the page number at position 3.
    TReplyMatcher ReplyMatcher() const override { return EchoMatcher(2, 3, 1); }
};

// One page: version, (not interpreted), page byte, then 6 bytes per record
// (card number, user code). Page 66 carries at most 10 records. Records
// whose user-code bytes are FF FF or FF FE, or whose card reads "16777215",
// are skipped; entries 0 to CardCount - 1 hold the rest in order. Rejected
// when shorter than 3 bytes or when it holds more than 21 records: the cards
// of such a page cannot all be kept, and dropping some would lose cards
// without a word.
class TDeviceCmd_C1_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_C1_R() : TBaseDeviceCmd(typeid(TDeviceCmd_C1_R)) {}
    int CardCount = 0;
    std::array<QString, MaxCmdCards> CardNos;
    std::array<QString, MaxCmdCards> RoomNos; // user codes
    int FrameNo = 0;
    void DoParse() override;
};

// Delete all user cards: version only.
class TDeviceCmd_C2_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C2_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C2_S)) {}
    void DoPacking() override;
};

// Delete the listed user cards: version, count byte, 4 bytes per card.
class TDeviceCmd_C3_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C3_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C3_S)) {}
    int CardCount() const { return FCardCount; }
    const QString &CardNo(int i) const { return FCardNos.at(i); }
    // Throws EncodeError when 21 cards are held already.
    void AddCard(const QString &cardNo);
    // Throws KeyedError (APP_CardNoMustBeNumber, APP_CardNoLengthError) for a
    // card number that is not 1 to 8 decimal digits.
    void DoPacking() override;

private:
    std::array<QString, MaxCmdCards> FCardNos;
    int FCardCount = 0;
};

// Cards with their user codes, as 0xC4 and 0xC7 send them: version, count
// byte, then per card 4 bytes of card number and 2 of user code.
class TCardBatchCmd : public TBaseDeviceCmd {
public:
    int CardCount() const { return FCardCount; }
    const QString &CardNo(int i) const { return FCardNos.at(i); }
    const QString &RoomNo(int i) const { return FRoomNos.at(i); }
    // roomNo carries the user code text "00" to "32". Throws EncodeError
    // when 21 cards are held already.
    void AddCard(const QString &cardNo, const QString &roomNo);
    // Throws KeyedError for a card number that is not 1 to 8 decimal digits
    // and TextError for a user code that is not a number from 00 to 32.
    void DoPacking() override;

protected:
    using TBaseDeviceCmd::TBaseDeviceCmd;

private:
    std::array<QString, MaxCmdCards> FCardNos;
    std::array<QString, MaxCmdCards> FRoomNos;
    int FCardCount = 0;
};

// Write the listed cards into an emptied card memory.
class TDeviceCmd_C4_S : public TCardBatchCmd {
public:
    TDeviceCmd_C4_S() : TCardBatchCmd(typeid(TDeviceCmd_C4_S)) {}
};

// Set the master card for adding: version, card number.
class TDeviceCmd_C5_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C5_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C5_S)) {}
    QString MCard_Add;
    void DoPacking() override;
};

// Set the master card for deleting: version, card number.
class TDeviceCmd_C6_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C6_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C6_S)) {}
    QString MCard_Del;
    void DoPacking() override;
};

// Add the listed cards.
class TDeviceCmd_C7_S : public TCardBatchCmd {
public:
    TDeviceCmd_C7_S() : TCardBatchCmd(typeid(TDeviceCmd_C7_S)) {}
};

// Read the card last presented to the reader: version only.
class TDeviceCmd_C8_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C8_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C8_S)) {}
    void DoPacking() override;
};

// 5 data bytes: version, card number. CardNo is empty when no card was
// scanned ("16777215"). Rejected when shorter than 5 bytes.
class TDeviceCmd_C8_R : public TBaseDeviceCmd {
public:
    TDeviceCmd_C8_R() : TBaseDeviceCmd(typeid(TDeviceCmd_C8_R)) {}
    QString CardNo;
    void DoParse() override;
};

// Empty the reader's last-scanned-card buffer: version only.
class TDeviceCmd_C9_S : public TBaseDeviceCmd {
public:
    TDeviceCmd_C9_S() : TBaseDeviceCmd(typeid(TDeviceCmd_C9_S)) {}
    void DoPacking() override;
};

// Simple replies: version and success code ('1' = carried out).
class TDeviceCmd_C2_R : public TDeviceCmd_Ret {
public:
    TDeviceCmd_C2_R() : TDeviceCmd_Ret(typeid(TDeviceCmd_C2_R)) {}
};
class TDeviceCmd_C3_R : public TDeviceCmd_Ret {
public:
    TDeviceCmd_C3_R() : TDeviceCmd_Ret(typeid(TDeviceCmd_C3_R)) {}
};
class TDeviceCmd_C4_R : public TDeviceCmd_Ret {
public:
    TDeviceCmd_C4_R() : TDeviceCmd_Ret(typeid(TDeviceCmd_C4_R)) {}
};
class TDeviceCmd_C5_R : public TDeviceCmd_Ret {
public:
    TDeviceCmd_C5_R() : TDeviceCmd_Ret(typeid(TDeviceCmd_C5_R)) {}
};
class TDeviceCmd_C6_R : public TDeviceCmd_Ret {
public:
    TDeviceCmd_C6_R() : TDeviceCmd_Ret(typeid(TDeviceCmd_C6_R)) {}
};
class TDeviceCmd_C7_R : public TDeviceCmd_Ret {
public:
    TDeviceCmd_C7_R() : TDeviceCmd_Ret(typeid(TDeviceCmd_C7_R)) {}
};
class TDeviceCmd_C9_R : public TDeviceCmd_Ret {
public:
    TDeviceCmd_C9_R() : TDeviceCmd_Ret(typeid(TDeviceCmd_C9_R)) {}
};
