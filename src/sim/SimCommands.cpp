/*
 * Routes a command code by range to its group handler; 0x33 to 0x36 sit inside the info range but
 * belong to tables. Codes outside every range return nothing. Success-code answers cover 0xC2 to
 * 0xC9 except 0xC8, which returns the scanned card.
 */
#include "sim/SimCommands.h"

namespace SimCommands {

std::optional<QByteArray> Execute(SimState &state, uint8_t code, const QByteArray &data)
{
    if (code >= 0x30 && code <= 0x40)
        return code >= 0x33 && code <= 0x36 ? Tables(state, code, data) : Info(state, code, data);
    if (code >= 0x82 && code <= 0x85)
        return Tables(state, code, data);
    if (code >= 0x95 && code <= 0x97)
        return Monitors(state, code, data);
    if (code >= 0xC0 && code <= 0xC9)
        return Cards(state, code, data);
    return std::nullopt;
}

bool AnswersWithSuccessCode(uint8_t code)
{
    return code >= 0xC2 && code <= 0xC9 && code != 0xC8;
}

} // namespace SimCommands
