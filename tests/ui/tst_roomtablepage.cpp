// The Room Table page: its grid over the 32 flat rows, the conversions between
// rows and the device record, and "Download Room Table" against a door
// station's command logic.
#include "common/ScriptedDialogs.h"
#include "operations/FakeExecutor.h"
#include "protocol/Encoding.h"
#include "ui/FakeLink.h"
#include "ui/UiFixture.h"
#include "ui/common/DataSetGrid.h"
#include "ui/common/DataSetModel.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/RoomTablePage.h"
#include "util/DataSet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {
// Column order of the grid model. Only ColAddr cannot be edited.
enum Column { ColAddr = 0, ColRoomNo, ColUserCode, ColUserName };

// One row's edits: address 1..32, then the texts (empty = leave alone).
struct RowEdit {
    // Flat address 1..32. The grid row index is addr - 1.
    int addr;
    QString roomNo, userCode, userName;
};

QString flat(int addr)
{
    // Pads to two digits, matching the Address column: 3 gives "03" and 32 gives "32".
    return QStringLiteral("%1").arg(addr, 2, 10, QLatin1Char('0'));
}
} // namespace

// The frame is linked through FakeLink to a FakeExecutor. The executor stands for the door
// station, keeps its state and records every command sent.
class TestRoomTablePage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void gridShowsTheFlatRows();
    void downloadSendsWhatTheRowsHold_data();
    void downloadSendsWhatTheRowsHold();
    void showTakesTheLaterEntryAndSetsAsideStrayAddresses();
    void failedDownloadSaysWhatTheDeviceHolds_data();
    void failedDownloadSaysWhatTheDeviceHolds();
    void cellRefusesMoreThanItsColumnHolds();
    void enterMovesToTheNextCell();
    void saveAndOpenKeepTheRows();

private:
    TRoomTablePage *page() const { return m_frame->RoomTablePage(); }
    QAbstractItemModel *model() const { return page()->Grid_RoomTableView()->model(); }
    // Reads the display text of flat addr's cell.
    QString cell(int addr, int column) const
    {
        return model()->index(addr - 1, column).data().toString();
    }
    // Returns what setData returns: false when the model refuses, as for the address column or
    // text that is too long.
    bool edit(int addr, int column, const QString &text)
    {
        return model()->setData(model()->index(addr - 1, column), text, Qt::EditRole);
    }
    // Empty texts are skipped. A failed QVERIFY returns from apply only, but the test is still
    // marked as failed.
    void apply(const QList<RowEdit> &edits)
    {
        for (const RowEdit &e : edits) {
            if (!e.roomNo.isEmpty())
                QVERIFY(edit(e.addr, ColRoomNo, e.roomNo));
            if (!e.userCode.isEmpty())
                QVERIFY(edit(e.addr, ColUserCode, e.userCode));
            if (!e.userName.isEmpty())
                QVERIFY(edit(e.addr, ColUserName, e.userName));
        }
    }

    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeExecutor> m_device;
    std::unique_ptr<FakeLink> m_link;
    // Reset first in cleanup, because the frame was given m_link, which in turn points to
    // m_device.
    std::unique_ptr<TDefDeviceWorkFrame> m_frame;
};

void TestRoomTablePage::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_device = std::make_unique<FakeExecutor>();
    m_link = std::make_unique<FakeLink>();
    m_link->executor = m_device.get();
    m_frame = std::make_unique<TDefDeviceWorkFrame>(nullptr, m_link.get());
    // Starts from a blank device record, so all 32 rows are empty before each test.
    m_frame->NewDevice();
}

void TestRoomTablePage::cleanup()
{
    m_frame.reset();
    m_link.reset();
    m_device.reset();
    m_dialogs.reset();
    m_env.reset();
}

