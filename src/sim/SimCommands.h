#pragma once
#include "sim/SimState.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// What the door station does with one request it has acknowledged: it changes
// its state and, for commands that answer, returns the reply's data bytes.
// Requests it cannot make sense of leave the state untouched.
namespace SimCommands {

// Dispatches on the command code; nothing for commands that only get the
// acknowledgement (and for codes the device does not know).
std::optional<QByteArray> Execute(SimState &state, uint8_t code, const QByteArray &data);

// Groups of commands, one file each.
std::optional<QByteArray> Info(SimState &state, uint8_t code, const QByteArray &data);
std::optional<QByteArray> Tables(SimState &state, uint8_t code, const QByteArray &data);
std::optional<QByteArray> Monitors(SimState &state, uint8_t code, const QByteArray &data);
std::optional<QByteArray> Cards(SimState &state, uint8_t code, const QByteArray &data);

// Whether code is a card command answered with a success code.
bool AnswersWithSuccessCode(uint8_t code);

} // namespace SimCommands
