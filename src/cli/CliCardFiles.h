#pragma once
#include "cli/CliCommands.h"

#include <QString>
#include <QTextStream>

// The card-file commands that need no door station and open no port:
// "cards export-csv FILE.acd OUT.csv" and "cards import-csv IN.csv OUT.acd".
bool IsCardFileCommand(const QString &command);

// Runs one of them; failures throw TCliFailure (exit 2) naming the file.
TCliExit RunCardFileCommand(const TCliArgs &args, QTextStream &out);
