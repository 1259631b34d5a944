// The Debug page: the online check and the diagnosis against a door station's
// command logic, the rows they leave in the grid, the guard around them and
// the text export of the results.
#include "common/ScriptedDialogs.h"
#include "operations/FakeExecutor.h"
#include "protocol/DiagCmds.h"
#include "sim/SimCommands.h"
#include "ui/FakeLink.h"
#include "ui/UiFixture.h"
#include "ui/common/DeviceAction.h"
#include "ui/common/StatusPictures.h"
#include "ui/workspace/DebugPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DataSet.h"
#include "util/Errors.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
// Column positions in the grid's model. The header check in pageLayoutAndTexts pins the order that
// these indices rely on.
enum Column { ColAddr = 0, ColRoomNo, ColName, ColOnline, ColWork, ColStandby };

// A door station whose bus fails hard (not a time-out) at one command.
class BrokenExecutor : public FakeExecutor {
public:
    // Index into Sent at which ExecuteCmd throws. The default of -1 never matches, because
    // Sent.size() is never negative.
    int ThrowAt = -1;
    TCmdExecuteResult ExecuteCmd(TBaseDeviceCmd &cmd) override
    {
        // The comparison is made before the command is recorded, so ThrowAt = 2 throws on the
        // third command. That command is still appended, which leaves Sent with three entries: the
        // attempt is visible even though it failed.
        if (int(Sent.size()) == ThrowAt) {
            Sent.append(TSentCmd{cmd.CmdCode, cmd.CmdData, cmd.TimeOutLen, cmd.WantReturnData});
            throw TextError(QStringLiteral("bus gone"));
        }
        // Every other command goes to FakeExecutor, with its FailAt outcomes and AfterCommand
        // hook.
        return FakeExecutor::ExecuteCmd(cmd);
    }
};

using Outcome = FakeExecutor::Outcome;
using OutcomeMap = QMap<int, Outcome>;

// One expected row of the grid.
struct Expected {
    // The two-digit user code text that the address column shows, for example "03" for address 3.
    QString addr;
    // State index used both to pick the word from {"Online", "Offline", "Error"} and to pick the
    // picture from MonitorStatePixmap: 0 online, 1 offline, 2 error.
    int online;
};

// A file that cannot be opened yields an empty array, so a missing export fails any comparison
// with expected non-empty content.
QByteArray fileBytes(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestDebugPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pageLayoutAndTexts();
    void checkShowsEachMonitor_data();
    void checkShowsEachMonitor();
    void endBelowStartEmptiesAndSendsNothing();
    void address32TravelsAsZero();
    void exportTakesTheFormOfTheLastCheck();
    void emptyTableExportsNothing();
    void printTakesTheFormOfTheLastCheck();
    void failureRestoresDetection();
    void unlinkedDoesNothing();
    void monitorPicturesDiffer();

private:
    // Looked up through the frame on every call; qobject_cast gives null if the page has another
    // type, which pageLayoutAndTexts verifies first.
    TDebugPage *page() const { return qobject_cast<TDebugPage *>(m_frame->Page(PageDebug)); }
    QAbstractItemModel *model() const { return page()->Grid_DebugView()->model(); }
    // Reads the display role as text, so an empty cell compares equal to QString().
    QString cell(int row, int column) const
    {
        return model()->index(row, column).data().toString();
    }
    // Walks every column of the model, hidden ones included, so the voltage headers are listed
    // even after an online check hides them.
    QStringList headers() const
    {
        QStringList h;
        for (int c = 0; c < model()->columnCount(); ++c)
            h << model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }
    // Drives the page the way a user would: it sets both spin boxes and then clicks one of the two
    // buttons, so the range is in place before the run reads it.
    void check(bool diagnose, int start, int end)
    {
        page()->Edit_StartAddr()->setValue(start);
        page()->Edit_EndAddr()->setValue(end);
        (diagnose ? page()->Btn_Diagnose() : page()->Btn_OnlineCheck())->click();
    }
    // Both voltage columns must be visible. A diagnosis shows them; an online check or an empty
    // run hides them.
    bool voltagesShown() const
    {
        return !page()->Grid_DebugView()->isColumnHidden(ColWork) &&
               !page()->Grid_DebugView()->isColumnHidden(ColStandby);
    }

    // All members are rebuilt by init for each test function, so no rows, sent commands or dialog
    // answers carry over between tests.
    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<BrokenExecutor> m_device;
    std::unique_ptr<FakeLink> m_link;
    std::unique_ptr<TDefDeviceWorkFrame> m_frame;
};

