/*
 * Keeps a 32-row table of flat addresses in a dataset shown through a grid, and converts between
 * those rows and the device record's name list and call table. Showing reads the rows into a list,
 * lets ShowNameListRows or ShowCallTableRows fill it, and writes back only the records that
 * changed. Entries whose address has no row are kept in m_asideNames or m_asideCalls. Collecting
 * builds entries from the rows and then appends the set-aside ones, so those always sit at the end
 * of each device list. The download relies on that order to send only the row entries, and
 * m_setAside shows how many entries were held back.
 */
#include "ui/workspace/RoomTablePage.h"

#include "i18n/StringTable.h"
#include "model/RoomTable.h"
#include "operations/DownloadOps.h"
#include "protocol/Encoding.h"
#include "ui/common/DataSetGrid.h"
#include "ui/common/DataSetModel.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DataSet.h"
#include "util/Errors.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// These field names are shared by buildTable, readRows and writeRows, so a rename must be made
// here only.
const QString kRoomAddr = QStringLiteral("RoomAddr");
const QString kUserCode = QStringLiteral("UserCode");
const QString kUserName = QStringLiteral("UserName");
const QString kRoomNo = QStringLiteral("RoomNo");

// Progress positions: 0x35 has been carried out once the bar is past this.
constexpr int kStepsBeforeFirstCommand = 2;

bool isRowAddress(int addr)
{
    // Flat addresses are 1 to 32, one per table row; 0 or 33 has no row.
    return addr >= 1 && addr <= 32;
}

// Reads the rows of the table in their order.
QList<TRoomRow> readRows(TMySimpleADODataset &table)
{
    QList<TRoomRow> rows;
    rows.reserve(table.RecordCount());
    // Field indexes are looked up once, and values are read by record number through ValueAt
    // rather than by stepping the cursor.
    const int addr = table.FieldByName(kRoomAddr).Index();
    const int code = table.FieldByName(kUserCode).Index();
    const int name = table.FieldByName(kUserName).Index();
    const int room = table.FieldByName(kRoomNo).Index();
    for (int r = 0; r < table.RecordCount(); ++r) {
        const auto text = [&](int field) { return table.ValueAt(r, field).toString(); };
        rows.append(TRoomRow{text(addr), text(code), text(name), text(room)});
    }
    return rows;
}
// Writes the changed fields of rows back into the table.
void writeRows(TMySimpleADODataset &table, const QList<TRoomRow> &rows)
{
    // Walks the records from the first in step with rows, so rows must be in table order as
    // readRows gave them; rows beyond the last record are ignored, and RoomAddr is never written.
    table.DisableControls();
    table.First();
    for (const TRoomRow &r : rows) {
        if (table.Eof())
            break;
        TField &code = table.FieldByName(kUserCode);
        TField &name = table.FieldByName(kUserName);
        TField &room = table.FieldByName(kRoomNo);
        // Only a record whose code, name or room number differs is edited and posted; an unchanged
        // record is left alone.
        if (code.AsString() != r.UserCode || name.AsString() != r.UserName ||
            room.AsString() != r.RoomNo) {
            table.Edit();
            code.SetAsString(r.UserCode);
            name.SetAsString(r.UserName);
            room.SetAsString(r.RoomNo);
            table.Post();
        }
        table.Next();
    }
    table.First();
    table.EnableControls();
}
} // namespace

TRoomTablePage::TRoomTablePage(TDefDeviceWorkFrame *frame)
    : TWorkPage("Page_RoomTable", nullptr, "Room Table"), m_frame(frame)
{
    // The dataset and its model must exist before SetupDataSetGrid attaches them to the view.
    buildTable();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("Grid_RoomTableView"));
    m_grid->setAccessibleName(QStringLiteral("Room Table"));
    SetupDataSetGrid(m_grid, m_model);
    // The address column cannot be edited, because the rows stand for the fixed addresses.
    m_model->SetReadOnlyFields({kRoomAddr});
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    header->resizeSection(0, 80);
    header->resizeSection(1, 130);
    header->resizeSection(2, 130);
    layout->addWidget(m_grid, 1);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_setAside = new QLabel(this);
    m_setAside->setObjectName(QStringLiteral("Label_RoomTableSetAside"));
    m_setAside->setProperty("role", QStringLiteral("hint"));
    m_setAside->setWordWrap(true);
    m_setAside->hide();
    m_btnDownload = new QPushButton(QStringLiteral("Download Room Table"), this);
    m_btnDownload->setObjectName(QStringLiteral("Btn_DownloadRoomTable"));
    m_btnDownload->setMinimumSize(170, 30);
    connect(m_btnDownload, &QPushButton::clicked, this, [this] { Btn_DownloadRoomTableClick(); });
    row->addWidget(m_setAside, 1);
    row->addWidget(m_btnDownload, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(row);
    setTabOrder(m_grid, m_btnDownload);

    InitRoomTable();
}

TRoomTablePage::~TRoomTablePage() = default;

void TRoomTablePage::buildTable()
{
    m_table = new TMySimpleADODataset(this);
    m_table->setObjectName(QStringLiteral("Query_RoomTable"));
    m_table->AddField(kRoomAddr, TFieldType::WideString, 2, QStringLiteral("Address"));
    m_table->AddField(kUserCode, TFieldType::WideString, 8, QStringLiteral("User Code"));
    m_table->AddMyStringField(kUserName, 20, QStringLiteral("User Name"));
    m_table->AddMyStringField(kRoomNo, 10, QStringLiteral("Room No."));
    // The model orders the columns as address, room number, user code, name, which differs from
    // the field order.
    m_model = new TDataSetModel(m_table, {kRoomAddr, kRoomNo, kUserCode, kUserName}, this);
}

