// The Trace page: its button states through start, stop and a refused stop,
// the page-change rule, moving queued records into numbered rows, Clear,
// Export, the row limit and the grid following the newest row.
#include "buslink/TraceQueue.h"
#include "common/ScriptedDialogs.h"
#include "operations/FakeExecutor.h"
#include "operations/TextExport.h"
#include "protocol/DiagCmds.h"
#include "ui/FakeLink.h"
#include "ui/UiFixture.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/TracePage.h"
#include "ui/workspace/TraceTableModel.h"

#include <QBuffer>
#include <QLabel>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
using Outcome = FakeExecutor::Outcome;

// A record as the bus thread decodes it: status, source, destination, code,
// data, at a fixed time of day.
void queueRecord(const QByteArray &hex, QTime time = QTime(10, 20, 30))
{
    // The time is assigned after DoParse, so the queued record carries the given time whatever
    // parsing leaves in CmdTime.
    auto r = std::make_unique<TDeviceCmd_91_R>();
    r->CmdData = QByteArray::fromHex(hex);
    r->DoParse();
    r->CmdTime = time;
    // TraceQueue() hands back one shared queue, and the record's ownership moves into it; init and
    // cleanup empty it around every test.
    TraceQueue().Add(std::move(r));
}

// Each record is "3030010A31" plus one data byte holding i modulo 256 as two hex digits, so the
// data column shows the record's place in its batch. In a batch of 7 the last one reads "06".
void queueRecords(int count)
{
    for (int i = 0; i < count; ++i)
        queueRecord(QByteArray("3030010A31") +
                    QByteArray::number(i % 256, 16).rightJustified(2, '0'));
}

// Expected state in one value: whether start and stop are enabled, whether the page's timer runs,
// and the fake device's TracingOn flag.
struct PageState {
    bool startEnabled, stopEnabled, timerOn, tracing;
};
} // namespace

// QtTest runs init before each slot and cleanup after it, so every test starts with a new frame,
// link, fake device and an empty trace queue.
class TestTracePage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void buttonsFollowStartAndStop();
    void startWithoutDeviceDoesNothing();
    void leavingThePageStopsTheTrace_data();
    void leavingThePageStopsTheTrace();
    void recordsOfOneTickGetConsecutiveNumbers();
    void clearWhileTracingRestartsNumbering();
    void exportWritesEveryRow();
    void printShowsTheTraceReport();
    void oldestRowsAreDroppedBeyondTheLimit();
    void gridFollowsNewestUnlessScrolledAway();

private:
    // Most tests use the frame's own trace page. The row-limit and scrolling tests build their own
    // TTracePage with a small or chosen limit.
    TTracePage *page() const { return m_frame->TracePage(); }
    static void verifyState(TTracePage *p, const FakeExecutor &device, PageState s);
    // Reads a cell's display text through the page's model, so it shows what the grid would show,
    // not the raw record.
    static QString cell(TTracePage *p, int row, int column)
    {
        return p->Query_Trace()->index(row, column).data().toString();
    }

    // The frame is given the link, and the link points at the device, so cleanup destroys them in
    // the reverse of this order.
    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeExecutor> m_device;
    std::unique_ptr<FakeLink> m_link;
    std::unique_ptr<TDefDeviceWorkFrame> m_frame;
};

void TestTracePage::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_device = std::make_unique<FakeExecutor>();
    m_link = std::make_unique<FakeLink>();
    // Commands the frame sends through the link reach this fake, which records them in Sent and
    // answers from FailCode.
    m_link->executor = m_device.get();
    m_frame = std::make_unique<TDefDeviceWorkFrame>(nullptr, m_link.get());
    m_frame->ApplyLanguage();
    ClearTraceRecords();
}

void TestTracePage::cleanup()
{
    m_frame.reset();
    m_link.reset();
    m_device.reset();
    m_dialogs.reset();
    m_env.reset();
    ClearTraceRecords();
}

// A failing QCOMPARE here returns only from this helper. The calling test keeps running, though it
// is already marked failed.
void TestTracePage::verifyState(TTracePage *p, const FakeExecutor &device, PageState s)
{
    QCOMPARE(p->Btn_StartTrace()->isEnabled(), s.startEnabled);
    QCOMPARE(p->Btn_StopTrace()->isEnabled(), s.stopEnabled);
    QCOMPARE(p->TraceTimer()->isActive(), s.timerOn);
    QCOMPARE(device.TracingOn, s.tracing);
}

