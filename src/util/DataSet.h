#pragma once
#include "util/Field.h"
#include "util/MyStringField.h"

#include <QList>
#include <QObject>
#include <QVector>

#include <memory>
#include <vector>

// A small in-memory table behind every grid and report: columns declared up
// front, rows filled by program code, edited through its fields, emptied by
// closing it. Used on the user-interface thread only.
//
// Rows keep their insertion order. A new row (Insert) is shown after the last
// row while it is being filled and stays there when posted. Edit and Insert
// keep their values pending until Post; Cancel drops them. Moving the current
// row (First, Next, Prior, Last, SetRecNo, Locate, Insert) first ends a pending
// change: a changed row is posted, an untouched new row is dropped.
//
// Failures throw TextError (util/Errors.h). A hook that throws aborts its
// operation: BeforeInsert / BeforeDelete leave everything as it was;
// OnNewRecord drops the new row; BeforePost (and a Required column that is
// null) leave the row in Edit / Insert with its pending values.
//
// Views follow the table through the signals below (ui/common/DataSetModel).
class TMySimpleADODataset : public QObject {
    Q_OBJECT
public:
    using Hook = std::function<void(TMySimpleADODataset &)>;

    explicit TMySimpleADODataset(QObject *parent = nullptr);
    ~TMySimpleADODataset() override;

    // Declaring columns (only while closed). size: characters of a text
    // column, 0 = the default of 20; ignored for other types.
    TField &AddField(const QString &name, TFieldType type, int size = 0,
                     const QString &displayLabel = {}, bool required = false);
    TMyStringField &AddMyStringField(const QString &name, int size = 0,
                                     const QString &displayLabel = {});
    int FieldCount() const { return int(m_fields.size()); }
    TField &Field(int index) const { return *m_fields.at(size_t(index)); }
    // Names compare without regard to case; FieldByName throws for an unknown name.
    TField *FindField(const QString &name) const;
    TField &FieldByName(const QString &name) const;

    // Opens the closed table empty (Browse) and calls AfterOpen. Throws, and
    // changes nothing, when the table is open or has no columns.
    void CreateDataSet();
    // Discards all rows and pending changes.
    void Close();
    bool Active() const { return m_state != TDataSetState::Closed; }
    TDataSetState State() const { return m_state; }

    void First();
    void Next();
    void Prior();
    void Last();
    // Eof: Next went past the last row, Last was called, or there are no rows.
    // Bof: First was called, Prior went past the first row, or there are no rows.
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    // Posted rows (a new row counts once it is posted).
    int RecordCount() const { return int(m_rows.size()); }
    // 1-based position of the current row; RecordCount() + 1 on a new row;
    // 0 when there is none.
    int RecNo() const { return m_current + 1; }
    void SetRecNo(int recNo);
    bool IsEmpty() const { return m_rows.isEmpty(); }
    // Changes since Edit / since OnNewRecord of a new row.
    bool Modified() const { return m_modified; }

    // Hooks in order: BeforeInsert, (DefaultExpression), OnNewRecord, AfterInsert.
    void Insert();
    // Edits the current row; nothing when already editing or inserting. AfterEdit.
    void Edit();
    // BeforePost, Required check, store, AfterPost. Nothing in Browse.
    void Post();
    // Drops pending values (a new row disappears). Nothing in Browse.
    void Cancel();
    // On a new row: Cancel. Else BeforeDelete, remove, AfterDelete; the next
    // row (or the new last row) becomes current.
    void Delete();

    // Moves to the first posted row whose value in the column equals value
    // (converted to the column's type) and returns true; else the current
    // row stays and the result is false.
    bool Locate(const QString &fieldName, const QVariant &value);
    // Whether a posted row holds exactly the text value in fieldName and,
    // when keyField is given, is not the row identified by keyValue: only the
    // first row holding the value is examined; it counts when its keyField
    // text differs from keyValue. Pending values of a row being edited or
    // inserted are not seen (a duplicate check in BeforePost thus does not
    // find the row itself); null values never match. The current row does
    // not move.
    bool UnderFindRecord(const QString &fieldName, const QString &value,
                         const QString &keyField = {}, const QString &keyValue = {}) const;
    // The same with the key compared as an integer (a key that is null or no
    // integer differs).
    bool UnderFindRecord2(const QString &fieldName, const QString &value, const QString &keyField,
                          int keyValue) const;

    // Views stop following the table until the matching EnableControls, then
    // take it in again with one reset. Calls nest.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }

    // Rows as views show them: the posted rows, then the new row while
    // inserting. The current row shows its pending values.
    int VisibleRowCount() const { return RecordCount() + (m_state == TDataSetState::Insert); }
    QVariant ValueAt(int row, int fieldIndex) const;

    Hook BeforeInsert, OnNewRecord, AfterInsert;
    Hook AfterEdit;
    Hook BeforePost, AfterPost;
    Hook BeforeDelete, AfterDelete;
    Hook AfterOpen;
    // After every assignment to any field (after the field's OnChange).
    std::function<void(TField &)> OnFieldChange;

signals:
    // Row numbers are 0-based view rows (see VisibleRowCount).
    void aboutToInsertRow(int row);
    void rowInserted(int row);
    void aboutToRemoveRow(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void aboutToReset();
    void resetDone();
    void currentRowChanged(int row);
    void displayLabelChanged(int fieldIndex);

private:
    friend class TField;
    QVariant CurrentValue(int fieldIndex) const;
    QVariant StoredCurrentValue(int fieldIndex) const;
    void WriteCurrentValue(TField &field, const QVariant &value);
    void FieldLabelChanged(int fieldIndex);

    TField &Declare(std::unique_ptr<TField> field);
    void ResetRows(TDataSetState state);
    void CheckActive() const;
    void CheckBrowseMode();
    void CheckRequired() const;
    void MoveTo(int row, bool eof, bool bof);
    void DropNewRow();
    bool Notify() const { return m_disabled == 0; }

    std::vector<std::unique_ptr<TField>> m_fields;
    QList<QVector<QVariant>> m_rows;
    QVector<QVariant> m_buffer; // pending values in Edit / Insert
    TDataSetState m_state = TDataSetState::Closed;
    int m_current = -1;
    int m_rowBeforeInsert = -1;
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    int m_disabled = 0;
};
