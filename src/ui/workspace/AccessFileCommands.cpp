// The card list editor's file commands, the appends, the batch fill and the
// download to the door station.
#include "ui/workspace/AccessFilePage.h"

#include "i18n/StringTable.h"
#include "model/DeviceData.h"
#include "operations/CardCsv.h"
#include "operations/CardOps.h"
#include "operations/CardRules.h"
#include "operations/Progress.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DataSet.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"

#include <QDialog>
#include <QLabel>
#include <QScopeGuard>

namespace {
const QString kCardNo = QStringLiteral("CardNo");
constexpr int kLastCardNo = 16777214;

FileRequest csvFileRequest()
{
    FileRequest r;
    r.filter = QStringLiteral("CSV File(*.csv);;All File(*)");
    r.defaultSuffix = QStringLiteral("csv");
    return r;
}

QString importedText(int added)
{
    return LangText(QStringLiteral("APP_ImportAccessSucc"))
        .replace(QStringLiteral("%d"), QString::number(added));
}

QString eightDigits(int n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// Reads a card file completely; its master cards are not used.
TCardList loadCardFile(const QString &fileName)
{
    QString add, del;
    return TDevice_KSV50::LoadCardList(fileName, add, del);
}
} // namespace

void TAccessFilePage::QuerySaveAccessFile()
{
    if (!FAccessFileChange)
        return;
    switch (AskYesNoCancel(LangText(QStringLiteral("APP_QuerySaveAccessFile")))) {
    case MsgResult::Yes:
        Btn_SaveAccessFileClick();
        break;
    case MsgResult::No:
        break;
    default:
        throw SilentAbort();
    }
}

void TAccessFilePage::SaveAccessFile(const QString &fileName)
{
    TDevice_KSV50::SaveCardList(TableToCardList(), QString(), QString(), fileName);
}

// True when a name was chosen and the list written under it.
bool TAccessFilePage::saveWithDialog()
{
    FileRequest request = TAccessPage::AccessFileRequest();
    request.mode = FileRequest::Mode::Save;
    const QString fileName = AskSaveFileName(request);
    if (fileName.isEmpty())
        return false;
    SaveAccessFile(fileName);
    FCurrAccessFile = fileName;
    setCurrentFileLabel(fileName);
    FAccessFileChange = false;
    return true;
}

void TAccessFilePage::Btn_NewAccessFileClick()
{
    QuerySaveAccessFile();
    ResetAccessFile();
    FAccessFileChange = false;
}

// The file is read completely before the table changes, so a refused file
// leaves the rows and the current file as they were.
void TAccessFilePage::Btn_OpenAccessFileClick()
{
    QuerySaveAccessFile();
    const QString fileName = AskOpenFileName(TAccessPage::AccessFileRequest());
    if (fileName.isEmpty())
        return;
    const TCardList cards = loadCardFile(fileName);
    checkFitsTable(cards);
    // A 1001st card ends the loading with the rows read so far and no
    // current file.
    replaceRows(cards, fileName);
    FAccessFileChange = false;
    FCurrAccessFile = fileName;
}

void TAccessFilePage::replaceRows(const TCardList &cards, const QString &fileLabel)
{
    FLoadingAccess = true;
    m_table->DisableControls();
    const auto restore = qScopeGuard([this] {
        m_table->EnableControls();
        FLoadingAccess = false;
        showCount();
    });
    ResetAccessFile();
    setCurrentFileLabel(fileLabel);
    // Not validated here (Download checks the whole list).
    for (const TCardList::Entry &entry : cards)
        appendRow(entry.Item.CardNo(), entry.Item.UserCode(), entry.Item.CardOwner());
    m_table->First();
}

void TAccessFilePage::Btn_ImportCsvClick()
{
    QuerySaveAccessFile();
    const QString fileName = AskOpenFileName(csvFileRequest());
    if (fileName.isEmpty())
        return;
    const TDevice_KSV50 &device = m_frame->Device();
    const TCardList cards = LoadCardListCsv(fileName, device.MCard_Add(), device.MCard_Del());
    checkFitsTable(cards);
    replaceRows(cards, LangText(QStringLiteral("APP_UnNamed")));
    FAccessFileChange = true;
    ShowInfo(importedText(int(m_table->RecordCount())));
}

void TAccessFilePage::Btn_ExportCsvClick()
{
    finishTyping();
    const QString fileName = AskSaveFileName(csvFileRequest());
    if (fileName.isEmpty())
        return;
    SaveCardListCsv(TableToCardList(), fileName);
}

void TAccessFilePage::finishTyping()
{
    // A row being typed is posted through its checks; an untouched new row
    // holds nothing to send.
    if (m_table->State() == TDataSetState::Insert && !m_table->Modified())
        m_table->Cancel();
    else if (m_table->State() != TDataSetState::Browse)
        m_table->Post();
}

// An unnamed list whose save dialog is cancelled keeps its changes marked
// and ends the action (a question before closing then keeps the window).
void TAccessFilePage::Btn_SaveAccessFileClick()
{
    if (FCurrAccessFile.isEmpty()) {
        if (!saveWithDialog())
            throw SilentAbort();
        return;
    }
    SaveAccessFile(FCurrAccessFile);
    FAccessFileChange = false;
}

void TAccessFilePage::Btn_SaveAsAccessFileClick()
{
    saveWithDialog();
}

void TAccessFilePage::Btn_ImportfromdeviceClick()
{
    if (!m_access->CheckAccessSupport())
        return;
    QString mcardAdd, mcardDel; // not used
    const std::optional<TCardList> cards = m_access->ReadDeviceCards(mcardAdd, mcardDel);
    if (!cards)
        return;
    const int added = mergeCards(*cards);
    finishAppend(added);
    ShowInfo(importedText(added));
}

void TAccessFilePage::Btn_ImportfromFileClick()
{
    const QString fileName = AskOpenFileName(TAccessPage::AccessFileRequest());
    if (fileName.isEmpty())
        return;
    const TCardList cards = loadCardFile(fileName);
    checkFitsTable(cards);
    const int added = mergeCards(cards);
    finishAppend(added);
    ShowInfo(importedText(added));
}

// Consecutive card numbers from the dialog's start, user codes 01..32
// repeating. A range running past the last card number, or meeting a master
// card or a card already in the list, is refused before any row is added.
void TAccessFilePage::Btn_BatchAddCardClick()
{
    if (m_table->State() != TDataSetState::Browse)
        m_table->First(); // ends the row being typed
    auto form = CreateForm<TBatchCardInputForm>(window());
    form->SetMastData(m_table);
    if (ShowForm(*form) != QDialog::Accepted)
        return;
    const int start = form->CardNoStart().toInt();
    const int count = form->CardCount();
    form.reset();
    if (start + count - 1 > kLastCardNo)
        throw KeyedError(QStringLiteral("APP_CardNoRangeError"),
                         QStringLiteral(" (%1)").arg(eightDigits(start + count - 1)));
    const TDevice_KSV50 &device = m_frame->Device();
    for (int i = 0; i < count; ++i) {
        const QString cardNo = eightDigits(start + i);
        const QString key = CardNoErrorKey(cardNo, device.MCard_Add(), device.MCard_Del());
        if (!key.isEmpty())
            throw KeyedError(key, QStringLiteral(" (%1)").arg(cardNo));
        if (m_table->UnderFindRecord(kCardNo, cardNo))
            throw KeyedError(QStringLiteral("APP_AlreadyExistsCardNo"),
                             QStringLiteral(" (%1)").arg(cardNo));
    }
    TCardList cards;
    for (int i = 0; i < count; ++i)
        cards.Add(TCardItem(eightDigits(start + i),
                            QStringLiteral("%1").arg(i % 32 + 1, 2, 10, QLatin1Char('0'))));
    const int added = mergeCards(cards);
    finishAppend(added);
    ShowInfo(importedText(added));
}

void TAccessFilePage::Btn_DownloadFileClick()
{
    finishTyping();
    IDeviceLink *link = m_frame->Link();
    if (!link || !link->DeviceLinked())
        return;
    const TCardList cards = TableToCardList();
    if (cards.IsEmpty()) {
        ShowInfo(LangText(QStringLiteral("APP_DownloadSucc")));
        return;
    }
    // The whole list is checked before anything is sent; then the safety
    // backup, the clear and the batches.
    m_access->RunCardWipe(
        [&cards](ICmdExecutor &executor, TProgress &progress, const TSafetyBackupPlan &plan) {
            ReplaceDeviceCards(executor, cards, progress, plan);
        },
        "APP_DownloadSucc");
}
