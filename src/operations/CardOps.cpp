/*
 * Runs the card-memory sequences in a fixed order. First come the checks that change nothing:
 * link, list rules, and 0xC0 for the support flag and master cards. Then comes the optional safety
 * backup, then 0xC2, then the packed 0xC4 batches. The public functions are thin wrappers around
 * static helpers that take a possibly null backup plan. A cancel flag is read only between
 * commands. wipeNamingBackup and replaceDeviceCards wrap any failure after the backup or the
 * clear, so the exception tells the caller what the device holds and where the backup went.
 */
#include "operations/CardOps.h"

#include "model/DeviceData.h"
#include "operations/CardDialogOps.h"
#include "operations/CardRules.h"
#include "operations/CardsIncomplete.h"
#include "operations/CmdCall.h"
#include "operations/Commands.h"
#include "operations/UploadOps.h"
#include "util/Errors.h"
#include "util/SafeFile.h"

#include <QFileInfo>

#include <memory>
#include <vector>

namespace {
// This applies to 0xC1 pages, 0xC2 and 0xC4 batches, whereas the single-card dialog commands use
// the base time-out.
constexpr int CardTimeOut = 10000;

// A card-number check for a card about to be sent on its own.
void requireCardNo(const QString &cardNo, const QString &mcardAdd = {},
                   const QString &mcardDel = {})
{
    // An empty key means the number passed. The number is added to the message only when there is
    // one.
    const QString key = CardNoErrorKey(cardNo, mcardAdd, mcardDel);
    if (!key.isEmpty())
        throw KeyedError(key, cardNo.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(cardNo));
}

// Ends a destructive sequence before anything was changed on the device.
void stopIfRequestedBeforeChange(const TCancelFlag *cancel)
{
    // ReadDeviceCardList uses this check between pages too, where nothing is changed at any point.
    if (CancelRequested(cancel))
        throw TStoppedError(QStringLiteral(
            "Stopped on request before anything was changed: the device's cards are unchanged."));
}

// Packs every 0xC4 request before the first is sent, so a list that cannot
// be packed fails before it reaches the device.
std::vector<std::unique_ptr<TDeviceCmd_C4_S>> packCardBatches(const TCardList &cards)
{
    std::vector<std::unique_ptr<TDeviceCmd_C4_S>> requests;
    for (qsizetype i = 0; i < cards.Count(); ++i) {
        // A new request starts when the last one is full. With 15 cards per command, 31 cards give
        // batches of 15, 15 and 1, and an empty list gives no request.
        if (requests.empty() || requests.back()->CardCount() == CardsPerCommand)
            requests.push_back(std::make_unique<TDeviceCmd_C4_S>());
        const TCardItem &card = cards.Objects(i);
        requests.back()->AddCard(card.CardNo(), card.UserCode());
    }
    for (const auto &request : requests) {
        request->TimeOutLen = CardTimeOut;
        request->WantReturnData = true;
        // Packing runs only after each request holds all its cards. WantReturnData makes every
        // batch wait for the device's reply.
        request->DoPacking();
    }
    return requests;
}

// Writes the list; written counts the cards the device confirmed, also when
// a failure or a stop request ends the write.
void writeCardBatches(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                      const TCancelFlag *cancel, int &written, int &unsure)
{
    const auto requests = packCardBatches(cards);
    progress.StepProgress(-1);
    for (const auto &request : requests) {
        // The flag is read before each batch, so the one in flight always completes. The message
        // counts only confirmed cards.
        if (CancelRequested(cancel))
            throw TStoppedError(QStringLiteral("Stopped on request after %1 of %2 cards.")
                                    .arg(written)
                                    .arg(cards.Count()));
        TCmdExecuteResult result = executor.ExecuteCmd(*request);
        // Unanswered, the command may still have reached the device.
        unsure = result.ExecuteSucc ? 0 : request->CardCount();
        // An answer of some other reply type gives no success code, and RequireDownloadSucc treats
        // that like no answer.
        const auto *reply = result.ExecuteSucc
                                ? dynamic_cast<const TDeviceCmd_Ret *>(result.ReturnCmd.get())
                                : nullptr;
        RequireDownloadSucc(reply ? std::optional<char>(reply->SuccCode) : std::nullopt);
        // Cards are added here only after RequireDownloadSucc has accepted the reply.
        written += request->CardCount();
        progress.StepProgress(-1);
    }
}
} // namespace

void CheckDeviceLinked(ICmdExecutor &executor)
{
    if (!executor.DeviceLinked())
        throw KeyedError(QStringLiteral("APP_DeviceOnlineError"));
}

