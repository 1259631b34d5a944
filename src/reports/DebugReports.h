#pragma once
// The printed results of the Debug page: the online check and the diagnosis
// report, filled from the page's result table (fields Address, RoomNo, Name,
// FDDip, Online 0 online / 1 offline / 2 error, WorkVoltage, StandbyVoltage).
#include "reports/TableReport.h"

#include <QImage>

#include <functional>

class TMySimpleADODataset;

// The picture of a monitor's state (0 online, 1 offline, 2 error).
using TStatePicture = std::function<QImage(int state)>;

// A drawn mark of a state for reports made without the window program's
// pictures: a green, grey or amber disc for online, offline and error.
QImage StateMark(int state);

// Recreate the report table empty with its columns (RepData_Online,
// RepData_Diagnose), copy every row of the results (Online as its decimal
// text; the diagnosis also the two voltages) and move the results back to
// their first row.
void FillOnlineReport(TMySimpleADODataset &results, TMySimpleADODataset &repData);
void FillDiagnoseReport(TMySimpleADODataset &results, TMySimpleADODataset &repData);

// The layouts over a filled report table; headings in the current language.
// The online picture is drawn from the row's state; "Monitor Dip" / "Dip"
// cells stay empty.
TTableReport OnlineReport(const TMySimpleADODataset &repData, const TStatePicture &picture);
TTableReport DiagnoseReport(const TMySimpleADODataset &repData, const TStatePicture &picture);
