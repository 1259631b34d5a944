// The card input dialog: typed and scanned card numbers, the checks before
// anything is sent, the command of OK and the scan timer's on/off rules.
#include "cards/CardFormFixture.h"
#include "sim/SimWire.h"
#include "ui/cards/AccessCardInputForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
using Outcome = FakeExecutor::Outcome;
}

class TestCardInputForm : public QObject {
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
};

void TestCardInputForm::cardInputOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mcardAdd");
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
    QTest::newRow("device answers 0") << "12345678" << master << quint8(0xC7) << QByteArray("00")
                                      << normal << kDownloadFail + " Code:30" << true;
    QTest::newRow("timed out") << "12345678" << master << quint8(0xC7) << none
                               << int(Outcome::TimeOut) << kDownloadFail << true;
    QTest::newRow("wrong reply") << "12345678" << master << quint8(0xC7) << none
                                 << int(Outcome::WrongReply) << kDownloadFail << true;
}

// OK sends 0xC7 alone (no 0xC0), with the timer off; a refusal or failure
// keeps the dialog open and switches the timer on again.
void TestCardInputForm::cardInputOk()
{
    QFETCH(QString, typed);
    QFETCH(QString, mcardAdd);
    QFETCH(quint8, failCode);
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    CardFormFixture f;
    if (!reply.isEmpty())
        f.fake.ReplyData[failCode] = reply;
    if (failCode)
        f.fake.FailCode[failCode] = Outcome(outcome);
    auto form =
        CreateForm<TAccessCardInputForm>(nullptr, &f.link, mcardAdd, QStringLiteral("01234567"));
    QList<bool> timerDuring;
    watchTimer(f, form->ScanTimer(), timerDuring);
    form->ScanTimer()->start(); // polling, as after the first activation
    form->Edit_CardNo()->setText(typed);
    form->CB_UserCode()->setCurrentIndex(5);
    form->Btn_OK()->click();

    QCOMPARE(f.dialogs.texts(), QStringList{message});
    QCOMPARE(f.fake.Codes(), sent ? QList<quint8>{0xC7} : QList<quint8>{});
    QCOMPARE(timerDuring, sent ? QList<bool>{false} : QList<bool>{});
    const bool added = message == kAdded;
    QCOMPARE(form->result(), added ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(form->ScanTimer()->isActive(), !added);
    QCOMPARE(form->Edit_CardNo()->text(), typed); // as typed, also when refused
    if (added) {
        QCOMPARE(f.fake.Sent.at(0).Data, QByteArray("01") + SimWire::CardBytes(12345678) + "05");
        QCOMPARE(f.fake.Sent.at(0).TimeOut, 2000);
        QVERIFY(f.fake.State.findCard(12345678) >= 0);
    }
}

void TestCardInputForm::cardInputKeepsLastEightDigits_data()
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
void TestCardInputForm::cardInputKeepsLastEightDigits()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    CardFormFixture f;
    f.link.linked = false;
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QString(), QString());
    ticksByHand(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->Edit_CardNo()->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->Edit_CardNo(), typed);
    QCOMPARE(form->Edit_CardNo()->text(), typed);
    QTest::keyClick(form->Edit_CardNo(), Qt::Key_Tab);
    QCOMPARE(focusedControl(), QStringLiteral("CB_UserCode"));
    QCOMPARE(form->Edit_CardNo()->text(), kept);
    QVERIFY(f.fake.Sent.isEmpty());
}

// Off when created; on at the first showing after 0xC9; off during each poll
// and on after it; a showing while it runs sends no second 0xC9; off after a
// successful OK until the next showing, which resets the reader again.
void TestCardInputForm::cardInputScanTimer()
{
    CardFormFixture f;
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QString(), QString());
    QTimer *timer = form->ScanTimer();
    QCOMPARE(timer->objectName(), QStringLiteral("ScanTimer"));
    QCOMPARE(timer->interval(), 200);
    QVERIFY(!timer->isActive());
    ticksByHand(*form);
    QList<bool> timerDuring;
    watchTimer(f, timer, timerDuring);

    showAndActivate(*form);
    QCOMPARE(f.fake.Codes(), QList<quint8>{0xC9});
    QCOMPARE(f.fake.Sent.at(0).TimeOut, 10000);
    QVERIFY(timer->isActive());
    QVERIFY(f.dialogs.messages.isEmpty());

    form->ScanTimerTimer(); // nothing held to the reader
    form->ScanTimerTimer();
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC9, 0xC8, 0xC8}));
    QCOMPARE(f.fake.Sent.at(1).TimeOut, 500);
    QVERIFY(timer->isActive());

    form->hide();
    showAndActivate(*form); // still polling: no reset
    QCOMPARE(f.fake.CountOf(0xC9), 1);

    form->Edit_CardNo()->setText(QStringLiteral("00000001"));
    form->Btn_OK()->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(!timer->isActive());
    showAndActivate(*form); // the opener shows it again for the next card
    QCOMPARE(f.fake.CountOf(0xC9), 2);
    QVERIFY(timer->isActive());
    // The reset and the OK ran with the timer still off, the polls with it off.
    QCOMPARE(timerDuring, (QList<bool>{false, false, false, false, false}));
    QCOMPARE(f.dialogs.texts(), QStringList{kAdded});
}

// A card held to the reader fills the number field, takes the focus, and is
// cleared from the reader at once.
void TestCardInputForm::cardInputScanFillsAndFocuses()
{
    CardFormFixture f;
    f.link.linked = false; // quiet while the window comes up
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QString(), QString());
    ticksByHand(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->CB_UserCode()->setFocus(Qt::TabFocusReason);
    f.link.linked = true;
    f.fake.State.lastScanned = 4660;
    QList<bool> timerDuring;
    watchTimer(f, form->ScanTimer(), timerDuring);

    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardNo()->text(), QStringLiteral("00004660"));
    QCOMPARE(focusedControl(), QStringLiteral("Edit_CardNo"));
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC8, 0xC9}));
    QCOMPARE(f.fake.State.lastScanned, quint32(SimWire::EmptyCard));
    QCOMPARE(timerDuring, (QList<bool>{false, false}));
    QVERIFY(form->ScanTimer()->isActive());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestCardInputForm::scannedMasterCardRefusedAtOk()
{
    CardFormFixture f;
    auto form = CreateForm<TAccessCardInputForm>(nullptr, &f.link, QStringLiteral("00000000"),
                                                 QStringLiteral("00054321"));
    f.fake.State.lastScanned = 54321;
    form->ScanTimerTimer();
    QCOMPARE(form->Edit_CardNo()->text(), QStringLiteral("00054321"));
    form->Btn_OK()->click();
    QCOMPARE(f.dialogs.texts(), QStringList{kSameAsMaster});
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC8, 0xC9}));
    QCOMPARE(form->result(), int(QDialog::Rejected));
}

// A failed reset shows "Communication error!" and polling goes on; a card
// scanned then is still taken and can be added.
void TestCardInputForm::failedResetReportedDialogGoesOn()
{
    CardFormFixture f;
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
    QCOMPARE(f.fake.Codes(), (QList<quint8>{0xC9, 0xC8, 0xC9, 0xC7}));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(f.dialogs.texts().last(), kAdded);
}

QTEST_MAIN(TestCardInputForm)
#include "tst_cardinputform.moc"
