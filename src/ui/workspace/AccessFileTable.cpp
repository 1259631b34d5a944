// The card list editor's table: its columns, the rules its events enforce,
// bulk loading and merging, and the row buttons and quick input.
#include "ui/workspace/AccessFilePage.h"

#include "i18n/StringTable.h"
#include "operations/CardRules.h"
#include "ui/common/DataSetModel.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DataSet.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>

namespace {
const QString kCardNo = QStringLiteral("CardNo");
const QString kUserCode = QStringLiteral("UserCode");
const QString kCardOwner = QStringLiteral("CardOwner");
// Names of card owners travel with the cards; the grid does not show them.
constexpr int kCardOwnerSize = 200;
} // namespace

void TAccessFilePage::buildTable()
{
    m_table = new TMySimpleADODataset(this);
    m_table->setObjectName(QStringLiteral("Query_Access"));
    m_table->AddField(kUserCode, TFieldType::WideString, 10, QStringLiteral("User Code"));
    m_table->AddField(kCardNo, TFieldType::WideString, 20, QStringLiteral("Card No."), true);
    m_table->AddField(kCardOwner, TFieldType::WideString, kCardOwnerSize);
    bindTableEvents();
}

void TAccessFilePage::bindTableEvents()
{
    m_table->AfterOpen = [this](TMySimpleADODataset &) { showCount(); };
    m_table->BeforeInsert = [this](TMySimpleADODataset &) { Query_AccessBeforeInsert(); };
    m_table->OnNewRecord = [](TMySimpleADODataset &table) {
        table.FieldByName(kUserCode).SetAsString(QStringLiteral("00"));
    };
    m_table->FieldByName(kCardNo).OnChange = [this](TField &) { Query_AccessCardNoChange(); };
    m_table->AfterEdit = [this](TMySimpleADODataset &table) {
        FSaveCardNo = table.FieldByName(kCardNo).AsString();
    };
    m_table->BeforePost = [this](TMySimpleADODataset &) { Query_AccessBeforePost(); };
    m_table->AfterPost = [this](TMySimpleADODataset &) {
        if (FLoadingAccess)
            return;
        showCount();
        FAccessFileChange = true;
    };
    m_table->AfterDelete = [this](TMySimpleADODataset &) {
        if (FLoadingAccess)
            return;
        FAccessFileChange = true;
        showCount();
    };
}

void TAccessFilePage::showCount()
{
    m_cardCount->setText(QString::number(m_table->RecordCount()));
}

// The limit holds for every row added, by the user or by a bulk load.
void TAccessFilePage::Query_AccessBeforeInsert()
{
    if (m_table->RecordCount() >= MaxCardCount)
        ShowErrorAbort(LangText(QStringLiteral("APP_MaxCardError")));
}

// Typed or scanned numbers with more than 8 characters keep their last 8.
void TAccessFilePage::Query_AccessCardNoChange()
{
    TField &field = m_table->FieldByName(kCardNo);
    const QString text = field.AsString();
    if (text.size() > 8)
        field.SetAsString(text.right(8));
}

void TAccessFilePage::Query_AccessBeforePost()
{
    if (FLoadingAccess)
        return;
    const QString cardNo = m_table->FieldByName(kCardNo).AsString();
    if (m_table->State() == TDataSetState::Edit && cardNo == FSaveCardNo) {
        checkCardNo(cardNo);
        return;
    }
    // The row being posted holds its old number (or none) among the stored
    // rows, so only another row can match.
    if (m_table->UnderFindRecord(kCardNo, cardNo)) {
        ShowError(LangText(QStringLiteral("APP_AlreadyExistsCardNo")));
        focusCardNoCell();
        throw SilentAbort();
    }
    checkCardNo(cardNo);
}

// A card equal to a master card ends the user's action; after any other
// fault the row stays as typed.
void TAccessFilePage::checkCardNo(const QString &cardNo)
{
    const TDevice_KSV50 &device = m_frame->Device();
    const TCardNoProblem problem = CheckCardNo(cardNo, device.MCard_Add(), device.MCard_Del());
    if (problem.IsValid())
        return;
    if (problem.EndsAction)
        ShowErrorAbort(LangText(problem.Key));
    ShowError(LangText(problem.Key));
    throw SilentAbort();
}

void TAccessFilePage::focusCardNoCell()
{
    const int row = m_table->RecNo() - 1;
    const int column = m_model->ColumnOf(kCardNo);
    m_grid->setFocus();
    // After the cell editor that posted has closed.
    QTimer::singleShot(0, m_grid, [this, row, column] {
        const QModelIndex cell = m_model->index(row, column);
        if (!cell.isValid())
            return;
        m_grid->setCurrentIndex(cell);
        m_grid->edit(cell);
        if (auto *editor = qobject_cast<QLineEdit *>(m_grid->indexWidget(cell)))
            editor->selectAll();
    });
}

void TAccessFilePage::ResetAccessFile()
{
    if (m_table->Active())
        m_table->Close();
    m_table->CreateDataSet();
    FCurrAccessFile.clear();
    FSaveCardNo.clear();
    setCurrentFileLabel({});
}

