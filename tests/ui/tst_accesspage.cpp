// The Device Operation sub-page of the Access Control page: each button's
// commands and files against a fake door station, the card view in its three
// modes, and the safety backup before every wipe with the offer to put the
// saved cards back.
#include "app/Settings.h"
#include "common/ScriptedDialogs.h"
#include "model/DeviceData.h"
#include "operations/FakeExecutor.h"
#include "operations/SafetyBackup.h"
#include "ui/CardTestData.h"
#include "ui/FakeLink.h"
#include "ui/UiFixture.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/CardViewForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DataSet.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {
using Outcome = FakeExecutor::Outcome;

// Writes the list into the fake device's slots from index 0 up, marking each Used and parsing the
// number and code as integers, e.g. "00001234"/"07" gives 1234 and 7. Slots past the list are not
// touched.
void storeCards(SimState &state, const TCardList &list)
{
    for (qsizetype i = 0; i < list.Count(); ++i)
        state.cardSlots[i] = SimCardSlot{SimCardSlot::Used, list.Objects(i).CardNo().toUInt(),
                                         list.Objects(i).UserCode().toInt()};
}

// Collects each item's Strings(i) and sorts them, so lists from the device, a file or cards()
// compare regardless of order.
QStringList cardNos(const TCardList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.Count(); ++i)
        out << list.Strings(i);
    out.sort();
    return out;
}

// The only message expected when the link is down, and when a linked device doesn't support
// access, respectively.
const QString kNotLinked = QStringLiteral("The device not connected");
const QString kNoAccess = QStringLiteral("This device not support access");
} // namespace

// Each test gets a full work frame over a fake link and a fake executor; init and cleanup wrap
// every test function and every data row.
class TestAccessPage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void subPagesAndButtons();
    void everyButtonNeedsALinkedDeviceWithAccess_data();
    void everyButtonNeedsALinkedDeviceWithAccess();
    void backupWritesTheDeviceCards_data();
    void backupWritesTheDeviceCards();
    void restoreSendsClearThenBatches();
    void restoreCancelledSendsNothing();
    void restoreRefusedBatchNamesTheCode();
    void restoreRefusesABadFileBeforeAnything();
    void safetyBackupComesBeforeTheWipe_data();
    void safetyBackupComesBeforeTheWipe();
    void failedRestoreOffersTheSavedCards_data();
    void failedRestoreOffersTheSavedCards();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void masterCardDialogShowsTheDeviceCards();
    void addCardRepeatsKeepingTheUserCode();
    void viewAndDeleteShowTheDeviceCards_data();
    void viewAndDeleteShowTheDeviceCards();

private:
    // Null if the frame's access page is not a TAccessPage.
    TAccessPage *page() const { return qobject_cast<TAccessPage *>(m_frame->Page(PageAccess)); }
    QString writeCardFile(const TCardList &list);
    // Because init points XDG_DATA_HOME into the test's folder, this resolves inside it, and its
    // absence can be checked.
    QString backupFolder() const { return SafetyBackupFolder(); }

    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeExecutor> m_device;
    std::unique_ptr<FakeLink> m_link;
    std::unique_ptr<TDefDeviceWorkFrame> m_frame;
};

void TestAccessPage::init()
{
    m_env = std::make_unique<UiEnvironment>();
    // The safety backups go below the test's own folder.
    qputenv("XDG_DATA_HOME", m_env->path(QStringLiteral("data")).toUtf8());
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_device = std::make_unique<FakeExecutor>();
    m_link = std::make_unique<FakeLink>();
    // The link borrows the executor by raw pointer, so m_device must outlive m_link.
    m_link->executor = m_device.get();
    // The frame is built last because it needs the link; it is also the first thing cleanup
    // destroys.
    m_frame = std::make_unique<TDefDeviceWorkFrame>(nullptr, m_link.get());
    // Applies the UI texts that the caption and message comparisons rely on.
    m_frame->ApplyLanguage();
}