// stopFailed is the state after a refused stop. The timer is off and start stays disabled, but
// stop stays enabled so the user can try again.
void TestTracePage::buttonsFollowStartAndStop()
{
    const PageState idle{true, false, false, false};
    const PageState tracing{false, true, true, true};
    const PageState stopFailed{false, true, false, false};
    QCOMPARE(page()->Btn_StartTrace()->text(), QStringLiteral("Start Trace"));
    QCOMPARE(page()->Btn_StopTrace()->text(), QStringLiteral("Stop Trace"));
    QCOMPARE(page()->Btn_ClearTrace()->text(), QStringLiteral("Clear Trace"));
    QCOMPARE(page()->Btn_ExportTrace()->text(), QStringLiteral("Export"));
    QCOMPARE(page()->TraceTimer()->interval(), 100);
    verifyState(page(), *m_device, idle);

    // A refused start is not reported: the page traces all the same.
    m_device->FailCode[0x90] = Outcome::TimeOut;
    // This record is queued before start and is gone afterwards, so starting empties the queue.
    queueRecord("3030010A31"); // left from an earlier trace: discarded
    page()->Btn_StartTrace()->click();
    QCOMPARE(m_device->Codes(), QList<quint8>{0x90});
    verifyState(page(), *m_device, tracing);
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(FetchTraceRecords().empty());

    // A timed-out stop (0x92) leaves stop enabled and shows one message. The stop request goes out
    // with a 500 ms timeout.
    m_device->FailCode[0x92] = Outcome::TimeOut;
    page()->Btn_StopTrace()->click();
    verifyState(page(), *m_device, stopFailed);
    QCOMPARE(m_dialogs->texts(), QStringList{"Stop trace failed,Please try again!"});
    QCOMPARE(m_device->Sent.last().TimeOut, 500);

    m_device->FailCode.remove(0x92);
    queueRecord("3030010A31");
    page()->Btn_StopTrace()->click();
    verifyState(page(), *m_device, idle);
    // Both stop attempts count, the refused one and this accepted one, while the message list
    // still holds only the first failure.
    QCOMPARE(m_device->CountOf(0x92), 2);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(FetchTraceRecords().empty()); // a stop discards what came meanwhile
}

void TestTracePage::startWithoutDeviceDoesNothing()
{
    // With the link not connected, a direct call to the click handler sends no command and leaves
    // the page idle.
    m_link->linked = false;
    page()->Btn_StartTraceClick();
    QVERIFY(m_device->Sent.isEmpty());
    verifyState(page(), *m_device, {true, false, false, false});
}

// Four cases: stop accepted or refused, and the page left either by setting the tab index or by
// Ctrl+Tab.
void TestTracePage::leavingThePageStopsTheTrace_data()
{
    QTest::addColumn<bool>("stopRefused");
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("stopped, mouse") << false << false;
    QTest::newRow("stopped, keyboard") << false << true;
    QTest::newRow("refused, mouse") << true << false;
    QTest::newRow("refused, keyboard") << true << true;
}

void TestTracePage::leavingThePageStopsTheTrace()
{
    QFETCH(bool, stopRefused);
    QFETCH(bool, byKeyboard);
    QTabWidget *tabs = m_frame->WorkPage();
    tabs->setCurrentIndex(PageTrace);
    page()->Btn_StartTraceClick();
    if (stopRefused)
        m_device->FailCode[0x92] = Outcome::TimeOut;

    if (byKeyboard)
        QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    else
        tabs->setCurrentIndex(PageRoomTable);

    // Leaving the page sends exactly one stop either way. If the stop is refused, the tab change
    // is undone and the trace page stays current.
    QCOMPARE(m_device->CountOf(0x92), 1);
    QCOMPARE(page()->Btn_StopTrace()->isEnabled(), stopRefused);
    QCOMPARE(tabs->currentIndex() == PageTrace, stopRefused);
    QCOMPARE(tabs->currentWidget() == page(), stopRefused);
    // The Upload button belongs to the page shown.
    QCOMPARE(m_frame->Btn_Upload()->isHidden(), stopRefused);
    QCOMPARE(m_dialogs->messages.size(), stopRefused ? 1 : 0);

    // Once the trace is off, leaving the page sends nothing more.
    m_device->FailCode.clear();
    if (stopRefused)
        page()->Btn_StopTraceClick();
    tabs->setCurrentIndex(PageTrace);
    tabs->setCurrentIndex(PageInfo);
    QCOMPARE(tabs->currentIndex(), int(PageInfo));
    QCOMPARE(m_device->CountOf(0x92), stopRefused ? 2 : 1);
}

