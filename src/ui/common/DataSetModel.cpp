/*
 * Adapts one TMySimpleADODataset to a Qt table model. The table's signals are turned into Qt's
 * insert, remove, change and reset calls, and model row n is the table's record number n + 1.
 * Cells read values by row and field index, and setData goes through Assign, which moves to the
 * row, edits, sets and posts inside RunUserAction. Because the table is held through a QPointer, a
 * destroyed table leaves a model with no rows.
 */
#include "ui/common/DataSetModel.h"

#include "util/UserAction.h"

TDataSetModel::TDataSetModel(TMySimpleADODataset *dataSet, const QStringList &fieldNames,
                             QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet), m_fieldNames(fieldNames)
{
    Connect();
}

void TDataSetModel::Connect()
{
    TMySimpleADODataset *ds = m_dataSet;
    // Without a table nothing is connected and rowCount stays 0.
    if (!ds)
        return;
    connect(ds, &TMySimpleADODataset::aboutToInsertRow, this,
            [this](int row) { beginInsertRows({}, row, row); });
    connect(ds, &TMySimpleADODataset::rowInserted, this, [this] { endInsertRows(); });
    connect(ds, &TMySimpleADODataset::aboutToRemoveRow, this,
            [this](int row) { beginRemoveRows({}, row, row); });
    connect(ds, &TMySimpleADODataset::rowRemoved, this, [this] { endRemoveRows(); });
    connect(ds, &TMySimpleADODataset::rowChanged, this, [this](int row) {
        // A change outside the current rows, or with no columns, emits nothing.
        if (row >= 0 && row < rowCount() && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(ds, &TMySimpleADODataset::aboutToReset, this, &TDataSetModel::BeginReset);
    connect(ds, &TMySimpleADODataset::resetDone, this, &TDataSetModel::EndReset);
    connect(ds, &TMySimpleADODataset::currentRowChanged, this, &TDataSetModel::currentRowChanged);
    connect(ds, &TMySimpleADODataset::displayLabelChanged, this, [this](int fieldIndex) {
        // Every column that shows the relabelled field is notified, since one field may appear in
        // several columns.
        for (int c = 0; c < columnCount(); ++c) {
            const TField *f = FieldAt(c);
            if (f && f->Index() == fieldIndex)
                emit headerDataChanged(Qt::Horizontal, c, c);
        }
    });
    // A table destroyed before its grid leaves an empty model.
    connect(ds, &QObject::destroyed, this, [this] {
        BeginReset();
        EndReset();
    });
}

void TDataSetModel::BeginReset()
{
    // m_resetting makes a second begin a no-op, so beginResetModel is never called twice without
    // an end.
    if (m_resetting)
        return;
    m_resetting = true;
    beginResetModel();
}

void TDataSetModel::EndReset()
{
    // When aboutToReset already began the reset this does nothing; otherwise it opens one, so
    // endResetModel always has a matching begin.
    BeginReset(); // a table that was disabled before this model was attached
    m_resetting = false;
    endResetModel();
}

TField *TDataSetModel::FieldAt(int column) const
{
    // Null for no table, a column outside the names, or a name FindField does not know.
    if (!m_dataSet || column < 0 || column >= m_fieldNames.size())
        return nullptr;
    return m_dataSet->FindField(m_fieldNames.at(column));
}

int TDataSetModel::ColumnOf(const QString &fieldName) const
{
    for (int c = 0; c < m_fieldNames.size(); ++c) {
        // Names match without regard to case and the first match wins; an unlisted name gives -1.
        if (m_fieldNames.at(c).compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int TDataSetModel::CurrentRow() const
{
    // RecNo counts from 1, so record 1 is row 0.
    return m_dataSet ? m_dataSet->RecNo() - 1 : -1;
}

bool TDataSetModel::SetCurrentRow(int row)
{
    // With nothing to move, the result is true only when row is already current, for example -1
    // asked of a model with no table.
    if (!m_dataSet || !m_dataSet->Active() || row == CurrentRow() || row < 0 ||
        row >= m_dataSet->RecordCount())
        return row == CurrentRow();
    // Row 0 becomes RecNo 1; the result is false when the move threw.
    return RunUserAction([&] { m_dataSet->SetRecNo(row + 1); });
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->VisibleRowCount();
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fieldNames.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    // The alignment is returned before any index check, so it applies to every cell.
    if (role == Qt::TextAlignmentRole && m_alignment)
        return QVariant::fromValue(m_alignment);
    const TField *f = FieldAt(index.column());
    if (!f || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const QVariant v = m_dataSet->ValueAt(index.row(), f->Index());
    const bool check = f->DataType() == TFieldType::Boolean;
    switch (role) {
    case Qt::DisplayRole:
        // A Boolean cell shows no text, only its check box.
        return check ? QVariant() : QVariant(f->DisplayTextOf(v));
    case Qt::EditRole:
        return f->IsText() ? QVariant(f->TextOf(v)) : v;
    case Qt::CheckStateRole:
        if (check)
            return v.toBool() ? Qt::Checked : Qt::Unchecked;
        break;
    default:
        break;
    }
    return {};
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections get the base class's default.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TField *f = FieldAt(section);
    // A column whose field is unknown is headed by its name as given.
    return f ? f->DisplayLabel() : m_fieldNames.at(section);
}

bool TDataSetModel::IsNewRow(int row) const
{
    // The row being inserted sits one past the posted records: with 5 records it is row 5.
    return m_dataSet->State() == TDataSetState::Insert && row == m_dataSet->RecordCount();
}

bool TDataSetModel::CanEdit(const QModelIndex &index) const
{
    const TField *f = FieldAt(index.column());
    if (!f || !m_dataSet->Active() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    // Read-only names match without regard to case, like ColumnOf.
    for (const QString &name : m_readOnly) {
        if (name.compare(f->FieldName(), Qt::CaseInsensitive) == 0)
            return false;
    }
    // The field itself decides whether it may be changed while inserting or while editing.
    return f->CanModifyIn(IsNewRow(index.row()) ? TDataSetState::Insert : TDataSetState::Edit);
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Cells that cannot be changed keep only the base flags.
    if (!index.isValid() || !CanEdit(index))
        return flags;
    const bool check = FieldAt(index.column())->DataType() == TFieldType::Boolean;
    // Boolean cells become checkable, not editable, so NextEditableCell passes over them.
    return flags | (check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!CanEdit(index))
        return false;
    TField &f = *FieldAt(index.column());
    const bool check = f.DataType() == TFieldType::Boolean;
    // A Boolean cell accepts only CheckStateRole and every other cell only EditRole.
    if (role != (check ? Qt::CheckStateRole : Qt::EditRole))
        return false;
    const QVariant v = check ? QVariant(value.toInt() == Qt::Checked) : value;
    const QVariant now = m_dataSet->ValueAt(index.row(), f.Index());
    // Values are compared as text: typing 5 into an int field holding 5 neither edits nor posts.
    if (f.TextOf(now) == FieldValueText(f.DataType(), v))
        return true; // an editor closing without a change
    return Assign(index.row(), f, v);
}

bool TDataSetModel::Assign(int row, TField &field, const QVariant &value)
{
    TMySimpleADODataset &ds = *m_dataSet;
    // Decided before SetRecNo can move the table away from the new row.
    const bool newRow = IsNewRow(row);
    return RunUserAction([&] {
        try {
            if (!newRow) {
                ds.SetRecNo(row + 1);
                ds.Edit();
            }
            field.SetValue(value);
            if (!newRow)
                ds.Post();
        } catch (...) {
            // Only a started edit is cancelled; a new row keeps its pending insert, and a failed
            // move has nothing to undo.
            if (!newRow && ds.State() == TDataSetState::Edit)
                ds.Cancel();
            // Rethrown so that RunUserAction sees the failure and returns false.
            throw;
        }
    });
}