// The link hands out m_device as its executor, so every command the page sends lands in
// BrokenExecutor. NewDevice and then ApplyLanguage give the page its controls and English texts
// before any test reads them.
void TestDebugPage::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_device = std::make_unique<BrokenExecutor>();
    m_link = std::make_unique<FakeLink>();
    m_link->executor = m_device.get();
    m_frame = std::make_unique<TDefDeviceWorkFrame>(nullptr, m_link.get());
    m_frame->NewDevice();
    m_frame->ApplyLanguage();
}

// Reset in reverse order of creation: the frame holds a raw pointer to the link, and the link
// holds one to the executor, so each goes before what it points to.
void TestDebugPage::cleanup()
{
    m_frame.reset();
    m_link.reset();
    m_device.reset();
    m_dialogs.reset();
    m_env.reset();
}

// Checks the fixed layout first, then that a language switch reaches an existing result row.
void TestDebugPage::pageLayoutAndTexts()
{
    QVERIFY(page());
    QSpinBox *start = page()->Edit_StartAddr();
    QSpinBox *end = page()->Edit_EndAddr();
    QCOMPARE(start->objectName(), QStringLiteral("Edit_StartAddr"));
    QCOMPARE(end->objectName(), QStringLiteral("Edit_EndAddr"));
    // The start box ranges from 1 to 32 and starts at 1; the end box has the same range and starts
    // at 8, so a fresh page asks addresses 1 to 8.
    QCOMPARE((QList<int>{start->minimum(), start->maximum(), start->value()}),
             (QList<int>{1, 32, 1}));
    QCOMPARE((QList<int>{end->minimum(), end->maximum(), end->value()}), (QList<int>{1, 32, 8}));
    auto *userCode = page()->findChild<QLabel *>(QStringLiteral("Label_PDebugUserCode"));
    QVERIFY(userCode);
    QCOMPARE(userCode->buddy(), start);
    QCOMPARE(userCode->text(), QStringLiteral("User Code"));
    auto *dash = page()->findChild<QLabel *>(QStringLiteral("Label_PDebugTo"));
    QVERIFY(dash);
    QCOMPARE(dash->buddy(), end);
    // The trailing space is part of the expected button text.
    QCOMPARE(page()->Btn_OnlineCheck()->text(), QStringLiteral("Online Check "));
    QCOMPARE(page()->Btn_Diagnose()->text(), QStringLiteral("Diagnose"));
    QCOMPARE(page()->Btn_ExportDebug()->text(), QStringLiteral("Export"));
    QCOMPARE(page()->Query_Debug()->objectName(), QStringLiteral("Query_Debug"));
    QCOMPARE(page()->Grid_DebugView()->objectName(), QStringLiteral("Grid_DebugView"));
    // The dip is in the table but not in the grid.
    QCOMPARE(page()->Query_Debug()->FieldCount(), 7);
    QCOMPARE(headers(), (QStringList{"User Code", "Room No.", "Name Lable", "Online",
                                     "Working Voltage", "Standby Voltage"}));

    // A language change re-texts the controls, the headers and the shown states.
    check(false, 1, 1);
    QCOMPARE(cell(0, ColOnline), QStringLiteral("Online"));
    // The four overridden keys cover a button, a label, a field header and a state word;
    // ApplyLanguage must pick up all of them without a new check.
    SetLangText(QStringLiteral("Btn_OnlineCheck"), QStringLiteral("Prüfen"));
    SetLangText(QStringLiteral("Label_PDebugUserCode"), QStringLiteral("Code"));
    SetLangText(QStringLiteral("Field_Query_DebugOnline"), QStringLiteral("Erreichbar"));
    SetLangText(QStringLiteral("APP_Online"), QStringLiteral("Ja"));
    m_frame->ApplyLanguage();
    QCOMPARE(page()->Btn_OnlineCheck()->text(), QStringLiteral("Prüfen"));
    QCOMPARE(userCode->text(), QStringLiteral("Code"));
    QCOMPARE(headers().at(ColOnline), QStringLiteral("Erreichbar"));
    QCOMPARE(cell(0, ColOnline), QStringLiteral("Ja"));
}

