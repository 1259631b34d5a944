#pragma once
#include <QString>

// The computer name as the system reports it, at most 30 characters.
QString GetLocalComputerName();
