#pragma once
#include "operations/TextExport.h"
#include "ui/workspace/WorkPage.h"

#include <QList>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class TDataSetModel;
class TDefDeviceWorkFrame;
class TMySimpleADODataset;

// The Debug page: which indoor monitors of an address range answer on the
// bus ("Online Check"), and their voltages ("Diagnose"). The results fill
// Query_Debug row by row while the check runs, and can be exported as text.
//
// The two voltage columns of the grid are shown after a diagnosis and hidden
// after an online check; that visibility tells which kind of result the table
// holds (the export, and a printed report, take their form from it).
class TDebugPage : public TWorkPage {
    Q_OBJECT
public:
    explicit TDebugPage(TDefDeviceWorkFrame *frame);
    ~TDebugPage() override;

    void ApplyLanguage() override;

    // Both do nothing while no door station is linked; device detection of
    // the bus thread is off while they run and on again afterwards.
    void Btn_OnlineCheckClick();
    void Btn_DiagnoseClick();
    // Nothing for an empty table; otherwise asks for a file and writes the
    // online-check or the diagnosis form, as the table holds.
    void Btn_ExportDebugClick();
    // Nothing for an empty table; otherwise the preview of the diagnosis or
    // the online check report, as the table holds.
    void Btn_PrintDebugClick();
    // Closes and recreates Query_Debug empty.
    void ResetDebugTable();

    // The table holds a diagnosis (the voltage columns are visible).
    bool HoldsDiagnosis() const;
    // The rows of Query_Debug, first to last.
    QList<TDebugRow> Rows() const;

    TMySimpleADODataset *Query_Debug() const { return m_table; }
    QTableView *Grid_DebugView() const { return m_grid; }
    QSpinBox *Edit_StartAddr() const { return m_startAddr; }
    QSpinBox *Edit_EndAddr() const { return m_endAddr; }
    QPushButton *Btn_OnlineCheck() const { return m_btnOnline; }
    QPushButton *Btn_Diagnose() const { return m_btnDiagnose; }
    QPushButton *Btn_ExportDebug() const { return m_btnExport; }
    QPushButton *Btn_PrintDebug() const { return m_btnPrint; }

private:
    void buildTable();
    QWidget *buildControls();
    void runCheck(bool diagnose);
    void appendRow(const TDebugRow &row);
    void setVoltagesVisible(bool visible);

    TDefDeviceWorkFrame *m_frame;
    TMySimpleADODataset *m_table = nullptr;
    TDataSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLabel *m_userCode = nullptr;
    QSpinBox *m_startAddr = nullptr;
    QSpinBox *m_endAddr = nullptr;
    QPushButton *m_btnOnline = nullptr;
    QPushButton *m_btnDiagnose = nullptr;
    QPushButton *m_btnExport = nullptr;
    QPushButton *m_btnPrint = nullptr;
    // The report tables, made on the first print.
    TMySimpleADODataset *m_repOnline = nullptr;
    TMySimpleADODataset *m_repDiagnose = nullptr;
};
