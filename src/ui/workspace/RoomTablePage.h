#pragma once
#include "model/DeviceData.h"
#include "ui/workspace/WorkPage.h"

#include <QList>

class QLabel;
class QPushButton;
class QTableView;
class TDataSetModel;
class TDefDeviceWorkFrame;
class TMySimpleADODataset;

// The Room Table page: one row per flat address "01".."32" with the flat's
// room number and resident name (the door station's name list) and the user
// code that calls it (its call table), and "Download Room Table".
//
// Entries of a hand-made device file whose address is no flat address have
// no row: they are set aside, kept in the device record (so a save keeps
// them), never sent, and the page says how many there are. The page keeps
// its design texts in every language; edits in its grid do not count as
// changes of the device data.
class TRoomTablePage : public TWorkPage {
    Q_OBJECT
public:
    explicit TRoomTablePage(TDefDeviceWorkFrame *frame);
    ~TRoomTablePage() override;

    // (Re)creates Query_RoomTable with its 32 empty rows, the first current.
    void InitRoomTable();
    // Model -> rows. ShowNameList clears every room number and name first,
    // ShowCallTable every user code; a later entry for an address wins.
    void ShowNameList(const TDevice_KSV50 &device);
    void ShowCallTable(const TDevice_KSV50 &device);
    // Rows -> model: one entry per row with a name (a room number alone gives
    // none) / with a user code, in address order, then the entries set aside.
    void CollectNameList(TDevice_KSV50 &device);
    void CollectCallTable(TDevice_KSV50 &device);
    // Name-list and call-table entries that have no row.
    int SetAsideCount() const { return int(m_asideNames.size() + m_asideCalls.size()); }

    // Collects both lists into the model and sends them: 0x35, the names,
    // 0x85, the call table, with the progress bar (maximum 35).
    void Btn_DownloadRoomTableClick();

    TMySimpleADODataset *Query_RoomTable() const { return m_table; }
    QTableView *Grid_RoomTableView() const { return m_grid; }
    QPushButton *Btn_DownloadRoomTable() const { return m_btnDownload; }
    QLabel *Label_RoomTableSetAside() const { return m_setAside; }

private:
    void buildTable();
    void showSetAside();

    TDefDeviceWorkFrame *m_frame;
    TMySimpleADODataset *m_table = nullptr;
    TDataSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QPushButton *m_btnDownload = nullptr;
    QLabel *m_setAside = nullptr;
    QList<TNameListItem> m_asideNames;
    QList<TCallTableItem> m_asideCalls;
};
