#pragma once
#include "sim/SimState.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The simulator's state file: JSON with one key per remembered value. Keys
// missing from a file keep their factory values, so a hand-written file may
// name only what it changes.
namespace SimStateFile {

QJsonObject ToJson(const SimState &state);
SimState FromJson(const QJsonObject &json);

// Both return false / nothing and set error when the file cannot be used.
bool Save(const SimState &state, const QString &path, QString *error = nullptr);
std::optional<SimState> Load(const QString &path, QString *error = nullptr);

} // namespace SimStateFile
