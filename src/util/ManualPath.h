#pragma once
#include <QString>

// The user manual that Help > Content opens.
QString ManualFileName();
// Where the program looks for the manual; the one place that decides it.
QString ManualPath();
