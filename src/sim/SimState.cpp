/*
 * Builds the factory default state and answers card-memory queries by scanning every slot. Only
 * Used slots count, so deleted holes are neither counted nor found.
 */
#include "sim/SimState.h"

SimState SimState::Defaults()
{
    SimState s;
    // Monitors 1 to 4 answer; raw readings around 18 V standby, 17 V working.
    for (int i = 0; i < 4; ++i)
        s.monitors[i] = SimMonitor{true, 600 + 4 * i, 560 + 4 * i};
    s.names[1] = "[101]SMITH";
    s.names[2] = "[102]JONES";
    s.callTable = {{"101", 1}, {"102", 2}};
    return s;
}

int SimState::cardCount() const
{
    int n = 0;
    for (const SimCardSlot &slot : cardSlots)
        n += slot.use == SimCardSlot::Used;
    return n;
}

int SimState::findCard(uint32_t card) const
{
    // The first matching slot wins.
    for (int i = 0; i < cardSlots.size(); ++i) {
        if (cardSlots[i].use == SimCardSlot::Used && cardSlots[i].card == card)
            return i;
    }
    return -1;
}
