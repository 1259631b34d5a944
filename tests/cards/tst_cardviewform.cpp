// The card view dialog: the list with its master cards, the three modes, and
// deleting ticked cards from the door station bottom-up.
#include "cards/CardFormFixture.h"
#include "sim/SimWire.h"
#include "ui/cards/CardViewForm.h"
#include "ui/common/DataSetModel.h"
#include "util/DataSet.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {
using Outcome = FakeExecutor::Outcome;

// Expected text of the question the form asks before deleting. deleteCards checks that it is
// always the first recorded message, even in the "nothing ticked" row, and that it is also the
// last message when the answer is No.
const QString kConfirm = QStringLiteral("Will delete the selected cards,Whether to continue?");
// Expected last message after a confirmed delete in which no command failed. This includes the
// unlinked row, where rows are removed but nothing is sent.
const QString kDeleted = QStringLiteral("Successed delete selected cards from device");
// Expected last message when the user confirms but no row is ticked. No command is sent and all
// five rows stay.
const QString kNoneSelected = QStringLiteral("There no card selected");

QString cardNo(int n)
{
    // Pads to eight decimal digits with leading zeros, so 5000 becomes "00005000". That is the
    // form in which every card number is stored, shown and compared in these tests.
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// Five cards 00005000 ... 00005004 with user codes 01 ... 05, also stored in
// the door station.
TCardList fiveCards(SimState &state)
{
    // The form's list and the fake door station's slots are filled in step, so a card deleted from
    // the grid can later be looked up and found gone in f.fake.State.
    TCardList list;
    for (int i = 0; i < 5; ++i) {
        // "0%1" gives "01" to "05" for i + 1 from 1 to 5. The slot below stores the same user code
        // as the plain number i + 1.
        list.Add(TCardItem(cardNo(5000 + i), QStringLiteral("0%1").arg(i + 1)));
        state.cardSlots[i] = SimCardSlot{SimCardSlot::Used, uint32_t(5000 + i), i + 1};
    }
    return list;
}

QStringList column(TMySimpleADODataset &table, const QString &field)
{
    QStringList values;
    // Looks the field up once by name and reads every row by that index. Values come back as
    // strings, so the Selected field reads as "true" or "false".
    const int index = table.FieldByName(field).Index();
    for (int row = 0; row < table.RecordCount(); ++row)
        values << table.ValueAt(row, index).toString();
    return values;
}

// Turns plain numbers into padded card numbers, so an expected list can be written as {5000, 5001}
// and compared with column().
QStringList cardNos(const QList<int> &numbers)
{
    QStringList out;
    for (int n : numbers)
        out << cardNo(n);
    return out;
}

std::unique_ptr<TCardViewForm> cardView(CardFormFixture &f, TCardViewMode mode)
{
    // The form gets the fixture's link, so the fixture's linked flag and fake executor are what
    // Btn_Delete talks to.
    auto form = CreateForm<TCardViewForm>(nullptr, &f.link);
    form->SetCardList(fiveCards(f.fake.State));
    // The add master card is 00000000 and the delete master card is 00000009. showsTheList reads
    // them back from the two labels.
    form->SetMasterCards(QStringLiteral("00000000"), QStringLiteral("00000009"));
    // Every test starts from the same five rows and master cards. Only the mode differs between
    // callers.
    form->SetMode(mode);
    return form;
}

// Ticks a row's check box from the keyboard, as a user would.
void tick(TCardViewForm &form, int row)
{
    QTableView *grid = form.Grid_Access();
    // Column 0 holds the check box, so Space toggles the Selected field of that row. Ticking the
    // same row twice would untick it.
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QTest::keyClick(grid, Qt::Key_Space);
}
} // namespace