void TestRoomTablePage::gridShowsTheFlatRows()
{
    QCOMPARE(page()->Query_RoomTable()->objectName(), QStringLiteral("Query_RoomTable"));
    // One row per flat, 1 to 32.
    QCOMPARE(model()->rowCount(), 32);
    QStringList headers;
    for (int c = 0; c < model()->columnCount(); ++c)
        headers << model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Address", "Room No.", "User Code", "User Name"}));
    for (int addr : {1, 9, 32}) {
        QCOMPARE(cell(addr, ColAddr), flat(addr));
        // The address cell is display-only, and the other three cells of each row can be edited.
        QVERIFY(!(model()->index(addr - 1, ColAddr).flags() & Qt::ItemIsEditable));
        for (int c : {ColRoomNo, ColUserCode, ColUserName})
            QVERIFY(model()->index(addr - 1, c).flags() & Qt::ItemIsEditable);
    }
    // Room-table edits are no change of the device data.
    QVERIFY(!m_frame->DataChanged());
    QVERIFY(edit(3, ColUserName, QStringLiteral("Smith")));
    QVERIFY(!m_frame->DataChanged());
    // Editing the address is refused, and the cell keeps "03".
    QVERIFY(!edit(3, ColAddr, QStringLiteral("07")));
    QCOMPARE(cell(3, ColAddr), QStringLiteral("03"));
    // A new record has no entries without a row, so the set-aside label stays hidden.
    QVERIFY(page()->Label_RoomTableSetAside()->isHidden());
}

void TestRoomTablePage::downloadSendsWhatTheRowsHold_data()
{
    QTest::addColumn<QList<RowEdit>>("edits");
    // Rows hold the edits, the expected station names for flats 1..32, the entry count of each
    // 0x82 page, and the number of name-list entries left in the model.
    QTest::addColumn<QStringList>("names");    // the door station's entries 1..32 ("" none)
    QTest::addColumn<QList<int>>("pageSizes"); // entries of each 0x82
    QTest::addColumn<int>("modelNames");       // name-list entries in the model

    // A list of 32 empty strings, meaning no name stored for any flat.
    QStringList none(32);
    QStringList named = none;
    named[0] = QStringLiteral("[101]Office");
    // Flat 1 is sent as "[101]Office". Flat 2's name has no room number, so it is kept in the
    // model but not sent. Flat 3 has a number but no name, so nothing is stored for it. This
    // leaves 2 entries in the model.
    QTest::newRow("name without room number kept, not sent")
        << QList<RowEdit>{{1, "101", "", "Office"}, {2, "", "", "Nobody"}, {3, "303", "", ""}}
        << named << QList<int>{} << 2;

    QStringList last = none;
    last[31] = QStringLiteral("[3201]Top");
    QTest::newRow("flat 32") << QList<RowEdit>{{32, "3201", "", "Top"}} << last << QList<int>{}
                             << 1;

    QStringList cut = none;
    cut[0] = QStringLiteral("[101]ABCDEFGHIJKLMNO");
    // The 20-letter name is cut so the stored text is 20 bytes: "[101]" is 5 bytes plus 15
    // letters, "ABCDEFGHIJKLMNO".
    QTest::newRow("20-byte cut") << QList<RowEdit>{{1, "101", "", "ABCDEFGHIJKLMNOPQRST"}} << cut
                                 << QList<int>{} << 1;

    // Codes "101" to "115" for flats 1..15. They go out in 0x82 pages of 7, 7 and 1 entries,
    // starting at entries 1, 8 and 15, with no names.
    QList<RowEdit> codes;
    for (int addr = 1; addr <= 15; ++addr)
        codes.append({addr, "", QStringLiteral("1%1").arg(addr, 2, 10, QLatin1Char('0')), ""});
    QTest::newRow("15 user codes") << codes << none << QList<int>{7, 7, 1} << 0;
}

void TestRoomTablePage::downloadSendsWhatTheRowsHold()
{
    QFETCH(QList<RowEdit>, edits);
    QFETCH(QStringList, names);
    QFETCH(QList<int>, pageSizes);
    QFETCH(int, modelNames);
    // A stale station entry. After the download, the call table holds only the rows that have a
    // user code.
    m_device->State.callTable.append({"999", 5}); // replaced by the download
    apply(edits);

    page()->Btn_DownloadRoomTable()->click();

    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Download success!")});
    for (int addr = 1; addr <= 32; ++addr)
        QCOMPARE(QString::fromLatin1(m_device->State.names[size_t(addr % 32)]), names[addr - 1]);
    // 0x82: parameter version, start position (two digit pairs), entry count.
    QList<int> sizes;
    QList<int> starts;
    // Each 0x82 gives its start from the digit pairs at bytes 1..2 and its count from the ASCII
    // digit at byte 3. For the third page that is start 15, count 1.
    for (const TSentCmd &s : m_device->Sent) {
        if (s.Code == 0x82) {
            starts << int(DigitPairsToInt(s.Data.mid(1, 2)));
            sizes << s.Data.at(3) - '0';
        }
    }
    QCOMPARE(sizes, pageSizes);
    if (!pageSizes.isEmpty())
        QCOMPARE(starts, (QList<int>{1, 8, 15}));
    // One 0x85 and one 0x35 per download, whatever the rows hold.
    QCOMPARE(m_device->CountOf(0x85), 1);
    QCOMPARE(m_device->CountOf(0x35), 1);
    const auto withCode = std::count_if(edits.begin(), edits.end(),
                                        [](const RowEdit &e) { return !e.userCode.isEmpty(); });
    // Equals the number of edited rows with a user code, so the stale "999" entry is gone.
    QCOMPARE(m_device->State.callTable.size(), qsizetype(withCode));
    QCOMPARE(m_frame->Device().NameList().size(), qsizetype(modelNames));
}

