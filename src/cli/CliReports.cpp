/*
 * Writes the printed reports to PDF without a window. WriteCheckPdf rebuilds the check rows as a
 * dataset with the Debug page's columns, lets the chosen report's fill function derive the report
 * data from it, and writes that report. WriteConfigurationPdf loads a device file and writes its
 * configuration sheet.
 */
#include "cli/CliReports.h"

#include "model/DeviceData.h"
#include "reports/ConfigReport.h"
#include "reports/DebugReports.h"
#include "util/DataSet.h"

void WriteCheckPdf(const QList<TDebugRow> &rows, bool diagnose, const QString &pdfFile)
{
    // The rows as the Debug page holds them, then the page's report.
    TMySimpleADODataset results;
    for (const char *name : {"Address", "RoomNo", "Name", "FDDip"})
        results.AddField(QString::fromLatin1(name), TFieldType::WideString, 20);
    results.AddField(QStringLiteral("WorkVoltage"), TFieldType::Float);
    results.AddField(QStringLiteral("StandbyVoltage"), TFieldType::Float);
    results.AddField(QStringLiteral("Online"), TFieldType::Integer);
    results.CreateDataSet();
    for (const TDebugRow &row : rows) {
        results.Insert();
        results.FieldByName(QStringLiteral("Address")).SetAsString(row.Address);
        results.FieldByName(QStringLiteral("RoomNo")).SetAsString(row.RoomNo);
        results.FieldByName(QStringLiteral("Name")).SetAsString(row.Name);
        results.FieldByName(QStringLiteral("FDDip")).SetAsString(row.FDDip);
        // A missing voltage leaves its field unassigned in that record instead of writing a
        // number.
        if (row.WorkVoltage)
            results.FieldByName(QStringLiteral("WorkVoltage")).SetAsFloat(*row.WorkVoltage);
        if (row.StandbyVoltage)
            results.FieldByName(QStringLiteral("StandbyVoltage")).SetAsFloat(*row.StandbyVoltage);
        results.FieldByName(QStringLiteral("Online")).SetAsInteger(row.OnlineState);
        results.Post();
    }
    TMySimpleADODataset repData;
    // diagnose selects the diagnosis report, and otherwise the online report is used; both take
    // StateMark and go through the same PDF writer.
    if (diagnose) {
        FillDiagnoseReport(results, repData);
        WriteTableReportPdf(DiagnoseReport(repData, StateMark), pdfFile,
                            TWriteTarget::FileOrStream);
    } else {
        FillOnlineReport(results, repData);
        WriteTableReportPdf(OnlineReport(repData, StateMark), pdfFile, TWriteTarget::FileOrStream);
    }
}

void WriteConfigurationPdf(const QString &deviceFile, const QString &pdfFile)
{
    // A fresh device object filled only from deviceFile, so the sheet reflects nothing but the
    // file's contents.
    TDevice_KSV50 device;
    device.LoadFromFile(deviceFile);
    WriteReportPartsPdf(ConfigurationReport(device), pdfFile, TWriteTarget::FileOrStream);
}