void TestAccessPage::cleanup()
{
    // Reverse order of dependency: the frame before the link it holds, the link before the
    // executor it borrows, the environment last.
    m_frame.reset();
    m_link.reset();
    m_device.reset();
    m_dialogs.reset();
    m_env.reset();
}

QString TestAccessPage::writeCardFile(const TCardList &list)
{
    // Always the same name, so each call overwrites the previous file in the test folder.
    const QString name = m_env->path(QStringLiteral("cards.acd"));
    // 00000001 and 00000002 become the file's two master numbers; restore tests check that these
    // are shown but never sent.
    TDevice_KSV50::SaveCardList(list, QStringLiteral("00000001"), QStringLiteral("00000002"), name);
    return name;
}

void TestAccessPage::subPagesAndButtons()
{
    TAccessPage *p = page();
    QTabWidget *pager = p->AccessPager();
    QCOMPARE(pager->count(), 2);
    QCOMPARE(pager->tabText(0), QStringLiteral("Device Operation"));
    QCOMPARE(pager->tabText(1), QStringLiteral("File Operation"));
    QCOMPARE(pager->widget(0)->objectName(), QStringLiteral("AccessPager_Device"));
    const QList<std::pair<QPushButton *, QString>> buttons{
        {p->Btn_BackupAccess(), "Backup to File"},
        {p->Btn_RestoreAccess(), "Restore From File"},
        {p->Btn_SettingManangerCard(), "Setup Master Card"},
        {p->Btn_AddAccess(), "Add Card"},
        {p->Btn_DeleteAccess(), "Delete Card"},
        {p->Btn_ViewCard(), "View Card"},
        {p->Btn_ClearCard(), "Clear Card"},
    };
    for (const auto &[button, text] : buttons) {
        QCOMPARE(button->text(), text);
        // Each device button must carry some accessible description; only Clear Card's exact
        // wording is checked.
        QVERIFY(!button->accessibleDescription().isEmpty());
    }
    QCOMPARE(p->Btn_ClearCard()->accessibleDescription(),
             QStringLiteral("To clear User Cards of device, please be careful."));
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("Label_FAccessOperationNote"))->text(),
             QStringLiteral("Note:   Device must be connected before operation!"));
}

void TestAccessPage::everyButtonNeedsALinkedDeviceWithAccess_data()
{
    // Index into both `names` and the `clicks` array, which must list the seven buttons in the
    // same order.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("linked");
    const char *names[] = {"backup", "restore", "master", "add", "delete", "view", "clear"};
    // Seven buttons times two rows: unlinked, and linked without access support.
    for (int b = 0; b < 7; ++b) {
        QTest::addRow("%s unlinked", names[b]) << b << false;
        QTest::addRow("%s without access", names[b]) << b << true;
    }
}

// Unlinked: the message and not one command. Without access control: one
// 0xC0, the message, and no dialog.
void TestAccessPage::everyButtonNeedsALinkedDeviceWithAccess()
{
    QFETCH(int, button);
    QFETCH(bool, linked);
    m_link->linked = linked;
    // Matters only in the linked row; the unlinked row must stop before any command.
    m_device->State.accessSupport = false;
    // Queued in case a button asks for a file, so a wrong path can't block on the dialog; the test
    // then requires that no file was asked for.
    m_dialogs->fileNames.enqueue(m_env->path(QStringLiteral("x.acd")));
    // Member function pointers in the same order as `names`, so one data row drives one click
    // handler.
    void (TAccessPage::*clicks[])() = {&TAccessPage::Btn_BackupAccessClick,
                                       &TAccessPage::Btn_RestoreAccessClick,
                                       &TAccessPage::Btn_SettingManangerCardClick,
                                       &TAccessPage::Btn_AddAccessClick,
                                       &TAccessPage::Btn_DeleteAccessClick,
                                       &TAccessPage::Btn_ViewCardClick,
                                       &TAccessPage::Btn_ClearCardClick};
    (page()->*clicks[button])();
    QCOMPARE(m_dialogs->texts(), QStringList{linked ? kNoAccess : kNotLinked});
    QCOMPARE(codes(m_device->Sent), linked ? QList<int>{0xC0} : QList<int>{});
    QVERIFY(m_dialogs->fileRequests.isEmpty());
    QVERIFY(m_dialogs->shownForms.isEmpty());
}

