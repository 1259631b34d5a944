/*
 * Supplies the grid editing: the delegate filters key events on the view and on its editors,
 * commits a cell on Enter and moves to the next editable cell only when the model took the value.
 * SetupDataSetGrid binds a view to its model with that delegate and keeps the view's current cell
 * on the table's current row, and FitColumnsToHeadings widens the leading columns.
 */
#include "ui/common/DataSetGrid.h"

#include "ui/common/DataSetModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>

TFieldEditDelegate::TFieldEditDelegate(QTableView *view) : QStyledItemDelegate(view), m_view(view)
{
    // The filter on the view itself catches Enter when no editor is open; editors receive the
    // filter from the base class.
    view->installEventFilter(this);
}

QWidget *TFieldEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    const auto *model = qobject_cast<const TDataSetModel *>(index.model());
    const TField *field = model ? model->FieldAt(index.column()) : nullptr;
    if (auto *edit = qobject_cast<QLineEdit *>(editor); edit && field && field->IsText())
        edit->setMaxLength(field->Size()); // typing beyond the column is refused at the cell
    return editor;
}

QModelIndex TFieldEditDelegate::NextEditableCell(const QModelIndex &current)
{
    const QAbstractItemModel *model = current.model();
    if (!model)
        return {};
    const int rows = model->rowCount();
    const int columns = model->columnCount();
    // Cells are scanned in reading order by linear position: with 3 columns, starting from row 1,
    // column 2 gives 6, which is row 2, column 0; passing the last cell yields an invalid index.
    for (int i = current.row() * columns + current.column() + 1; i < rows * columns; ++i) {
        const QModelIndex next = model->index(i / columns, i % columns);
        if (next.flags() & Qt::ItemIsEditable)
            return next;
    }
    return {};
}

// Whether the cell now holds what was typed (trailing blanks are not kept).
bool TFieldEditDelegate::Taken(const QModelIndex &cell, QString typed)
{
    // Typed "AB  " is compared as "AB", since the stored text has no trailing blanks.
    while (!typed.isEmpty() && typed.back() == u' ')
        typed.chop(1);
    return cell.data(Qt::EditRole).toString() == typed;
}

void TFieldEditDelegate::MoveOn()
{
    // On the last editable cell there is no next one and the current cell stays.
    const QModelIndex next = NextEditableCell(m_view->currentIndex());
    if (!next.isValid())
        return;
    m_view->setCurrentIndex(next);
    m_view->edit(next);
}

bool TFieldEditDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Only a bare Enter is handled; Enter with Shift or Ctrl falls through to the default
        // handling.
        if (enter && key->modifiers() == Qt::NoModifier) {
            if (object == m_view) {
                // Not editing: Enter only moves on.
                MoveOn();
                return true;
            }
            if (auto *editor = qobject_cast<QLineEdit *>(object)) {
                // Read before the commit, so it still names the edited cell.
                const QModelIndex cell = m_view->currentIndex();
                const QString typed = editor->text();
                // commitData makes the view write the text to the model; NoHint stops the view
                // from moving by itself, so MoveOn alone decides where to go.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
                // A refused value (its error box shown) keeps the cell where it is.
                if (Taken(cell, typed))
                    MoveOn();
                return true;
            }
        }
    }
    // The view itself is no editor: the base class would take its Tab key
    // (so that Tab never left the grid) and close it as an editor.
    if (object == m_view)
        return false;
    // For an editor the base class keeps its Tab, Escape and focus-out handling.
    return QStyledItemDelegate::eventFilter(object, event);
}

void SetupDataSetGrid(QTableView *view, TDataSetModel *model)
{
    view->setModel(model);
    view->setItemDelegate(new TFieldEditDelegate(view));
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setTabKeyNavigation(false); // Tab leaves the grid, arrows move inside it
    view->verticalHeader()->hide();
    // Row height follows the font, ten pixels above the line height.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 10);
    view->horizontalHeader()->setHighlightSections(false);
    QObject::connect(model, &TDataSetModel::currentRowChanged, view, [view, model](int row) {
        // A move to no row, or to the row already current, leaves the view alone.
        if (row < 0 || view->currentIndex().row() == row)
            return;
        // The column is kept across the move; with no current cell, column 0 is used.
        const int column = qMax(0, view->currentIndex().column());
        view->setCurrentIndex(model->index(row, column));
    });
}

void FitColumnsToHeadings(QHeaderView *header, std::initializer_list<int> designWidths)
{
    int c = 0;
    for (int width : designWidths) {
        // Each listed width is a floor: a design width of 80 whose heading needs 95 becomes 95;
        // columns past the list keep their width.
        header->resizeSection(c, std::max(width, header->sectionSizeHint(c)));
        ++c;
    }
}
