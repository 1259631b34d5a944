/*
 * Runs the bus trace page: its buttons start and stop trace capture on the door station through
 * the frame's link, and a 100 ms timer drains the queued records into a TTraceTableModel shown in
 * a read-only grid. Start arms the timer and swaps the buttons only when the device action
 * succeeds, and Stop halts the timer before asking the device to stop. m_follow, kept up to date
 * by the scroll bar, decides after each fetch whether the grid jumps to the newest row or holds
 * the reader's rows in place while the model drops old ones. Clear, Print and Export work on the
 * model's table, and a notice reports how many rows were dropped.
 */
#include "ui/workspace/TracePage.h"

#include "buslink/TraceQueue.h"
#include "i18n/StringTable.h"
#include "operations/TextExport.h"
#include "operations/TraceOps.h"
#include "reports/TableReport.h"
#include "ui/common/DataSetGrid.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/TraceTableModel.h"
#include "util/DialogSeam.h"
#include "util/UserAction.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Timer period in milliseconds, giving up to ten fetches a second.
constexpr int kTraceInterval = 100;
} // namespace

TTracePage::TTracePage(TDefDeviceWorkFrame *frame, qsizetype maxRows)
    : TWorkPage("Page_Trace", "Label_PageTrace", "Trace"), m_frame(frame)
{
    // maxRows caps the table that the model keeps.
    m_model = new TTraceTableModel(maxRows, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("GridTraceView"));
    m_grid->setAccessibleName(QStringLiteral("Trace"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // One scroll step per row: rows dropped at the top shift the position by
    // their count (TraceTimerTimer).
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Fixed row heights: the grid never measures a million rows.
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    fitColumns();
    layout->addWidget(m_grid, 1);

    // The user reads older rows once the grid no longer stands at the bottom.
    QScrollBar *bar = m_grid->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_follow = value >= bar->maximum(); });

    m_dropped = new QLabel(this);
    m_dropped->setObjectName(QStringLiteral("Label_TraceDropped"));
    m_dropped->setProperty("role", QStringLiteral("hint"));
    m_dropped->setWordWrap(true);
    m_dropped->hide();
    layout->addWidget(m_dropped);

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addStretch(1);
    layout->addLayout(row);
    m_btnStart = addButton("Btn_StartTrace", "Start Trace");
    m_btnStop = addButton("Btn_StopTrace", "Stop Trace");
    m_btnClear = addButton("Btn_ClearTrace", "Clear Trace");
    m_btnPrint = addButton("Btn_PrintTrace", "Print");
    m_btnExport = addButton("Btn_ExportTrace", "Export");
    for (QPushButton *b : {m_btnStart, m_btnStop, m_btnClear, m_btnPrint, m_btnExport})
        row->addWidget(b);
    // Stop Trace becomes usable only after a successful start.
    m_btnStop->setEnabled(false);
    connect(m_btnStart, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_StartTraceClick(); }); });
    connect(m_btnStop, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_StopTraceClick(); }); });
    connect(m_btnClear, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ClearTraceClick(); }); });
    connect(m_btnPrint, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_PrintTraceClick(); }); });
    connect(m_btnExport, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ExportTraceClick(); }); });

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TraceTimer"));
    m_timer->setInterval(kTraceInterval);
    connect(m_timer, &QTimer::timeout, this,
            [this] { RunUserAction([this] { TraceTimerTimer(); }); });
}

TTracePage::~TTracePage() = default;

