// The card input, master card and batch input dialogs: typed and scanned card
// numbers, the checks before anything is sent, the commands of OK, the scan
// timer's on/off rules, and keyboard use (Enter never sends a card).
#include "cards/CardFormFixture.h"
#include "sim/SimWire.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "util/DataSet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {
using Outcome = FakeExecutor::Outcome;
// Selects which dialog createDialog builds for the data-driven tests. The rows store it as an int,
// and the test bodies cast it back with Dialog(dialog).
enum Dialog { CardInput, MasterCard, BatchInput };

// Each message text is compared in full with what the fixture's dialog recorder captured. Any
// change in the forms' wording must be copied here character for character.
const QString kAdded = QStringLiteral("This card is added to device");
const QString kMasterSet = QStringLiteral("Successed set this manange card");
const QString kLength = QStringLiteral("Card No. length must be 8!");
const QString kDigits = QStringLiteral("Card No. must be composed of numbers!");
const QString kRange = QStringLiteral("Card No. outside the normal range!");
const QString kSameAsMaster = QStringLiteral("The user card can't be same as master card!");
const QString kInputCardNo = QStringLiteral("Please input card No.");
const QString kCommError = QStringLiteral("Communication error!");
const QString kDownloadFail = QStringLiteral("Download failed,Please try again!");

// Builds one of the three dialogs behind the common base type, so a single test body can drive all
// of them. The card input form gets "11111111" and "01234567" as its master cards for adding and
// deleting, and the batch form gets no link at all.
std::unique_ptr<TBaseBoxForm> createDialog(Dialog d, IDeviceLink *link)
{
    switch (d) {
    case CardInput:
        return CreateForm<TAccessCardInputForm>(nullptr, link, QStringLiteral("11111111"),
                                                QStringLiteral("01234567"));
    case MasterCard:
        return CreateForm<TMCardSettingForm>(nullptr, link);
    case BatchInput:
        // BatchInput leaves the switch and reaches the final return, which is also where any value
        // outside the enum ends up.
        break;
    }
    return CreateForm<TBatchCardInputForm>(nullptr);
}

// The tests give every tick by hand (ScanTimerTimer): the timer keeps its
// on/off state but never fires on its own while a test runs.
void ticksByHand(QObject &form)
{
    // Looks the timer up by object name, so a form without a child called ScanTimer is left as it
    // is. A day's interval of 86,400,000 ms keeps isActive() meaningful while no tick can arrive
    // during a run.
    if (auto *timer = form.findChild<QTimer *>(QStringLiteral("ScanTimer")))
        timer->setInterval(24 * 3600 * 1000);
}

// Shows the dialog and lets its first activation run.
void showAndActivate(QWidget &form)
{
    form.show();
    // Processing events lets the show and activation events run now, so the form's
    // first-activation work is done before the caller starts checking.
    QCoreApplication::processEvents();
}

// Records whether the scan timer ran while each command was on the bus.
void watchTimer(CardFormFixture &f, QTimer *timer, QList<bool> &activeDuring)
{
    // Replaces any earlier AfterCommand hook. The list is captured by reference, so it must live
    // as long as commands can still be sent, and it gains one entry per command in the order they
    // were sent.
    f.fake.AfterCommand = [timer, &activeDuring](const TSentCmd &) {
        activeDuring.append(timer->isActive());
    };
}
} // namespace

