#pragma once
#include <QString>

// One entry of the name list: the resident shown for a flat address.
class TNameListItem {
public:
    TNameListItem() = default;
    TNameListItem(QString ownerName, int roomAddr, QString roomNo)
        : FOwnerName(std::move(ownerName)), FRoomAddr(roomAddr), FRoomNo(std::move(roomNo))
    {
    }

    const QString &OwnerName() const { return FOwnerName; }
    void SetOwnerName(const QString &value) { FOwnerName = value; }
    // Flat (indoor monitor) address 1..32.
    int RoomAddr() const { return FRoomAddr; }
    void SetRoomAddr(int value) { FRoomAddr = value; }
    const QString &RoomNo() const { return FRoomNo; }
    void SetRoomNo(const QString &value) { FRoomNo = value; }

    bool operator==(const TNameListItem &other) const = default;

private:
    QString FOwnerName;
    int FRoomAddr = 0;
    QString FRoomNo;
};

// One access card of a card list.
class TCardItem {
public:
    TCardItem() = default;
    TCardItem(QString cardNo, QString userCode, QString cardOwner = {})
        : FUserCode(std::move(userCode)), FCardNo(std::move(cardNo)),
          FCardOwner(std::move(cardOwner))
    {
    }

    // The flat the card belongs to, "00".."32".
    const QString &UserCode() const { return FUserCode; }
    void SetUserCode(const QString &value) { FUserCode = value; }
    // Eight decimal digits.
    const QString &CardNo() const { return FCardNo; }
    void SetCardNo(const QString &value) { FCardNo = value; }
    const QString &CardOwner() const { return FCardOwner; }
    void SetCardOwner(const QString &value) { FCardOwner = value; }

    bool operator==(const TCardItem &other) const = default;

private:
    QString FUserCode;
    QString FCardNo;
    QString FCardOwner;
};
