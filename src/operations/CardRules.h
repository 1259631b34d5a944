#pragma once
#include "model/CardList.h"

#include <QString>

// The rules every user card obeys: a card number is exactly 8 decimal digits
// below 16777215 (that value marks an empty slot in the door station), it
// differs from both master cards, a list holds each number once and at most
// MaxCardCount cards, and user codes are "00" to "32".

constexpr int MaxCardCount = 1000;
constexpr int CardsPerCommand = 15;
extern const char *const EmptyCardSlot; // "16777215"

// The string-table key of the first card-number rule the text breaks, or an
// empty string when it is a valid user card number. The master cards are
// compared only when given (non-empty).
QString CardNoErrorKey(const QString &cardNo, const QString &mcardAdd = {},
                       const QString &mcardDel = {});

// The check of the card entry dialogs, in their order: empty text
// ("Please input card No."), length, digits, range, and only then equality
// with a master card (compared only when given).
QString EntryCardNoErrorKey(const QString &cardNo, const QString &mcardAdd = {},
                            const QString &mcardDel = {});

// What the card list editor's check found wrong with a card number: nothing
// (an empty key), or the string-table key of the message its caller shows.
// A card equal to a master card ends the user's action; after any other fault
// the editor stays on the card.
struct TCardNoProblem {
    QString Key;
    bool EndsAction = false;
    bool IsValid() const { return Key.isEmpty(); }
};
TCardNoProblem CheckCardNo(const QString &cardNo, const QString &mcardAdd, const QString &mcardDel);

bool IsValidUserCode(const QString &userCode);

// Checks a whole card list before anything reaches the device. Throws
// TextError naming the first offending card (position counted from 1) and the
// broken rule; returns normally when the list can be written as a whole.
void CheckCardListForDownload(const TCardList &cards, const QString &mcardAdd = {},
                              const QString &mcardDel = {});
