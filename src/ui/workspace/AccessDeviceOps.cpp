// The Device Operation buttons of the Access Control page. Each runs its
// steps through RunDeviceAction, so that questions and file dialogs come
// between device actions, never under the wait cursor.
#include "ui/workspace/AccessPage.h"

#include "app/Settings.h"
#include "i18n/StringTable.h"
#include "model/DeviceData.h"
#include "operations/CardOps.h"
#include "operations/Progress.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>

// Shared by backup and restore, so both offer and expect the same .acd files.
FileRequest TAccessPage::AccessFileRequest()
{
    FileRequest r;
    r.filter = QStringLiteral("Access Card File(*.acd);;All File(*)");
    r.defaultSuffix = QStringLiteral("acd");
    return r;
}

bool TAccessPage::CheckAccessSupport()
{
    return RunDeviceAction(m_frame->Link(), TLinkCheck::Report, [](ICmdExecutor &executor) {
        ::CheckAccessSupport(executor);
        return QString();
    });
}

// The workspace's bar and tip follow the operation; both are hidden again at
// its end, also after a failure.
static TProgress frameProgress(TDefDeviceWorkFrame *frame)
{
    frame->Label_UploadTip()->setVisible(true);
    return TProgress([frame](const TProgressReport &r) { frame->ReportProgress(r); });
}

// The file name is asked before the read, so cancelling the dialog skips reading the whole card
// memory.
void TAccessPage::Btn_BackupAccessClick()
{
    if (!CheckAccessSupport())
        return;
    const QString fileName = AskSaveFileName(AccessFileRequest());
    if (fileName.isEmpty())
        return;
    QString mcardAdd, mcardDel;
    const std::optional<TCardList> cards = ReadDeviceCards(mcardAdd, mcardDel);
    // No list means the error was already shown by ReadDeviceCards.
    if (!cards)
        return;
    // The file is written outside the device action; the completion box appears only when
    // RunUserAction reports success.
    if (RunUserAction([&] { TDevice_KSV50::SaveCardList(*cards, mcardAdd, mcardDel, fileName); }))
        ShowInfo(LangText(QStringLiteral("APP_BackupComplete")));
}

bool TAccessPage::ShowCardView(TCardViewMode mode, const TCardList &cards, const QString &mcardAdd,
                               const QString &mcardDel, const QString &note)
{
    auto form = CreateForm<TCardViewForm>(window(), m_frame->Link());
    form->SetCardList(cards);
    form->SetMasterCards(mcardAdd, mcardDel);
    form->SetMode(mode);
    form->SetNote(note);
    // Only a restore uses the result; there Accepted means go ahead.
    return ShowForm(*form) == QDialog::Accepted;
}

// Reads the whole card memory with the bar; nothing when the device does not
// support access control or the read failed (its error box was shown).
std::optional<TCardList> TAccessPage::ReadDeviceCards(QString &mcardAdd, QString &mcardDel)
{
    std::optional<TCardList> cards;
    // cards stays empty when the read throws before assigning, so the optional alone carries the
    // outcome and RunDeviceAction's result is not needed.
    RunDeviceAction(m_frame->Link(), TLinkCheck::Report, [&](ICmdExecutor &executor) {
        TProgress progress = frameProgress(m_frame);
        cards = ReadDeviceCardList(executor, progress, mcardAdd, mcardDel);
        return QString();
    });
    return cards;
}

TSafetyBackupPlan TAccessPage::SafetyBackupPlan()
{
    TSafetyBackupPlan plan;
    plan.Enabled = SafetyBackupEnabled();
    plan.Folder = SafetyBackupFolder();
    // Read from the door station itself: the workspace may show another
    // door station's file.
    plan.Serial.clear();
    return plan;
}

QString TAccessPage::SafetyBackupNote()
{
    // Empty when safety backups are off; callers add the note only when it is non-empty.
    if (!SafetyBackupEnabled())
        return {};
    // Every "%s" in the text is replaced by the folder in the platform's native separators.
    return LangText(QStringLiteral("APP_SafetyBackupNote"))
        .replace(QStringLiteral("%s"), QDir::toNativeSeparators(SafetyBackupFolder()));
}

// Runs a card-changing step inside a device action. A failure whose exception names a written
// safety backup is caught, its text kept and the action ended quietly; the restore offer then
// comes after RunDeviceAction has returned. A failure without a backup is rethrown so
// RunDeviceAction reports it, and success returns the translated successKey.
void TAccessPage::RunCardWipe(const TCardWipe &wipe, const char *successKey)
{
    QString backup;
    QString failure;
    RunDeviceAction(m_frame->Link(), TLinkCheck::Report, [&](ICmdExecutor &executor) {
        TProgress progress = frameProgress(m_frame);
        try {
            wipe(executor, progress, SafetyBackupPlan());
        } catch (const std::exception &e) {
            // A failure after the backup was written: offered below, once the
            // operation has ended.
            backup = SafetyBackupFileOf(e);
            if (backup.isEmpty())
                throw;
            // Called inside the catch block, where current_exception is the exception being
            // handled.
            failure = ErrorText(std::current_exception());
            return QString();
        }
        return LangText(QString::fromLatin1(successKey));
    });
    if (!backup.isEmpty())
        OfferSafetyRestore(failure, backup);
}

