// The card list editor's controls, their texts and the grid's keyboard.
#include "ui/workspace/AccessFilePage.h"

#include "i18n/StringTable.h"
#include "operations/CardScan.h"
#include "ui/common/DataSetGrid.h"
#include "ui/common/DataSetModel.h"
#include "ui/workspace/ParamControls.h"
#include "util/DataSet.h"
#include "util/UserAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kCardNo = QStringLiteral("CardNo");
const QString kUserCode = QStringLiteral("UserCode");

// The scan poll of the editor runs more often than that of the dialogs.
constexpr int kEditorScanInterval = 100;

// Builds the 33 codes "00" to "32" as two zero-padded digits (5 gives "05"); the grid's user code
// editor and the quick input box both use this list, so both offer the same choices.
QStringList userCodes()
{
    QStringList codes;
    for (int i = 0; i <= 32; ++i)
        codes << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return codes;
}

// The user code cell is edited with a fixed list "00" to "32".
class TCardGridDelegate : public TFieldEditDelegate {
public:
    // userCodeColumn is the model's column index of the user code field, taken from the model once
    // it exists.
    TCardGridDelegate(QTableView *view, int userCodeColumn)
        : TFieldEditDelegate(view), m_userCodeColumn(userCodeColumn)
    {
    }
    // Only the user code column gets the fixed drop-down; every other column keeps the editor of
    // the base delegate.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        if (index.column() != m_userCodeColumn)
            return TFieldEditDelegate::createEditor(parent, option, index);
        auto *box = new QComboBox(parent);
        box->addItems(userCodes());
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The editor's type, not the column, picks the path; with a non-editable box, a stored
        // text missing from the list leaves the box on its current item, the first one for a new
        // box.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            box->setCurrentText(index.data(Qt::EditRole).toString());
        else
            TFieldEditDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // The chosen text goes to the model in edit role, so the table receives the same two-digit
        // string the list shows.
        if (auto *box = qobject_cast<QComboBox *>(editor))
            model->setData(index, box->currentText(), Qt::EditRole);
        else
            TFieldEditDelegate::setModelData(editor, model, index);
    }

private:
    int m_userCodeColumn;
};
} // namespace

// The order of the build steps matters: the table must exist before the model that wraps it, and
// the model before the grid, which is set up with it and asks it for the user code column.
TAccessFilePage::TAccessFilePage(TDefDeviceWorkFrame *frame, TAccessPage *access)
    : m_frame(frame), m_access(access)
{
    setObjectName(QStringLiteral("AccessPager_File"));
    buildTable();
    // The card number is column 0 and the user code column 1; the header sizing and the delegate
    // rely on this order.
    m_model = new TDataSetModel(m_table, {kCardNo, kUserCode}, this);
    m_model->SetCellAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addLayout(buildFileRow());
    // Counts the buttons of the two file rows (ten), so the tab chain can put the three buttons of
    // the quick input column after the grid and the input fields.
    const qsizetype fileRowButtons = m_buttons.size();
    layout->addWidget(buildCardList(), 1);

    // Only created here; ticking the scan box starts it, after the reader's buffer has been
    // emptied.
    m_scanTimer = new QTimer(this);
    m_scanTimer->setObjectName(QStringLiteral("ScanTimer"));
    m_scanTimer->setInterval(kEditorScanInterval);
    connect(m_scanTimer, &QTimer::timeout, this, [this] { ScanTimerTimer(); });

    // Visual order: the file buttons, the grid, then the quick input column.
    QWidget *previous = m_buttons.constFirst();
    // Each call links the previous widget to the next and then advances, so the calls below set
    // the whole tab chain in the order they are made.
    const auto chain = [&previous](QWidget *next) {
        setTabOrder(previous, next);
        previous = next;
    };
    for (qsizetype i = 1; i < fileRowButtons; ++i)
        chain(m_buttons.at(i));
    chain(m_grid);
    chain(m_quickUserCode);
    chain(m_quickCardNo);
    for (qsizetype i = fileRowButtons; i < m_buttons.size(); ++i)
        chain(m_buttons.at(i));
    chain(m_scan);

    // The page starts with an empty, unnamed table; the change flag keeps its false default.
    ResetAccessFile();
}

TAccessFilePage::~TAccessFilePage() = default;