class TestCardViewForm : public QObject {
    Q_OBJECT
private slots:
    void showsTheList()
    {
        CardFormFixture f;
        auto form = cardView(f, TCardViewMode::Delete);
        TMySimpleADODataset &table = *form->Query_Access();
        QCOMPARE(table.objectName(), QStringLiteral("Query_Access"));
        // Rows keep the order of the list given to SetCardList, 5000 first.
        QCOMPARE(column(table, "CardNo"), cardNos({5000, 5001, 5002, 5003, 5004}));
        QCOMPARE(column(table, "UserCode"), (QStringList{"01", "02", "03", "04", "05"}));
        QCOMPARE(column(table, "Selected"), QStringList(5, "false"));
        // The dataset's field definitions are checked directly: user code holds 10 characters,
        // card number holds 20 and is required.
        QCOMPARE(table.FieldByName("UserCode").Size(), 10);
        QCOMPARE(table.FieldByName("CardNo").Size(), 20);
        QVERIFY(table.FieldByName("CardNo").Required());
        // RecNo counts from 1, so the first row is current after loading.
        QCOMPARE(table.RecNo(), 1);
        // The count label shows the number of cards in the list handed to the form, here 5.
        QCOMPARE(form->Label_CardCount()->text(), QStringLiteral("5"));
        QCOMPARE(form->Label_MCardAdd()->text(), QStringLiteral("00000000"));
        QCOMPARE(form->Label_MCardDel()->text(), QStringLiteral("00000009"));

        // Check box first, then card number and user code, both read-only.
        QAbstractItemModel *model = form->Grid_Access()->model();
        QStringList headers;
        // Reads the header of every column the model exposes, including the check box column that
        // only Delete mode shows.
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList{"Selected", "Card No.", "User Code"}));
        // Only the selection column is checkable. Card number and user code must not be editable
        // in the grid.
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
        for (int c : {1, 2})
            QVERIFY(!(model->flags(model->index(0, c)) & Qt::ItemIsEditable));
        // Card numbers are centred. The alignment is compared as an int because data() returns it
        // in a QVariant.
        QCOMPARE(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignCenter));
        QCOMPARE(form->windowTitle(), QStringLiteral("Card View"));
        for (const char *name :
             {"Label_MasterCard_Add", "Label_MasterCard_Delete", "Label_TotalCardCount"})
            QVERIFY(form->findChild<QLabel *>(name)->font().bold());
        QCOMPARE(form->findChild<QLabel *>("Label_TotalCardCount")->text(),
                 QStringLiteral("Total Card Count:"));
    }

    void modes_data()
    {
        // The mode travels as an int and is turned back into TCardViewMode in modes().
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("okText");
        QTest::addColumn<bool>("cancelShown");
        // View and Delete both show "Close" and hide Cancel. Only Download keeps an OK and Cancel
        // pair.
        QTest::newRow("View") << int(TCardViewMode::View) << false << "Close" << false;
        QTest::newRow("Delete") << int(TCardViewMode::Delete) << true << "Close" << false;
        QTest::newRow("Download") << int(TCardViewMode::Download) << false << "OK" << true;
    }
    // Only Delete offers the selection column and its buttons; View and
    // Delete end with one "Close" button where Cancel stood.
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(bool, deleting);
        QFETCH(QString, okText);
        QFETCH(bool, cancelShown);
        CardFormFixture f;
        auto form = cardView(f, TCardViewMode(mode));
        // Without show() every child button would report isVisible() false whatever the mode,
        // because Qt counts a widget visible only when its window is.
        form->show();
        QCOMPARE(form->Deleted(), deleting);
        // The selection column is visible exactly when the form is deleting.
        QCOMPARE(!form->Grid_Access()->isColumnHidden(0), deleting);
        // The delete, select-all and unselect-all buttons appear and vanish together with the
        // selection column.
        for (QPushButton *b : {form->Btn_Delete(), form->Btn_SelAll(), form->Btn_UnSelAll()})
            QCOMPARE(b->isVisible(), deleting);
        QCOMPARE(form->Btn_OK()->text(), okText);
        QCOMPARE(form->Btn_Cancel()->isVisible(), cancelShown);
        // The caption survives a language switch while open.
        form->ApplyLanguage();
        // ApplyLanguage re-applies the texts; the per-mode caption must not fall back to a
        // default.
        QCOMPARE(form->Btn_OK()->text(), okText);
        // OK (or Close) ends with OK: in Download mode the restore goes on.
        form->Btn_OK()->click();
        // Clicking OK in every mode leaves the dialog Accepted.
        QCOMPARE(form->result(), int(QDialog::Accepted));
    }

    void deleteCards_data()
    {
        // Row indexes to tick, counted from 0 in grid order.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("linked");
        // Index of the sent command that fails, counted in sending order. -1 means none fails.
        QTest::addColumn<int>("failAt");
        // Card numbers expected on the wire, in the order sent.
        QTest::addColumn<QList<int>>("sent");
        // Card numbers expected in the grid afterwards.
        QTest::addColumn<QList<int>>("left");
        QTest::addColumn<QString>("message");
        const QList<int> all{5000, 5001, 5002, 5003, 5004};
        // Even with nothing ticked the question comes first. Only after Yes does the form report
        // that no card was selected.
        QTest::newRow("nothing ticked")
            << QList<int>{} << true << true << -1 << QList<int>{} << all << kNoneSelected;
        QTest::newRow("not confirmed")
            << QList<int>{0, 4} << false << true << -1 << QList<int>{} << all << kConfirm;
        // Rows 0 and 4 are sent bottom-up: first 5004, then 5000.
        QTest::newRow("first and last, last first")
            << QList<int>{0, 4} << true << true << -1 << QList<int>{5004, 5000}
            << QList<int>{5001, 5002, 5003} << kDeleted;
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << true << true << -1
                             << QList<int>{5004, 5003, 5002, 5001, 5000} << QList<int>{}
                             << kDeleted;
        // The lowest is deleted; the failing card is named, it and the one
        // above it stay.
        QTest::newRow("second of three fails")
            << QList<int>{1, 2, 3} << true << true << 1 << QList<int>{5003, 5002}
            << QList<int>{5000, 5001, 5002, 5004}
            << "Download failed,Please try again!\nCard No.: 00005002";
        // Rows 1 and 2 send 5002 first; it fails as command 0, so deleting stops. 5001 is never
        // sent and all five rows stay, with 5002 named in the message.
        QTest::newRow("first fails")
            << QList<int>{1, 2} << true << true << 0 << QList<int>{5002} << all
            << "Download failed,Please try again!\nCard No.: 00005002";
        // With the link down, the ticked rows still leave the grid, the success message is shown
        // and no command is sent.
        QTest::newRow("unlinked: rows go, nothing sent")
            << QList<int>{0, 4} << true << false << -1 << QList<int>{}
            << QList<int>{5001, 5002, 5003} << kDeleted;
    }
    // One 0xC3 per ticked card from the bottom up; each tick is stored the
    // moment it is made. The opener's list and the shown count stay.
    void deleteCards()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(bool, confirmed);
        QFETCH(bool, linked);
        QFETCH(int, failAt);
        QFETCH(QList<int>, sent);
        QFETCH(QList<int>, left);
        QFETCH(QString, message);
        CardFormFixture f;
        auto form = cardView(f, TCardViewMode::Delete);
        // Rows are ticked before the link state and the failure are set up. The failure and the
        // answer only matter when Btn_Delete is clicked.
        for (int row : ticked)
            tick(*form, row);
        f.link.linked = linked;
        if (failAt >= 0)
            f.fake.FailAt[failAt] = Outcome::TimeOut;
        // The answer is queued before the click so the form's Yes/No question finds it.
        f.dialogs.answers.enqueue(confirmed ? MsgResult::Yes : MsgResult::No);
        form->Btn_Delete()->click();

        // The question is always asked first, with Yes and No buttons, whatever is ticked or
        // linked.
        QCOMPARE(f.dialogs.messages.at(0).text, kConfirm);
        QCOMPARE(f.dialogs.messages.at(0).buttons, MsgButtons::YesNo);
        // The last text is the result message, or the question itself when the answer was No and
        // nothing followed.
        QCOMPARE(f.dialogs.texts().last(), message);
        // A confirmed delete adds exactly one message after the question; a declined one adds
        // none.
        QCOMPARE(f.dialogs.messages.size(), confirmed ? 2 : 1);
        QList<QByteArray> expected;
        // Each command carries "01" followed by the simulator's wire bytes for the card number.
        for (int n : sent)
            expected << QByteArray("01") + SimWire::CardBytes(uint32_t(n));
        QList<QByteArray> data;
        // Every sent frame must be command 0xC3 with a 2000 ms timeout. Their data is collected in
        // order for one comparison.
        for (const TSentCmd &s : f.fake.Sent) {
            QCOMPARE(s.Code, quint8(0xC3));
            QCOMPARE(s.TimeOut, 2000);
            data << s.Data;
        }
        QCOMPARE(data, expected);
        QCOMPARE(column(*form->Query_Access(), "CardNo"), cardNos(left));
        // Each sent card must be gone from the fake's slots, except the one whose command failed.
        // For example, in "second of three fails" 5003 is gone and 5002 is still found.
        for (int i = 0; i < sent.size(); ++i) {
            const bool gone = i != failAt;
            QCOMPARE(f.fake.State.findCard(uint32_t(sent.at(i))) < 0, gone);
        }
        QCOMPARE(form->Label_CardCount()->text(), QStringLiteral("5"));
        QCOMPARE(form->CardList().Count(), 5);
        // After a confirmed delete the first row is current again. When no row is left, as in the
        // "all" row, RecNo is 0.
        if (confirmed) // back on the first row
            QCOMPARE(form->Query_Access()->RecNo(), left.isEmpty() ? 0 : 1);
        // Dataset controls must be enabled again after the delete, whether it succeeded, failed or
        // was declined.
        QVERIFY(!form->Query_Access()->ControlsDisabled());
        QCOMPARE(form->result(), int(QDialog::Rejected)); // still open
    }

    void selectAllAndNone()
    {
        CardFormFixture f;
        auto form = cardView(f, TCardViewMode::Delete);
        tick(*form, 2);
        // Select-all ticks every row, including the one already ticked, and moves back to the
        // first row.
        form->Btn_SelAll()->click();
        QCOMPARE(column(*form->Query_Access(), "Selected"), QStringList(5, "true"));
        QCOMPARE(form->Query_Access()->RecNo(), 1);
        // Unselect-all clears every tick, including the one made by hand before select-all.
        form->Btn_UnSelAll()->click();
        QCOMPARE(column(*form->Query_Access(), "Selected"), QStringList(5, "false"));
        tick(*form, 3);
        f.dialogs.answers.enqueue(MsgResult::Yes);
        // Only row 3 is ticked now, so exactly one command is sent and only 5003 leaves the grid.
        // No tick was left over from the earlier select-all.
        form->Btn_Delete()->click();
        QCOMPARE(f.fake.Codes(), QList<quint8>{0xC3});
        QCOMPARE(column(*form->Query_Access(), "CardNo"), cardNos({5000, 5001, 5002, 5004}));
    }

    // Tab walks the grid and the buttons in their visual order.
    void tabOrder()
    {
        CardFormFixture f;
        auto form = cardView(f, TCardViewMode::Download);
        // Download mode shows Cancel, and SetDeleted(true) adds the selection buttons, so all six
        // controls take part in the tab chain.
        form->SetDeleted(true);
        form->show();
        // Focus changes land only in an active window. Without this wait the walk could start with
        // no focus widget.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        form->Grid_Access()->setFocus(Qt::TabFocusReason);
        QStringList walked{focusedControl()};
        // Five Tab presses walk from the grid through the other five controls.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusedControl();
        }
        QCOMPARE(walked, (QStringList{"Grid_Access", "Btn_SelAll", "Btn_UnSelAll", "Btn_Delete",
                                      "Btn_OK", "Btn_Cancel"}));
    }
};

QTEST_MAIN(TestCardViewForm)
#include "tst_cardviewform.moc"
