// The card list editor (File Operation sub-page of the Access Control page):
// its controls, the table's row rules, the row buttons and grid keys, the
// quick input, and scanning only while the sub-page is shown.
#include "ui/AccessFileFixture.h"

class TestAccessFileTable : public QObject, public AccessFileFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

    void controlsInVisualOrder();
    void cardNoCellKeepsItsLastEight_data();
    void cardNoCellKeepsItsLastEight();
    void postChecks_data();
    void postChecks();
    void rowButtonsAndGridKeys();
    void quickInput_data();
    void quickInput();
    void scanTakesCardsOnlyWhileShown();
    void scanSwitch_data();
    void scanSwitch();
};

// Checks three things: that the editor is the pager's file sub-page, that each button has its
// caption and sits outside or inside the Card List group, and that Tab visits the listed widgets
// in order. The order is file buttons, grid, quick user code, quick card number, row buttons, then
// the scan check box.
void TestAccessFileTable::controlsInVisualOrder()
{
    TAccessFilePage *e = editor();
    QCOMPARE(page()->AccessPager()->widget(TAccessPage::SubPageFile), e);
    QCOMPARE(e->objectName(), QStringLiteral("AccessPager_File"));
    // Object names paired with captions, in the order the focus chain must reach them; the row
    // buttons below follow the same pattern but must lie inside GB_CardList.
    const QList<std::pair<const char *, QString>> buttons{
        {"Btn_NewAccessFile", "New"},
        {"Btn_OpenAccessFile", "Open"},
        {"Btn_SaveAccessFile", "Save"},
        {"Btn_SaveAsAccessFile", "Save As"},
        {"Btn_ImportCsv", "Import CSV..."},
        {"Btn_ExportCsv", "Export CSV..."},
        {"Btn_Importfromdevice", "Append From Device"},
        {"Btn_ImportfromFile", "Append From File"},
        {"Btn_BatchAddCard", "Batch Add..."},
        {"Btn_DownloadFile", "Download To Device"},
    };
    const QList<std::pair<const char *, QString>> rowButtons{
        {"Btn_AccessFileAdd", "Add"},
        {"Btn_AccessFileDelete", "Delete"},
        {"Btn_ClearFileCard", "Clear All"},
    };
    // The file buttons stand above the card list, the row buttons in it.
    const QGroupBox *cardList = e->findChild<QGroupBox *>("GB_CardList");
    // Built in the exact order Tab should visit; the walk below compares each focus stop against
    // it, position by position.
    QList<QWidget *> expected;
    for (const auto &[name, text] : buttons) {
        QCOMPARE(e->Button(name)->text(), text);
        // The object name is the failure text, so a misplaced button names itself.
        QVERIFY2(!cardList->isAncestorOf(e->Button(name)), name);
        expected << e->Button(name);
    }
    expected << e->Grid_Access() << e->CB_QuickUserCode() << e->Edit_QuickCardNo();
    for (const auto &[name, text] : rowButtons) {
        QCOMPARE(e->Button(name)->text(), text);
        QVERIFY2(cardList->isAncestorOf(e->Button(name)), name);
        expected << e->Button(name);
    }
    expected << e->Chk_ScanFromDevice();
    // Starts from the first expected widget and checks only the relative order of the listed
    // widgets, so labels, group boxes and other focusable children placed between them don't break
    // the comparison.
    QWidget *w = expected.constFirst();
    for (qsizetype i = 1; i < expected.size(); ++i) {
        w = w->nextInFocusChain();
        // Skips widgets that take no focus and any widget not in the list, until the next listed
        // one appears in the chain.
        while (w->focusPolicy() == Qt::NoFocus || !expected.contains(w))
            w = w->nextInFocusChain();
        QCOMPARE(w->objectName(), expected.at(i)->objectName());
    }
    // State of a freshly set-up editor: an unnamed file, zero cards, 33 quick user codes with 00
    // selected, and a 100 ms scan timer that stays idle until the scan box is checked.
    QCOMPARE(e->Label_CurrentAccessFile()->text(), QStringLiteral("UnNamed"));
    QCOMPARE(e->Label_CardCount()->text(), QStringLiteral("0"));
    QCOMPARE(e->Chk_ScanFromDevice()->text(), QStringLiteral("Scan From Device"));
    QCOMPARE(cardList->title(), QStringLiteral("Card List"));
    // Each quick-input label is the buddy of its field, so the label's mnemonic moves focus to
    // that field.
    QCOMPARE(e->findChild<QLabel *>("Label_PCardNo")->buddy(), e->Edit_QuickCardNo());
    QCOMPARE(e->findChild<QLabel *>("Label_PUserCode")->buddy(), e->CB_QuickUserCode());
    QCOMPARE(e->CB_QuickUserCode()->count(), 33);
    QCOMPARE(e->CB_QuickUserCode()->currentText(), QStringLiteral("00"));
    QCOMPARE(model()->headerData(ColCardNo, Qt::Horizontal), QVariant("Card No."));
    QCOMPARE(model()->headerData(ColUserCode, Qt::Horizontal), QVariant("User Code"));
    QCOMPARE(e->ScanTimer()->interval(), 100);
    QVERIFY(!e->ScanTimer()->isActive());
}