// Each slot that has a _data partner runs once per row added there, and the other slots run once.
// Every test builds its own CardFormFixture, so no state is carried between rows.
class TestCardEntryForms : public QObject {
    Q_OBJECT
private slots:
    void cardInputOk_data();
    void cardInputOk();
    void cardInputKeepsLastEightDigits_data();
    void cardInputKeepsLastEightDigits();
    void cardInputScanTimer();
    void cardInputScanFillsAndFocuses();
    void scannedMasterCardRefusedAtOk();
    void failedResetReportedDialogGoesOn();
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

void TestCardEntryForms::cardInputOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mcardAdd");
    // A failCode of 0 means no command is made to fail, as the test body checks before filling
    // FailCode. The outcome is stored as an int and cast back to Outcome.
    QTest::addColumn<quint8>("failCode");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("sent");
    const QString master = QStringLiteral("11111111");
    const QByteArray none;
    const int normal = int(Outcome::Normal);
    QTest::newRow("valid") << "12345678" << master << quint8(0) << none << normal << kAdded << true;
    QTest::newRow("blanks around")
        << "  12345678 " << master << quint8(0) << none << normal << kAdded << true;
    QTest::newRow("empty") << "" << master << quint8(0) << none << normal << kInputCardNo << false;
    QTest::newRow("blanks only") << "   " << master << quint8(0) << none << normal << kInputCardNo
                                 << false;
    QTest::newRow("nine digits") << "123456789" << master << quint8(0) << none << normal << kLength
                                 << false;
    QTest::newRow("letter") << "1234567A" << master << quint8(0) << none << normal << kDigits
                            << false;
    // "16777215" has eight digits but is still refused by the range check, so the length and digit
    // checks alone do not decide acceptance.
    QTest::newRow("empty slot") << "16777215" << master << quint8(0) << none << normal << kRange
                                << false;
    QTest::newRow("master for adding")
        << "11111111" << master << quint8(0) << none << normal << kSameAsMaster << false;
    QTest::newRow("master for deleting")
        << "01234567" << master << quint8(0) << none << normal << kSameAsMaster << false;
    // The range is checked before the master cards.
    QTest::newRow("range before master")
        << "99999999"
        << "99999999" << quint8(0) << none << normal << kRange << false;
    // The fake answers 0xC7 with the data "00" and a Normal outcome. The form must still report a
    // failure, and the test expects " Code:30" after the plain failure text.
    QTest::newRow("device answers 0") << "12345678" << master << quint8(0xC7) << QByteArray("00")
                                      << normal << kDownloadFail + " Code:30" << true;
    QTest::newRow("timed out") << "12345678" << master << quint8(0xC7) << none
                               << int(Outcome::TimeOut) << kDownloadFail << true;
    QTest::newRow("wrong reply") << "12345678" << master << quint8(0xC7) << none
                                 << int(Outcome::WrongReply) << kDownloadFail << true;
}

// OK sends 0xC7 alone (no 0xC0), with the timer off; a refusal or failure
// keeps the dialog open and switches the timer on again.
void TestCardEntryForms::cardInputOk()
{
    QFETCH(QString, typed);
    QFETCH(QString, mcardAdd);
    QFETCH(quint8, failCode);
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    CardFormFixture f;
    // Reply data is only set for rows that give some, so every other row gets the fake's own
    // answer.
    if (!reply.isEmpty())
        f.fake.ReplyData[failCode] = reply;
    if (failCode)
        f.fake.FailCode[failCode] = Outcome(outcome);
    auto form =
        CreateForm<TAccessCardInputForm>(nullptr, &f.link, mcardAdd, QStringLiteral("01234567"));
    QList<bool> timerDuring;
    watchTimer(f, form->ScanTimer(), timerDuring);
    // Starting the timer by hand stands in for the first activation. This lets the test see OK
    // switch the timer off and, on a refusal, back on.
    form->ScanTimer()->start(); // polling, as after the first activation
    form->Edit_CardNo()->setText(typed);
    // Index 5 reappears as the trailing "05" of the command data checked below.
    form->CB_UserCode()->setCurrentIndex(5);
    form->Btn_OK()->click();

    // Each row produces exactly one message: a refusal reason, a failure, or kAdded.
    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.fake.Codes(), sent ? QList<quint8>{0xC7} : QList<quint8>{});
    // The list has one entry per sent command, so a single false means 0xC7 went out while the
    // timer was stopped.
    QCOMPARE(timerDuring, sent ? QList<bool>{false} : QList<bool>{});
    // Success is judged by the message alone, and both the expected result and the expected timer
    // state follow from it.
    const bool added = message == kAdded;
    QCOMPARE(form->result(), added ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(form->ScanTimer()->isActive(), !added);
    QCOMPARE(form->Edit_CardNo()->text(), typed); // as typed, also when refused
    if (added) {
        // The card bytes come from SimWire::CardBytes, so this check follows that helper and not a
        // fixed byte string. The trailing "05" is the user code index chosen above.
        QCOMPARE(f.fake.Sent.at(0).Data, QByteArray("01") + SimWire::CardBytes(12345678) + "05");
        QCOMPARE(f.fake.Sent.at(0).TimeOut, 2000);
        // The fake's state now holds the card, which shows the command was carried out and not
        // only sent.
        QVERIFY(f.fake.State.findCard(12345678) >= 0);
    }
}

