// Feeds arbitrary bytes to the CSV card-list reader. It must either refuse
// them with one message or return cards that obey every card rule and read
// back unchanged from the CSV form it writes for them.
#include "operations/CardCsv.h"
#include "operations/CardRules.h"
#include "util/Errors.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {
void checkCards(const TCardList &cards)
{
    if (cards.Count() > MaxCardCount)
        __builtin_trap();
    QSet<QString> seen;
    for (const TCardList::Entry &entry : cards) {
        const TCardItem &card = entry.Item;
        if (entry.CardNo != card.CardNo() || !CardNoErrorKey(card.CardNo()).isEmpty() ||
            !IsValidUserCode(card.UserCode()) || seen.contains(card.CardNo()))
            __builtin_trap();
        seen.insert(card.CardNo());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TCardList cards;
    try {
        cards = CardListFromCsv(bytes, QStringLiteral("fuzz.csv"));
    } catch (const TextError &e) {
        if (!e.text().startsWith(QLatin1String("fuzz.csv\n")))
            __builtin_trap(); // every refusal names the file
        return 0;
    }
    checkCards(cards);
    if (CardListFromCsv(CardListToCsv(cards), QStringLiteral("again.csv")) != cards)
        __builtin_trap();
    return 0;
}