// Each row types a card number into a new row's cell. The cell keeps only the last eight
// characters: 123456789 becomes 23456789, which posting then refuses with the range message, while
// 000012345678 becomes 12345678 and posts.
void TestAccessFileTable::cardNoCellKeepsItsLastEight_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message"); // of the post; empty: posted
    QTest::newRow("nine digits") << "123456789"
                                 << "23456789"
                                 << "Card No. outside the normal range!";
    QTest::newRow("eight digits") << "12345678"
                                  << "12345678"
                                  << "";
    QTest::newRow("twelve digits") << "000012345678"
                                   << "12345678"
                                   << "";
}

// The new row gets user code 00; posting it counts as a change.
void TestAccessFileTable::cardNoCellKeepsItsLastEight()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    typeNewRow(typed);
    // The trim already happened when the cell was set, before any post; nothing is counted as a
    // change yet.
    QCOMPARE(model()->index(0, ColCardNo).data().toString(), kept);
    QVERIFY(!editor()->AccessFileChange());
    // RunUserAction's result must be true exactly when no message is expected, i.e. when the post
    // went through.
    QCOMPARE(RunUserAction([this] { table()->Post(); }), message.isEmpty());
    QCOMPARE(m_dialogs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    // rows() lists stored rows as card/code; a refused post leaves no stored row at all.
    QCOMPARE(rows(), message.isEmpty() ? QStringList{kept + "/00"} : QStringList());
    // int(bool) makes the expected label text "1" after a post and "0" after a refusal.
    QCOMPARE(editor()->Label_CardCount()->text(), QString::number(int(message.isEmpty())));
    QCOMPARE(editor()->AccessFileChange(), message.isEmpty());
}

void TestAccessFileTable::postChecks_data()
{
    // -1 makes the test add a row with the Add button and post it; 0 or 1 edits one of the two
    // stored cards in place.
    QTest::addColumn<int>("row"); // -1: a new row
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: posted
    QTest::addColumn<QStringList>("after");
    // The two stored rows after opening; every refused case must leave exactly these.
    const QStringList two{"00000001/01", "00000002/02"};
    QTest::newRow("edit code, number unchanged") << 0 << int(ColUserCode) << "05"
                                                 << "" << QStringList{"00000001/05", "00000002/02"};
    QTest::newRow("edit number to a free one") << 1 << int(ColCardNo) << "00000009"
                                               << "" << QStringList{"00000001/01", "00000009/02"};
    // kExists is the fixture's duplicate-number message; it applies both to an edit and to a new
    // row.
    QTest::newRow("edit number to another row's")
        << 0 << int(ColCardNo) << "00000002" << kExists << two;
    QTest::newRow("new row with a known number")
        << -1 << int(ColCardNo) << "00000001" << kExists << two;
    QTest::newRow("new row too short") << -1 << int(ColCardNo) << "1234567"
                                       << "Card No. length must be 8!" << two;
    QTest::newRow("new row not digits") << -1 << int(ColCardNo) << "1234567a"
                                        << "Card No. must be composed of numbers!" << two;
    QTest::newRow("new row empty slot") << -1 << int(ColCardNo) << "16777215"
                                        << "Card No. outside the normal range!" << two;
    // Matches the master add card that postChecks puts on the device before opening the cards.
    QTest::newRow("new row master card") << -1 << int(ColCardNo) << "00004444"
                                         << "The user card can't be same as master card!" << two;
    // Only the user code is set and the card number is left empty, so the post is refused for the
    // missing number.
    QTest::newRow("new row without number") << -1 << int(ColUserCode) << "03"
                                            << "Please input card No." << two;
}

