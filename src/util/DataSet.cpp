/*
 * Keeps an in-memory table of rows of QVariant values with a cursor and an edit buffer: columns
 * are declared while closed, CreateDataSet opens it empty, and rows change only through Insert or
 * Edit followed by Post or Cancel. Pending values sit in m_buffer; ValueAt serves the buffer for
 * the current row while editing, and Post copies it into m_rows. Navigation first ends any pending
 * change through CheckBrowseMode. Changes emit matching signal pairs when Notify() allows, and
 * hooks such as BeforeInsert, OnNewRecord and BeforePost run at fixed points.
 */
#include "util/DataSet.h"

#include "util/Errors.h"

namespace {
// Width given to text columns declared without a positive size.
constexpr int DefaultTextSize = 20;

bool editing(TDataSetState s)
{
    return s == TDataSetState::Edit || s == TDataSetState::Insert;
}
} // namespace

TMySimpleADODataset::TMySimpleADODataset(QObject *parent) : QObject(parent) {}

TMySimpleADODataset::~TMySimpleADODataset() = default;

TField &TMySimpleADODataset::Declare(std::unique_ptr<TField> field)
{
    if (Active())
        throw TextError(QStringLiteral("Columns can be declared only while the table is closed"));
    // FindField ignores case, so "Name" and "NAME" count as the same column.
    if (FindField(field->FieldName()))
        throw TextError(QStringLiteral("Duplicate column '%1'").arg(field->FieldName()));
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

TField &TMySimpleADODataset::AddField(const QString &name, TFieldType type, int size,
                                      const QString &displayLabel, bool required)
{
    const bool text = type == TFieldType::WideString || type == TFieldType::String;
    // Only text columns carry a width; other types get 0.
    const int width = text ? (size > 0 ? size : DefaultTextSize) : 0;
    TField &f = Declare(
        std::unique_ptr<TField>(new TField(this, FieldCount(), name, type, width, displayLabel)));
    f.SetRequired(required);
    return f;
}

TMyStringField &TMySimpleADODataset::AddMyStringField(const QString &name, int size,
                                                      const QString &displayLabel)
{
    const int width = size > 0 ? size : DefaultTextSize;
    // The cast is valid because the object just declared was created as a TMyStringField.
    return static_cast<TMyStringField &>(Declare(std::unique_ptr<TField>(
        new TMyStringField(this, FieldCount(), name, TFieldType::String, width, displayLabel))));
}

TField *TMySimpleADODataset::FindField(const QString &name) const
{
    for (const auto &f : m_fields) {
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    }
    return nullptr;
}

TField &TMySimpleADODataset::FieldByName(const QString &name) const
{
    if (TField *f = FindField(name))
        return *f;
    throw TextError(QStringLiteral("Column '%1' not found").arg(name));
}

void TMySimpleADODataset::CreateDataSet()
{
    if (Active())
        throw TextError(QStringLiteral("The table is already open"));
    if (m_fields.empty())
        throw TextError(QStringLiteral("The table has no columns"));
    ResetRows(TDataSetState::Browse);
    if (AfterOpen)
        AfterOpen(*this);
}

void TMySimpleADODataset::Close()
{
    if (!Active())
        return;
    ResetRows(TDataSetState::Closed);
}

// No rows, no pending change, views told.
void TMySimpleADODataset::ResetRows(TDataSetState state)
{
    // The reset is bracketed by aboutToReset and resetDone so views drop every row at once.
    if (Notify())
        emit aboutToReset();
    m_rows.clear();
    m_buffer.clear();
    m_state = state;
    m_current = -1;
    m_eof = m_bof = true;
    m_modified = false;
    if (Notify())
        emit resetDone();
}

void TMySimpleADODataset::CheckActive() const
{
    if (!Active())
        throw TextError(QStringLiteral("The table is not open"));
}

void TMySimpleADODataset::CheckBrowseMode()
{
    CheckActive();
    // A modified buffer is posted and an untouched one cancelled; a failed Post throws and stops
    // the navigation that called this.
    if (!editing(m_state))
        return;
    if (m_modified)
        Post();
    else
        Cancel();
}

void TMySimpleADODataset::MoveTo(int row, bool eof, bool bof)
{
    // currentRowChanged goes out only when the row index really changes.
    const bool moved = row != m_current;
    m_current = row;
    m_eof = eof;
    m_bof = bof;
    if (moved && Notify())
        emit currentRowChanged(row);
}

void TMySimpleADODataset::First()
{
    CheckBrowseMode();
    // On an empty table the cursor is -1 with both eof and bof set.
    MoveTo(IsEmpty() ? -1 : 0, IsEmpty(), true);
}

void TMySimpleADODataset::Last()
{
    CheckBrowseMode();
    // Last sets eof even on a filled table; on an empty one RecordCount() - 1 gives -1.
    MoveTo(RecordCount() - 1, true, IsEmpty());
}

void TMySimpleADODataset::Next()
{
    CheckBrowseMode();
    // On the last row the cursor stays and only eof is set.
    if (m_current < RecordCount() - 1)
        MoveTo(m_current + 1, false, false);
    else
        MoveTo(m_current, true, IsEmpty());
}

void TMySimpleADODataset::Prior()
{
    CheckBrowseMode();
    if (m_current > 0)
        MoveTo(m_current - 1, false, false);
    else
        MoveTo(m_current, IsEmpty(), true);
}

void TMySimpleADODataset::SetRecNo(int recNo)
{
    CheckBrowseMode();
    // recNo counts from 1: SetRecNo(1) moves to row 0.
    if (recNo < 1 || recNo > RecordCount())
        throw TextError(QStringLiteral("Row %1 does not exist").arg(recNo));
    MoveTo(recNo - 1, false, false);
}

void TMySimpleADODataset::Insert()
{
    CheckBrowseMode();
    if (BeforeInsert)
        BeforeInsert(*this);
    // The new row sits one past the stored rows and exists only in the buffer until Post appends
    // it, so inserting always happens at the end.
    const int row = RecordCount();
    // Kept so that dropping the new row can return the cursor near where it was.
    m_rowBeforeInsert = m_current;
    if (Notify())
        emit aboutToInsertRow(row);
    m_buffer = QVector<QVariant>(FieldCount());
    m_state = TDataSetState::Insert;
    m_modified = false;
    if (Notify())
        emit rowInserted(row);
    MoveTo(row, false, false);
    // If the defaults or OnNewRecord throw, the new row is dropped, unless the hook already left
    // the insert state itself.
    try {
        for (const auto &f : m_fields)
            f->AssignDefaultValue();
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        if (m_state == TDataSetState::Insert)
            DropNewRow();
        throw;
    }
    // Values set by defaults and OnNewRecord do not count as a change, so CheckBrowseMode cancels
    // a new row nobody touched.
    m_modified = false;
    if (AfterInsert)
        AfterInsert(*this);
}

void TMySimpleADODataset::DropNewRow()
{
    const int row = RecordCount();
    if (Notify())
        emit aboutToRemoveRow(row);
    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    if (Notify())
        emit rowRemoved(row);
    // The row before the insert is clamped into the remaining rows; with no rows left the cursor
    // becomes -1.
    const int back = IsEmpty() ? -1 : qBound(0, m_rowBeforeInsert, RecordCount() - 1);
    MoveTo(back, IsEmpty(), IsEmpty());
}

void TMySimpleADODataset::Edit()
{
    CheckActive();
    // Calling Edit during an edit or insert keeps the current buffer as it is.
    if (editing(m_state))
        return;
    if (IsEmpty())
        throw TextError(QStringLiteral("The table has no row to edit"));
    m_buffer = m_rows.at(m_current);
    m_state = TDataSetState::Edit;
    m_modified = false;
    if (AfterEdit)
        AfterEdit(*this);
}

void TMySimpleADODataset::CheckRequired() const
{
    for (const auto &f : m_fields) {
        // A required column whose buffered value is null stops the Post, named by its display
        // label.
        if (f->Required() && m_buffer.at(f->Index()).isNull())
            throw TextError(QStringLiteral("Field [%1] must have a value").arg(f->DisplayLabel()));
    }
}

void TMySimpleADODataset::Post()
{
    CheckActive();
    if (!editing(m_state))
        return;
    if (BeforePost)
        BeforePost(*this);
    // BeforePost may have posted or cancelled on its own, which leaves nothing to write.
    if (!editing(m_state)) // the hook ended the change itself
        return;
    CheckRequired();
    // An inserted row is appended, which matches its index RecordCount() taken at Insert.
    if (m_state == TDataSetState::Insert)
        m_rows.append(m_buffer);
    else
        m_rows[m_current] = m_buffer;
    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    if (Notify())
        emit rowChanged(m_current);
    if (AfterPost)
        AfterPost(*this);
}

void TMySimpleADODataset::Cancel()
{
    // Cancel does not check that the table is open; in browse or closed state it does nothing.
    if (m_state == TDataSetState::Insert) {
        DropNewRow();
    } else if (m_state == TDataSetState::Edit) {
        m_state = TDataSetState::Browse;
        m_buffer.clear();
        m_modified = false;
        if (Notify())
            emit rowChanged(m_current);
    }
}

void TMySimpleADODataset::Delete()
{
    CheckActive();
    // Deleting during an insert only discards the new row; no stored row is removed.
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (IsEmpty())
        throw TextError(QStringLiteral("The table has no row to delete"));
    if (BeforeDelete)
        BeforeDelete(*this);
    m_state = TDataSetState::Browse;
    m_buffer.clear();
    m_modified = false;
    const int row = m_current;
    if (Notify())
        emit aboutToRemoveRow(row);
    m_rows.removeAt(row);
    if (Notify())
        emit rowRemoved(row);
    // The row that followed takes the place; the rows above keep theirs.
    m_current = -2;
    MoveTo(IsEmpty() ? -1 : qMin(row, RecordCount() - 1), IsEmpty(), IsEmpty());
    if (AfterDelete)
        AfterDelete(*this);
}

bool TMySimpleADODataset::Locate(const QString &fieldName, const QVariant &value)
{
    const TField &field = FieldByName(fieldName);
    CheckBrowseMode();
    bool ok = false;
    // The search value is converted to the column's type first; one that cannot be converted finds
    // nothing.
    QVariant wanted = ConvertFieldValue(field.DataType(), value, &ok);
    if (!ok)
        return false;
    if (field.IsText() && wanted.toString().isEmpty())
        wanted = QVariant(); // empty text is stored as null
    for (int i = 0; i < RecordCount(); ++i) {
        if (m_rows.at(i).at(field.Index()) == wanted) {
            MoveTo(i, false, false);
            return true;
        }
    }
    return false;
}

namespace {
// The first row whose value in column c, as text, is value; -1 for none.
int firstMatch(const QList<QVector<QVariant>> &rows, const TField &c, const QString &value)
{
    for (int i = 0; i < rows.size(); ++i) {
        const QVariant &v = rows.at(i).at(c.Index());
        // Null values never match, even an empty search text.
        if (!v.isNull() && c.TextOf(v) == value)
            return i;
    }
    return -1;
}
} // namespace

bool TMySimpleADODataset::UnderFindRecord(const QString &fieldName, const QString &value,
                                          const QString &keyField, const QString &keyValue) const
{
    CheckActive();
    const TField &field = FieldByName(fieldName);
    const TField *key = keyField.isEmpty() ? nullptr : &FieldByName(keyField);
    const int row = firstMatch(m_rows, field, value);
    if (row < 0)
        return false;
    // Only the first matching row is compared with the key; true means that row's key text differs
    // from keyValue.
    return !key || key->TextOf(m_rows.at(row).at(key->Index())) != keyValue;
}

bool TMySimpleADODataset::UnderFindRecord2(const QString &fieldName, const QString &value,
                                           const QString &keyField, int keyValue) const
{
    CheckActive();
    const TField &field = FieldByName(fieldName);
    const TField *key = keyField.isEmpty() ? nullptr : &FieldByName(keyField);
    const int row = firstMatch(m_rows, field, value);
    if (row < 0)
        return false;
    if (!key)
        return true;
    const QVariant stored = m_rows.at(row).at(key->Index());
    bool ok = false;
    const QVariant n = ConvertFieldValue(TFieldType::Integer, stored, &ok);
    // A key that is null or cannot be read as an integer counts as a different row.
    return !ok || n.isNull() || n.toInt() != keyValue;
}

void TMySimpleADODataset::DisableControls()
{
    // Calls nest; only the outermost Disable emits aboutToReset.
    if (m_disabled++ == 0)
        emit aboutToReset();
}

void TMySimpleADODataset::EnableControls()
{
    // An EnableControls without a matching DisableControls is ignored; only the last one of a nest
    // emits.
    if (m_disabled == 0 || --m_disabled > 0)
        return;
    emit resetDone();
    // After the reset the views are told the current row again.
    emit currentRowChanged(m_current);
}

QVariant TMySimpleADODataset::ValueAt(int row, int fieldIndex) const
{
    // The editing check comes before the range check, so the insert row at index RecordCount()
    // reads from the buffer.
    if (editing(m_state) && row == m_current)
        return m_buffer.value(fieldIndex);
    if (row < 0 || row >= RecordCount())
        return {};
    return m_rows.at(row).value(fieldIndex);
}

QVariant TMySimpleADODataset::CurrentValue(int fieldIndex) const
{
    return ValueAt(m_current, fieldIndex);
}

// Reads the stored row and ignores any pending edit in the buffer.
QVariant TMySimpleADODataset::StoredCurrentValue(int fieldIndex) const
{
    if (m_current < 0 || m_current >= RecordCount())
        return {};
    return m_rows.at(m_current).value(fieldIndex);
}

void TMySimpleADODataset::WriteCurrentValue(TField &field, const QVariant &value)
{
    if (!editing(m_state))
        throw TextError(QStringLiteral("Field [%1] cannot be changed: the row is not being edited")
                            .arg(field.DisplayLabel()));
    const int i = field.Index();
    // The previous value and modified flag are kept to be restored if a change handler throws.
    const QVariant previous = m_buffer.at(i);
    const bool wasModified = m_modified;
    m_buffer[i] = value;
    m_modified = true;
    if (Notify())
        emit rowChanged(m_current);
    try {
        if (field.OnChange)
            field.OnChange(field);
        if (OnFieldChange)
            OnFieldChange(field);
    } catch (...) {
        // The old value goes back only if the handler left the row in edit, since a handler may
        // have posted or cancelled it.
        if (editing(m_state)) {
            m_buffer[i] = previous;
            m_modified = wasModified;
            if (Notify())
                emit rowChanged(m_current);
        }
        throw;
    }
}

void TMySimpleADODataset::FieldLabelChanged(int fieldIndex)
{
    // Views hear of a new column label only when Notify() allows.
    if (Notify())
        emit displayLabelChanged(fieldIndex);
}
