#pragma once
#include <QString>

// Where this run finds and keeps its files, one "key: value" line each:
// layout, program, data, config, languages, manual, backups. Reads only.
QString AppPathsReport();