// A refused new row stays pending with what was typed; a refused edit of a
// stored row leaves the row as it was.
void TestAccessFileTable::postChecks()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    // Gives the device a master card that the "master card" row can collide with.
    m_frame->Device().SetMCard_Add(QStringLiteral("00004444"));
    // Two stored rows, the same as the `two` list in the data.
    openCards(cards(2, 1));
    if (row < 0) {
        // Add appends a pending row after the stored ones, at index 2.
        clickButton("Btn_AccessFileAdd");
        model()->setData(model()->index(2, column), value);
        // A new row needs an explicit Post to be checked; RunUserAction's result isn't needed here
        // because the dialogs and rows are compared below.
        RunUserAction([this] { table()->Post(); });
    } else {
        // No Post call: for a stored row, setData alone triggers the check, and either the write
        // or the refusal message.
        model()->setData(model()->index(row, column), value);
    }
    QCOMPARE(m_dialogs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(rows(), after);
    QCOMPARE(editor()->AccessFileChange(), message.isEmpty());
    // A refused new row is not dropped: the table stays in Insert and the cell still holds the raw
    // typed value.
    if (row < 0) {
        QCOMPARE(table()->State(), TDataSetState::Insert);
        QCOMPARE(model()->index(2, column).data().toString(), value);
    }
}

void TestAccessFileTable::rowButtonsAndGridKeys()
{
    // Three stored rows; row 1 is the one the Delete button targets.
    openCards(cards(3, 1));
    QTableView *grid = editor()->Grid_Access();
    // Delete asks; No keeps the row.
    grid->setCurrentIndex(model()->index(1, ColCardNo));
    // The answer is queued before the click that asks the question; No must keep the row and leave
    // the file unchanged.
    m_dialogs->answers.enqueue(MsgResult::No);
    clickButton("Btn_AccessFileDelete");
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Will delete this card,Whether to continue?")});
    QCOMPARE(rows().size(), 3);
    QVERIFY(!editor()->AccessFileChange());
    m_dialogs->answers.enqueue(MsgResult::Yes);
    clickButton("Btn_AccessFileDelete");
    // Deleting row 1 removes the middle card and keeps cards 1 and 3.
    QCOMPARE(rows(), (QStringList{"00000001/01", "00000003/03"}));
    QVERIFY(editor()->AccessFileChange());
    QCOMPARE(editor()->Label_CardCount()->text(), QStringLiteral("2"));

    // Insert adds a row, Escape drops it; Ctrl+Delete deletes without a question.
    m_dialogs->messages.clear();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(table()->State(), TDataSetState::Insert);
    // Insert adds a pending row without posting: three rows, two of them stored.
    QCOMPARE(model()->rowCount(), 3);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(table()->State(), TDataSetState::Browse);
    QCOMPARE(model()->rowCount(), 2);
    grid->setCurrentIndex(model()->index(0, ColCardNo));
    // Ctrl+Delete on row 0 removes card 1 with no confirmation.
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(rows(), QStringList{"00000003/03"});
    QVERIFY(m_dialogs->messages.isEmpty());

    // Down on the last row appends a row; Enter on its last cell posts it.
    grid->setCurrentIndex(model()->index(0, ColUserCode));
    // Down on the last row opens a new pending row at index 1.
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(table()->State(), TDataSetState::Insert);
    model()->setData(model()->index(1, ColCardNo), QStringLiteral("00000060"));
    grid->setCurrentIndex(model()->index(1, ColUserCode));
    // Return on the user code column, the last one, posts the row; no code was set, so it stores
    // 00.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(table()->State(), TDataSetState::Browse);
    QCOMPARE(rows(), (QStringList{"00000003/03", "00000060/00"}));

    // Clear All asks once, then every row goes.
    m_dialogs->answers.enqueue(MsgResult::Yes);
    // One Yes answers the single question, and all rows go at once.
    clickButton("Btn_ClearFileCard");
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Will clear the list of all cards,Whether to continue?")});
    QVERIFY(rows().isEmpty());
    QCOMPARE(editor()->Label_CardCount()->text(), QStringLiteral("0"));
}

// Text typed into the quick card field with user code 07 chosen, against one stored card. Spaces
// are trimmed and the last eight characters kept, e.g. " 9900001234 " gives 00001234. On success
// the field empties; a refusal or blank input leaves the field as typed.
void TestAccessFileTable::quickInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("fieldAfter");
    const QStringList one{"00000001/01"};
    QTest::newRow("new card") << "00001234" << QStringList() << (one + QStringList{"00001234/07"})
                              << "";
    QTest::newRow("long text keeps its last eight")
        << " 9900001234 " << QStringList() << (one + QStringList{"00001234/07"}) << "";
    QTest::newRow("card already listed") << "00000001" << QStringList{kExists} << one << "00000001";
    QTest::newRow("bad number") << "12" << QStringList{"Card No. length must be 8!"} << one << "12";
    // Blank input shows no message and adds nothing.
    QTest::newRow("empty") << "  " << QStringList() << one << "  ";
}