// The design text is only the caption until the language is applied; the object name is the key
// the caption table looks up. The order of the calls fixes the buttons' order in m_buttons, which
// Button() searches and the tab chain walks by index.
QPushButton *TAccessFilePage::addButton(QWidget *parent, const char *name, const char *design,
                                        void (TAccessFilePage::*click)())
{
    auto *button = new QPushButton(QString::fromLatin1(design), parent);
    button->setObjectName(QString::fromLatin1(name));
    m_captions.AddByName(button);
    connect(button, &QPushButton::clicked, this,
            [this, click] { RunUserAction([this, click] { (this->*click)(); }); });
    m_buttons.append(button);
    return button;
}

// A linear search by object name; nullptr when no button has that name.
QPushButton *TAccessFilePage::Button(const char *objectName) const
{
    for (QPushButton *b : m_buttons) {
        if (b->objectName() == QLatin1String(objectName))
            return b;
    }
    return nullptr;
}

QLayout *TAccessFilePage::buildFileRow()
{
    auto *outer = new QVBoxLayout;
    outer->setSpacing(8);
    auto *nameRow = new QHBoxLayout;
    // The English text is replaced by the caption of the current language when ApplyLanguage runs.
    auto *caption = new QLabel(QStringLiteral("Current File Name:"), this);
    caption->setObjectName(QStringLiteral("Label_PCurrFileName"));
    m_captions.AddByName(caption);
    m_currentFile = new QLabel(this);
    m_currentFile->setObjectName(QStringLiteral("Label_CurrentAccessFile"));
    m_currentFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    nameRow->addWidget(caption);
    nameRow->addWidget(m_currentFile, 1);
    outer->addLayout(nameRow);

    // The file commands, then what fills the list and what sends it; two
    // rows, so that longer captions of other languages still fit.
    auto *files = new QHBoxLayout;
    files->setSpacing(6);
    files->addWidget(
        addButton(this, "Btn_NewAccessFile", "New", &TAccessFilePage::Btn_NewAccessFileClick));
    files->addWidget(
        addButton(this, "Btn_OpenAccessFile", "Open", &TAccessFilePage::Btn_OpenAccessFileClick));
    files->addWidget(
        addButton(this, "Btn_SaveAccessFile", "Save", &TAccessFilePage::Btn_SaveAccessFileClick));
    files->addWidget(addButton(this, "Btn_SaveAsAccessFile", "Save As",
                               &TAccessFilePage::Btn_SaveAsAccessFileClick));
    files->addSpacing(18);
    files->addWidget(
        addButton(this, "Btn_ImportCsv", "Import CSV...", &TAccessFilePage::Btn_ImportCsvClick));
    files->addWidget(
        addButton(this, "Btn_ExportCsv", "Export CSV...", &TAccessFilePage::Btn_ExportCsvClick));
    files->addStretch(1);
    outer->addLayout(files);
    auto *fill = new QHBoxLayout;
    fill->setSpacing(6);
    fill->addWidget(addButton(this, "Btn_Importfromdevice", "Append From Device",
                              &TAccessFilePage::Btn_ImportfromdeviceClick));
    fill->addWidget(addButton(this, "Btn_ImportfromFile", "Append From File",
                              &TAccessFilePage::Btn_ImportfromFileClick));
    fill->addWidget(addButton(this, "Btn_BatchAddCard", "Batch Add...",
                              &TAccessFilePage::Btn_BatchAddCardClick));
    fill->addSpacing(18);
    fill->addWidget(addButton(this, "Btn_DownloadFile", "Download To Device",
                              &TAccessFilePage::Btn_DownloadFileClick));
    fill->addStretch(1);
    outer->addLayout(fill);
    return outer;
}

