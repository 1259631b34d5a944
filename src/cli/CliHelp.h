#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The overview of every command (printed by --help and after a usage error).
QString CliUsageText();

// "ksv50ctl 1.2.0": the program's name and the version it was built as.
QString CliVersionText();

// What --help or --version on this command line asks for: the overview
// (--help before any command), the help of one command or of the cards and
// check groups ("cards --help", "cards restore --help"), or the version
// (--version before any command). std::nullopt when neither is asked for.
// Throws TUsageError when help is asked for a command that does not exist.
std::optional<QString> CliHelpRequest(const QStringList &args);