void TestAccessFileTable::quickInput()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, after);
    QFETCH(QString, fieldAfter);
    openCards(cards(1, 1));
    // The user code is chosen before Return, since the new row takes whatever code is current.
    editor()->CB_QuickUserCode()->setCurrentText(QStringLiteral("07"));
    QLineEdit *field = editor()->Edit_QuickCardNo();
    field->setText(typed);
    // Return in the field is what submits; no button is involved.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(rows(), after);
    QCOMPARE(field->text(), fieldAfter);
    // The file counts as changed only when a second row was added.
    QCOMPARE(editor()->AccessFileChange(), after.size() > 1);
}

// A card held to the reader while another page is shown is dropped when the
// editor is shown again; one held afterwards is taken.
void TestAccessFileTable::scanTakesCardsOnlyWhileShown()
{
    // The editor must be visible for the check box to start polling.
    showEditor();
    editor()->Chk_ScanFromDevice()->click();
    QVERIFY(editor()->ScanTimer()->isActive());
    // Checking the box sends 0xC9 once and starts the timer.
    QCOMPARE(codes(m_device->Sent), QList<int>{0xC9});

    // Switching the work page hides the editor while the timer keeps running.
    m_frame->WorkPage()->setCurrentIndex(PageInfo);
    m_device->State.lastScanned = 1234;
    // The timer slot is called directly; while hidden it sends nothing, so the 1234 card waits on
    // the fake device.
    editor()->ScanTimerTimer();
    QCOMPARE(codes(m_device->Sent), QList<int>{0xC9}); // hidden: no poll
    m_frame->WorkPage()->setCurrentIndex(PageAccess);
    // Showing the Access page again sends 0xC9 a second time, and the next tick takes nothing: the
    // 1234 card is not listed.
    QCOMPARE(codes(m_device->Sent), (QList<int>{0xC9, 0xC9}));
    editor()->ScanTimerTimer();
    QVERIFY(rows().isEmpty());

    // The Device Operation sub-page does not take cards either.
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageDevice);
    m_device->State.lastScanned = 4321;
    editor()->ScanTimerTimer();
    // Back on the file sub-page, the card held while the Device Operation sub-page was shown is
    // also not taken.
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageFile);
    editor()->ScanTimerTimer();
    QVERIFY(rows().isEmpty());

    // A card read while the file sub-page is shown becomes a row with the current quick user code,
    // padded to eight digits: 5678 with code 12 gives 00005678/12.
    m_device->State.lastScanned = 5678;
    editor()->CB_QuickUserCode()->setCurrentText(QStringLiteral("12"));
    editor()->ScanTimerTimer();
    QCOMPARE(rows(), QStringList{"00005678/12"});
    // After the take, the fake's last scanned value reads 16777215 and the timer keeps running for
    // the next card.
    QCOMPARE(m_device->State.lastScanned, 16777215u);
    QVERIFY(editor()->ScanTimer()->isActive());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestAccessFileTable::scanSwitch_data()
{
    // Expected outcome of one click on the scan box: it stays checked and the timer runs only when
    // the link is up and 0xC9 succeeds.
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("resetFails");
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("linked") << true << false << true << QStringList();
    QTest::newRow("unlinked") << false << false << false << QStringList();
    // A timed-out 0xC9 shows the communication error and leaves the box unchecked.
    QTest::newRow("reset fails") << true << true << false
                                 << QStringList{QStringLiteral("Communication error!")};
}

void TestAccessFileTable::scanSwitch()
{
    QFETCH(bool, linked);
    QFETCH(bool, resetFails);
    QFETCH(bool, scanning);
    QFETCH(QStringList, messages);
    showEditor();
    m_link->linked = linked;
    if (resetFails)
        m_device->FailCode[0xC9] = FakeExecutor::Outcome::TimeOut;
    editor()->Chk_ScanFromDevice()->click();
    QCOMPARE(editor()->Chk_ScanFromDevice()->isChecked(), scanning);
    QCOMPARE(editor()->ScanTimer()->isActive(), scanning);
    QCOMPARE(m_dialogs->texts(), messages);
    // 0xC9 goes out whenever linked, even when it then fails; unlinked sends nothing and shows no
    // message.
    QCOMPARE(codes(m_device->Sent), linked ? QList<int>{0xC9} : QList<int>{});
    if (scanning) {
        // A second click unchecks the box and stops polling.
        editor()->Chk_ScanFromDevice()->click();
        QVERIFY(!editor()->ScanTimer()->isActive());
    }
}

// Creates the application and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared inside this .cpp.
QTEST_MAIN(TestAccessFileTable)
#include "tst_accessfilepage.moc"