void TAccessPage::OfferSafetyRestore(const QString &failure, const QString &backupFile)
{
    const QString question =
        LangText(QStringLiteral("APP_SafetyBackupOfferRestore"))
            .replace(QStringLiteral("%s"), QDir::toNativeSeparators(backupFile));
    // The failure text comes first and the question follows; No leaves the device as the failed
    // step left it.
    if (!AskConfirm(failure + QStringLiteral("\n\n") + question))
        return;
    RunDeviceAction(m_frame->Link(), TLinkCheck::Report, [&](ICmdExecutor &executor) {
        TProgress progress = frameProgress(m_frame);
        RestoreCardsFromFile(executor, backupFile, progress);
        return LangText(QStringLiteral("APP_SafetyBackupRestored"));
    });
}

void TAccessPage::Btn_RestoreAccessClick()
{
    if (!CheckAccessSupport())
        return;
    FileRequest request = AccessFileRequest();
    const QString fileName = AskOpenFileName(request);
    if (fileName.isEmpty())
        return;
    TCardList cards;
    QString mcardAdd, mcardDel;
    // Loading the file needs no device, so it runs outside a device action; a load error ends the
    // click.
    if (!RunUserAction([&] { cards = TDevice_KSV50::LoadCardList(fileName, mcardAdd, mcardDel); }))
        return;
    // The file's master cards are shown, not written: a restore changes only
    // the user cards.
    if (!ShowCardView(TCardViewMode::Download, cards, mcardAdd, mcardDel, SafetyBackupNote()))
        return;
    // The wipe lambda is called before RunCardWipe returns, which is what keeps capturing cards by
    // reference valid.
    RunCardWipe(
        [&](ICmdExecutor &executor, TProgress &progress, const TSafetyBackupPlan &plan) {
            ReplaceDeviceCards(executor, cards, progress, plan);
        },
        "APP_RestoreSucc");
}

void TAccessPage::Btn_SettingManangerCardClick()
{
    TCardInfo info;
    const bool read =
        RunDeviceAction(m_frame->Link(), TLinkCheck::Report, [&](ICmdExecutor &executor) {
            info = ReadCardSummary(executor);
            if (!info.HavAccess)
                throw KeyedError(QStringLiteral("APP_NotSupportAccess"));
            return QString();
        });
    if (!read)
        return;
    auto form = CreateForm<TMCardSettingForm>(window(), m_frame->Link());
    // The form opens with the master cards currently on the device.
    form->Edit_CardAdd()->setText(info.MCard_Add);
    form->Edit_CardDel()->setText(info.MCard_Del);
    ShowForm(*form);
}

void TAccessPage::Btn_AddAccessClick()
{
    if (!CheckAccessSupport())
        return;
    // The master cards of the last upload or new-device check.
    const TDevice_KSV50 &device = m_frame->Device();
    auto form = CreateForm<TAccessCardInputForm>(window(), m_frame->Link(), device.MCard_Add(),
                                                 device.MCard_Del());
    // Again after every card added; the user code stays as chosen.
    do
        form->Edit_CardNo()->clear();
    while (ShowForm(*form) == QDialog::Accepted);
}

// Shared by Delete and View; the view's result is not used here.
void TAccessPage::showDeviceCards(TCardViewMode mode)
{
    if (!CheckAccessSupport())
        return;
    QString mcardAdd, mcardDel;
    const std::optional<TCardList> cards = ReadDeviceCards(mcardAdd, mcardDel);
    if (cards)
        ShowCardView(mode, *cards, mcardAdd, mcardDel);
}

void TAccessPage::Btn_DeleteAccessClick()
{
    showDeviceCards(TCardViewMode::Delete);
}

void TAccessPage::Btn_ViewCardClick()
{
    showDeviceCards(TCardViewMode::View);
}

void TAccessPage::Btn_ClearCardClick()
{
    if (!CheckAccessSupport())
        return;
    QString question = LangText(QStringLiteral("APP_ConfirmClearAccessData"));
    // The backup note is appended only when safety backups are on.
    if (const QString note = SafetyBackupNote(); !note.isEmpty())
        question += QStringLiteral("\n\n") + note;
    if (!AskConfirm(question))
        return;
    RunCardWipe([](ICmdExecutor &executor, TProgress &progress,
                   const TSafetyBackupPlan &plan) { WipeDeviceCards(executor, progress, plan); },
                "APP_ClearAccessDataSucc");
}