void TestAccessPage::backupWritesTheDeviceCards_data()
{
    // pages is how many 0xC1 reads the backup must send; no cards means none.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("pages");
    QTest::newRow("no cards: no page") << 0 << 0;
    QTest::newRow("16 cards: two pages") << 16 << 2;
}

void TestAccessPage::backupWritesTheDeviceCards()
{
    QFETCH(int, count);
    QFETCH(int, pages);
    // Takes cards(count) with its default start, so the file can be compared against the same call
    // below.
    storeCards(m_device->State, cards(count));
    m_device->State.masterAdd = 12345678;
    const QString file = m_env->path(QStringLiteral("backup.acd"));
    m_dialogs->fileNames.enqueue(file);
    page()->Btn_BackupAccessClick();

    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Backup access data completed")});
    QCOMPARE(m_dialogs->fileRequests.constFirst().mode, FileRequest::Mode::Save);
    QCOMPARE(m_dialogs->fileRequests.constFirst().defaultSuffix, QStringLiteral("acd"));
    // Two 0xC0 exchanges come first, then one 0xC1 per page.
    QList<int> expected{0xC0, 0xC0};
    expected.append(QList<int>(pages, 0xC1));
    QCOMPARE(codes(m_device->Sent), expected);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The backup is UTF-16 text; the "<Access " element appears only when there is at least one
    // card.
    QStringDecoder utf16(QStringDecoder::Utf16);
    const QString xml = utf16(f.readAll());
    QCOMPARE(xml.contains(QStringLiteral("<Access ")), count > 0);
    QString add, del;
    // Reading the file back yields the same card numbers and the device's master add card.
    QCOMPARE(cardNos(TDevice_KSV50::LoadCardList(file, add, del)), cardNos(cards(count)));
    QCOMPARE(add, QStringLiteral("12345678"));
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

// The Part's own sequence with the safety backup off: 0xC2, then 15 + 1.
void TestAccessPage::restoreSendsClearThenBatches()
{
    SetSafetyBackupEnabled(false);
    // Three unrelated cards that the restore must wipe before writing the file's 16.
    storeCards(m_device->State, cards(3, 100));
    m_dialogs->fileNames.enqueue(writeCardFile(cards(16)));
    QStringList shownRows;
    QString shownMaster;
    // Records what the card view shows before confirming it with OK, then returns the form's real
    // result.
    m_dialogs->forms.enqueue([&](QObject &form) {
        auto *view = qobject_cast<TCardViewForm *>(&form);
        shownRows << QString::number(view->Query_Access()->RecordCount());
        shownMaster = view->Label_MCardAdd()->text();
        view->Btn_OK()->click();
        return view->result();
    });
    QList<int> heldAfterBatch;
    // Runs after each command, so each count reflects the device once that batch has landed.
    m_device->AfterCommand = [&](const TSentCmd &c) {
        if (c.Code == 0xC4)
            heldAfterBatch << int(deviceCards(m_device->State).size());
    };
    page()->Btn_RestoreAccessClick();

    QCOMPARE(shownRows, QStringList{"16"});
    QCOMPARE(shownMaster, QStringLiteral("00000001")); // the file's, shown only
    QCOMPARE(codes(m_device->Sent), (QList<int>{0xC0, 0xC2, 0xC4, 0xC4}));
    QCOMPARE(heldAfterBatch, (QList<int>{15, 16})); // 15 cards, then 1
    QCOMPARE(m_frame->ProgressBar()->maximum(), 5);
    // Only the file's cards remain; the three old ones are gone.
    QCOMPARE(deviceCards(m_device->State), cardNos(cards(16)));
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Restore access data successed")});
    QCOMPARE(m_device->State.masterAdd, 16777215u); // the file's master cards are not sent
}

void TestAccessPage::restoreCancelledSendsNothing()
{
    storeCards(m_device->State, cards(3, 100));
    m_dialogs->fileNames.enqueue(writeCardFile(cards(16)));
    page()->Btn_RestoreAccessClick(); // no script: the card view is cancelled
    QCOMPARE(m_dialogs->shownForms, QStringList{"CardViewForm"});
    // Only the opening 0xC0; the wipe and the batches never start.
    QCOMPARE(codes(m_device->Sent), QList<int>{0xC0});
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(deviceCards(m_device->State), cardNos(cards(3, 100)));
}

void TestAccessPage::restoreRefusedBatchNamesTheCode()
{
    SetSafetyBackupEnabled(false);
    m_dialogs->fileNames.enqueue(writeCardFile(cards(16)));
    // Accepted without touching the form, so the restore proceeds.
    m_dialogs->forms.enqueue([](QObject &) { return int(QDialog::Accepted); });
    m_device->ReplyData[0xC4] = QByteArray("00"); // version, success code "0"
    page()->Btn_RestoreAccessClick();
    // The first 0xC4 is refused, so no second batch is sent.
    QCOMPARE(codes(m_device->Sent), (QList<int>{0xC0, 0xC2, 0xC4}));
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The reply's code is quoted in the message, and the failure text is printed if the check
    // fails.
    QVERIFY2(m_dialogs->texts().constFirst().contains(
                 QStringLiteral("Download failed,Please try again! Code:30")),
             qPrintable(m_dialogs->texts().constFirst()));
    // The progress bar is hidden even on failure.
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

// A file whose list cannot be written whole is refused before 0xC2.
void TestAccessPage::restoreRefusesABadFileBeforeAnything()
{
    storeCards(m_device->State, cards(3, 100));
    TCardList bad = cards(2);
    // A third card numbered 16777215, which the file accepts but the restore refuses.
    bad.Add(TCardItem(QStringLiteral("16777215"), QStringLiteral("01")));
    m_dialogs->fileNames.enqueue(writeCardFile(bad));
    m_dialogs->forms.enqueue([](QObject &) { return int(QDialog::Accepted); });
    page()->Btn_RestoreAccessClick();
    // The refusal comes after the card view but before any wipe or backup read.
    QCOMPARE(codes(m_device->Sent), QList<int>{0xC0});
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The message names the offending card number.
    QVERIFY(m_dialogs->texts().constFirst().contains(QStringLiteral("16777215")));
    QCOMPARE(deviceCards(m_device->State), cardNos(cards(3, 100)));
    // Refusing this early means not even the backup folder is created.
    QVERIFY(!QDir(backupFolder()).exists());
}

void TestAccessPage::safetyBackupComesBeforeTheWipe_data()
{
    QTest::addColumn<bool>("restore");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("restore") << true << true;
    QTest::newRow("clear") << false << true;
    QTest::newRow("restore, backup off") << true << false;
    QTest::newRow("clear, backup off") << false << false;
}

// The backup holds exactly the device's cards and exists when 0xC2 goes
// out; the question or the card view says where it goes. Off: no extra read.
void TestAccessPage::safetyBackupComesBeforeTheWipe()
{
    QFETCH(bool, restore);
    QFETCH(bool, enabled);
    SetSafetyBackupEnabled(enabled);
    // Twenty cards from 3000, so any overlap with the four restored cards would show.
    const TCardList before = cards(20, 3000);
    storeCards(m_device->State, before);
    QStringList backupsAtClear;
    // Captures the backup folder's contents at the moment the wipe command has run.
    m_device->AfterCommand = [&](const TSentCmd &c) {
        if (c.Code == 0xC2)
            backupsAtClear = QDir(backupFolder()).entryList({"*.acd"}, QDir::Files);
    };
    QString note;
    // Restore shows the backup location in the card view's note label (empty if hidden); Clear
    // shows it in the confirmation question.
    if (restore) {
        m_dialogs->fileNames.enqueue(writeCardFile(cards(4)));
        m_dialogs->forms.enqueue([&note](QObject &form) {
            auto *view = qobject_cast<TCardViewForm *>(&form);
            note = view->Label_CardViewNote()->isHidden() ? QString()
                                                          : view->Label_CardViewNote()->text();
            return int(QDialog::Accepted);
        });
        page()->Btn_RestoreAccessClick();
    } else {
        m_dialogs->answers.enqueue(MsgResult::Yes);
        page()->Btn_ClearCardClick();
        note = m_dialogs->messages.constFirst().text;
    }
    // Compared with native separators, as shown to the user.
    QCOMPARE(note.contains(QDir::toNativeSeparators(backupFolder())), enabled);
    QCOMPARE(backupsAtClear.size(), enabled ? 1 : 0);
    // An enabled backup reads the device's cards first, which is the only source of 0xC1 in either
    // flow.
    QCOMPARE(codes(m_device->Sent).contains(0xC1), enabled);
    if (enabled) {
        QString add, del;
        // The single backup file taken at the wipe holds the 20 cards the device had before.
        const TCardList saved = TDevice_KSV50::LoadCardList(
            QDir(backupFolder()).filePath(backupsAtClear.constFirst()), add, del);
        QCOMPARE(cardNos(saved), cardNos(before));
    }
    QCOMPARE(deviceCards(m_device->State), restore ? cardNos(cards(4)) : QStringList());
}

void TestAccessPage::failedRestoreOffersTheSavedCards_data()
{
    QTest::addColumn<bool>("putBack");
    QTest::newRow("declined") << false;
    QTest::newRow("put back") << true;
}

// The second batch fails after the clear: the box names the backup and
// offers it; taken, the device holds its former cards again.
void TestAccessPage::failedRestoreOffersTheSavedCards()
{
    QFETCH(bool, putBack);
    // The device starts with 20 cards, the restore file has 40.
    const TCardList before = cards(20, 3000);
    storeCards(m_device->State, before);
    m_dialogs->fileNames.enqueue(writeCardFile(cards(40)));
    m_dialogs->forms.enqueue([](QObject &) { return int(QDialog::Accepted); });
    // The answer to the put-back offer that follows the failure.
    m_dialogs->answers.enqueue(putBack ? MsgResult::Yes : MsgResult::No);
    int batches = 0;
    // The second 0xC4 has already gone through when this runs, so from the third on every batch
    // times out, leaving 2 × 15 = 30 cards. Any 0xC2 lifts the failure; the first one comes before
    // any batch, so it only matters for the put-back.
    m_device->AfterCommand = [&](const TSentCmd &c) {
        if (c.Code == 0xC4 && ++batches == 2)
            m_device->FailCode[0xC4] = Outcome::TimeOut;
        if (c.Code == 0xC2)
            m_device->FailCode.remove(0xC4); // the way back writes again
    };
    page()->Btn_RestoreAccessClick();

    // The one backup written before the wipe.
    const QStringList backups = QDir(backupFolder()).entryList({"*.acd"}, QDir::Files);
    QCOMPARE(backups.size(), 1);
    const MsgRequest offer = m_dialogs->messages.constFirst();
    // The offer is a Yes/No question that names the backup file.
    QCOMPARE(offer.buttons, MsgButtons::YesNo);
    QVERIFY2(offer.text.contains(backups.constFirst()), qPrintable(offer.text));
    if (putBack) {
        // Put back: the device holds its original 20 cards again, and a final confirmation is
        // shown.
        QCOMPARE(deviceCards(m_device->State), cardNos(before));
        QCOMPARE(m_dialogs->texts().constLast(),
                 QStringLiteral("The saved cards are back on the door station."));
    } else {
        // Declined: the offer is the only message and nothing is written back.
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(deviceCards(m_device->State).size(), 30); // the batches before the failure
    }
}

void TestAccessPage::clearAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

void TestAccessPage::clearAsksFirst()
{
    QFETCH(bool, yes);
    // Off, so the command list holds no extra backup read.
    SetSafetyBackupEnabled(false);
    storeCards(m_device->State, cards(5));
    m_dialogs->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
    page()->Btn_ClearCardClick();
    const MsgRequest ask = m_dialogs->messages.constFirst();
    QCOMPARE(ask.text,
             QStringLiteral("Will have to clear the access control data, Whether to continue?"));
    // Yes wipes with 0xC2 after the opening 0xC0; No sends only the 0xC0.
    QCOMPARE(codes(m_device->Sent), yes ? (QList<int>{0xC0, 0xC2}) : QList<int>{0xC0});
    QCOMPARE(deviceCards(m_device->State).isEmpty(), yes);
    if (yes)
        QCOMPARE(m_dialogs->texts().constLast(),
                 QStringLiteral("The acccess data have been removed!"));
}

void TestAccessPage::masterCardDialogShowsTheDeviceCards()
{
    QStringList fields;
    // Reads both master fields as the dialog opens, then cancels, so nothing is written.
    m_dialogs->forms.enqueue([&fields](QObject &form) {
        auto *master = qobject_cast<TMCardSettingForm *>(&form);
        fields << master->Edit_CardAdd()->text() << master->Edit_CardDel()->text();
        return int(QDialog::Rejected);
    });
    // Only the delete master card is set; the add card keeps the fake's starting value.
    m_device->State.masterDel = 4321;
    page()->Btn_SettingManangerCardClick();
    QCOMPARE(fields, (QStringList{"00000000", "00004321"})); // an empty slot reads as zeros
    // Cancelling sends nothing after the opening 0xC0.
    QCOMPARE(codes(m_device->Sent), QList<int>{0xC0});
}

// After every card added the dialog comes again with an empty number and the
// user code kept; the window sends only 0xC7 for a card.
void TestAccessPage::addCardRepeatsKeepingTheUserCode()
{
    QStringList seen;
    // First dialog: records the initially empty number, picks code 07, enters a card and confirms.
    m_dialogs->forms.enqueue([&seen](QObject &form) {
        auto *input = qobject_cast<TAccessCardInputForm *>(&form);
        seen << input->Edit_CardNo()->text();
        input->CB_UserCode()->setCurrentText(QStringLiteral("07"));
        input->Edit_CardNo()->setText(QStringLiteral("00001234"));
        input->Btn_OK()->click();
        return input->result();
    });
    // Second dialog: records what the repeat shows, then cancels, which ends the loop.
    m_dialogs->forms.enqueue([&seen](QObject &form) {
        auto *input = qobject_cast<TAccessCardInputForm *>(&form);
        seen << input->Edit_CardNo()->text() << input->CB_UserCode()->currentText();
        return int(QDialog::Rejected);
    });
    page()->Btn_AddAccessClick();
    // An empty number on both openings, with 07 kept from the first card.
    QCOMPARE(seen, (QStringList{"", "", "07"}));
    QCOMPARE(codes(m_device->Sent), (QList<int>{0xC0, 0xC7}));
    QCOMPARE(deviceCards(m_device->State), QStringList{"00001234"});
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("This card is added to device")});
}

