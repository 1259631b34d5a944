/*
 * Builds a dialog that lists cards in an in-memory dataset, shown through a TDataSetModel in a
 * table view. Above the list sit the two master-card values; below it the total count, the
 * selection and delete buttons, and an optional note. SetCardList copies the list and refills the
 * table, and SetMode or SetDeleted choose which controls show. Every row button runs its slot
 * through RunUserAction. Delete asks for confirmation, then walks the table bottom-up. For each
 * ticked row it sends a delete while a door station is linked and then removes the row. Only the
 * table loses rows: FCardList and the shown count stay as they were set.
 */
#include "ui/cards/CardViewForm.h"

#include "i18n/StringTable.h"
#include "operations/CardDialogOps.h"
#include "ui/common/DataSetGrid.h"
#include "ui/common/DataSetModel.h"
#include "ui/common/DeviceAction.h"
#include "util/DataSet.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// These names are used for the fields, the model's columns, the read-only set and every
// FieldByName lookup.
const QString kUserCode = QStringLiteral("UserCode");
const QString kCardNo = QStringLiteral("CardNo");
const QString kSelected = QStringLiteral("Selected");

QLabel *boldLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}
} // namespace

TCardViewForm::TCardViewForm(QWidget *owner, IDeviceLink *link) : TBaseBoxForm(owner), m_link(link)
{
    setObjectName(QStringLiteral("CardViewForm"));
    // Must come before SetupDataSetGrid, which needs m_model.
    BuildTable();
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(BuildMasterCards());

    m_grid = new QTableView(clientArea());
    m_grid->setObjectName(QStringLiteral("Grid_Access"));
    m_grid->setAccessibleName(QStringLiteral("Card List"));
    SetupDataSetGrid(m_grid, m_model);
    // Only the Selected column can be edited in the grid.
    m_model->SetReadOnlyFields({kCardNo, kUserCode});
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);
    layout->addLayout(BuildButtonRow());
    m_note = new QLabel(clientArea());
    m_note->setObjectName(QStringLiteral("Label_CardViewNote"));
    m_note->setWordWrap(true);
    m_note->hide();
    layout->addWidget(m_note);

    setTabOrder(m_grid, m_btnSelAll);
    setTabOrder(m_btnSelAll, m_btnUnSelAll);
    setTabOrder(m_btnUnSelAll, m_btnDelete);
    setTabOrder(m_btnDelete, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());
    setDesignClientSize(QSize(460, 380));
}

TCardViewForm::~TCardViewForm() = default;

void TCardViewForm::SetNote(const QString &note)
{
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

void TCardViewForm::BuildTable()
{
    m_table = new TMySimpleADODataset(this);
    m_table->setObjectName(QStringLiteral("Query_Access"));
    m_table->AddField(kUserCode, TFieldType::WideString, 10, QStringLiteral("User Code"));
    m_table->AddField(kCardNo, TFieldType::WideString, 20, QStringLiteral("Card No."), true);
    m_table->AddField(kSelected, TFieldType::Boolean, 0, QStringLiteral("Selected"));
    m_table->CreateDataSet();
    // The columns show Selected, CardNo and UserCode in that order, which is not the order the
    // fields were added in.
    m_model = new TDataSetModel(m_table, {kSelected, kCardNo, kUserCode}, this);
    m_model->SetCellAlignment(Qt::AlignCenter);
}

QLayout *TCardViewForm::BuildMasterCards()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    m_labelMasterAdd = boldLabel(clientArea(), "Label_MasterCard_Add");
    m_mcardAdd = valueLabel(clientArea(), "Label_MCardAdd");
    m_labelMasterDel = boldLabel(clientArea(), "Label_MasterCard_Delete");
    m_mcardDel = valueLabel(clientArea(), "Label_MCardDel");
    grid->addWidget(m_labelMasterAdd, 0, 0);
    grid->addWidget(m_mcardAdd, 0, 1);
    grid->addWidget(m_labelMasterDel, 1, 0);
    grid->addWidget(m_mcardDel, 1, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

QLayout *TCardViewForm::BuildButtonRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_labelTotal = boldLabel(clientArea(), "Label_TotalCardCount");
    m_cardCount = valueLabel(clientArea(), "Label_CardCount");
    row->addWidget(m_labelTotal);
    row->addWidget(m_cardCount);
    row->addStretch(1);
    const auto button = [this, row](const char *name, void (TCardViewForm::*slot)()) {
        auto *b = new QPushButton(clientArea());
        b->setObjectName(QString::fromLatin1(name));
        // Without auto-default these buttons cannot be pressed by Enter.
        b->setAutoDefault(false);
        b->setMinimumSize(90, 28);
        connect(b, &QPushButton::clicked, this,
                [this, slot] { RunUserAction([&] { (this->*slot)(); }); });
        row->addWidget(b);
        return b;
    };
    m_btnSelAll = button("Btn_SelAll", &TCardViewForm::Btn_SelAllClick);
    m_btnUnSelAll = button("Btn_UnSelAll", &TCardViewForm::Btn_UnSelAllClick);
    m_btnDelete = button("Btn_Delete", &TCardViewForm::Btn_DeleteClick);
    return row;
}

void TCardViewForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    for (QLabel *label : {m_labelMasterAdd, m_labelMasterDel, m_labelTotal})
        label->setText(LangText(label->objectName()));
    for (QPushButton *b : {m_btnDelete, m_btnSelAll, m_btnUnSelAll})
        b->setText(LangText(b->objectName()));
    m_table->FieldByName(kUserCode).SetDisplayLabel(LangText(QStringLiteral("Field_UserCode")));
    m_table->FieldByName(kCardNo).SetDisplayLabel(LangText(QStringLiteral("Field_CardNo")));
    m_table->FieldByName(kSelected).SetDisplayLabel(LangText(QStringLiteral("Field_Selected")));
    FitColumnsToHeadings(m_grid->horizontalHeader(), {80, 160});
    // On a language change the Close caption is set again in the new language.
    if (m_okIsClose)
        Btn_OK()->setText(LangText(QStringLiteral("APP_Close")));
    setWindowTitle(LangText(QStringLiteral("Title_CardView")));
}