void TestRoomTablePage::showTakesTheLaterEntryAndSetsAsideStrayAddresses()
{
    // As from a hand-made file: two entries for flat 4, and entries without a row.
    TDevice_KSV50 &device = m_frame->Device();
    // Flat 4 has two names and two codes ("04"), and the later ones win. The name for address 40
    // and the codes filed as "4" and "33" have no row, which gives 3 entries set aside.
    QList<TNameListItem> names{{"First", 4, "401"}, {"Second", 4, "402"}, {"Stray", 40, "4000"}};
    QList<TCallTableItem> calls{{"111", "04"}, {"222", "04"}, {"333", "4"}, {"444", "33"}};
    device.SetNameList(names);
    device.SetCallTableList(calls);
    m_frame->ShowNameList();
    m_frame->ShowCallTable();

    QCOMPARE(cell(4, ColUserName), QStringLiteral("Second"));
    QCOMPARE(cell(4, ColRoomNo), QStringLiteral("402"));
    QCOMPARE(cell(4, ColUserCode), QStringLiteral("222"));
    QCOMPARE(page()->SetAsideCount(), 3);
    QVERIFY(!page()->Label_RoomTableSetAside()->isHidden());
    QVERIFY(page()->Label_RoomTableSetAside()->text().startsWith(QStringLiteral("3 entries")));

    // Kept in the model by a collection, but never sent.
    m_frame->CollectScreenData();
    // After collecting, the record holds Second (from the grid) plus the set-aside Stray, and the
    // code 222 plus the two set-aside codes.
    QCOMPARE(device.NameList().size(), 2);
    QCOMPARE(device.NameList().last().OwnerName(), QStringLiteral("Stray"));
    QCOMPARE(device.CallTableList().size(), 3);
    page()->Btn_DownloadRoomTable()->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Download success!")});
    QCOMPARE(m_device->State.names[4], QByteArray("[402]Second"));
    // The download sends only the rows shown in the grid. The set-aside entries stay in the model
    // but never reach the station.
    QCOMPARE(m_device->State.callTable, (QList<SimCallEntry>{{"222", 4}}));
    QCOMPARE(device.CallTableList().size(), 3);
}

void TestRoomTablePage::failedDownloadSaysWhatTheDeviceHolds_data()
{
    // The index into the sent commands, in the order 0x35, 0x33 for flat 1, 0x85, then 0x82.
    QTest::addColumn<int>("failAt"); // the command that times out, counted from 0
    QTest::addColumn<bool>("incomplete");
    // Commands: 0x35, 0x33 for flat 1, 0x85, 0x82.
    QTest::newRow("0x35 unanswered") << 0 << false;
    // When a failure comes after 0x35 has been answered, the station is already partly written, so
    // the message warns that its table may be empty or incomplete.
    QTest::newRow("a name unanswered") << 1 << true;
    QTest::newRow("0x82 unanswered") << 3 << true;
}

void TestRoomTablePage::failedDownloadSaysWhatTheDeviceHolds()
{
    QFETCH(int, failAt);
    QFETCH(bool, incomplete);
    apply({{1, "101", "201", "Office"}});
    // The command at this index is answered with a timeout.
    m_device->FailAt.insert(failAt, FakeExecutor::Outcome::TimeOut);

    page()->Btn_DownloadRoomTable()->click();

    // The failing command itself is counted, so for example a failure at 3 leaves 4 sent.
    QCOMPARE(m_device->Sent.size(), failAt + 1); // nothing after the failure
    QCOMPARE(m_dialogs->messages.size(), 1);
    const QString text = m_dialogs->messages.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Download failed,Please try again!")),
             qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("empty or incomplete")), incomplete);
    // The page keeps every value, the bar is gone.
    QCOMPARE(cell(1, ColRoomNo), QStringLiteral("101"));
    QCOMPARE(cell(1, ColUserCode), QStringLiteral("201"));
    QCOMPARE(cell(1, ColUserName), QStringLiteral("Office"));
    // The progress bar is hidden again after the error.
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

