/*
 * Builds the Debug page's address range controls and its result grid over an in-memory dataset,
 * and runs the online check or the diagnosis through the frame's device link. A run empties the
 * table and shows or hides the voltage columns. It then appends one row per result as the
 * operation's callback delivers it, and repaints the grid each time. Rows reads the table back
 * into TDebugRow values, which export turns into text lines and print turns into a report. Both
 * take their form from HoldsDiagnosis, so the column visibility set by runCheck must stay in step
 * with what the table holds.
 */
#include "ui/workspace/DebugPage.h"

#include "i18n/StringTable.h"
#include "operations/DebugOps.h"
#include "operations/Progress.h"
#include "reports/DebugReports.h"
#include "ui/common/DataSetGrid.h"
#include "ui/common/DataSetModel.h"
#include "ui/common/DeviceAction.h"
#include "ui/common/StatusPictures.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DataSet.h"
#include "util/DialogSeam.h"
#include "util/UserAction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// Field names of Query_Debug. The same constants key the grid columns, the language lookups
// (prefixed with "Field_Query_Debug") and the reads in Rows, so renaming one changes all of them.
const QString kAddress = QStringLiteral("Address");
const QString kRoomNo = QStringLiteral("RoomNo");
const QString kName = QStringLiteral("Name");
const QString kFDDip = QStringLiteral("FDDip");
const QString kWorkVoltage = QStringLiteral("WorkVoltage");
const QString kStandbyVoltage = QStringLiteral("StandbyVoltage");
const QString kOnline = QStringLiteral("Online");

// Columns of the grid, in its order (FDDip is not shown).
const QStringList kGridFields{kAddress, kRoomNo, kName, kOnline, kWorkVoltage, kStandbyVoltage};

// The grid over Query_Debug, with a picture of the monitor's state beside
// the text of the Online column.
class TDebugModel : public TDataSetModel {
public:
    using TDataSetModel::TDataSetModel;

    // Only the decoration role in the Online column is handled here. It reads the raw integer
    // state (EditRole, not the word produced by OnGetText) and returns that state's picture. A
    // null state gets no picture, and every other role or column goes to the base model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.isValid() &&
            FieldNames().value(index.column()) == kOnline) {
            const QVariant v = TDataSetModel::data(index, Qt::EditRole);
            if (!v.isNull())
                return MonitorStatePixmap(v.toInt(), m_devicePixelRatio);
        }
        return TDataSetModel::data(index, role);
    }
    // Repaints every cell, for texts that depend on the language.
    void Refresh()
    {
        // With zero rows, index(rowCount() - 1, ...) would ask for row -1, so an empty table emits
        // nothing.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    // Scale for the state pictures. The page constructor sets it from devicePixelRatioF; until
    // then it is 1.0.
    qreal m_devicePixelRatio = 1.0;
};

QLabel *captionLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Addresses are limited to 1..32. The page starts at 1 and 8, so a first check covers addresses 1
// to 8.
QSpinBox *addressEdit(const char *name, int value, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->setRange(1, 32);
    spin->setValue(value);
    spin->setMinimumWidth(64);
    return spin;
}

QPushButton *actionButton(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(120, 28);
    return b;
}

// Keeps a missing voltage apart from 0.0. A cell that appendRow left unset, as after an online
// check, comes back as nullopt rather than a number.
std::optional<double> voltageAt(const TMySimpleADODataset &table, int row, const QString &field)
{
    const QVariant v = table.ValueAt(row, table.FieldByName(field).Index());
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
} // namespace

TDebugPage::TDebugPage(TDefDeviceWorkFrame *frame)
    : TWorkPage("Page_Debug", "Label_PageDebug", "Debug"), m_frame(frame)
{
    // The table and model must exist before the grid below is set up on them.
    buildTable();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);
    layout->addWidget(buildControls());

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Grid_DebugView"));
    m_grid->setAccessibleName(QStringLiteral("Debug"));
    SetupDataSetGrid(m_grid, m_model);
    m_model->SetReadOnlyFields(kGridFields);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The cast is valid because buildTable creates m_model as a TDebugModel.
    static_cast<TDebugModel *>(m_model)->m_devicePixelRatio = devicePixelRatioF();
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    setTabOrder(m_startAddr, m_endAddr);
    setTabOrder(m_endAddr, m_btnOnline);
    setTabOrder(m_btnOnline, m_btnDiagnose);
    setTabOrder(m_btnDiagnose, m_btnPrint);
    setTabOrder(m_btnPrint, m_btnExport);
    setTabOrder(m_btnExport, m_grid);

    // Starts with an empty, active table and the voltage columns hidden. Until a diagnosis runs,
    // HoldsDiagnosis reports the online-check form.
    ResetDebugTable();
    setVoltagesVisible(false);
    // The qualified call runs this class's version. It sets the captions and headings; its Refresh
    // emits nothing on the empty table.
    TDebugPage::ApplyLanguage();
}

TDebugPage::~TDebugPage() = default;

