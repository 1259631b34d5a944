#pragma once
#include <QByteArray>

#include <memory>

// One entry of the call table: a user code and the monitor address it calls.
// On the bus an entry travels as 11 bytes:
//   1..8  user code, right-aligned with spaces
//   9     "0"
//   10    0x30 + room address
//   11    0xFF
class TCallTableItem {
public:
    TCallTableItem() = default;
    TCallTableItem(QByteArray userCode, QByteArray roomAddr)
        : FRoomAddr(std::move(roomAddr)), FUserCode(std::move(userCode))
    {
    }

    static constexpr int PackSize = 11;

    const QByteArray &RoomAddr() const { return FRoomAddr; }
    void SetRoomAddr(const QByteArray &value) { FRoomAddr = value; }
    const QByteArray &UserCode() const { return FUserCode; }
    void SetUserCode(const QByteArray &value) { FUserCode = value; }

    // Throws TextError when RoomAddr is not a flat address (decimal 1 to 32)
    // or the user code is empty or longer than 8 bytes.
    QByteArray GetPack() const;
    // Reads UserCode (bytes 1..8, trimmed) and RoomAddr (byte 10 - 0x30 as two
    // digits). Returns false, leaving the item unchanged, when fewer than 10
    // bytes are given; bytes 9 and 11 are not examined.
    bool SetPack(const QByteArray &pack);
    std::unique_ptr<TCallTableItem> Clone() const;

    bool operator==(const TCallTableItem &other) const = default;

private:
    QByteArray FRoomAddr;
    QByteArray FUserCode;
};