TCardInfo ReadCardSummary(ICmdExecutor &executor)
{
    const std::unique_ptr<TDeviceCmd_C0_R> r = ReadCardInfo(executor);
    return TCardInfo{r->HavAccess, r->CardCount, r->MCard_Add, r->MCard_Del};
}

void CheckAccessSupport(ICmdExecutor &executor)
{
    // Every call sends a fresh 0xC0; nothing is cached.
    if (!ReadCardInfo(executor)->HavAccess)
        throw KeyedError(QStringLiteral("APP_NotSupportAccess"));
}

std::optional<TCardList> ReadDeviceCardList(ICmdExecutor &executor, TProgress &progress,
                                            QString &MCardAdd, QString &MCardDel,
                                            const TCancelFlag *cancel)
{
    const std::unique_ptr<TDeviceCmd_C0_R> info = ReadCardInfo(executor);
    // Without access support this returns before the master-card outputs or the progress bar are
    // touched.
    if (!info->HavAccess)
        return std::nullopt;
    MCardAdd = info->MCard_Add;
    MCardDel = info->MCard_Del;

    TProgressScope scope(progress);
    progress.SetMaximum(info->CardCount);
    progress.StepProgress(0);
    progress.SetStatus(QStringLiteral("APP_Uploading "));
    TCardList list;
    // The loop ends once the reported count is reached or after LastCardPage. A device that
    // returns fewer cards yields a shorter list, not an error.
    for (int page = 0; list.Count() < info->CardCount && page <= LastCardPage; ++page) {
        stopIfRequestedBeforeChange(cancel);
        TDeviceCmd_C1_S cmd;
        cmd.FrameNo = page;
        cmd.TimeOutLen = CardTimeOut;
        const std::unique_ptr<TDeviceCmd_C1_R> r = ExecuteForReply<TDeviceCmd_C1_R>(executor, cmd);
        if (!r)
            throw KeyedError(QStringLiteral("APP_UploadFail"));
        for (int i = 0; i < r->CardCount; ++i) {
            list.Add(r->CardNos[i], TCardItem(r->CardNos[i], r->RoomNos[i]));
            progress.StepProgress(-1);
        }
    }
    return list;
}

void ClearDeviceCards(ICmdExecutor &executor)
{
    TDeviceCmd_C2_S cmd;
    cmd.TimeOutLen = CardTimeOut;
    if (ExecuteForSuccCode<TDeviceCmd_Ret>(executor, cmd) != '1')
        throw KeyedError(QStringLiteral("APP_ClearAccessDataFail"));
}

// No 0xC2 and no list check happen here; callers that need them run them first.
void DownloadCardList(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                      const TCancelFlag *cancel)
{
    int written = 0;
    int unsure = 0;
    writeCardBatches(executor, cards, progress, cancel, written, unsure);
}

std::optional<TCardList> BackupCards(ICmdExecutor &executor, TProgress &progress, QString &MCardAdd,
                                     QString &MCardDel)
{
    CheckDeviceLinked(executor);
    CheckAccessSupport(executor);
    // No cancel flag is passed, so a backup read runs to its end.
    return ReadDeviceCardList(executor, progress, MCardAdd, MCardDel);
}

// Clears the device's cards and writes the list; the list has been checked.
// Whatever ends the write after the clear says that the cards are incomplete.
static void replaceDeviceCards(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                               const TCancelFlag *cancel)
{
    TProgressScope scope(progress);
    // This is a ceiling division: 31 cards give (31 + 14) / 15 = 3 commands, so the bar's maximum
    // is 6.
    const int commands = int((cards.Count() + CardsPerCommand - 1) / CardsPerCommand);
    progress.SetMaximum(commands + 3);
    progress.StepProgress(2);
    progress.SetStatus(QStringLiteral("APP_Downloading"));
    // This is the last stop point before 0xC2. From the clear on, every exception, a stop
    // included, becomes a TCardsIncompleteError.
    stopIfRequestedBeforeChange(cancel);
    ClearDeviceCards(executor);
    progress.StepProgress(3);
    int written = 0;
    int unsure = 0;
    try {
        writeCardBatches(executor, cards, progress, cancel, written, unsure);
    } catch (const std::exception &) {
        // current_exception keeps the original cause inside. unsure carries over from the last
        // batch.
        throw TCardsIncompleteError(std::current_exception(), written, int(cards.Count()), unsure);
    }
}

// The list against the door station's own master cards, as "Add Card" checks
// a single card: a user card equal to a master card is refused before 0xC2.
static void checkAgainstMasterCards(const TCardList &cards, const TCardInfo &info)
{
    CheckCardListForDownload(cards, info.MCard_Add, info.MCard_Del);
}