TCardList TAccessFilePage::TableToCardList()
{
    // Moving to the first row ends a pending row (posted through its checks,
    // or dropped when untouched).
    m_table->First();
    const int code = m_table->FieldByName(kUserCode).Index();
    const int card = m_table->FieldByName(kCardNo).Index();
    const int owner = m_table->FieldByName(kCardOwner).Index();
    TCardList list;
    for (int r = 0; r < m_table->RecordCount(); ++r) {
        const auto text = [&](int field) { return m_table->ValueAt(r, field).toString(); };
        list.Add(TCardItem(text(card), text(code), text(owner)));
    }
    return list;
}

void TAccessFilePage::appendRow(const QString &cardNo, const QString &userCode,
                                const QString &owner)
{
    m_table->Insert();
    m_table->FieldByName(kCardNo).SetAsString(cardNo);
    m_table->FieldByName(kUserCode).SetAsString(userCode);
    m_table->FieldByName(kCardOwner).SetAsString(owner);
    m_table->Post();
}

void TAccessFilePage::checkFitsTable(const TCardList &cards) const
{
    const int sizes[] = {m_table->FieldByName(kCardNo).Size(),
                         m_table->FieldByName(kUserCode).Size(), kCardOwnerSize};
    for (qsizetype i = 0; i < cards.Count(); ++i) {
        const TCardItem &c = cards.Objects(i);
        if (c.CardNo().size() > sizes[0] || c.UserCode().size() > sizes[1] ||
            c.CardOwner().size() > sizes[2])
            throw TextError(
                QStringLiteral("Card %1 (\"%2\"): a card number holds at most %3 characters, a "
                               "user code %4, an owner's name %5")
                    .arg(i + 1)
                    .arg(c.CardNo().left(40))
                    .arg(sizes[0])
                    .arg(sizes[1])
                    .arg(sizes[2]));
    }
}

int TAccessFilePage::mergeCards(const TCardList &cards)
{
    FLoadingAccess = true;
    m_table->DisableControls();
    const auto restore = qScopeGuard([this] {
        m_table->EnableControls();
        FLoadingAccess = false;
        showCount();
    });
    int added = 0;
    for (const TCardList::Entry &entry : cards) {
        if (m_table->RecordCount() >= MaxCardCount)
            break;
        // Numbers repeated within the list are added once.
        if (m_table->Locate(kCardNo, entry.Item.CardNo()))
            continue;
        appendRow(entry.Item.CardNo(), entry.Item.UserCode(), entry.Item.CardOwner());
        ++added;
    }
    return added;
}

// Rows added by an append or the batch fill are changes not yet saved; an
// append that added nothing leaves the flag as it was.
void TAccessFilePage::finishAppend(int added)
{
    showCount();
    if (added > 0)
        FAccessFileChange = true;
}

void TAccessFilePage::Btn_AccessFileAddClick()
{
    m_table->Insert();
    const QModelIndex cell = m_model->index(m_table->RecNo() - 1, m_model->ColumnOf(kCardNo));
    m_grid->setCurrentIndex(cell);
    m_grid->setFocus();
}

// The row the grid shows as current becomes the table's current row.
void TAccessFilePage::followGridRow()
{
    const QModelIndex current = m_grid->currentIndex();
    if (current.isValid() && m_table->State() == TDataSetState::Browse)
        m_model->SetCurrentRow(current.row());
}

void TAccessFilePage::Btn_AccessFileDeleteClick()
{
    if (m_table->State() == TDataSetState::Insert) {
        m_table->Cancel();
        return;
    }
    followGridRow();
    if (m_table->IsEmpty() || !AskConfirm(LangText(QStringLiteral("APP_ConfirmDeleteCard"))))
        return;
    m_table->Delete();
}

void TAccessFilePage::Btn_ClearFileCardClick()
{
    if (m_table->IsEmpty() || !AskConfirm(LangText(QStringLiteral("APP_ConfirmClearCards"))))
        return;
    m_table->Cancel(); // a row being typed goes with the others
    m_table->DisableControls();
    const auto restore = qScopeGuard([this] { m_table->EnableControls(); });
    while (!m_table->IsEmpty()) {
        m_table->First();
        m_table->Delete();
    }
}

void TAccessFilePage::QuickScanInput()
{
    const auto focus = qScopeGuard([this] { m_quickCardNo->setFocus(); });
    QString cardNo = m_quickCardNo->text().trimmed();
    if (cardNo.size() > 8)
        cardNo = cardNo.right(8);
    if (cardNo.isEmpty())
        return;
    checkCardNo(cardNo);
    if (m_table->Locate(kCardNo, cardNo)) {
        ShowError(LangText(QStringLiteral("APP_AlreadyExistsCardNo")));
        return;
    }
    m_table->Insert();
    m_table->FieldByName(kCardNo).SetAsString(cardNo);
    m_table->FieldByName(kUserCode).SetAsString(m_quickUserCode->currentText());
    m_table->Post();
    m_quickCardNo->clear();
}