void TestCardEntryForms::cardInputKeepsLastEightDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("ten digits") << "1234567890"
                                << "34567890";
    QTest::newRow("ten with blanks") << " 0012345678 "
                                     << "12345678";
    QTest::newRow("long text") << "abc123456789"
                               << "23456789";
    QTest::newRow("eight") << "12345678"
                           << "12345678";
    QTest::newRow("short, as typed") << " 1234 "
                                     << " 1234 ";
}

// Leaving the field (Tab) keeps the last 8 characters of a longer text.
void TestCardEntryForms::cardInputKeepsLastEightDigits()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    CardFormFixture f;
    // The link is down while the window comes up, so the first activation sends nothing and Sent
    // stays empty for the last check.
    f.link.linked = false;
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QString(), QString());
    ticksByHand(*form);
    form->show();
    // keyClicks and Tab need an active window with real focus. Without this wait, the keys could
    // reach no widget.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Edit_CardNo()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->Edit_CardNo(), typed);
    // Nothing is cut while typing. The cut to eight characters happens only when the focus leaves
    // the field.
    QCOMPARE(form->Edit_CardNo()->text(), typed);
    QTest::keyClick(form->Edit_CardNo(), Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("CB_UserCode"));
    // Worked example: " 0012345678 " is trimmed to "0012345678", which keeps "12345678"; had it
    // not been trimmed, the last eight would be "2345678 ". " 1234 " is short, so it stays with
    // its blanks.
    QCOMPARE(form->Edit_CardNo()->text(), kept);
    QVERIFY(f.fake.Sent.isEmpty());
}

// Off when created; on at the first showing after 0xC9; off during each poll
// and on after it; a showing while it runs sends no second 0xC9; off after a
// successful OK until the next showing, which resets the reader again.
void TestCardEntryForms::cardInputScanTimer()
{
    CardFormFixture f;
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QString(), QString());
    QTimer *timer = form->ScanTimer();
    QCOMPARE(timer->objectName(), QStringLiteral("ScanTimer"));
    // This is checked before ticksByHand changes the interval; swapping the two steps would make
    // this comparison fail.
    QCOMPARE(timer->interval(), 200);
    QVERIFY(!timer->isActive());
    ticksByHand(*form);
    QList<bool> timerDuring;
    watchTimer(f, timer, timerDuring);

    showAndActivate(*form);
    // The reset is given 10000 ms, while each poll below gets 500 ms.
    QCOMPARE(f.fake.Codes(), QList<quint8>{0xC9});
    QCOMPARE(f.fake.Sent.at(0).TimeOut, 10000);
    QVERIFY(timer->isActive());
    QVERIFY(f.dialogs.messages.isEmpty());

    form->ScanTimerTimer(); // nothing held to the reader
    form->ScanTimerTimer();
    // Each tick sends one 0xC8. Nothing is held to the reader, so no 0xC9 follows either poll.
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC9, 0xC8, 0xC8}));
    QCOMPARE(f.fake.Sent.at(1).TimeOut, 500);
    QVERIFY(timer->isActive());

    form->hide();
    // The reset depends on the timer being off at activation, not on every showing of the window.
    showAndActivate(*form); // still polling: no reset
    QCOMPARE(f.fake.CountOf(0xC9), 1);

    // "00000001" passes every check because this form was created with empty master cards.
    form->Edit_CardNo()->setText(QStringLiteral("00000001"));
    form->Btn_OK()->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(!timer->isActive());
    // The successful OK left the timer off, so this showing counts as a first activation and
    // resets the reader once more.
    showAndActivate(*form); // the opener shows it again for the next card
    QCOMPARE(f.fake.CountOf(0xC9), 2);
    QVERIFY(timer->isActive());
    // The reset and the OK ran with the timer still off, the polls with it off.
    QCOMPARE(timerDuring, (QList<bool>{false, false, false, false, false}));
    QCOMPARE(f.dialogs.texts(), QStringList{kAdded});
}

