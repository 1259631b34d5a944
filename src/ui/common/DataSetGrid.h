#pragma once
#include <QStyledItemDelegate>

#include <initializer_list>

class QHeaderView;
class QTableView;
class TDataSetModel;

// Cell editing for grids over a TDataSetModel: a text cell's editor takes no
// more characters than its column holds, and Enter commits the cell and moves
// on to the next cell that can be edited (the next row's first one after the
// last column), opening it for editing. Enter on a cell that is not being
// edited moves on the same way.
class TFieldEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TFieldEditDelegate(QTableView *view);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    bool eventFilter(QObject *object, QEvent *event) override;

    // The cell after current in reading order that can be edited; invalid
    // when there is none.
    static QModelIndex NextEditableCell(const QModelIndex &current);

private:
    void MoveOn();
    static bool Taken(const QModelIndex &cell, QString typed);

    QTableView *m_view;
};

// Binds a grid to its model with the editing above, one row selected at a
// time, headers that fit their texts and the grid's current cell following
// the table's current row.
void SetupDataSetGrid(QTableView *view, TDataSetModel *model);

// Gives each of the first columns its design width, or more where its heading
// in the current language needs it; call again after a language change.
void FitColumnsToHeadings(QHeaderView *header, std::initializer_list<int> designWidths);