void TestRoomTablePage::cellRefusesMoreThanItsColumnHolds()
{
    QTableView *grid = page()->Grid_RoomTableView();
    grid->resize(600, 400);
    struct Case {
        int column;
        int size;
    };
    // The editor limits are 10 characters for Room No., 8 for User Code and 20 for User Name.
    for (const Case c : {Case{ColRoomNo, 10}, Case{ColUserCode, 8}, Case{ColUserName, 20}}) {
        const QModelIndex at = model()->index(0, c.column);
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), at));
        auto *line = qobject_cast<QLineEdit *>(editor.get());
        QVERIFY(line);
        QCOMPARE(line->maxLength(), c.size);
        // A value that is too long anyway (pasted, or from code) is refused
        // with one box and leaves the cell as it was.
        m_dialogs->messages.clear();
        // One character over the limit, for example 11 sevens for Room No., which the model
        // refuses.
        QVERIFY(!edit(1, c.column, QString(c.size + 1, u'7')));
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(cell(1, c.column), QString());
    }
}

void TestRoomTablePage::enterMovesToTheNextCell()
{
    QTableView *grid = page()->Grid_RoomTableView();
    // The frame has no parent, so it is shown as its own window and must be exposed before key
    // focus works.
    m_frame->resize(800, 600);
    m_frame->WorkPage()->setCurrentWidget(page());
    m_frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    grid->setFocus();
    // From the last column, Enter goes to the next row's first editable cell.
    struct Step {
        QString typed;
        int row, column;
    };
    // Return while not editing only moves from User Code to User Name in row 0.
    grid->setCurrentIndex(model()->index(0, ColUserCode));
    QTest::keyClick(grid, Qt::Key_Return); // not editing: only moves on
    QCOMPARE(grid->currentIndex(), model()->index(0, ColUserName));
    // First, an editor is opened on row 0's User Name, "Office" is typed, and Enter moves to row
    // 1's Room No. Enter also opens an editor there, so "102" goes into row 1, and Enter moves on
    // to row 1's User Code.
    for (const Step &s : {Step{"Office", 1, ColRoomNo}, Step{"102", 1, ColUserCode}}) {
        // The first editor is opened here, the next one by Enter.
        if (s.row == 1 && s.column == ColRoomNo)
            grid->edit(grid->currentIndex());
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        line->setText(s.typed);
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), model()->index(s.row, s.column));
    }
    // cell takes the address, so flat 1 is grid row 0 and flat 2 is grid row 1.
    QCOMPARE(cell(1, ColUserName), QStringLiteral("Office"));
    QCOMPARE(cell(2, ColRoomNo), QStringLiteral("102"));
}

void TestRoomTablePage::saveAndOpenKeepTheRows()
{
    apply({{1, "101", "201", "Office"}, {32, "", "232", "Top floor"}});
    const QString file = m_env->path(QStringLiteral("rooms.ddx"));
    m_dialogs->fileNames.enqueue(file);
    // Saved to the queued path. NewDevice then clears the rows, and LoadFromFile reads the same
    // path back.
    m_frame->SaveAs();

    m_frame->NewDevice();
    QCOMPARE(cell(1, ColUserName), QString());
    m_dialogs->fileNames.enqueue(file);
    m_frame->LoadFromFile();

    QCOMPARE(cell(1, ColRoomNo), QStringLiteral("101"));
    QCOMPARE(cell(1, ColUserCode), QStringLiteral("201"));
    QCOMPARE(cell(1, ColUserName), QStringLiteral("Office"));
    QCOMPARE(cell(32, ColUserCode), QStringLiteral("232"));
    QCOMPARE(cell(32, ColUserName), QStringLiteral("Top floor"));
    // Flat 32 had no room number, so it comes back empty even though its code and name survive.
    QCOMPARE(cell(32, ColRoomNo), QString());
}

QTEST_MAIN(TestRoomTablePage)
#include "tst_roomtablepage.moc"
