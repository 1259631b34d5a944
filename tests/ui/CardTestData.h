#pragma once
// Card lists for the Access Control tests, and what the fake door station
// holds and was sent.
#include "model/DeviceData.h"
#include "operations/FakeExecutor.h"
#include "sim/SimState.h"

#include <QList>
#include <QStringList>

inline QString cardNo(int n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

inline QString code(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// n cards from `first` on, user codes cycling 01 ... 32.
inline TCardList cards(int n, int first = 7000)
{
    TCardList list;
    for (int i = 0; i < n; ++i)
        list.Add(TCardItem(cardNo(first + i), code(i % 32 + 1)));
    return list;
}

// The card numbers the door station holds, sorted.
inline QStringList deviceCards(const SimState &state)
{
    QStringList out;
    for (const SimCardSlot &slot : state.cardSlots)
        if (slot.use == SimCardSlot::Used)
            out << cardNo(int(slot.card));
    out.sort();
    return out;
}

// The codes of the commands sent, in order.
inline QList<int> codes(const QList<TSentCmd> &sent)
{
    QList<int> out;
    for (const TSentCmd &c : sent)
        out << c.Code;
    return out;
}
