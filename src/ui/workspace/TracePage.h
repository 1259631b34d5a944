#pragma once
#include "ui/workspace/WorkPage.h"

class QLabel;
class QPushButton;
class QTableView;
class QTimer;
class TDefDeviceWorkFrame;
class TTraceTableModel;

// The bus trace: Start/Stop Trace switch the door station's trace records on
// and off, TraceTimer moves the records the bus thread queued into the trace
// table ten times a second, Clear empties it and Export writes it as text.
//
// The table keeps at most maxRows rows (the oldest are dropped beyond, and
// the page says how many). The grid follows the newest row unless the user
// has scrolled away from the bottom.
class TTracePage : public TWorkPage {
    Q_OBJECT
public:
    explicit TTracePage(TDefDeviceWorkFrame *frame, qsizetype maxRows = 1'000'000);
    ~TTracePage() override;

    void ApplyLanguage() override;

    void Btn_StartTraceClick();
    // Returns whether the trace stopped; on failure "Stop Trace" stays enabled.
    bool Btn_StopTraceClick();
    void Btn_ClearTraceClick();
    void Btn_ExportTraceClick();
    // Nothing while the table is empty; otherwise the trace report's preview.
    void Btn_PrintTraceClick();
    void TraceTimerTimer();

    TTraceTableModel *Query_Trace() const { return m_model; }
    QTableView *GridTraceView() const { return m_grid; }
    QTimer *TraceTimer() const { return m_timer; }
    QPushButton *Btn_StartTrace() const { return m_btnStart; }
    QPushButton *Btn_StopTrace() const { return m_btnStop; }
    QPushButton *Btn_ClearTrace() const { return m_btnClear; }
    QPushButton *Btn_ExportTrace() const { return m_btnExport; }
    QPushButton *Btn_PrintTrace() const { return m_btnPrint; }
    QLabel *Label_TraceDropped() const { return m_dropped; }

private:
    QPushButton *addButton(const char *name, const char *caption);
    void showDropped();
    void fitColumns();

    TDefDeviceWorkFrame *m_frame;
    TTraceTableModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QTimer *m_timer = nullptr;
    QPushButton *m_btnStart = nullptr;
    QPushButton *m_btnStop = nullptr;
    QPushButton *m_btnClear = nullptr;
    QPushButton *m_btnPrint = nullptr;
    QPushButton *m_btnExport = nullptr;
    QLabel *m_dropped = nullptr;
    // The grid shows the newest row and moves on with new ones.
    bool m_follow = true;
};
