/*
 * Copies the Debug page's result rows into a report table and builds the online and diagnosis
 * layouts over that table. FillOnlineReport and FillDiagnoseReport share fill, which declares the
 * columns once, recreates the table empty and inserts one record per result row. OnlineReport and
 * DiagnoseReport then read the filled table by row index through column callbacks that keep a
 * reference to it, so the table must be filled first and must outlive the returned reports.
 * StateMark paints a state disc on its own and can serve as the picture callback.
 */
#include "reports/DebugReports.h"

#include "i18n/StringTable.h"
#include "util/DataSet.h"

#include <QPainter>

namespace {
const QString kAddress = QStringLiteral("Address");
const QString kRoomNo = QStringLiteral("RoomNo");
const QString kName = QStringLiteral("Name");
const QString kFDDip = QStringLiteral("FDDip");
const QString kOnline = QStringLiteral("Online");
const QString kWorkVoltage = QStringLiteral("WorkVoltage");
const QString kStandbyVoltage = QStringLiteral("StandbyVoltage");

// Closes an open table first, then declares columns only when it has none: a table declared once
// keeps its columns on every later call, whatever diagnose is then, and the two voltage fields
// exist only if that first declaration asked for the diagnosis.
void declareColumns(TMySimpleADODataset &t, bool diagnose)
{
    if (t.Active())
        t.Close();
    if (t.FieldCount() > 0)
        return; // declared before; the columns stay
    t.AddField(kAddress, TFieldType::WideString, 2, QStringLiteral("User Code"));
    t.AddField(kRoomNo, TFieldType::WideString, 10, QStringLiteral("Room No."));
    t.AddField(kName, TFieldType::WideString, 20);
    t.AddField(kFDDip, TFieldType::WideString, 10, QStringLiteral("Dip"));
    t.AddField(kOnline, TFieldType::WideString, 20);
    if (diagnose) {
        t.AddField(kWorkVoltage, TFieldType::Float, 0, QStringLiteral("Work Voltage"));
        t.AddField(kStandbyVoltage, TFieldType::Float, 0, QStringLiteral("Standby Voltage"));
    }
    t.AddField(QStringLiteral("OnlineMap"), TFieldType::Blob);
    t.AddField(QStringLiteral("DIPMap"), TFieldType::Blob);
}

void fill(TMySimpleADODataset &results, TMySimpleADODataset &repData, bool diagnose)
{
    declareColumns(repData, diagnose);
    repData.CreateDataSet();
    repData.DisableControls();
    // Fields copied value for value, looked up by name in both tables; Online is left out because
    // it is written below as text.
    QStringList copied{kAddress, kRoomNo, kName, kFDDip};
    if (diagnose)
        copied << kWorkVoltage << kStandbyVoltage;
    // Reads the results by row index rather than by moving their cursor, so every record is copied
    // whatever row the results stand on; zero records leave the report table empty.
    for (int r = 0; r < results.RecordCount(); ++r) {
        repData.Insert();
        for (const QString &name : copied)
            repData.FieldByName(name).SetValue(
                results.ValueAt(r, results.FieldByName(name).Index()));
        const QVariant online = results.ValueAt(r, results.FieldByName(kOnline).Index());
        // A null state stays an empty cell; otherwise the number is stored as decimal text, e.g. 2
        // becomes "2", which pictureColumn turns back into 2.
        repData.FieldByName(kOnline).SetAsString(online.isNull() ? QString()
                                                                 : QString::number(online.toInt()));
        repData.Post();
    }
    repData.First();
    repData.EnableControls();
    // Only an open results table is moved back to its first row.
    if (results.Active())
        results.First();
}

TReportColumn textColumn(const TMySimpleADODataset &t, const QString &field, const char *key,
                         double width, Qt::Alignment align = Qt::AlignLeft)
{
    return FieldColumn(t, field, LangText(QString::fromLatin1(key)), width, align);
}

TReportColumn pictureColumn(const TMySimpleADODataset &t, const QString &heading, double width,
                            const TStatePicture &picture)
{
    TReportColumn c;
    c.Heading = heading;
    c.Width = width;
    // The Online field's index is looked up once; the callback then reads by row and keeps a
    // reference to the table, which must outlive the column.
    const int online = t.FieldByName(kOnline).Index();
    c.Picture = [&t, online, picture](int row) {
        const QVariant v = t.ValueAt(row, online);
        // A null state or no picture function gives a null image, which the painter shows as an
        // empty cell.
        return v.isNull() || !picture ? QImage() : picture(v.toString().toInt());
    };
    return c;
}

// "Monitor Dip" / "Dip": never filled.
TReportColumn emptyColumn(const char *key, double width)
{
    TReportColumn c;
    c.Heading = LangText(QString::fromLatin1(key));
    c.Width = width;
    return c;
}

TReportColumn voltageColumn(const TMySimpleADODataset &t, const QString &field, const char *key)
{
    // Starts from the field's shown-text column (width 2, right-aligned) and replaces its text
    // with the value at two decimals, e.g. 12.5 prints as "12.50"; a null value prints nothing.
    TReportColumn c = textColumn(t, field, key, 2, Qt::AlignRight);
    const int index = t.FieldByName(field).Index();
    c.Text = [&t, index](int row) {
        const QVariant v = t.ValueAt(row, index);
        return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
    };
    return c;
}
} // namespace

