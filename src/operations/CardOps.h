#pragma once
// The door station's card memory: the shared checks, reading and writing the
// whole card list, and the sequences of the Device Operation page without
// their dialogs. Failures raise KeyedError with the message's key.
#include "buslink/CmdExecutor.h"
#include "model/CardList.h"
#include "operations/CancelFlag.h"
#include "operations/CardsIncomplete.h"
#include "operations/Progress.h"
#include "operations/SafetyBackup.h"

#include <QStringList>

#include <optional>

// "The device not connected" unless the door station is linked.
void CheckDeviceLinked(ICmdExecutor &executor);
// 0xC0; "This device not support access" unless access control is supported.
void CheckAccessSupport(ICmdExecutor &executor);

// Access support, card count and master cards as 0xC0 reports them.
struct TCardInfo {
    bool HavAccess = false;
    int CardCount = 0;
    QString MCard_Add;
    QString MCard_Del;
};
TCardInfo ReadCardSummary(ICmdExecutor &executor);

// Reads the whole card memory with 0xC1 pages (up to page 66) until CardCount
// cards are read; returns the master cards through the two variables. Nothing
// when the device does not support access control. The bar's maximum is the
// card count, one step per card. A raised cancel flag stops it between two
// pages (TStoppedError: nothing was changed).
std::optional<TCardList> ReadDeviceCardList(ICmdExecutor &executor, TProgress &progress,
                                            QString &MCardAdd, QString &MCardDel,
                                            const TCancelFlag *cancel = nullptr);

// 0xC2 (10000 ms); "Clear Access Data Failure,Please try again!" unless the
// device answers success code "1".
void ClearDeviceCards(ICmdExecutor &executor);

// Writes the list with 0xC4 commands of 15 cards, all packed before the first
// is sent. A failure raises "Download failed,Please try again!", with " Code:"
// and the device's success code in hex when one came back. A raised cancel
// flag stops it before the next command (TStoppedError).
void DownloadCardList(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                      const TCancelFlag *cancel = nullptr);

// The sequences of the Device Operation page. Each checks the link first.
// The destructive ones (restore, download, delete, clear) look at the cancel
// flag between commands: the command on the wire finishes, then they stop
// with a TStoppedError that says what the device holds.

// Reads the card memory; the caller writes the card file. Nothing when the
// device does not support access control.
std::optional<TCardList> BackupCards(ICmdExecutor &executor, TProgress &progress, QString &MCardAdd,
                                     QString &MCardDel);
// Checks the whole list first (card-number rules, user codes, repeats, at most
// 1000) and refuses before anything is sent; reads the support flag and the
// master cards (0xC0) and refuses a list holding a master card; then clears
// the device's cards and writes the list. The bar's maximum is
// ceil(cards / 15) + 3. Anything that ends the write after the clear, a stop
// request too, raises TCardsIncompleteError with the number of cards written.
void RestoreCards(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                  const TCancelFlag *cancel = nullptr);
// The card list editor's "Download To Device": nothing for an empty list;
// otherwise the list is checked as for a restore (refused before anything is
// sent), the master cards are read (0xC0) and a list holding one is refused,
// the device's cards are cleared and the list is written. No support check,
// as in the editor. Ends as RestoreCards does.
void DownloadCardsToDevice(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                           const TCancelFlag *cancel = nullptr);
// The same three with a safety backup first (when the plan is enabled): after
// the checks that need no change on the device, the whole card memory is read
// and written to a backup file (WriteSafetyBackup) just before the clear. A
// failed backup stops the sequence before 0xC2 (TSafetyBackupError). A failure
// from the clear on names the backup: TCardsIncompleteError::BackupFile, or a
// TBackedUpError around the cause. They return the backup's file name (empty
// when the plan is off, or for an editor download of an empty list).
QString RestoreCardsWithBackup(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                               const TSafetyBackupPlan &plan, const TCancelFlag *cancel = nullptr);
QString DownloadCardsToDeviceWithBackup(ICmdExecutor &executor, const TCardList &cards,
                                        TProgress &progress, const TSafetyBackupPlan &plan,
                                        const TCancelFlag *cancel = nullptr);
QString ClearCardsWithBackup(ICmdExecutor &executor, TProgress &progress,
                             const TSafetyBackupPlan &plan, const TCancelFlag *cancel = nullptr);
// The window's restore and clear, sent after the page's own support check:
// no further 0xC0 and no comparison with the master cards. The list is
// checked first (card-number rules, user codes, repeats, at most 1000) and
// refused before anything is sent; then the safety backup when the plan asks
// for one, the clear and (for a list) the 0xC4 batches. Failures name the
// backup as the ...WithBackup sequences do; they return its file name.
QString ReplaceDeviceCards(ICmdExecutor &executor, const TCardList &cards, TProgress &progress,
                           const TSafetyBackupPlan &plan, const TCancelFlag *cancel = nullptr);
QString WipeDeviceCards(ICmdExecutor &executor, TProgress &progress, const TSafetyBackupPlan &plan,
                        const TCancelFlag *cancel = nullptr);
// Puts a card file back on the device, as RestoreCards does, without a new
// backup: the way back from a safety backup after a failed wipe. A missing or
// unreadable file is refused before anything is sent (TextError naming it).
void RestoreCardsFromFile(ICmdExecutor &executor, const QString &fileName, TProgress &progress,
                          const TCancelFlag *cancel = nullptr);

// 0xC7 with one card. The card must obey the card-number rules and differ
// from the device's master cards; the user code is "00".."32".
void AddDeviceCard(ICmdExecutor &executor, const QString &cardNo, const QString &userCode);
// 0xC3 with one card; the reply must be a 0xC3 reply with success code "1".
void DeleteDeviceCard(ICmdExecutor &executor, const QString &cardNo);
// Checks every card number first, then deletes the cards one 0xC3 each, in
// the order given; the first failure ends it (cards deleted before stay so).
void DeleteCards(ICmdExecutor &executor, const QStringList &cardNos,
                 const TCancelFlag *cancel = nullptr);
// Clears all user cards (after the support check).
void ClearCards(ICmdExecutor &executor, const TCancelFlag *cancel = nullptr);
// 0xC5 then 0xC6. When the first succeeds and the second fails, the master
// card for adding stays changed.
void SetMasterCards(ICmdExecutor &executor, const QString &addCard, const QString &delCard);