void TestTracePage::recordsOfOneTickGetConsecutiveNumbers()
{
    QStringList headers;
    for (int c = 0; c < page()->Query_Trace()->columnCount(); ++c)
        headers << page()->Query_Trace()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"No.", "Time", "Transfer Statu", "Source Address",
                                   "Destination Address", "Command Code", "Command Data"}));
    QCOMPARE(page()->GridTraceView()->model(), page()->Query_Trace());
    QCOMPARE(page()->Query_Trace()->objectName(), QStringLiteral("Query_Trace"));

    // Three timer ticks: one record, then three, then none. Numbers run on across ticks (1, then 2
    // to 4), and an empty tick adds no row.
    page()->Btn_StartTraceClick();
    queueRecord("3030010A31");
    page()->TraceTimerTimer();
    queueRecord("3031020B32FF00", QTime(23, 59, 58));
    queueRecord("30300C0D33");
    queueRecord("3031"); // too short to carry fields
    page()->TraceTimerTimer();
    page()->TraceTimerTimer(); // nothing queued: nothing added

    QCOMPARE(page()->Query_Trace()->rowCount(), 4);
    // "3030" shows as Success and "3031" as Test, then source, destination and code bytes, and the
    // remaining bytes as hex data. "3031020B32FF00" gives Test, 02, 0B, 32, FF00. The two-byte
    // record keeps only its status.
    const QStringList expected[] = {
        {"1", TraceTimeText(QTime(10, 20, 30)), "Success", "01", "0A", "31", ""},
        {"2", TraceTimeText(QTime(23, 59, 58)), "Test", "02", "0B", "32", "FF00"},
        {"3", TraceTimeText(QTime(10, 20, 30)), "Success", "0C", "0D", "33", ""},
        {"4", TraceTimeText(QTime(10, 20, 30)), "Test", "", "", "", ""},
    };
    for (int r = 0; r < 4; ++r) {
        QStringList row;
        for (int c = 0; c < 7; ++c)
            row << cell(page(), r, c);
        QCOMPARE(row, expected[r]);
    }
}

// Clear empties the table but leaves the timer and the device trace running. The next records are
// numbered from 1 again.
void TestTracePage::clearWhileTracingRestartsNumbering()
{
    page()->Btn_StartTraceClick();
    queueRecords(3);
    page()->TraceTimerTimer();
    page()->Btn_ClearTrace()->click();
    QCOMPARE(page()->Query_Trace()->rowCount(), 0);
    QVERIFY(page()->TraceTimer()->isActive());
    QVERIFY(m_device->TracingOn);
    queueRecords(2);
    page()->TraceTimerTimer();
    QCOMPARE(cell(page(), 0, 0), QStringLiteral("1"));
    QCOMPARE(cell(page(), 1, 0), QStringLiteral("2"));
}