void TestAccessPage::viewAndDeleteShowTheDeviceCards_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::newRow("view") << false;
    QTest::newRow("delete") << true;
}

void TestAccessPage::viewAndDeleteShowTheDeviceCards()
{
    QFETCH(bool, deleting);
    // Seventeen cards, more than one 0xC1 read's worth.
    storeCards(m_device->State, cards(17));
    int rows = -1;
    bool deleteOffered = false;
    // Records how many rows the view got and whether it was opened for deleting.
    m_dialogs->forms.enqueue([&](QObject &form) {
        auto *view = qobject_cast<TCardViewForm *>(&form);
        rows = view->Query_Access()->RecordCount();
        deleteOffered = view->Deleted();
        return int(QDialog::Accepted);
    });
    deleting ? page()->Btn_DeleteAccessClick() : page()->Btn_ViewCardClick();
    QCOMPARE(rows, 17);
    QCOMPARE(deleteOffered, deleting);
    // Both buttons read the whole list the same way: two 0xC0, then two 0xC1 for 17 cards.
    QCOMPARE(codes(m_device->Sent), (QList<int>{0xC0, 0xC0, 0xC1, 0xC1}));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// Creates the application and runs every private slot. The moc include compiles the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestAccessPage)
#include "tst_accesspage.moc"