// A card held to the reader fills the number field, takes the focus, and is
// cleared from the reader at once.
void TestCardEntryForms::cardInputScanFillsAndFocuses()
{
    CardFormFixture f;
    f.link.linked = false; // quiet while the window comes up
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QString(), QString());
    ticksByHand(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The focus is put on the combo box first, so the scan's move of focus to the number field can
    // be seen.
    form->CB_UserCode()->setFocus(Qt::TabFocusReason);
    f.link.linked = true;
    // The fake reader now holds card 4660, which must appear in the field zero-padded to eight
    // digits, as "00004660".
    f.fake.State.lastScanned = 4660;
    QList<bool> timerDuring;
    watchTimer(f, form->ScanTimer(), timerDuring);

    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardNo()->text(), QStringLiteral("00004660"));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardNo"));
    // The poll finds the card, and 0xC9 then clears it from the reader in the same tick.
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC8, 0xC9}));
    // After the reset, the fake's reader is empty again, so the next poll finds nothing.
    QCOMPARE(f.fake.State.lastScanned, quint32(SimWire::EmptyCard));
    QCOMPARE(timerDuring, (QList<bool>{false, false}));
    QVERIFY(form->ScanTimer()->isActive());
    QVERIFY(f.dialogs.messages.isEmpty());
}

// The scanned card equals the master card for deleting, given as "00054321". A scan fills the
// field without checking it against the master cards; the refusal comes only at OK.
void TestCardEntryForms::scannedMasterCardRefusedAtOk()
{
    CardFormFixture f;
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QStringLiteral("00000000"),
                                                 QStringLiteral("00054321"));
    f.fake.State.lastScanned = 54321;
    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardNo()->text(), QStringLiteral("00054321"));
    form->Btn_OK()->click();
    QCOMPARE(f.dialogs.texts(), QStringList{kSameAsMaster});
    // Only the poll and its reset went out; the refused OK sends no 0xC7.
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC8, 0xC9}));
    QCOMPARE(form->result(), int(QDialog::Rejected));
}

// A failed reset shows "Communication error!" and polling goes on; a card
// scanned then is still taken and can be added.
void TestCardEntryForms::failedResetReportedDialogGoesOn()
{
    CardFormFixture f;
    // Every 0xC9 fails here, both the one at activation and the one that follows a hit.
    f.fake.FailCode[0xC9] = Outcome::TimeOut;
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QString(), QString());
    ticksByHand(*form);
    showAndActivate(*form);
    QCOMPARE(f.dialogs.texts(), QStringList{kCommError});
    QCOMPARE(f.dialogs.messages.at(0).icon, MsgIcon::Error);
    QVERIFY(form->ScanTimer()->isActive());

    f.fake.State.lastScanned = 7;
    form->ScanTimerTimer(); // the reset after the hit fails too
    QCOMPARE(f.dialogs.texts(), (QStringList{kCommError, kCommError}));
    QCOMPARE(form->Edit_CardNo()->text(), QStringLiteral("00000007"));
    QVERIFY(form->ScanTimer()->isActive());

    form->Btn_OK()->click();
    // The commands in order are the failed reset, the poll that found card 7, the failed reset
    // after it, and the add.
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC9, 0xC8, 0xC9, 0xC7}));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    // The two communication errors come first, so the success message is the last one.
    QCOMPARE(f.dialogs.texts().last(), kAdded);
}