void TestTracePage::exportWritesEveryRow()
{
    const QString file = m_env->path(QStringLiteral("trace.txt"));
    // With an empty table no file dialog is requested at all.
    page()->Btn_ExportTraceClick(); // empty table: no question
    QVERIFY(m_dialogs->fileRequests.isEmpty());

    page()->Btn_StartTraceClick();
    queueRecord("3030010A31");
    queueRecord("3031020B324142");
    queueRecord("30300C0D33");
    page()->TraceTimerTimer();
    // No file name is queued on the scripted dialogs, so the save request is answered as cancelled
    // and nothing is written.
    page()->Btn_ExportTraceClick(); // cancelled: no file
    QVERIFY(!QFile::exists(file));

    m_dialogs->fileNames.enqueue(file);
    page()->Btn_ExportTrace()->click();
    QCOMPARE(m_dialogs->fileRequests.last().caption, QStringLiteral("Export Trace"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString t = TraceTimeText(QTime(10, 20, 30));
    // The export is the header line, then one line per row, with tab-separated fields and CRLF
    // endings, in Latin-1. An empty data field still leaves its tab before the CRLF.
    const QByteArray expected =
        "No.\tTime\tTransfer Statu\tSource Address\tDestination Address\tCommand Code\t"
        "Command Data\r\n" +
        ("1\t" + t + "\tSuccess\t01\t0A\t31\t\r\n").toLatin1() +
        ("2\t" + t + "\tTest\t02\t0B\t32\t4142\r\n").toLatin1() +
        ("3\t" + t + "\tSuccess\t0C\t0D\t33\t\r\n").toLatin1();
    QCOMPARE(f.readAll(), expected);
    QCOMPARE(page()->GridTraceView()->currentIndex().row(), 0);
}

void TestTracePage::printShowsTheTraceReport()
{
    // With no rows, printing hands no report to the dialogs.
    page()->Btn_PrintTrace()->click(); // empty table: nothing
    QVERIFY(m_dialogs->reports.isEmpty());

    page()->Btn_StartTraceClick();
    queueRecord("3030010A31");
    queueRecord("3031020B324142");
    page()->TraceTimerTimer();
    page()->Btn_PrintTrace()->click();
    QCOMPARE(m_dialogs->reports.size(), 1);
    const ReportRequest &r = m_dialogs->reports.first();
    QCOMPARE(r.title, QStringLiteral("Trace"));
    // The report's setup and paint run against a PDF writer on an in-memory buffer. Paint must
    // return 1 and raise no message.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    r.setup(writer);
    QCOMPARE(r.paint(writer), 1);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestTracePage::oldestRowsAreDroppedBeyondTheLimit()
{
    // A page limited to 5 rows. After 3 and then 4 more records, numbers 1 to 7 exist, so rows 3
    // to 7 remain and 2 are counted as dropped.
    TTracePage small(m_frame.get(), 5);
    small.Btn_StartTraceClick();
    queueRecords(3);
    small.TraceTimerTimer();
    QVERIFY(small.Label_TraceDropped()->isHidden());

    queueRecord("3030010A31");
    queueRecord("3030020B32AB");
    queueRecord("3030030C33CD");
    queueRecord("3030040D34EF");
    small.TraceTimerTimer();
    QCOMPARE(small.Query_Trace()->rowCount(), 5);
    QCOMPARE(cell(&small, 0, 0), QStringLiteral("3"));
    QCOMPARE(cell(&small, 4, 0), QStringLiteral("7"));
    // The fields stay with their rows when older rows go.
    QCOMPARE(cell(&small, 2, TTraceTable::ColSrc), QStringLiteral("02"));
    QCOMPARE(cell(&small, 2, TTraceTable::ColData), QStringLiteral("AB"));
    QCOMPARE(cell(&small, 4, TTraceTable::ColData), QStringLiteral("EF"));
    QVERIFY(!small.Label_TraceDropped()->isHidden());
    QVERIFY(small.Label_TraceDropped()->text().contains(QStringLiteral("newest 5 rows: 2 older")));

    // More in one tick than the table holds: the newest of them.
    queueRecords(7);
    small.TraceTimerTimer();
    QCOMPARE(small.Query_Trace()->rowCount(), 5);
    QCOMPARE(cell(&small, 0, 0), QStringLiteral("10"));
    QCOMPARE(cell(&small, 4, 0), QStringLiteral("14"));
    QCOMPARE(cell(&small, 4, TTraceTable::ColData), QStringLiteral("06"));
    QVERIFY(small.Label_TraceDropped()->text().contains(QStringLiteral(": 9 older")));

    // Clear hides the dropped label and resets numbering, so the next record is 1 again.
    small.Btn_ClearTraceClick();
    QVERIFY(small.Label_TraceDropped()->isHidden());
    queueRecords(1);
    small.TraceTimerTimer();
    QCOMPARE(cell(&small, 0, 0), QStringLiteral("1"));
}

void TestTracePage::gridFollowsNewestUnlessScrolledAway()
{
    // Limit 300 and a 700x300 shown window, so 100 rows overflow the view and the scroll bar gets
    // a range.
    TTracePage p(m_frame.get(), 300);
    p.resize(700, 300);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QTableView *grid = p.GridTraceView();
    QScrollBar *bar = grid->verticalScrollBar();
    const auto topNo = [&] { return grid->model()->index(grid->rowAt(0), 0).data().toInt(); };
    const auto bottomNo = [&] {
        return grid->model()->index(grid->rowAt(grid->viewport()->height() - 1), 0).data().toInt();
    };
    p.Btn_StartTraceClick();

    for (int tick = 0; tick < 2; ++tick) {
        queueRecords(100);
        p.TraceTimerTimer();
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bottomNo(), 100 * (tick + 1));
    }

    // QTableView scrolls per item by default, so value 10 puts row index 10, number 11, at the
    // top. After this tick the table holds exactly 300 rows, and none are dropped.
    bar->setValue(10); // the user reads older rows
    queueRecords(100);
    p.TraceTimerTimer();
    QCOMPARE(topNo(), 11);

    // Older rows dropped at the limit do not move the rows being read.
    bar->setValue(150);
    queueRecords(100);
    p.TraceTimerTimer();
    QCOMPARE(p.Query_Trace()->Table().Dropped(), 100);
    QCOMPARE(topNo(), 151);

    // At the bottom again, the grid follows new rows. After a second 100 are dropped, the last
    // number shown is 500.
    bar->setValue(bar->maximum()); // back at the newest row
    queueRecords(100);
    p.TraceTimerTimer();
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bottomNo(), 500);
}

QTEST_MAIN(TestTracePage)
#include "tst_tracepage.moc"