QImage StateMark(int state)
{
    QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // States 0 and 1 get their own colours; every other value, not only 2, gets the third.
    p.setBrush(state == 0   ? QColor(0x1e, 0x7b, 0x3c)
               : state == 1 ? QColor(0x9a, 0xa3, 0xad)
                            : QColor(0xd9, 0x8c, 0x00));
    // A 36-pixel disc centred in the 48-pixel square, leaving a 6-pixel transparent rim.
    p.drawEllipse(QRectF(6, 6, 36, 36));
    return image;
}

void FillOnlineReport(TMySimpleADODataset &results, TMySimpleADODataset &repData)
{
    fill(results, repData, false);
}

void FillDiagnoseReport(TMySimpleADODataset &results, TMySimpleADODataset &repData)
{
    fill(results, repData, true);
}

TTableReport OnlineReport(const TMySimpleADODataset &repData, const TStatePicture &picture)
{
    TTableReport r;
    r.Title = LangText(QStringLiteral("Label_OnlineReport_Title"));
    // Five columns; the picture column's heading is the fixed word "Online" rather than a
    // translated label, and the last column has no text source.
    r.Columns << textColumn(repData, kAddress, "Label_OnlineReport_UserCode", 1.2, Qt::AlignCenter)
              << textColumn(repData, kRoomNo, "Label_OnlineReport_RoomNo", 1.3)
              << textColumn(repData, kName, "Label_OnlineReport_Name", 2.5)
              << pictureColumn(repData, QStringLiteral("Online"), 1, picture)
              << emptyColumn("Label_OnlineReport_MonitorDip", 1.3);
    // The row count is taken now; rows added to the table later are not printed by this report.
    r.RowCount = repData.RecordCount();
    return r;
}

TTableReport DiagnoseReport(const TMySimpleADODataset &repData, const TStatePicture &picture)
{
    TTableReport r;
    r.Title = LangText(QStringLiteral("Label_DiagnoseReport_Title"));
    // Seven columns, with the two voltage columns between the state and the empty Dip column; they
    // need the voltage fields that only the diagnosis fill declares.
    r.Columns << textColumn(repData, kAddress, "Label_DiagnoseReport_UserCode", 1.2,
                            Qt::AlignCenter)
              << textColumn(repData, kRoomNo, "Label_DiagnoseReport_RoomNo", 1.3)
              << textColumn(repData, kName, "Label_DiagnoseReport_Name", 2.3)
              << pictureColumn(repData, LangText(QStringLiteral("Label_DiagnoseReport_Online")), 1,
                               picture)
              << voltageColumn(repData, kWorkVoltage, "Label_DiagnoseReport_WorkVoltage")
              << voltageColumn(repData, kStandbyVoltage, "Label_DiagnoseReport_StandByVoltage")
              << emptyColumn("Label_DiagnoseReport_Dip", 1);
    r.RowCount = repData.RecordCount();
    return r;
}