// The safety backup, when a plan asks for one, just before the wipe.
static QString backupIfPlanned(ICmdExecutor &executor, TProgress &progress,
                               const TSafetyBackupPlan *plan, const TCancelFlag *cancel)
{
    // A null or disabled plan returns an empty name, which wipeNamingBackup reads as "no backup".
    if (!plan || !plan->Enabled)
        return {};
    // A stop here prevents even the backup read.
    stopIfRequestedBeforeChange(cancel);
    return WriteSafetyBackup(executor, progress, *plan, cancel);
}

// Runs the wipe; once there is a backup, whatever ends the wipe names it. A
// stop before the clear changed nothing and stays as it is.
template <class Wipe> static void wipeNamingBackup(const QString &backup, Wipe &&wipe)
{
    // Without a backup name, exceptions pass through unchanged.
    if (backup.isEmpty())
        return wipe();
    try {
        wipe();
    } catch (TCardsIncompleteError &e) {
        // The incomplete-cards error already holds the counts. It gains the backup name and is
        // rethrown as the same object.
        e.SetBackupFile(backup);
        throw;
    } catch (const TStoppedError &) {
        // A bare stop can only come from the check before 0xC2, because replaceDeviceCards wraps
        // stops after the clear, so nothing here needs the backup named.
        throw;
    } catch (const std::exception &) {
        throw TBackedUpError(std::current_exception(), backup);
    }
}

static QString restoreCards(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                            const TSafetyBackupPlan *plan, const TCancelFlag *cancel)
{
    CheckDeviceLinked(executor);
    // All checks run before the backup, so a refused list never produces a backup file.
    CheckCardListForDownload(cards);
    const TCardInfo info = ReadCardSummary(executor);
    if (!info.HavAccess)
        throw KeyedError(QStringLiteral("APP_NotSupportAccess"));
    checkAgainstMasterCards(cards, info);
    const QString backup = backupIfPlanned(executor, progress, plan, cancel);
    wipeNamingBackup(backup, [&] { replaceDeviceCards(executor, cards, progress, cancel); });
    return backup;
}

static QString downloadCardsToDevice(ICmdExecutor &executor, const TCardList &cards,
                                     TProgress &progress, const TSafetyBackupPlan *plan,
                                     const TCancelFlag *cancel)
{
    // An empty list sends nothing, makes no backup and returns an empty name.
    if (cards.IsEmpty())
        return {};
    CheckCardListForDownload(cards);
    // Unlike restoreCards, this checks neither the link nor the support flag; the 0xC0 here only
    // supplies the master cards.
    checkAgainstMasterCards(cards, ReadCardSummary(executor));
    const QString backup = backupIfPlanned(executor, progress, plan, cancel);
    wipeNamingBackup(backup, [&] { replaceDeviceCards(executor, cards, progress, cancel); });
    return backup;
}

static QString clearCards(ICmdExecutor &executor, TProgress &progress,
                          const TSafetyBackupPlan *plan, const TCancelFlag *cancel)
{
    CheckDeviceLinked(executor);
    CheckAccessSupport(executor);
    const QString backup = backupIfPlanned(executor, progress, plan, cancel);
    // A second stop check follows the backup, because the clear path has no stop point of its own
    // before 0xC2.
    stopIfRequestedBeforeChange(cancel);
    wipeNamingBackup(backup, [&] { ClearDeviceCards(executor); });
    return backup;
}

QString ReplaceDeviceCards(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                           const TSafetyBackupPlan &plan, const TCancelFlag *cancel)
{
    // No link check and no 0xC0 happen here, so the list is not compared with the master cards.
    CheckCardListForDownload(cards);
    const QString backup = backupIfPlanned(executor, progress, &plan, cancel);
    wipeNamingBackup(backup, [&] { replaceDeviceCards(executor, cards, progress, cancel); });
    return backup;
}

QString WipeDeviceCards(ICmdExecutor &executor, TProgress &progress, const TSafetyBackupPlan &plan,
                        const TCancelFlag *cancel)
{
    const QString backup = backupIfPlanned(executor, progress, &plan, cancel);
    stopIfRequestedBeforeChange(cancel);
    wipeNamingBackup(backup, [&] { ClearDeviceCards(executor); });
    return backup;
}

void RestoreCards(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                  const TCancelFlag *cancel)
{
    // The null plan means no backup, and the returned empty name is dropped.
    restoreCards(executor, cards, progress, nullptr, cancel);
}

