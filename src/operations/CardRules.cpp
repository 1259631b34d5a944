/*
 * Checks user card numbers and user codes against the rules in the header, and returns the
 * string-table key of the first rule a card number breaks. CheckCardListForDownload walks a list
 * in order, first checking the list size and then, for each card, its number, its user code and
 * whether an earlier card had the same number. It throws at the first offending card.
 */
#include "operations/CardRules.h"

#include "util/Errors.h"
#include "util/TextLookup.h"

#include <QSet>

const char *const EmptyCardSlot = "16777215";

namespace {
// Only ASCII '0' to '9' count, so other Unicode digits fail; empty text passes, so callers test
// length or emptiness first.
bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Suffix for error messages, turning the 0-based index into a 1-based position: index 4 with
// "12345678" gives ` (card 5: "12345678")`.
QString cardPlace(qsizetype index, const QString &cardNo)
{
    return QStringLiteral(" (card %1: \"%2\")").arg(index + 1).arg(cardNo);
}
} // namespace

// Master equality is tested before length, digits and range, so a text equal to a master card
// reports the same-card key whatever its form. "16777214" passes and "16777215" or "20000000"
// gives the range key.
QString CardNoErrorKey(const QString &cardNo, const QString &mcardAdd, const QString &mcardDel)
{
    if (cardNo.isEmpty())
        return QStringLiteral("APP_InputCardNo");
    if ((!mcardAdd.isEmpty() && cardNo == mcardAdd) || (!mcardDel.isEmpty() && cardNo == mcardDel))
        return QStringLiteral("APP_UserManageCardSameError");
    if (cardNo.size() != 8)
        return QStringLiteral("APP_CardNoLengthError");
    if (!allDigits(cardNo))
        return QStringLiteral("APP_CardNoMustBeNumber");
    // For 8 digits the text order is the numeric order.
    if (cardNo >= QLatin1String(EmptyCardSlot))
        return QStringLiteral("APP_CardNoRangeError");
    return {};
}

// Runs the format checks without the master cards, so equality with a master only shows once the
// format passes. With mcardAdd "99999999", the text "99999999" gives APP_CardNoRangeError here,
// while CardNoErrorKey with the same masters gives APP_UserManageCardSameError.
QString EntryCardNoErrorKey(const QString &cardNo, const QString &mcardAdd, const QString &mcardDel)
{
    const QString key = CardNoErrorKey(cardNo);
    if (!key.isEmpty())
        return key;
    if ((!mcardAdd.isEmpty() && cardNo == mcardAdd) || (!mcardDel.isEmpty() && cardNo == mcardDel))
        return QStringLiteral("APP_UserManageCardSameError");
    return {};
}

// Uses the master-first order of CardNoErrorKey; EndsAction is true only for the same-card key.
TCardNoProblem CheckCardNo(const QString &cardNo, const QString &mcardAdd, const QString &mcardDel)
{
    TCardNoProblem problem;
    problem.Key = CardNoErrorKey(cardNo, mcardAdd, mcardDel);
    problem.EndsAction = problem.Key == QLatin1String("APP_UserManageCardSameError");
    return problem;
}

// Fixed two-character text compares in numeric order, so "00" to "32" pass while "33", "3" and
// "3a" fail.
bool IsValidUserCode(const QString &userCode)
{
    return userCode.size() == 2 && allDigits(userCode) && userCode <= QLatin1String("32");
}

void CheckCardListForDownload(const TCardList &cards, const QString &mcardAdd,
                              const QString &mcardDel)
{
    // The size is checked before any card, so an oversized list reports its count rather than its
    // first bad card.
    if (cards.Count() > MaxCardCount)
        throw KeyedError(QStringLiteral("APP_CardCountError"),
                         QStringLiteral(" (%1 cards)").arg(cards.Count()));
    QSet<QString> seen;
    seen.reserve(cards.Count());
    for (qsizetype i = 0; i < cards.Count(); ++i) {
        const TCardItem &card = cards.Objects(i);
        const QString key = CardNoErrorKey(card.CardNo(), mcardAdd, mcardDel);
        if (!key.isEmpty())
            throw KeyedError(key, cardPlace(i, card.CardNo()));
        if (!IsValidUserCode(card.UserCode()))
            throw TextError(QStringLiteral("User code \"%1\" is not one of 00 to 32%2")
                                .arg(card.UserCode(), cardPlace(i, card.CardNo())));
        // A repeated number is reported at its second occurrence, since the first was already
        // added to seen.
        if (seen.contains(card.CardNo()))
            throw KeyedError(QStringLiteral("APP_AlreadyExistsCardNo"),
                             cardPlace(i, card.CardNo()));
        seen.insert(card.CardNo());
    }
}
