#pragma once
#include "util/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

// A grid's view of one in-memory table: chosen columns (by field name, in the
// grid's order) over the table's rows, including a new row while it is being
// inserted. Headers are the fields' display labels and follow their changes.
//
// DisplayRole is the field's shown text (nothing for Boolean columns, which
// are check boxes through CheckStateRole); EditRole is the stored text for
// text columns and the typed value (int, double, QTime, ...) for the others.
//
// An edit through setData moves the table to the row, edits, assigns through
// the field's rules and posts at once, so the table's hooks see it. On a new
// row being inserted the value is only assigned; the row is posted when the
// view moves to another row (SetCurrentRow) or by the page. A refused edit
// shows one error box (ShowError through the dialog seam; none for a silent
// abort), cancels the change and leaves the cell as it was.
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDataSetModel(TMySimpleADODataset *dataSet, const QStringList &fieldNames,
                  QObject *parent = nullptr);

    TMySimpleADODataset *DataSet() const { return m_dataSet; }
    const QStringList &FieldNames() const { return m_fieldNames; }
    // The field shown in a column; nullptr for an unknown name.
    TField *FieldAt(int column) const;
    int ColumnOf(const QString &fieldName) const;
    // Columns the grid never lets the user change (whatever the field says).
    void SetReadOnlyFields(const QStringList &fieldNames) { m_readOnly = fieldNames; }
    // Every cell aligned so (e.g. centred card lists); unset: the view's default.
    void SetCellAlignment(Qt::Alignment alignment) { m_alignment = alignment; }

    // The table's current row as a model row (-1 for none).
    int CurrentRow() const;
    // Makes row the table's current row, posting a pending change first; when
    // that post is refused its error is shown, the change stays pending and
    // the result is false.
    bool SetCurrentRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The table's current row moved (model row, -1 for none).
    void currentRowChanged(int row);

private:
    void Connect();
    bool IsNewRow(int row) const;
    bool CanEdit(const QModelIndex &index) const;
    bool Assign(int row, TField &field, const QVariant &value);
    void BeginReset();
    void EndReset();

    QPointer<TMySimpleADODataset> m_dataSet;
    QStringList m_fieldNames;
    QStringList m_readOnly;
    bool m_resetting = false;
    Qt::Alignment m_alignment;
};