// failAt maps a command index, counted from 0 in sending order, to the outcome the fake device
// gives for it.
void TestDebugPage::checkShowsEachMonitor_data()
{
    QTest::addColumn<bool>("diagnose");
    QTest::addColumn<OutcomeMap>("failAt"); // by command, counted from 0
    QTest::addColumn<QList<Expected>>("rows");

    // Monitors 1 to 4 answer; addresses 3 to 6 are asked.
    const QList<Expected> rows{{"03", 0}, {"04", 0}, {"05", 1}, {"06", 2}};
    // Command 3 is the fourth one, for address 6. Its time-out turns that monitor into Error,
    // while address 5, past the answering monitors, shows Offline.
    const OutcomeMap lastUnanswered{{3, Outcome::TimeOut}};
    QTest::newRow("online check") << false << lastUnanswered << rows;
    QTest::newRow("diagnosis") << true << lastUnanswered << rows;
    const QList<Expected> wrong{{"03", 2}, {"04", 0}, {"05", 1}, {"06", 2}};
    // A wrong reply to command 0 makes address 3 Error even though its monitor answers. A reply
    // with no reply object on command 3 makes address 6 Error, just as a time-out does.
    const OutcomeMap foreignReply{{0, Outcome::WrongReply}, {3, Outcome::NoReplyObject}};
    QTest::newRow("online check, foreign replies") << false << foreignReply << wrong;
    QTest::newRow("diagnosis, foreign replies") << true << foreignReply << wrong;
}

