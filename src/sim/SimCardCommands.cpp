// The access-control memory and the card reader.
#include "sim/SimCommands.h"
#include "sim/SimWire.h"

#include <QSet>

using namespace SimWire;

namespace {

constexpr char Done = '1';
constexpr char Refused = '0';    // the request could not be decoded
constexpr char MemoryFull = '2'; // not enough free slots for the new cards
// Pages 0 to 66 of 15 slots cover 1005 positions; the last five, past the 1000 slots, come out as
// unused records.
constexpr int LastPage = 66;

// The reply is '0' followed by the code, e.g. "01" for Done.
QByteArray Success(char code)
{
    return QByteArray("0") + code;
}

QByteArray SlotBytes(const SimCardSlot *slot)
{
    // Unused slots and positions past the list come out as six 0xFF bytes; a deleted slot is the
    // empty card followed by FF FE.
    if (!slot || slot->use == SimCardSlot::Unused)
        return QByteArray(6, char(0xFF));
    if (slot->use == SimCardSlot::Deleted)
        return CardBytes(EmptyCard) + QByteArray("\xFF\xFE", 2);
    return CardBytes(slot->card) + UserCodeBytes(slot->userCode);
}

QByteArray Page(const SimState &s, const QByteArray &d)
{
    // A missing page byte means page 0; an out-of-range page still gets the reply header, with no
    // records and a count of 0.
    const int page = d.size() >= 2 ? FromDigit(d[1]) : 0;
    QByteArray records;
    int inUse = 0;
    if (page >= 0 && page <= LastPage) {
        for (int i = 0; i < SimState::CardsPerPage; ++i) {
            const int index = page * SimState::CardsPerPage + i;
            const SimCardSlot *slot = index < s.cardSlots.size() ? &s.cardSlots[index] : nullptr;
            // Only Used slots count, even though deleted ones still produce records.
            inUse += slot && slot->use == SimCardSlot::Used;
            records += SlotBytes(slot);
        }
    }
    QByteArray reply("0");
    reply += Digit(inUse);
    // The page byte is echoed exactly as it was sent.
    reply += d.size() >= 2 ? d[1] : '0';
    return reply + records;
}

struct CardEntry {
    uint32_t card;
    int userCode;
};

// Reads count records of recordSize bytes after the count byte; nothing when
// the data does not hold exactly that or a record does not decode.
std::optional<QList<CardEntry>> ReadCardList(const QByteArray &d, bool withUserCode)
{
    const int recordSize = withUserCode ? 6 : 4;
    if (d.size() < 2)
        return std::nullopt;
    const int count = FromDigit(d[1]);
    // The size must match exactly: two cards with user codes need 2 + 2 × 6 = 14 bytes.
    if (count < 0 || d.size() != 2 + recordSize * count)
        return std::nullopt;
    QList<CardEntry> list;
    for (int k = 0; k < count; ++k) {
        const QByteArray rec = d.mid(2 + recordSize * k, recordSize);
        const auto card = ReadCard(rec.left(4));
        const auto user = withUserCode ? ReadUserCode(rec.mid(4, 2)) : std::optional<int>(0);
        // A card at or above EmptyCard is refused, so the empty marker can never be stored as a
        // card.
        if (!card || *card >= EmptyCard || !user)
            return std::nullopt;
        list.append({*card, *user});
    }
    return list;
}

// 0xC4 and 0xC7: known cards get the new user code, new cards take the first
// free slot. All or nothing: a list that does not fit changes nothing.
char AddCards(SimState &s, const QByteArray &d)
{
    const auto list = ReadCardList(d, true);
    if (!list)
        return Refused;
    // A set, so a card listed twice counts only once against the free space.
    QSet<uint32_t> fresh;
    for (const CardEntry &e : *list) {
        if (s.findCard(e.card) < 0)
            fresh.insert(e.card);
    }
    // Free space counts Unused and Deleted slots. With 998 in use, three new cards answer
    // MemoryFull and nothing changes.
    if (fresh.size() > SimState::CardSlots - s.cardCount())
        return MemoryFull;
    for (const CardEntry &e : *list) {
        // A known card keeps its slot, so if a card is listed twice the later user code wins.
        // Otherwise the loop stops at the first slot that is not Used, and deleted holes are
        // reused.
        int slot = s.findCard(e.card);
        for (int i = 0; slot < 0 && i < s.cardSlots.size(); ++i) {
            if (s.cardSlots[i].use != SimCardSlot::Used)
                slot = i;
        }
        // The capacity check above ensures a slot is found for every new card.
        s.cardSlots[slot] = SimCardSlot{SimCardSlot::Used, e.card, e.userCode};
    }
    return Done;
}

char DeleteCards(SimState &s, const QByteArray &d)
{
    const auto list = ReadCardList(d, false);
    if (!list)
        return Refused;
    // Unknown cards are skipped and the answer is still Done.
    for (const CardEntry &e : *list) {
        const int slot = s.findCard(e.card);
        if (slot >= 0)
            s.cardSlots[slot] = SimCardSlot{SimCardSlot::Deleted, 0, 0};
    }
    return Done;
}

char SetMaster(uint32_t &master, const QByteArray &d)
{
    const auto card = ReadCard(d.mid(1, 4));
    // Exactly the command byte plus four card bytes. Unlike card lists, EmptyCard itself is
    // accepted, so a master can be set to the empty value.
    if (d.size() != 5 || !card || *card > EmptyCard)
        return Refused;
    master = *card;
    return Done;
}

} // namespace

namespace SimCommands {

std::optional<QByteArray> Cards(SimState &state, uint8_t code, const QByteArray &data)
{
    switch (code) {
    case 0xC0:
        return QByteArray("0") + (state.accessSupport ? '1' : '0') +
               DigitPairs(state.cardCount(), 2) + CardBytes(state.masterAdd) +
               CardBytes(state.masterDel);
    case 0xC1:
        return Page(state, data);
    case 0xC2: // user cards only; the master cards stay
        // Slots become Unused rather than Deleted, so later pages show no holes.
        state.cardSlots.fill(SimCardSlot{});
        return Success(Done);
    case 0xC3:
        return Success(DeleteCards(state, data));
    case 0xC4:
    case 0xC7:
        return Success(AddCards(state, data));
    case 0xC5:
        return Success(SetMaster(state.masterAdd, data));
    case 0xC6:
        return Success(SetMaster(state.masterDel, data));
    case 0xC8:
        return QByteArray("0") + CardBytes(state.lastScanned);
    case 0xC9:
        // 0xC8 above reports this value and 0xC9 resets it.
        state.lastScanned = EmptyCard;
        return Success(Done);
    default:
        return std::nullopt;
    }
}

} // namespace SimCommands