QWidget *TAccessFilePage::buildCardList()
{
    m_cardList = new QGroupBox(QStringLiteral("Card List"), this);
    m_cardList->setObjectName(QStringLiteral("GB_CardList"));
    // The group box's caption key differs from its object name, so it is added with an explicit
    // key.
    m_captions.Add(m_cardList, QStringLiteral("Label_GB_CardList"));
    auto *row = new QHBoxLayout(m_cardList);
    row->setSpacing(14);

    m_grid = new QTableView(m_cardList);
    m_grid->setObjectName(QStringLiteral("Grid_Access"));
    m_grid->setAccessibleName(QStringLiteral("Card List"));
    SetupDataSetGrid(m_grid, m_model);
    // setItemDelegate neither takes ownership of the old delegate nor deletes it, so the grid's
    // default delegate is deleted by hand once it has been replaced.
    QAbstractItemDelegate *plain = m_grid->itemDelegate();
    m_grid->setItemDelegate(new TCardGridDelegate(m_grid, m_model->ColumnOf(kUserCode)));
    delete plain;
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    // Column 0 holds the card number; the user code column stretches as the last section.
    header->resizeSection(0, 160);
    // Key presses reach the view itself, but mouse presses reach its viewport, so both are
    // filtered.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connectGrid();
    row->addWidget(m_grid, 1);
    row->addLayout(buildQuickInput(m_cardList));
    return m_cardList;
}

QLayout *TAccessFilePage::buildQuickInput(QWidget *parent)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *count = new QHBoxLayout;
    auto *countCaption = new QLabel(QStringLiteral("Total Card Count:"), parent);
    countCaption->setObjectName(QStringLiteral("Label_PTotalCardCount"));
    m_captions.AddByName(countCaption);
    m_cardCount = new QLabel(QStringLiteral("0"), parent);
    m_cardCount->setObjectName(QStringLiteral("Label_CardCount"));
    QFont bold = m_cardCount->font();
    bold.setBold(true);
    m_cardCount->setFont(bold);
    count->addWidget(countCaption);
    count->addWidget(m_cardCount, 1);
    column->addLayout(count);

    auto *quick = new QLabel(QStringLiteral("Quick Scan Input"), parent);
    quick->setObjectName(QStringLiteral("Label_PQuickScanInput"));
    quick->setFont(bold);
    m_captions.AddByName(quick);
    column->addWidget(quick);

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    auto *codeCaption = new QLabel(QStringLiteral("User Code"), parent);
    codeCaption->setObjectName(QStringLiteral("Label_PUserCode"));
    m_captions.AddByName(codeCaption);
    m_quickUserCode = new QComboBox(parent);
    m_quickUserCode->setObjectName(QStringLiteral("CB_QuickUserCode"));
    m_quickUserCode->addItems(userCodes());
    // Besides giving the field its label, the buddy link is what ApplyLanguage uses to copy the
    // label's text into the field's accessible name.
    codeCaption->setBuddy(m_quickUserCode);
    auto *cardCaption = new QLabel(QStringLiteral("Card No."), parent);
    cardCaption->setObjectName(QStringLiteral("Label_PCardNo"));
    m_captions.AddByName(cardCaption);
    m_quickCardNo = new QLineEdit(parent);
    m_quickCardNo->setObjectName(QStringLiteral("Edit_QuickCardNo"));
    // Filtered so that Enter adds the typed card number.
    m_quickCardNo->installEventFilter(this);
    cardCaption->setBuddy(m_quickCardNo);
    fields->addWidget(codeCaption, 0, 0);
    fields->addWidget(m_quickUserCode, 0, 1);
    fields->addWidget(cardCaption, 1, 0);
    fields->addWidget(m_quickCardNo, 1, 1);
    column->addLayout(fields);

    column->addWidget(
        addButton(parent, "Btn_AccessFileAdd", "Add", &TAccessFilePage::Btn_AccessFileAddClick));
    column->addWidget(addButton(parent, "Btn_AccessFileDelete", "Delete",
                                &TAccessFilePage::Btn_AccessFileDeleteClick));
    column->addWidget(addButton(parent, "Btn_ClearFileCard", "Clear All",
                                &TAccessFilePage::Btn_ClearFileCardClick));

    m_scan = new QCheckBox(QStringLiteral("Scan From Device"), parent);
    m_scan->setObjectName(QStringLiteral("Chk_ScanFromDevice"));
    m_captions.Add(m_scan, QStringLiteral("Label_Chk_ScanFromDevice"));
    // clicked is emitted only on the user's own clicks, not on setChecked, so the scan code can
    // untick the box without running this handler again.
    connect(m_scan, &QCheckBox::clicked, this,
            [this] { RunUserAction([this] { Chk_ScanFromDeviceClick(); }); });
    column->addWidget(m_scan);
    column->addStretch(1);
    return column;
}