void TestCardEntryForms::masterOk_data()
{
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("del");
    QTest::addColumn<quint8>("failCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<quint8>>("codes");
    QTest::addColumn<quint32>("masterAdd");
    QTest::addColumn<quint32>("masterDel");
    const QList<quint8> both{0xC5, 0xC6};
    const QList<quint8> none;
    // " 16777214 " is trimmed and accepted for deleting, while "16777215" is refused by the range
    // check in a later row.
    QTest::newRow("both set") << "00000001"
                              << " 16777214 " << quint8(0) << kMasterSet << both << 1u << 16777214u;
    // "00000000" is accepted for both fields, and the fake then stores 0 for each master card.
    QTest::newRow("empty slots as shown")
        << "00000000"
        << "00000000" << quint8(0) << kMasterSet << both << 0u << 0u;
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
    // 0xC5 times out, so 0xC6 is never sent and both master cards keep their old values.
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
void TestCardEntryForms::masterOk()
{
    QFETCH(QString, add);
    QFETCH(QString, del);
    QFETCH(quint8, failCode);
    QFETCH(QString, message);
    QFETCH(QList<quint8>, codes);
    QFETCH(quint32, masterAdd);
    QFETCH(quint32, masterDel);
    CardFormFixture f;
    // The starting values 5 and 6 let rows that send nothing, or that fail, show the device's
    // master cards unchanged.
    f.fake.State.masterAdd = 5;
    f.fake.State.masterDel = 6;
    if (failCode)
        f.fake.FailCode[failCode] = Outcome::TimeOut; // not carried out
    auto form = CreateForm<TMCardSettingForm>(nullptr, &f.link);
    QList<bool> timerDuring;
    watchTimer(f, form->ScanTimer(), timerDuring);
    form->ScanTimer()->start();
    form->Edit_CardAdd()->setText(add);
    form->Edit_CardDel()->setText(del);
    form->Btn_OK()->click();

    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.fake.Codes(), codes);
    // contains(true) also holds when nothing was sent, which covers the refused rows.
    QVERIFY(!timerDuring.contains(true));
    QCOMPARE(f.fake.State.masterAdd, masterAdd);
    QCOMPARE(f.fake.State.masterDel, masterDel);
    const bool set = message == kMasterSet;
    QCOMPARE(form->result(), set ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The same rule as the card input form applies: the timer stays off only after a success.
    QCOMPARE(form->ScanTimer()->isActive(), !set);
    QCOMPARE(form->Edit_CardAdd()->text(), add);
}

// A card fills the focused field: "Card For Add" moves the focus on to "Card
// For Delete"; with neither focused the card is dropped, and not offered again.
void TestCardEntryForms::masterScanFollowsFocus()
{
    CardFormFixture f;
    f.link.linked = false;
    auto form = CreateForm<TMCardSettingForm>(nullptr, &f.link);
    ticksByHand(*form);
    // Both fields are filled in first, so the checks below show that a scan overwrote only the
    // field that had focus.
    form->Edit_CardAdd()->setText(QStringLiteral("00000005"));
    form->Edit_CardDel()->setText(QStringLiteral("00000006"));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardAdd"));
    // The link comes up only now, so the activation during show sent nothing and the command list
    // starts at the first tick.
    f.link.linked = true;

    f.fake.State.lastScanned = 111;
    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardAdd()->text(), QStringLiteral("00000111"));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardDel"));
    f.fake.State.lastScanned = 222;
    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardDel()->text(), QStringLiteral("00000222"));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardDel"));

    // With the OK button focused, neither number field has focus.
    form->Btn_OK()->setFocus(Qt::TabFocusReason);
    f.fake.State.lastScanned = 333;
    form->ScanTimerTimer();
    // This tick finds nothing, because the 0xC9 after the dropped card 333 had already cleared the
    // reader.
    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardAdd()->text(), QStringLiteral("00000111"));
    QCOMPARE(form->Edit_CardDel()->text(), QStringLiteral("00000222"));
    // Worked example: three ticks that each found a card (111, 222 and the dropped 333) send 0xC8
    // then 0xC9, and the fourth tick sends only 0xC8.
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC8, 0xC9, 0xC8, 0xC9, 0xC8, 0xC9, 0xC8}));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// While no door station is linked neither the reset nor a tick sends anything.
void TestCardEntryForms::nothingPolledWhileUnlinked()
{
    CardFormFixture f;
    f.link.linked = false;
    // A card is waiting, so any poll that did go out would fill a field.
    f.fake.State.lastScanned = 1;
    auto form = CreateForm<TMCardSettingForm>(nullptr, &f.link);
    ticksByHand(*form);
    showAndActivate(*form);
    // The timer is switched on at activation even though the reset was never sent.
    QVERIFY(form->ScanTimer()->isActive());
    form->ScanTimerTimer();
    QVERIFY(f.fake.Sent.isEmpty());
    QVERIFY(f.dialogs.messages.isEmpty());
    QVERIFY(form->ScanTimer()->isActive());
}

void TestCardEntryForms::batchInput_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("message");
    const QString ok;
    // 995 rows in the table plus 5 new cards make exactly 1000, which passes; the next row asks
    // for 1001 and is refused.
    QTest::newRow("995 + 5") << "00000001" << 5 << 995 << ok;
    QTest::newRow("995 + 6") << "00000001" << 6 << 995 << "The card count can't exceed 1000";
    QTest::newRow("1000 into an empty table") << " 16777214 " << 1000 << 0 << ok;
    // Blanks only count as an empty prefix.
    QTest::newRow("empty") << "  " << 1 << 0 << "Please input the card No. prefix";
    QTest::newRow("seven digits") << "1234567" << 1 << 0 << kLength;
    QTest::newRow("letter") << "1234567A" << 1 << 0 << kDigits;
    QTest::newRow("empty slot") << "16777215" << 1 << 0 << kRange;
}

