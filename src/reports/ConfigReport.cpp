/*
 * Turns a device's stored state into two printable tables of text. The first lists its identity
 * and settings as category, label and value rows. The second is the room table built from its name
 * list and call table. Every label is looked up by key in the language string table. Each table is
 * assembled by rowsReport from rows computed once, so the report holds copies of the texts and
 * never reads the device again.
 */
#include "reports/ConfigReport.h"

#include "i18n/StringTable.h"
#include "model/ParamSettings.h"
#include "model/RoomTable.h"

namespace {
using TRows = QList<QStringList>;

QString text(const char *key)
{
    return LangText(QString::fromLatin1(key));
}

QString voltageText(double volts)
{
    // Zero or a negative value, including the -1 that marks an unreported voltage, shows the
    // Unknown text; 22.6578 prints as "22.66".
    return volts > 0 ? QString::number(volts, 'f', 2) : text("APP_Unknown");
}

// A number as it is, a list value as its entry's text (the number when no
// entry shows it).
QString settingText(const TParamSetting &s, const TDevice_KSV50 &device)
{
    // Get is a pointer to a member function of TDevice_KSV50, called here on the given device.
    const int value = (device.*s.Get)();
    const QString key = s.OptionKey(value);
    // A plain setting, or a list setting whose value has no option key, shows the bare number.
    return s.IsList() && !key.isEmpty() ? LangText(key) : QString::number(value);
}

// A table of fixed rows (the texts are copied into the report).
TTableReport rowsReport(const QString &title, const QStringList &headings,
                        const QList<double> &widths, const TRows &rows)
{
    TTableReport r;
    r.Title = title;
    for (int c = 0; c < headings.size(); ++c) {
        TReportColumn column;
        column.Heading = headings[c];
        // A column beyond the end of widths gets width 1.
        column.Width = widths.value(c, 1);
        // The lambda holds its own copy of rows and c, so it stays valid after this function
        // returns. A row shorter than the headings shows an empty cell.
        column.Text = [rows, c](int row) { return rows[row].value(c); };
        r.Columns << column;
    }
    r.RowCount = int(rows.size());
    return r;
}

TRows settingRows(const TDevice_KSV50 &d)
{
    const QString device = text("Label_Report_Device");
    TRows rows{
        {device, text("Label_Report_Model"), d.Model()},
        {device, text("Label_Report_HDVersion"), d.HDVersion()},
        {device, text("Label_Report_SoftVersion"), d.SoftVersion()},
        {device, text("Label_Report_SerialNo"), d.Serial()},
        {device, text("Label_Report_WorkVoltage"), voltageText(d.WorkVoltage())},
        {device, text("Label_Report_StandByVoltage"), voltageText(d.StandbyVoltage())},
        {device, text("Label_Report_ProjectName"), d.ProjectName()},
        {device, text("Label_Report_DeviceName"), d.DeviceName()},
    };
    const QString params = text("Label_Report_Paramter");
    // Basic settings come before advanced ones, each in its table's order. Room-table mode, input
    // mode and language follow as separate rows.
    for (const QList<TParamSetting> *table : {&BasicParamSettings(), &AdvParamSettings()})
        for (const TParamSetting &s : *table)
            rows.append({params, text(s.Caption), settingText(s, d)});
    rows.append({params, text("Label_PRoomTableMode"), settingText(RoomTableModeSetting(), d)});
    rows.append({params, text("Label_PInputMode"), QString::fromLatin1(d.InputMode())});
    rows.append({params, text("Label_PLanguage"), LangText(DeviceLanguageKey(d.Language()))});
    return rows;
}

TRows roomRows(const TDevice_KSV50 &d)
{
    QList<TRoomRow> rooms = InitRoomRows();
    // The name list is applied first and then the call table, both onto the same rows from
    // InitRoomRows, which keep their initial order.
    ShowNameListRows(rooms, d.NameList());
    ShowCallTableRows(rooms, d.CallTableList());
    TRows rows;
    // std::as_const keeps the range loop from detaching the QList.
    for (const TRoomRow &r : std::as_const(rooms))
        rows.append({r.RoomAddr, r.UserCode, r.RoomNo, r.UserName});
    return rows;
}
} // namespace

QList<TTableReport> ConfigurationReport(const TDevice_KSV50 &device)
{
    const TTableReport settings =
        rowsReport(text("Label_Report_Title"),
                   {text("Label_Report_Information"), text("Label_Report_Setting"),
                    text("Label_Report_Value")},
                   {1.2, 2.4, 3}, settingRows(device));
    const TTableReport rooms =
        rowsReport(text("Label_Report_Title2"),
                   {text("Label_Report_MonitorDip"), text("Label_Report_UserCode"),
                    text("Label_Report_RoomNo"), text("Label_Report_NameLabel")},
                   {1, 1.2, 1.4, 3}, roomRows(device));
    // The settings table comes first and the room table second.
    return {settings, rooms};
}
