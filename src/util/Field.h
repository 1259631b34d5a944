#pragma once
#include <QByteArray>
#include <QString>
#include <QTime>
#include <QVariant>

#include <functional>

class TMySimpleADODataset;

// Column types of an in-memory table and the value each holds:
// WideString / String: text up to Size characters (QString; the 8-bit
// conversion of String columns happens where the text leaves the program);
// Integer: 32-bit int; Float: double; Boolean: bool; Time: QTime (time of day);
// Blob: QByteArray of any length. A null value is a null QVariant.
enum class TFieldType { WideString, String, Integer, Float, Boolean, Time, Blob };

// Closed: no rows. Browse: rows can be read and the current row moved.
// Edit: the current row's values are being changed (pending until Post).
// Insert: a new row, shown after the last one, is being filled (pending until Post).
enum class TDataSetState { Closed, Browse, Edit, Insert };

// One declared column of a TMySimpleADODataset. Created by the table
// (AddField / AddMyStringField) and owned by it; its value accessors read and
// write the table's current row.
//
// Text form of values (AsString, and what SetAsString parses):
// Integer decimal; Float the general form ('g', 15 digits, '.' as decimal
// point); Boolean "True" / "False" (parsing also takes "1" / "0", any case);
// Time "HH:mm:ss" (".zzz" added when there are milliseconds; parsing also
// takes "HH:mm"); Blob one character per byte (Latin-1); null "".
//
// Assignments need the table to be in Edit or Insert state and throw
// TextError (util/Errors.h) when a value is refused; a refused assignment
// leaves the value as it was. Empty text assigned to a text column stores null.
class TField {
public:
    virtual ~TField() = default;
    TField(const TField &) = delete;
    TField &operator=(const TField &) = delete;

    const QString &FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    bool IsText() const;
    // Maximum length of a text column (characters); 0 for other types.
    int Size() const { return m_size; }
    // The grid column header and report caption; the field name when unset.
    QString DisplayLabel() const;
    // Views showing the label follow the change (language switch).
    void SetDisplayLabel(const QString &label);
    // Post refuses a row whose Required columns are null.
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    // A read-only column refuses every assignment.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Text assigned (through SetAsString) to each new row before OnNewRecord;
    // empty = none.
    const QString &DefaultExpression() const { return m_defaultExpression; }
    void SetDefaultExpression(const QString &text) { m_defaultExpression = text; }

    TMySimpleADODataset &DataSet() const { return *m_dataSet; }
    int Index() const { return m_index; }

    // Value of the current row (its pending value in Edit / Insert state);
    // null when the table is closed or empty.
    QVariant Value() const;
    // Converts to the column's type; text goes through SetAsString.
    void SetValue(const QVariant &value);
    bool IsNull() const { return Value().isNull(); }
    void Clear() { SetValue(QVariant()); }

    QString AsString() const { return TextOf(Value()); }
    virtual void SetAsString(const QString &text);
    // Getters convert the value to the wanted type (null gives 0, false, an
    // invalid QTime or no bytes) and throw TextError when it does not convert.
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(value); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(value); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(value); }
    QTime AsTime() const;
    void SetAsTime(const QTime &value) { SetValue(value); }
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray &value) { SetValue(value); }

    // The text a grid or report shows for the current row / for a value.
    QString DisplayText() const { return DisplayTextOf(Value()); }
    virtual QString DisplayTextOf(const QVariant &value) const;
    // The text form (AsString) of a value of this column.
    QString TextOf(const QVariant &value) const;
    // Whether a user may change the value in the given table state.
    virtual bool CanModifyIn(TDataSetState state) const;
    bool CanModify() const;
    // Assigns DefaultExpression, when there is one.
    virtual void AssignDefaultValue();

    // Called after each assignment to this column (before the table's
    // OnFieldChange). A handler may assign the field again; when it throws,
    // the previous value is restored and the exception passed on.
    std::function<void(TField &)> OnChange;
    // Replaces the shown text of a value (e.g. a state number shown as a word).
    std::function<QString(const QVariant &value)> OnGetText;

protected:
    friend class TMySimpleADODataset;
    TField(TMySimpleADODataset *dataSet, int index, const QString &name, TFieldType type, int size,
           const QString &label);

    // Stores a value of the column's type (size checked) in the current row.
    void StoreValue(const QVariant &value);
    // The value of the current row as it was last posted (null on a new row).
    QVariant StoredValue() const;

private:
    // Converts to the column's type; throws TextError when it does not fit.
    QVariant ToColumnType(const QVariant &value) const;

    TMySimpleADODataset *m_dataSet;
    int m_index;
    QString m_name;
    TFieldType m_type;
    int m_size;
    QString m_label;
    QString m_defaultExpression;
    bool m_required = false;
    bool m_readOnly = false;
};

// Converts a value to a column type (no size check). Returns a null QVariant
// for a null value; sets *ok to false when the value does not convert.
QVariant ConvertFieldValue(TFieldType type, const QVariant &value, bool *ok);
// The text form of a value held by a column of the type (see TField).
QString FieldValueText(TFieldType type, const QVariant &value);