void TRoomTablePage::InitRoomTable()
{
    m_table->DisableControls();
    // Closing an open table first lets CreateDataSet start from an empty table when InitRoomTable
    // runs again.
    if (m_table->Active())
        m_table->Close();
    m_table->CreateDataSet();
    // Only the address is set; code, name and room number start empty, and both set-aside lists
    // are cleared because the rows no longer reflect any device.
    for (const TRoomRow &r : InitRoomRows()) {
        m_table->Insert();
        m_table->FieldByName(kRoomAddr).SetAsString(r.RoomAddr);
        m_table->Post();
    }
    m_table->First();
    m_table->EnableControls();
    m_asideNames.clear();
    m_asideCalls.clear();
    showSetAside();
}

void TRoomTablePage::ShowNameList(const TDevice_KSV50 &device)
{
    QList<TRoomRow> rows = readRows(*m_table);
    ShowNameListRows(rows, device.NameList());
    writeRows(*m_table, rows);
    m_asideNames.clear();
    // Every entry has already been passed to ShowNameListRows; the ones outside 1 to 32 are also
    // kept here so that collection can put them back.
    for (const TNameListItem &item : device.NameList()) {
        if (!isRowAddress(item.RoomAddr()))
            m_asideNames.append(item);
    }
    showSetAside();
}

void TRoomTablePage::ShowCallTable(const TDevice_KSV50 &device)
{
    QList<TRoomRow> rows = readRows(*m_table);
    ShowCallTableRows(rows, device.CallTableList());
    writeRows(*m_table, rows);
    m_asideCalls.clear();
    for (const TCallTableItem &item : device.CallTableList()) {
        const QString addr = AnsiToStr(item.RoomAddr());
        // The call table holds the address as text: only two digits from 01 to 32 match a row, so
        // "07" goes to row 7 while "7", "33" or "0A" is set aside.
        const bool hasRow = addr.size() == 2 && addr.at(0).isDigit() && addr.at(1).isDigit() &&
                            isRowAddress(addr.toInt());
        if (!hasRow)
            m_asideCalls.append(item);
    }
    showSetAside();
}

void TRoomTablePage::CollectNameList(TDevice_KSV50 &device)
{
    // The rows' entries come first and the set-aside ones after; First() then leaves the first row
    // current.
    QList<TNameListItem> list = CollectNameListRows(readRows(*m_table));
    list.append(m_asideNames);
    device.SetNameList(list);
    m_table->First();
}

void TRoomTablePage::CollectCallTable(TDevice_KSV50 &device)
{
    QList<TCallTableItem> list = CollectCallTableRows(readRows(*m_table));
    list.append(m_asideCalls);
    device.SetCallTableList(list);
    m_table->First();
}

void TRoomTablePage::showSetAside()
{
    // Counts both kinds together: 2 names and 1 call entry set aside show the notice with %d
    // replaced by 3, and a count of 0 hides it.
    const int count = SetAsideCount();
    m_setAside->setVisible(count > 0);
    if (count > 0)
        m_setAside->setText(LangText(QStringLiteral("Label_RoomTableSetAside"))
                                .replace(QStringLiteral("%d"), QString::number(count)));
}

void TRoomTablePage::Btn_DownloadRoomTableClick()
{
    // No link check first: without a door station the first command fails.
    RunDeviceAction(m_frame->Link(), TLinkCheck::None, [this](ICmdExecutor &executor) {
        // Collecting inside the action writes the rows into the frame's own device record,
        // set-aside entries included, so that record stays complete while only a trimmed copy is
        // sent.
        TDevice_KSV50 &device = m_frame->Device();
        CollectNameList(device);
        CollectCallTable(device);
        // Only the rows go to the door station: the entries set aside follow
        // them at the end of the collected lists.
        TDevice_KSV50 sent = device;
        // first() drops the set-aside tail: with 5 row names and 2 set aside the list has 7
        // entries, and names keeps the first 5.
        QList<TNameListItem> names =
            device.NameList().first(device.NameList().size() - m_asideNames.size());
        QList<TCallTableItem> calls =
            device.CallTableList().first(device.CallTableList().size() - m_asideCalls.size());
        sent.SetNameList(names);
        sent.SetCallTableList(calls);
        // Each progress report is passed on to the frame, and the position it reaches decides how
        // a failure is reported.
        TProgress progress([this](const TProgressReport &r) { m_frame->ReportProgress(r); });
        try {
            DownloadRoomTable(executor, sent, progress);
        } catch (const KeyedError &e) {
            // Once 0x35 went through, the door station's lists are emptied or
            // partly written: say so, and that the download can be repeated.
            if (progress.Position() <= kStepsBeforeFirstCommand)
                throw;
            // Reached only past position 2: the door station's error text comes first, then, after
            // a blank line, the note that the lists may be incomplete and the download can be
            // repeated.
            throw TextError(e.text() + QStringLiteral("\n\n") +
                            LangText(QStringLiteral("APP_RoomTableIncomplete")));
        }
        return LangText(QStringLiteral("APP_DownloadSucc"));
    });
}