QString RestoreCardsWithBackup(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                               const TSafetyBackupPlan &plan, const TCancelFlag *cancel)
{
    return restoreCards(executor, cards, progress, &plan, cancel);
}

void DownloadCardsToDevice(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                           const TCancelFlag *cancel)
{
    downloadCardsToDevice(executor, cards, progress, nullptr, cancel);
}

QString DownloadCardsToDeviceWithBackup(ICmdExecutor &executor, const TCardList &cards,
                                        TProgress &progress, const TSafetyBackupPlan &plan,
                                        const TCancelFlag *cancel)
{
    return downloadCardsToDevice(executor, cards, progress, &plan, cancel);
}

void RestoreCardsFromFile(ICmdExecutor &executor, const QString &fileName, TProgress &progress,
                          const TCancelFlag *cancel)
{
    // A missing file would read as an empty list and clear the device.
    if (!QFileInfo(fileName).isFile())
        throw TextError(FileErrorText(fileName, QStringLiteral("No such file.")));
    QString fileAdd, fileDel;
    const TCardList cards = TDevice_KSV50::LoadCardList(fileName, fileAdd, fileDel);
    // Only an incomplete-cards error gains the source file name; every other failure passes
    // through as it is.
    try {
        RestoreCards(executor, cards, progress, cancel);
    } catch (TCardsIncompleteError &e) {
        e.SetSourceFile(fileName);
        throw;
    }
}

void AddDeviceCard(ICmdExecutor &executor, const QString &cardNo, const QString &userCode)
{
    CheckDeviceLinked(executor);
    const TCardInfo info = ReadCardSummary(executor);
    if (!info.HavAccess)
        throw KeyedError(QStringLiteral("APP_NotSupportAccess"));
    // The device's master cards are part of this check, unlike in DeleteDeviceCard and
    // SetMasterCards.
    requireCardNo(cardNo, info.MCard_Add, info.MCard_Del);
    // Unlike the CSV reader, no leading zero is added to a one-character user code here.
    if (!IsValidUserCode(userCode))
        throw TextError(QStringLiteral("User code \"%1\" is not one of 00 to 32").arg(userCode));
    SendDeviceCard(executor, cardNo, userCode);
}

void DeleteDeviceCard(ICmdExecutor &executor, const QString &cardNo)
{
    // This sends with no link or support check of its own; DeleteCards runs those once for the
    // whole list.
    requireCardNo(cardNo);
    SendCardDelete(executor, cardNo);
}

void DeleteCards(ICmdExecutor &executor, const QStringList &cardNos, const TCancelFlag *cancel)
{
    CheckDeviceLinked(executor);
    // Every number is checked before 0xC0 and before any delete, so a single bad number sends
    // nothing.
    for (const QString &cardNo : cardNos)
        requireCardNo(cardNo);
    CheckAccessSupport(executor);
    for (qsizetype i = 0; i < cardNos.size(); ++i) {
        // For example, with five cards given and a stop before the third, the message says 2 of 5
        // were deleted and lists the first two numbers.
        if (i == 0)
            stopIfRequestedBeforeChange(cancel);
        else if (CancelRequested(cancel))
            throw TStoppedError(
                QStringLiteral("Stopped on request: %1 of the %2 cards given were deleted (%3); "
                               "the others were not.")
                    .arg(i)
                    .arg(cardNos.size())
                    .arg(cardNos.first(i).join(QStringLiteral(", "))));
        DeleteDeviceCard(executor, cardNos.at(i));
    }
}

void ClearCards(ICmdExecutor &executor, const TCancelFlag *cancel)
{
    // A local TProgress is enough here: without a plan, clearCards never reaches the only code
    // that reports progress.
    TProgress progress;
    clearCards(executor, progress, nullptr, cancel);
}

QString ClearCardsWithBackup(ICmdExecutor &executor, TProgress &progress,
                             const TSafetyBackupPlan &plan, const TCancelFlag *cancel)
{
    return clearCards(executor, progress, &plan, cancel);
}

void SetMasterCards(ICmdExecutor &executor, const QString &addCard, const QString &delCard)
{
    CheckDeviceLinked(executor);
    // Both numbers are checked before 0xC0 and before the first command. They are not compared
    // with each other or with the device's current master cards.
    requireCardNo(addCard);
    requireCardNo(delCard);
    if (!ReadCardInfo(executor)->HavAccess)
        throw KeyedError(QStringLiteral("APP_NotSupportAccess"));
    SendMasterCardAdd(executor, addCard);
    SendMasterCardDel(executor, delCard);
}
