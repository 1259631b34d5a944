#pragma once
// The configuration sheet of a door station, the page an installer leaves in
// the building's file: identity and voltages, the installer tags, every basic
// and advanced setting with its option text in the current language, and the
// room table (monitor address, user code, room number, name). The unlock
// codes open the door and are never printed.
#include "model/DeviceData.h"
#include "reports/TableReport.h"

#include <QList>

// Two parts: the settings ("DOOR STATION CONFIGURATION") and the room table
// ("USER CODE PROGRAMMING TABLE"), each starting on a new page.
QList<TTableReport> ConfigurationReport(const TDevice_KSV50 &device);
