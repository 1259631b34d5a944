#pragma once
#include "model/DeviceItems.h"

#include <QList>
#include <QString>

// A list of cards in a fixed order, each listed under its card number and
// owning its card record. Copies are independent.
class TCardList {
public:
    struct Entry {
        QString CardNo;
        TCardItem Item;
        bool operator==(const Entry &other) const = default;
    };

    // Appends a card listed under cardNo.
    void Add(const QString &cardNo, const TCardItem &item) { FEntries.append({cardNo, item}); }
    // Appends a card listed under its own card number.
    void Add(const TCardItem &item) { Add(item.CardNo(), item); }

    qsizetype Count() const { return FEntries.size(); }
    bool IsEmpty() const { return FEntries.isEmpty(); }
    // The card number entry i is listed under.
    const QString &Strings(qsizetype i) const { return FEntries.at(i).CardNo; }
    // The card record of entry i.
    const TCardItem &Objects(qsizetype i) const { return FEntries.at(i).Item; }
    TCardItem &Objects(qsizetype i) { return FEntries[i].Item; }
    // Index of the first entry listed under cardNo, or -1.
    qsizetype IndexOf(const QString &cardNo) const
    {
        for (qsizetype i = 0; i < FEntries.size(); ++i) {
            if (FEntries.at(i).CardNo == cardNo)
                return i;
        }
        return -1;
    }
    void Delete(qsizetype i) { FEntries.removeAt(i); }
    void Clear() { FEntries.clear(); }

    QList<Entry>::const_iterator begin() const { return FEntries.cbegin(); }
    QList<Entry>::const_iterator end() const { return FEntries.cend(); }

    bool operator==(const TCardList &other) const = default;

private:
    QList<Entry> FEntries;
};