void TCardViewForm::SetCardList(const TCardList &cards)
{
    FCardList = cards;
    // Taken from the list, not the table, so deleting rows does not change it.
    m_cardCount->setText(QString::number(cards.Count()));
    // Display updates stay off while the rows are filled. The guard moves to the first record and
    // turns them back on even if an insert throws.
    m_table->DisableControls();
    const auto resume = qScopeGuard([this] {
        m_table->First();
        m_table->EnableControls();
    });
    // Close followed by CreateDataSet empties the table before the refill.
    m_table->Close();
    m_table->CreateDataSet();
    for (qsizetype i = 0; i < cards.Count(); ++i) {
        m_table->Insert();
        m_table->FieldByName(kCardNo).SetAsString(cards.Strings(i));
        m_table->FieldByName(kUserCode).SetAsString(cards.Objects(i).UserCode());
        m_table->FieldByName(kSelected).SetAsBoolean(false);
        m_table->Post();
    }
}

void TCardViewForm::SetDeleted(bool deleted)
{
    FDeleted = deleted;
    for (QPushButton *b : {m_btnDelete, m_btnSelAll, m_btnUnSelAll})
        b->setVisible(deleted);
    // The Selected column is hidden whenever selection is off.
    m_grid->setColumnHidden(m_model->ColumnOf(kSelected), !deleted);
}

void TCardViewForm::SetMasterCards(const QString &mcardAdd, const QString &mcardDel)
{
    m_mcardAdd->setText(mcardAdd);
    m_mcardDel->setText(mcardDel);
}

void TCardViewForm::SetMode(TCardViewMode mode)
{
    SetDeleted(mode == TCardViewMode::Delete);
    // View and Delete end with one "Close" button where Cancel stood.
    m_okIsClose = mode != TCardViewMode::Download;
    Btn_Cancel()->setVisible(!m_okIsClose);
    Btn_OK()->setText(
        LangText(m_okIsClose ? QStringLiteral("APP_Close") : QStringLiteral("Btn_OK")));
}

void TCardViewForm::showEvent(QShowEvent *event)
{
    TBaseBoxForm::showEvent(event);
    raise(); // FormActivate: the dialog comes to the front
}

void TCardViewForm::Btn_OKClick()
{
    // Only accepts the dialog. In Download mode the opener reads that result as the restore
    // confirmation.
    accept();
}

void TCardViewForm::SelectAll(bool selected)
{
    m_table->DisableControls();
    const auto resume = qScopeGuard([this] {
        m_table->First();
        m_table->EnableControls();
    });
    TField &field = m_table->FieldByName(kSelected);
    // Each row is edited and posted separately; the scope guard returns to the first row
    // afterwards.
    for (m_table->First(); !m_table->Eof(); m_table->Next()) {
        m_table->Edit();
        field.SetAsBoolean(selected);
        m_table->Post();
    }
}

void TCardViewForm::Btn_DeleteClick()
{
    if (!AskConfirm(LangText(QStringLiteral("APP_ConfirmDeleteCards"))))
        return;
    bool deleted = false;
    ICmdExecutor *executor = m_link ? m_link->CmdExecutor() : nullptr;
    bool done = false;
    // The command path is taken only when the link exists, a device is linked and an executor is
    // present.
    if (m_link && m_link->DeviceLinked() && executor) {
        done = RunDeviceAction(m_link, TLinkCheck::None, [&](ICmdExecutor &bus) {
            deleted = DeleteSelectedRows(&bus);
            return QString();
        });
    } else {
        // No door station: the rows go without a command.
        done = RunUserAction([&] { deleted = DeleteSelectedRows(nullptr); });
    }
    if (!done)
        return; // the failure's box has been shown; the remaining rows stay
    // After a complete run, false means no row was ticked, and the user is told so instead of
    // "deleted".
    ShowInfo(LangText(deleted ? QStringLiteral("APP_DeleteComplete")
                              : QStringLiteral("APP_NoSelectedCard")));
}

bool TCardViewForm::DeleteSelectedRows(ICmdExecutor *executor)
{
    TMySimpleADODataset &table = *m_table;
    table.DisableControls();
    const auto resume = qScopeGuard([&table] {
        table.First();
        table.EnableControls();
    });
    bool deleted = false;
    // From the bottom up, so every selected row is visited once.
    for (int recNo = table.RecordCount(); recNo >= 1; --recNo) {
        table.SetRecNo(recNo);
        if (!table.FieldByName(kSelected).AsBoolean())
            continue;
        // The command goes first: if it throws, this row and every row above it stay, while the
        // rows below are already gone.
        DeleteCardFromDevice(executor, table.FieldByName(kCardNo).AsString());
        table.Delete();
        deleted = true;
    }
    return deleted;
}

void TCardViewForm::DeleteCardFromDevice(ICmdExecutor *executor, const QString &cardNo)
{
    // With no executor or no linked device, nothing is sent.
    if (!executor || !m_link || !m_link->DeviceLinked())
        return; // the caller still removes the row
    try {
        SendCardDelete(*executor, cardNo);
    } catch (const TAppError &e) {
        // Name the card that failed: the rows above it stay listed.
        throw TextError(QStringLiteral("%1\n%2 %3")
                            .arg(e.text(), LangText(QStringLiteral("Label_CardNo")), cardNo));
    }
}