void TDebugPage::buildTable()
{
    m_table = new TMySimpleADODataset(this);
    m_table->setObjectName(QStringLiteral("Query_Debug"));
    m_table->AddField(kAddress, TFieldType::WideString, 2, QStringLiteral("User Code"));
    m_table->AddField(kRoomNo, TFieldType::WideString, 10, QStringLiteral("Room No."));
    m_table->AddField(kName, TFieldType::WideString, 20, QStringLiteral("Name"));
    m_table->AddField(kFDDip, TFieldType::WideString, 10, QStringLiteral("Dip"));
    m_table->AddField(kWorkVoltage, TFieldType::Float, 0, QStringLiteral("Working Voltage"));
    m_table->AddField(kStandbyVoltage, TFieldType::Float, 0, QStringLiteral("Standby Voltage"));
    // A null state shows as empty text. Any other value shows the word that OnlineStatusText gives
    // for it.
    TField &online = m_table->AddField(kOnline, TFieldType::Integer, 0, QStringLiteral("Online"));
    online.OnGetText = [](const QVariant &v) {
        return v.isNull() ? QString() : OnlineStatusText(v.toInt());
    };
    // The model shows only kGridFields, so FDDip lives in the table and in Rows but has no grid
    // column.
    m_model = new TDebugModel(m_table, kGridFields, this);
}

QWidget *TDebugPage::buildControls()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_userCode = captionLabel("Label_PDebugUserCode", bar);
    m_startAddr = addressEdit("Edit_StartAddr", 1, bar);
    auto *dash = new QLabel(QStringLiteral("-"), bar);
    dash->setObjectName(QStringLiteral("Label_PDebugTo"));
    m_endAddr = addressEdit("Edit_EndAddr", 8, bar);
    m_userCode->setBuddy(m_startAddr);
    dash->setBuddy(m_endAddr);
    m_btnOnline = actionButton("Btn_OnlineCheck", bar);
    m_btnDiagnose = actionButton("Btn_Diagnose", bar);
    m_btnPrint = actionButton("Btn_PrintDebug", bar);
    m_btnExport = actionButton("Btn_ExportDebug", bar);
    Captions().AddByName(m_userCode);
    Captions().AddByName(m_btnPrint);
    Captions().AddByName(m_btnOnline);
    Captions().AddByName(m_btnDiagnose);
    Captions().AddByName(m_btnExport);

    row->addWidget(m_userCode);
    row->addWidget(m_startAddr);
    row->addWidget(dash);
    row->addWidget(m_endAddr);
    row->addSpacing(16);
    row->addWidget(m_btnOnline);
    row->addWidget(m_btnDiagnose);
    row->addStretch(1);
    row->addWidget(m_btnPrint);
    row->addWidget(m_btnExport);

    // The two checks call straight through, and runCheck wraps their work in RunDeviceAction.
    // Print and export are wrapped in RunUserAction instead.
    connect(m_btnOnline, &QPushButton::clicked, this, [this] { Btn_OnlineCheckClick(); });
    connect(m_btnDiagnose, &QPushButton::clicked, this, [this] { Btn_DiagnoseClick(); });
    connect(m_btnPrint, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_PrintDebugClick(); }); });
    connect(m_btnExport, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ExportDebugClick(); }); });
    return bar;
}

void TDebugPage::ApplyLanguage()
{
    TWorkPage::ApplyLanguage();
    // Each field's label is looked up under "Field_Query_Debug" plus its name, for example
    // "Field_Query_DebugRoomNo".
    for (const QString &name :
         {kAddress, kRoomNo, kName, kFDDip, kWorkVoltage, kStandbyVoltage, kOnline})
        m_table->FieldByName(name).SetDisplayLabel(
            LangText(QStringLiteral("Field_Query_Debug") + name));
    // The Online column's words.
    static_cast<TDebugModel *>(m_model)->Refresh();
    // One width per grid column, in kGridFields order: 90 for Address, 130 for each of the other
    // five.
    FitColumnsToHeadings(m_grid->horizontalHeader(), {90, 130, 130, 130, 130, 130});
}

void TDebugPage::ResetDebugTable()
{
    // The table is closed only if it is open. CreateDataSet then makes a fresh empty table,
    // dropping earlier results.
    if (m_table->Active())
        m_table->Close();
    m_table->CreateDataSet();
}

bool TDebugPage::HoldsDiagnosis() const
{
    // Column visibility is the only record of which kind of run filled the table.
    return !m_grid->isColumnHidden(m_model->ColumnOf(kWorkVoltage));
}

void TDebugPage::setVoltagesVisible(bool visible)
{
    m_grid->setColumnHidden(m_model->ColumnOf(kWorkVoltage), !visible);
    m_grid->setColumnHidden(m_model->ColumnOf(kStandbyVoltage), !visible);
}

void TDebugPage::Btn_OnlineCheckClick()
{
    runCheck(false);
}

void TDebugPage::Btn_DiagnoseClick()
{
    runCheck(true);
}

