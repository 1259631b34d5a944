// The master card and batch input dialogs, and keyboard use of all three
// card entry dialogs (Enter never sends a card).
#include "cards/CardFormFixture.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "util/DataSet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {
using Outcome = FakeExecutor::Outcome;
// These values select one of the three dialogs for the rows shared by several tests.
enum Dialog { CardInput, MasterCard, BatchInput };

// The card input dialog gets the link and two number strings, the master card dialog gets only the
// link, and batch input gets neither. BatchInput leaves the switch through break, so the final
// return builds it.
std::unique_ptr<TBaseBoxForm> createDialog(Dialog d, IDeviceLink *link)
{
    switch (d) {
    case CardInput:
        return CreateForm<TAccessCardInputForm>(nullptr, link, QStringLiteral("11111111"),
                                                QStringLiteral("01234567"));
    case MasterCard:
        return CreateForm<TMCardSettingForm>(nullptr, link);
    case BatchInput:
        break;
    }
    return CreateForm<TBatchCardInputForm>(nullptr);
}
} // namespace

class TestCardEntryDialogs : public QObject {
    Q_OBJECT
private slots:
    void masterOk_data();
    void masterOk();
    void masterScanFollowsFocus();
    void nothingPolledWhileUnlinked();
    void batchInput_data();
    void batchInput();
    void enterSendsNothing_data();
    void enterSendsNothing();
    void tabOrderAndCaptions_data();
    void tabOrderAndCaptions();
};

void TestCardEntryDialogs::masterOk_data()
{
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("del");
    QTest::addColumn<quint8>("failCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<quint8>>("codes");
    QTest::addColumn<quint32>("masterAdd");
    QTest::addColumn<quint32>("masterDel");
    // In these rows 0xC5 changes the master card for adding and 0xC6 the one for deleting, as the
    // "second fails" row shows by keeping masterAdd at 1.
    const QList<quint8> both{0xC5, 0xC6};
    const QList<quint8> none;
    // The spaces around " 16777214 " are trimmed away, and 16777214 is still inside the range,
    // unlike 16777215 in the range row.
    QTest::newRow("both set") << "00000001"
                              << " 16777214 " << quint8(0) << kMasterSet << both << 1u << 16777214u;
    QTest::newRow("empty slots as shown")
        << "00000000"
        << "00000000" << quint8(0) << kMasterSet << both << 0u << 0u;
    // When validation fails, nothing is sent and the fake keeps its starting master cards 5 and 6.
    QTest::newRow("nine digits for adding")
        << "123456789"
        << "00000002" << quint8(0) << kLength << none << 5u << 6u;
    QTest::newRow("nine digits for deleting")
        << "00000001"
        << "123456789" << quint8(0) << kLength << none << 5u << 6u;
    QTest::newRow("empty for deleting") << "00000001"
                                        << "" << quint8(0) << kInputCardNo << none << 5u << 6u;
    QTest::newRow("range for adding") << "16777215"
                                      << "00000002" << quint8(0) << kRange << none << 5u << 6u;
    // If 0xC5 times out, the dialog stops before sending 0xC6 and shows the download failure.
    QTest::newRow("first fails, second not sent")
        << "00000001"
        << "00000002" << quint8(0xC5) << kDownloadFail << QList<quint8>{0xC5} << 5u << 6u;
    // The master card for adding stays changed.
    QTest::newRow("second fails") << "00000001"
                                  << "00000002" << quint8(0xC6) << kDownloadFail << both << 1u
                                  << 6u;
}

// Both numbers are checked before anything is sent; then 0xC5 and 0xC6, with
// no 0xC0 and no comparison with the current master cards.
void TestCardEntryDialogs::masterOk()
{
    QFETCH(QString, add);
    QFETCH(QString, del);
    QFETCH(quint8, failCode);
    QFETCH(QString, message);
    QFETCH(QList<quint8>, codes);
    QFETCH(quint32, masterAdd);
    QFETCH(quint32, masterDel);
    CardFormFixture f;
    // Values that differ from every row's input show whether each command changed the station.
    f.fake.State.masterAdd = 5;
    f.fake.State.masterDel = 6;
    if (failCode)
        f.fake.FailCode[failCode] = Outcome::TimeOut; // not carried out
    auto form = CreateForm<TMCardSettingForm>(nullptr, &f.link);
    QList<bool> timerDuring;
    // watchTimer records the timer's state after each command, which lets the test see that
    // polling was paused while every command was on the bus.
    watchTimer(f, form->ScanTimer(), timerDuring);
    form->ScanTimer()->start();
    form->Edit_CardAdd()->setText(add);
    form->Edit_CardDel()->setText(del);
    form->Btn_OK()->click();

    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.fake.Codes(), codes);
    QVERIFY(!timerDuring.contains(true));
    QCOMPARE(f.fake.State.masterAdd, masterAdd);
    QCOMPARE(f.fake.State.masterDel, masterDel);
    const bool set = message == kMasterSet;
    // The dialog is accepted only after both master cards have been set. On any message other than
    // success it stays rejected and its scan timer runs again.
    QCOMPARE(form->result(), set ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(form->ScanTimer()->isActive(), !set);
    // The field keeps the text exactly as typed, even when it was invalid.
    QCOMPARE(form->Edit_CardAdd()->text(), add);
}

// A card fills the focused field: "Card For Add" moves the focus on to "Card
// For Delete"; with neither focused the card is dropped, and not offered again.
void TestCardEntryDialogs::masterScanFollowsFocus()
{
    CardFormFixture f;
    // While unlinked, showing the dialog sends nothing, so the command list below contains only
    // the ticks that are given by hand.
    f.link.linked = false;
    auto form = CreateForm<TMCardSettingForm>(nullptr, &f.link);
    ticksByHand(*form);
    form->Edit_CardAdd()->setText(QStringLiteral("00000005"));
    form->Edit_CardDel()->setText(QStringLiteral("00000006"));
    form->show();
    // Waiting for the window to become active makes the focus checks reflect real keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardAdd"));
    f.link.linked = true;

    f.fake.State.lastScanned = 111;
    form->ScanTimerTimer();
    // The scanned number 111 is padded to eight digits.
    QCOMPARE(form->Edit_CardAdd()->text(), QStringLiteral("00000111"));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardDel"));
    f.fake.State.lastScanned = 222;
    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardDel()->text(), QStringLiteral("00000222"));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardDel"));

    // With the focus on a button, neither field takes the next card.
    form->Btn_OK()->setFocus(Qt::TabFocusReason);
    f.fake.State.lastScanned = 333;
    form->ScanTimerTimer();
    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardAdd()->text(), QStringLiteral("00000111"));
    QCOMPARE(form->Edit_CardDel()->text(), QStringLiteral("00000222"));
    // The four ticks give seven commands, and the list ends on 0xC8 with no 0xC9 after it.
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC8, 0xC9, 0xC8, 0xC9, 0xC8, 0xC9, 0xC8}));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// While no door station is linked neither the reset nor a tick sends anything.
void TestCardEntryDialogs::nothingPolledWhileUnlinked()
{
    CardFormFixture f;
    f.link.linked = false;
    // A scanned card is waiting on the fake, yet nothing may be sent while the link is down.
    f.fake.State.lastScanned = 1;
    auto form = CreateForm<TMCardSettingForm>(nullptr, &f.link);
    ticksByHand(*form);
    showAndActivate(*form);
    // The scan timer keeps running while unlinked, so polling continues once the link is back.
    QVERIFY(form->ScanTimer()->isActive());
    form->ScanTimerTimer();
    QVERIFY(f.fake.Sent.isEmpty());
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(form->ScanTimer()->isActive());
}