void TestCardEntryForms::batchInput()
{
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(int, rows);
    QFETCH(QString, message);
    CardFormFixture f;
    // The form keeps a pointer to this local table. The table is declared before the form, so it
    // is destroyed after the form.
    TMySimpleADODataset table;
    table.AddField(QStringLiteral("CardNo"), TFieldType::WideString, 20);
    table.CreateDataSet();
    // Only the number of rows matters for the limit; the CardNo values are just 0 up to rows-1.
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
        // The form hands back the start number trimmed, and the count as it was set.
        QCOMPARE(form->CardNoStart(), start.trimmed());
        QCOMPARE(form->CardCount(), count);
    }
}

void TestCardEntryForms::enterSendsNothing_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("card input") << int(CardInput);
    QTest::newRow("master card") << int(MasterCard);
    QTest::newRow("batch input") << int(BatchInput);
}

// Neither button is a default button: Enter in a filled-in field, or on a
// focused button, presses nothing.
void TestCardEntryForms::enterSendsNothing()
{
    QFETCH(int, dialog);
    CardFormFixture f;
    // The link is down during show so the activation sends nothing. It comes up before the keys
    // are pressed, so any command caused by Enter would be recorded.
    f.link.linked = false;
    auto form = createDialog(Dialog(dialog), &f.link);
    ticksByHand(*form);
    for (QPushButton *b : {form->Btn_OK(), form->Btn_Cancel()}) {
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }
    // Every line edit gets a number that passes the checks, so if Enter pressed OK the dialog
    // would close as Accepted and the test would see it.
    for (QLineEdit *edit : form->findChildren<QLineEdit *>())
        edit->setText(QStringLiteral("00000001"));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    f.link.linked = true;
    QWidget *first = form->findChildren<QLineEdit *>().constFirst();
    first->setFocus(Qt::TabFocusReason);
    // Return is sent to whichever widget actually holds focus, not to a fixed control.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    form->Btn_OK()->setFocus(Qt::TabFocusReason);
    // The keypad Enter is tried separately from Return, on the focused button itself.
    QTest::keyClick(form->Btn_OK(), Qt::Key_Enter);
    QVERIFY(form->isVisible());
    QCOMPARE(form->result(), int(QDialog::Rejected));
    QVERIFY(f.fake.Sent.isEmpty());
    QVERIFY(f.dialogs.messages.isEmpty());
    // Space on the focused OK button is a deliberate press.
    QTest::keyClick(form->Btn_OK(), Qt::Key_Space);
    // Accepted here also shows that the filled-in fields passed the checks, so the earlier
    // Rejected result came from the keys and not from invalid input.
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

void TestCardEntryForms::tabOrderAndCaptions_data()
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
void TestCardEntryForms::tabOrderAndCaptions()
{
    QFETCH(int, dialog);
    QFETCH(QStringList, order);
    QFETCH(QStringList, captions);
    CardFormFixture f;
    f.link.linked = false;
    auto form = createDialog(Dialog(dialog), &f.link);
    ticksByHand(*form);
    // The first caption is the window title; the rest are the field labels in tab order.
    QCOMPARE(form->windowTitle(), captions.at(0));
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The first control in the order must already have focus when the window is shown.
    QCOMPARE(focusedControl(), order.first());
    QStringList walked{focusedControl()};
    // Tab is pressed size-1 times, starting from the control that already has focus.
    while (walked.size() < order.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusedControl();
    }
    QCOMPARE(walked, order);
    QStringList labelled;
    // Only the first two controls, the input fields, carry labels; the buttons are checked by
    // their text below.
    for (const QString &name : order.first(2)) {
        auto *control = form->findChild<QWidget *>(name);
        for (QLabel *label : form->findChildren<QLabel *>()) {
            // A label counts only if its buddy is this control. Labels are collected in tab order,
            // so they must match the captions after the title in that order.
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

// QTEST_MAIN generates main, which creates the application object and runs each private slot in
// turn.
QTEST_MAIN(TestCardEntryForms)
#include "tst_cardentryforms.moc"