void TDebugPage::runCheck(bool diagnose)
{
    // The operation switches device detection off and on again, and ends the
    // progress in every case; the action restores the cursor.
    RunDeviceAction(m_frame->Link(), TLinkCheck::Quiet, [this, diagnose](ICmdExecutor &executor) {
        // The table is cleared and the column form set before any row arrives, so after a run that
        // fails midway the visible columns still match the partial rows.
        ResetDebugTable();
        setVoltagesVisible(diagnose);
        // The range is read once into locals, so editing the spin boxes during a run does not
        // change it.
        const int start = m_startAddr->value();
        const int end = m_endAddr->value();
        // Progress goes to the frame's progress bar and status tip through ReportProgress.
        TProgress progress([this](const TProgressReport &r) { m_frame->ReportProgress(r); });
        const DebugRowCallback rowDone = [this](const TDebugRow &row) { appendRow(row); };
        if (diagnose)
            RunDiagnose(executor, start, end, progress, rowDone);
        else
            RunOnlineCheck(executor, start, end, progress, rowDone);
        // Returns no text, where the upload returns its success message.
        return QString();
    });
}

void TDebugPage::appendRow(const TDebugRow &row)
{
    // Voltages the row lacks are never set, so they stay null. voltageAt later reads them back as
    // nullopt.
    m_table->Insert();
    m_table->FieldByName(kAddress).SetAsString(row.Address);
    m_table->FieldByName(kRoomNo).SetAsString(row.RoomNo);
    m_table->FieldByName(kName).SetAsString(row.Name);
    m_table->FieldByName(kFDDip).SetAsString(row.FDDip);
    if (row.WorkVoltage)
        m_table->FieldByName(kWorkVoltage).SetAsFloat(*row.WorkVoltage);
    if (row.StandbyVoltage)
        m_table->FieldByName(kStandbyVoltage).SetAsFloat(*row.StandbyVoltage);
    m_table->FieldByName(kOnline).SetAsInteger(row.OnlineState);
    m_table->Post();
    // Shown at once: the next address is asked before the window paints again.
    m_grid->scrollToBottom();
    // repaint, unlike update, paints now rather than on a later event-loop pass.
    m_grid->viewport()->repaint();
}

QList<TDebugRow> TDebugPage::Rows() const
{
    QList<TDebugRow> rows;
    if (!m_table->Active())
        return rows;
    const auto text = [this](int r, const QString &field) {
        return m_table->ValueAt(r, m_table->FieldByName(field).Index()).toString();
    };
    for (int r = 0; r < m_table->RecordCount(); ++r) {
        TDebugRow row;
        row.Address = text(r, kAddress);
        row.RoomNo = text(r, kRoomNo);
        row.Name = text(r, kName);
        row.FDDip = text(r, kFDDip);
        row.WorkVoltage = voltageAt(*m_table, r, kWorkVoltage);
        row.StandbyVoltage = voltageAt(*m_table, r, kStandbyVoltage);
        const QVariant online = m_table->ValueAt(r, m_table->FieldByName(kOnline).Index());
        // A null online state is read back as TDebugRow::Error.
        row.OnlineState = online.isNull() ? TDebugRow::Error : online.toInt();
        rows.append(row);
    }
    return rows;
}

void TDebugPage::Btn_ExportDebugClick()
{
    if (!m_table->Active() || m_table->IsEmpty())
        return;
    // The form is fixed before the file dialog opens, and it picks both the dialog caption and the
    // line format.
    const bool diagnosis = HoldsDiagnosis();
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.caption = diagnosis ? QStringLiteral("Export Diagnose Result")
                                : QStringLiteral("Export Online Check Result");
    request.filter = QStringLiteral("TXT File (*.TXT)");
    request.defaultSuffix = QStringLiteral("TXT");
    const QString fileName = AskSaveFileName(request);
    // Cancelling the dialog yields an empty name, and nothing is written.
    if (fileName.isEmpty())
        return;
    const QList<TDebugRow> rows = Rows();
    WriteTextLines(fileName, diagnosis ? DiagnoseExportLines(rows) : OnlineCheckExportLines(rows));
    m_table->First();
}

void TDebugPage::Btn_PrintDebugClick()
{
    if (!m_table->Active() || m_table->IsEmpty())
        return;
    // Report pictures use pixel ratio 2, whatever the screen's ratio.
    const TStatePicture picture = [](int state) { return MonitorStatePixmap(state, 2).toImage(); };
    // Both report tables are created together on the first print, so checking one is enough. Later
    // prints reuse them and refill the one they need from Query_Debug.
    if (!m_repOnline) {
        m_repOnline = new TMySimpleADODataset(this);
        m_repOnline->setObjectName(QStringLiteral("RepData_Online"));
        m_repDiagnose = new TMySimpleADODataset(this);
        m_repDiagnose->setObjectName(QStringLiteral("RepData_Diagnose"));
    }
    if (HoldsDiagnosis()) {
        FillDiagnoseReport(*m_table, *m_repDiagnose);
        ShowReport(TableReportRequest(DiagnoseReport(*m_repDiagnose, picture)));
    } else {
        FillOnlineReport(*m_table, *m_repOnline);
        ShowReport(TableReportRequest(OnlineReport(*m_repOnline, picture)));
    }
}