void TAccessFilePage::ApplyLanguage()
{
    m_captions.Apply();
    m_table->FieldByName(kUserCode).SetDisplayLabel(
        LangText(QStringLiteral("Field_Query_AccessUserCode")));
    m_table->FieldByName(kCardNo).SetDisplayLabel(
        LangText(QStringLiteral("Field_Query_AccessCardNo")));
    m_grid->setAccessibleName(m_cardList->title());
    // Covers every label with a buddy, at present the captions of the user code and card number
    // fields.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->buddy())
            label->buddy()->setAccessibleName(label->text());
    }
    // Only a label marked unnamed is retranslated; a label that shows a path keeps its text.
    if (FCurrAccessFile.isEmpty() && m_currentFile->property("unnamed").toBool())
        m_currentFile->setText(LangText(QStringLiteral("APP_UnNamed")));
}

// The property records whether the label shows the unnamed text, so that ApplyLanguage knows it
// may replace it.
void TAccessFilePage::setCurrentFileLabel(const QString &text)
{
    // An unnamed list follows the language; a path stays as it is.
    m_currentFile->setProperty("unnamed", text.isEmpty());
    m_currentFile->setText(text.isEmpty() ? LangText(QStringLiteral("APP_UnNamed")) : text);
}

// The grid posts a new row when the user moves to another row, as the table
// posts it when its current row moves; a refused post keeps the grid there.
void TAccessFilePage::connectGrid()
{
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // A row change that the table itself caused already matches the model's current
                // row and is ignored.
                if (!current.isValid() || current.row() == m_model->CurrentRow())
                    return;
                // A refused post keeps the table on the row being typed; the grid is sent back
                // after the current signal has finished, because changing the current index inside
                // its own handler would start the selection change again. For example, a new row 5
                // with a duplicate card number and a click on row 2 returns the grid to row 5.
                if (!m_model->SetCurrentRow(current.row()) && previous.isValid())
                    QTimer::singleShot(0, m_grid,
                                       [this, previous] { m_grid->setCurrentIndex(previous); });
            });
}

bool TAccessFilePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_quickCardNo && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Enter adds the card; returning true stops the key from reaching the field.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            RunUserAction([this] { QuickScanInput(); });
            return true;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keys that gridKey does not claim go on to the grid's own handling.
        if (gridKey(key->key(), key->modifiers()))
            return true;
    } else if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        // A click below the rows ends the row being typed (Grid_AccessViewMouseDown).
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // An invalid index means the click landed on the empty area below the last row.
        if (!m_grid->indexAt(mouse->position().toPoint()).isValid() &&
            m_table->State() != TDataSetState::Browse)
            RunUserAction([this] { m_table->Post(); });
    }
    return QWidget::eventFilter(watched, event);
}

// The grid's own keys: Insert adds a row, Down on the last row appends one,
// Ctrl+Delete deletes the current row without a question, Escape drops a new
// row, Enter on the last cell of a new row posts it.
bool TAccessFilePage::gridKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool plain = modifiers == Qt::NoModifier;
    // With no current index the row is -1, so on an empty grid (row count 0) a plain Down also
    // adds a row.
    const int row = m_grid->currentIndex().row();
    // Read before any action runs, so that the checks below see the state the key was pressed in.
    const bool inserting = m_table->State() == TDataSetState::Insert;
    if (key == Qt::Key_Insert && plain) {
        RunUserAction([this] { Btn_AccessFileAddClick(); });
        return true;
    }
    if (key == Qt::Key_Down && plain && row == m_model->rowCount() - 1) {
        RunUserAction([this] { Btn_AccessFileAddClick(); });
        return true;
    }
    if (key == Qt::Key_Delete && modifiers == Qt::ControlModifier) {
        RunUserAction([this] {
            followGridRow();
            // An empty table with no new row has nothing to delete; an unposted new row can still
            // be deleted.
            if (!m_table->IsEmpty() || m_table->State() == TDataSetState::Insert)
                m_table->Delete();
        });
        return true;
    }
    // Escape is only claimed while a new row is being typed; otherwise the grid handles it, for
    // example to close an open cell editor.
    if (key == Qt::Key_Escape && plain && inserting) {
        m_table->Cancel();
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // The last column is the user code column; Enter on any other cell of a new row is left to the
    // grid.
    if (enter && plain && inserting &&
        m_grid->currentIndex().column() == m_model->columnCount() - 1) {
        RunUserAction([this] { m_table->Post(); });
        return true;
    }
    return false;
}