void TestDebugPage::checkShowsEachMonitor()
{
    QFETCH(bool, diagnose);
    QFETCH(OutcomeMap, failAt);
    QFETCH(QList<Expected>, rows);
    m_device->FailAt = failAt;
    // Rows appear one by one: before each command, the earlier addresses are shown.
    QList<int> shownBefore;
    // The hook records the record count each time a command has gone out.
    m_device->AfterCommand = [&](const TSentCmd &) {
        shownBefore << page()->Query_Debug()->RecordCount();
    };

    check(diagnose, 3, 6);

    // The first value 0 shows that the grid was emptied before the run. The values 1, 2 and 3 show
    // that each row is added only after its own command has returned, not earlier.
    QCOMPARE(shownBefore, (QList<int>{0, 1, 2, 3}));
    QVERIFY(m_dialogs->messages.isEmpty());
    // Each mode has its own command code; exactly four commands of that code and no others mean
    // one request per address with no retries.
    const quint8 code = diagnose ? 0x97 : 0x95;
    QCOMPARE(m_device->CountOf(code), 4);
    QCOMPARE(m_device->Sent.size(), 4);
    for (const TSentCmd &s : m_device->Sent)
        QCOMPARE(s.TimeOut, 3000);
    QCOMPARE(voltagesShown(), diagnose);
    QCOMPARE(page()->HoldsDiagnosis(), diagnose);
    QCOMPARE(model()->rowCount(), rows.size());
    const QStringList words{"Online", "Offline", "Error"};
    for (int r = 0; r < rows.size(); ++r) {
        const Expected &e = rows[r];
        QCOMPARE(cell(r, ColAddr), e.addr);
        QCOMPARE(cell(r, ColRoomNo), QString());
        QCOMPARE(cell(r, ColName), QString());
        QCOMPARE(cell(r, ColOnline), words[e.online]);
        // The decoration is compared pixel for pixel with the picture drawn at the page's device
        // pixel ratio, so a picture made at another ratio fails.
        const QImage picture =
            model()->index(r, ColOnline).data(Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(picture, MonitorStatePixmap(e.online, page()->devicePixelRatioF()).toImage());
        // Voltages only for an online monitor's diagnosis, as the device reports them.
        QString work, standby;
        if (diagnose && e.online == 0) {
            // Replays row r's request against the simulator state to learn the voltages the device
            // reported. Sent.at(r) matches row r because one command is sent per address, in
            // address order.
            SimState state = m_device->State;
            const QByteArray asked = m_device->Sent.at(r).Data;
            std::unique_ptr<TBaseDeviceCmd> reply =
                FakeExecutor::decode(0x97, *SimCommands::Execute(state, 0x97, asked));
            auto *volts = dynamic_cast<TDeviceCmd_97_R *>(reply.get());
            // A positive working voltage keeps the comparison from passing on two empty texts.
            QVERIFY(volts && volts->WorkVoltage > 0);
            work = VoltageText(volts->WorkVoltage);
            standby = VoltageText(volts->StandByVoltage);
        }
        QCOMPARE(cell(r, ColWork), work);
        QCOMPARE(cell(r, ColStandby), standby);
    }
    // Detection was off for the check and is on again; the bar is gone.
    QCOMPARE(m_device->DetectDevChanges, (QList<bool>{false, true}));
    QVERIFY(m_frame->ProgressBar()->isHidden());
    // The maximum equals the four addresses asked, and it stays set after the bar is hidden.
    QCOMPARE(m_frame->ProgressBar()->maximum(), 4);
}

// A diagnosis of two addresses first fills the grid and shows the voltages. This way the emptying
// and the hiding done by the reversed range are both observable.
void TestDebugPage::endBelowStartEmptiesAndSendsNothing()
{
    check(true, 1, 2);
    QCOMPARE(model()->rowCount(), 2);
    const auto sent = m_device->Sent.size();

    check(false, 5, 3);

    // A start of 5 above an end of 3 sends nothing at all, yet still clears the earlier rows and
    // leaves detection on.
    QCOMPARE(m_device->Sent.size(), sent);
    QCOMPARE(model()->rowCount(), 0);
    QVERIFY(!voltagesShown());
    QVERIFY(m_device->DetectDevOn);
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

// monitors[31] is address 32, since the array is indexed from 0.
void TestDebugPage::address32TravelsAsZero()
{
    m_device->State.monitors[31].online = true;
    check(false, 31, 32);
    QCOMPARE(m_device->Sent.size(), 2);
    // The second data byte is 0x30 plus the address. For 31 that is 0x30 + 31, but address 32 goes
    // out as 0x30, the same byte as address 0. The grid still shows "32".
    QCOMPARE(m_device->Sent.at(0).Data.at(1), char(0x30 + 31));
    QCOMPARE(m_device->Sent.at(1).Data.at(1), char(0x30));
    QCOMPARE(cell(0, ColAddr), QStringLiteral("31"));
    QCOMPARE(cell(0, ColOnline), QStringLiteral("Offline"));
    QCOMPARE(cell(1, ColAddr), QStringLiteral("32"));
    QCOMPARE(cell(1, ColOnline), QStringLiteral("Online"));
}

// monitors[0] gets fixed voltages so that address 1's diagnosis row has non-empty voltage cells.
// The time-out on command 1 makes address 2 Error.
void TestDebugPage::exportTakesTheFormOfTheLastCheck()
{
    m_device->State.monitors[0] = SimMonitor{true, 600, 560};
    m_device->FailAt.insert(1, Outcome::TimeOut);
    const QString diagnosisFile = m_env->path(QStringLiteral("diag.TXT"));
    const QString onlineFile = m_env->path(QStringLiteral("online.TXT"));

    check(true, 1, 2);
    m_dialogs->fileNames.enqueue(diagnosisFile);
    page()->Btn_ExportDebug()->click();
    const QString work = cell(0, ColWork);
    const QString standby = cell(0, ColStandby);
    QVERIFY(!work.isEmpty() && !standby.isEmpty());
    // The diagnosis export places the voltage columns before Online, unlike the grid. Columns are
    // separated by tabs and lines end in CRLF. The Error row has empty voltages, so five tabs
    // separate "02" from "Error".
    QCOMPARE(fileBytes(diagnosisFile),
             QStringLiteral("User Code\tRoom No.\tName Lable\tWorking Voltage\tStandby "
                            "Voltage\tOnline\r\n01\t\t\t%1\t%2\tOnline\r\n02\t\t\t\t\tError\r\n")
                 .arg(work, standby)
                 .toLatin1());

    // An online check after the diagnosis hides the voltages; the export follows.
    m_device->FailAt.clear();
    // With FailAt cleared, address 2 answers and both rows are Online.
    check(false, 1, 2);
    QVERIFY(!voltagesShown());
    QVERIFY(!page()->HoldsDiagnosis());
    m_dialogs->fileNames.enqueue(onlineFile);
    page()->Btn_ExportDebug()->click();
    // The online-check export leaves the voltage columns out entirely, not just empty.
    QCOMPARE(fileBytes(onlineFile), QByteArray("User Code\tRoom No.\tName Lable\tOnline\r\n"
                                               "01\t\t\tOnline\r\n02\t\t\tOnline\r\n"));

    QCOMPARE(m_dialogs->fileRequests.size(), 2);
    // The save dialog's caption follows the mode of the last check, not the mode of an earlier
    // one.
    QCOMPARE(m_dialogs->fileRequests[0].caption, QStringLiteral("Export Diagnose Result"));
    QCOMPARE(m_dialogs->fileRequests[1].caption, QStringLiteral("Export Online Check Result"));
    for (const FileRequest &r : m_dialogs->fileRequests) {
        QCOMPARE(r.mode, FileRequest::Mode::Save);
        QVERIFY(r.filter.contains(QStringLiteral("*.TXT")));
    }
    QVERIFY(m_dialogs->messages.isEmpty());
    // After exporting, the dataset's current record is back on the first row.
    QCOMPARE(page()->Query_Debug()->RecNo(), 1);

    // A cancelled dialog writes nothing.
    QFile::remove(onlineFile);
    // No file name is queued this time. The save request is still made, the third in all, but the
    // removed file does not come back.
    page()->Btn_ExportDebug()->click();
    QCOMPARE(m_dialogs->fileRequests.size(), 3);
    QVERIFY(!QFile::exists(onlineFile));
}

// Neither an untouched page nor a run of 8 to 2, which asks no address, opens a save dialog or a
// message.
void TestDebugPage::emptyTableExportsNothing()
{
    // Before any check, and after one that asked no address.
    page()->Btn_ExportDebug()->click();
    check(false, 8, 2);
    page()->Btn_ExportDebug()->click();
    QVERIFY(m_dialogs->fileRequests.isEmpty());
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Printing, like exporting, is skipped for an empty table; the report title follows the mode of
// the last check.
void TestDebugPage::printTakesTheFormOfTheLastCheck()
{
    // Nothing for an empty table.
    page()->Btn_PrintDebug()->click();
    QVERIFY(m_dialogs->reports.isEmpty());

    m_device->State.monitors[0] = SimMonitor{true, 600, 560};
    struct Step {
        bool diagnose;
        QString title;
    };
    for (const Step &s :
         {Step{true, QStringLiteral("Diagnose")}, Step{false, QStringLiteral("Online Check")}}) {
        check(s.diagnose, 1, 3);
        // Clearing first makes first() the report of this step.
        m_dialogs->reports.clear();
        page()->Btn_PrintDebug()->click();
        QCOMPARE(m_dialogs->reports.size(), 1);
        const ReportRequest &r = m_dialogs->reports.first();
        QCOMPARE(r.title, s.title);
        // The preview's pages paint on a real device: a PDF of one page.
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Painting into a PDF writer with the report's own setup must produce one page for three
        // rows, and must leave the current record on row 1.
        r.setup(writer);
        QCOMPARE(r.paint(writer), 1);
        QCOMPARE(page()->Query_Debug()->RecNo(), 1);
    }
    QVERIFY(m_dialogs->messages.isEmpty());
}

// ThrowAt = 2 makes the third command, for address 3, fail with an exception rather than a
// time-out.
void TestDebugPage::failureRestoresDetection()
{
    m_device->ThrowAt = 2;
    check(true, 1, 8);

    QCOMPARE(m_device->Sent.size(), 3); // nothing after the failure
    // The exception's text is shown as it is, in the one message box of the run.
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("bus gone")});
    QCOMPARE(m_device->DetectDevChanges, (QList<bool>{false, true}));
    QVERIFY(m_device->DetectDevOn);
    QVERIFY(m_frame->ProgressBar()->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    // The rows of the addresses asked before stay.
    QCOMPARE(model()->rowCount(), 2);
    QCOMPARE(cell(1, ColAddr), QStringLiteral("02"));
}

// First an online check of 1 to 2 leaves a result; then the link drops.
void TestDebugPage::unlinkedDoesNothing()
{
    check(false, 1, 2);
    const auto sent = m_device->Sent.size();
    const QList<bool> detect = m_device->DetectDevChanges;
    m_link->linked = false;

    // With no link, the diagnosis sends nothing and does not touch detection. The earlier rows and
    // hidden voltages stay, and no message box appears.
    check(true, 1, 4);

    QCOMPARE(m_device->Sent.size(), sent);
    QCOMPARE(m_device->DetectDevChanges, detect);
    QCOMPARE(model()->rowCount(), 2); // the earlier result stays
    QVERIFY(!voltagesShown());
    QVERIFY(m_dialogs->messages.isEmpty());
}

// At ratio 2.0 each state's picture is 16 by 16 in device-independent size, and the three pictures
// are pairwise different.
void TestDebugPage::monitorPicturesDiffer()
{
    QList<QImage> images;
    for (int state : {0, 1, 2}) {
        const QPixmap pm = MonitorStatePixmap(state, 2.0);
        QVERIFY(!pm.isNull());
        QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(16, 16));
        QVERIFY(!images.contains(pm.toImage()));
        images << pm.toImage();
    }
    // States outside 0 to 2, such as -1 and 3, give a null pixmap.
    QVERIFY(MonitorStatePixmap(-1).isNull());
    QVERIFY(MonitorStatePixmap(3).isNull());
}

QTEST_MAIN(TestDebugPage)
#include "tst_debugpage.moc"