QPushButton *TTracePage::addButton(const char *name, const char *caption)
{
    auto *b = new QPushButton(QString::fromLatin1(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(110, 30);
    // AddByName finds the caption by the object name, which is why the name is set first.
    Captions().AddByName(b);
    return b;
}

void TTracePage::ApplyLanguage()
{
    TWorkPage::ApplyLanguage();
    // Headers and language-dependent cells are refreshed, then the columns are refit to the new
    // heading widths and the dropped notice is retranslated.
    m_model->LanguageChanged();
    fitColumns();
    showDropped();
}

void TTracePage::fitColumns()
{
    // Widths for the leading columns; the last column is stretched by the header.
    FitColumnsToHeadings(m_grid->horizontalHeader(), {70, 90, 110, 110, 130, 110});
}

void TTracePage::Btn_StartTraceClick()
{
    const bool started =
        RunDeviceAction(m_frame->Link(), TLinkCheck::Quiet, [](ICmdExecutor &executor) {
            // The action returns an empty text; when it fails, started is false and the timer and
            // buttons stay as they were.
            TTraceCapture(executor).Start();
            return QString();
        });
    if (!started)
        return;
    m_timer->start();
    m_btnStart->setEnabled(false);
    m_btnStop->setEnabled(true);
}

bool TTracePage::Btn_StopTraceClick()
{
    // The timer stops before the device is asked, so no fetch runs during the stop, and it stays
    // stopped even if the stop fails.
    m_timer->stop();
    bool stopped = false;
    RunDeviceAction(m_frame->Link(), TLinkCheck::None, [&stopped](ICmdExecutor &executor) {
        stopped = TTraceCapture(executor).Stop();
        // A failed stop returns the text asking the user to stop again, and the buttons below stay
        // unchanged so Stop Trace can be pressed once more.
        return stopped ? QString() : LangText(QStringLiteral("APP_StopTraceAgain"));
    });
    if (stopped) {
        m_btnStart->setEnabled(true);
        m_btnStop->setEnabled(false);
    }
    return stopped;
}

void TTracePage::TraceTimerTimer()
{
    // The queue is emptied in one locked step; the rows are made outside the lock.
    const TTraceQueue::TRecords records = FetchTraceRecords();
    if (records.empty())
        return;
    // The follow state and the scroll position are read before Append, whose row removals and
    // inserts can move the scroll bar and fire valueChanged.
    const bool follow = m_follow;
    QScrollBar *bar = m_grid->verticalScrollBar();
    const int position = bar->value();
    const qsizetype dropped = m_model->Append(records);
    // With ScrollPerItem one step is one row, so a reader at position 500 when 20 rows are dropped
    // is moved to 480 and keeps seeing the same records.
    if (follow) {
        m_grid->scrollToBottom();
    } else if (dropped > 0) {
        // Keep the rows being read in view while older ones go.
        bar->setValue(std::max(0, position - int(dropped)));
    }
    // The dropped count can grow with every fetch, so the notice is refreshed each time.
    showDropped();
}

void TTracePage::Btn_ClearTraceClick()
{
    m_model->Clear();
    // An empty table has no older rows to read, so following starts again.
    m_follow = true;
    showDropped();
}

void TTracePage::Btn_ExportTraceClick()
{
    // An empty table writes nothing, and a cancelled dialog, which returns an empty name, also
    // ends the export.
    if (m_model->Table().Count() == 0)
        return;
    FileRequest r;
    r.mode = FileRequest::Mode::Save;
    r.caption = QStringLiteral("Export Trace");
    r.filter = QStringLiteral("TXT File(*.TXT)");
    r.defaultSuffix = QStringLiteral("TXT");
    const QString name = AskSaveFileName(r);
    if (name.isEmpty())
        return;
    WriteTextLines(name, m_model->Table().ExportLines());
    // After writing, the first row becomes current and the grid shows the top.
    m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->scrollToTop();
}

void TTracePage::showDropped()
{
    // %d becomes the row limit and %n the dropped count, for example 1000000 and 250.
    const qint64 dropped = m_model->Table().Dropped();
    m_dropped->setVisible(dropped > 0);
    if (dropped > 0)
        m_dropped->setText(
            LangText(QStringLiteral("Label_TraceDropped"))
                .replace(QStringLiteral("%d"), QString::number(m_model->Table().MaxRows()))
                .replace(QStringLiteral("%n"), QString::number(dropped)));
}

void TTracePage::Btn_PrintTraceClick()
{
    const TTraceTable &table = m_model->Table();
    if (table.Count() == 0)
        return;
    // The report reads cell text through the lambda, which refers to the model's table itself
    // rather than a copy.
    ShowReport(TableReportRequest(TraceReport(
        int(table.Count()), [&table](int row, int column) { return table.Text(row, column); })));
}