void TestCardEntryDialogs::batchInput_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    const QString ok;
    // 995 rows plus 5 reaches the limit of 1000 exactly, and 6 goes past it.
    QTest::newRow("995 + 5") << "00000001" << 5 << 995 << ok;
    QTest::newRow("995 + 6") << "00000001" << 6 << 995 << "The card count can't exceed 1000";
    // A table that starts empty accepts the full 1000, and the start number is trimmed before it
    // is checked.
    QTest::newRow("1000 into an empty table") << " 16777214 " << 1000 << 0 << ok;
    QTest::newRow("empty") << "  " << 1 << 0 << "Please input the card No. prefix";
    QTest::newRow("seven digits") << "1234567" << 1 << 0 << kLength;
    QTest::newRow("letter") << "1234567A" << 1 << 0 << kDigits;
    QTest::newRow("empty slot") << "16777215" << 1 << 0 << kRange;
}

void TestCardEntryDialogs::batchInput()
{
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(int, rows);
    QFETCH(QString, message);
    CardFormFixture f;
    TMySimpleADODataset table;
    // The dialog works out how many cards are already present from the rows of this table, which
    // needs a CardNo field.
    table.AddField(QStringLiteral("CardNo"), TFieldType::WideString, 20);
    table.CreateDataSet();
    for (int i = 0; i < rows; ++i) {
        table.Insert();
        table.FieldByName(QStringLiteral("CardNo")).SetAsString(QString::number(i));
        table.Post();
    }
    auto form = CreateForm<TBatchCardInputForm>(nullptr);
    form->SetMastData(&table);
    form->Edit_CardNo()->setText(start);
    form->Edit_CardCount()->setValue(count);
    form->Btn_OK()->click();
    QCOMPARE(f.dialogs.texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(form->result(), message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (message.isEmpty()) {
        // The accepted start number is handed on trimmed, without the surrounding spaces.
        QCOMPARE(form->CardNoStart(), start.trimmed());
        QCOMPARE(form->CardCount(), count);
    }
}

void TestCardEntryDialogs::enterSendsNothing_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("card input") << int(CardInput);
    QTest::newRow("master card") << int(MasterCard);
    QTest::newRow("batch input") << int(BatchInput);
}

// Neither button is a default button: Enter in a filled-in field, or on a
// focused button, presses nothing.
void TestCardEntryDialogs::enterSendsNothing()
{
    QFETCH(int, dialog);
    CardFormFixture f;
    // The dialog is unlinked while it is shown, so its first activation sends nothing that could
    // hide a send caused by a key press.
    f.link.linked = false;
    auto form = createDialog(Dialog(dialog), &f.link);
    ticksByHand(*form);
    for (QPushButton *b : {form->Btn_OK(), form->Btn_Cancel()}) {
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }
    // Every field holds a valid card number, so a key press that did act as OK would pass
    // validation and be noticed.
    for (QLineEdit *edit : form->findChildren<QLineEdit *>())
        edit->setText(QStringLiteral("00000001"));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    f.link.linked = true;
    QWidget *first = form->findChildren<QLineEdit *>().constFirst();
    first->setFocus(Qt::TabFocusReason);
    // Return in a filled-in field and Enter on the focused OK button must both leave the dialog
    // open, rejected and silent.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    form->Btn_OK()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Btn_OK(), Qt::Key_Enter);
    QVERIFY(form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(f.fake.Sent.isEmpty());
    QVERIFY(f.dialogs.messages.isEmpty());
    // Space on the focused OK button is a deliberate press.
    QTest::keyClick(form->Btn_OK(), Qt::Key_Space);
    // Only Space, the normal key for a button press, accepts the dialog.
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

void TestCardEntryDialogs::tabOrderAndCaptions_data()
{
    QTest::addColumn<int>("dialog");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("card input") << int(CardInput)
                                << QStringList{"Edit_CardNo", "CB_UserCode", "Btn_OK", "Btn_Cancel"}
                                << QStringList{"Input Card", "Card No.:", "User Code:"};
    QTest::newRow("master card") << int(MasterCard)
                                 << QStringList{"Edit_CardAdd", "Edit_CardDel", "Btn_OK",
                                                "Btn_Cancel"}
                                 << QStringList{"Setting Manage Card",
                                                "Card For Add:", "Card For Delete:"};
    QTest::newRow("batch input") << int(BatchInput)
                                 << QStringList{"Edit_CardNo", "Edit_CardCount", "Btn_OK",
                                                "Btn_Cancel"}
                                 << QStringList{"Batch Input Card",
                                                "Card No. Start:", "Card Count:"};
}

// Tab walks the controls top to bottom; every field has its caption as label
// buddy and accessible name; the texts come from the string table.
void TestCardEntryDialogs::tabOrderAndCaptions()
{
    QFETCH(int, dialog);
    QFETCH(QStringList, order);
    QFETCH(QStringList, captions);
    CardFormFixture f;
    f.link.linked = false;
    auto form = createDialog(Dialog(dialog), &f.link);
    ticksByHand(*form);
    // The first caption is the window title and the rest are the field labels.
    QCOMPARE(form->windowTitle(), captions.at(0));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(focusedControl(), order.first());
    QStringList walked{focusedControl()};
    // Tab is pressed once for each control after the first, and the focus is recorded after each
    // press.
    while (walked.size() < order.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusedControl();
    }
    QCOMPARE(walked, order);
    QStringList labelled;
    // Only the first two controls in the order are fields, and these are the ones that need a
    // label.
    for (const QString &name : order.first(2)) {
        auto *control = form->findChild<QWidget *>(name);
        // The label that belongs to a field is found through its buddy, and the field's accessible
        // name must match that label's text.
        for (QLabel *label : form->findChildren<QLabel *>()) {
            if (label->buddy() == control) {
                labelled << label->text();
                QCOMPARE(control->accessibleName(), label->text());
            }
        }
    }
    QCOMPARE(labelled, captions.mid(1));
    QCOMPARE(form->Btn_OK()->text(), QStringLiteral("OK"));
    QCOMPARE(form->Btn_Cancel()->text(), QStringLiteral("Cancel"));
}

// These dialogs are widgets, so the test needs a full QApplication rather than the GUI-less main
// used by the other tests.
QTEST_MAIN(TestCardEntryDialogs)
#include "tst_cardentrydialogs.moc"
