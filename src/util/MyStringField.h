#pragma once
#include "util/Field.h"

#include <QStringList>

// Characters a TMyStringField accepts.
enum class TFieldCharType {
    ctNone,            // any
    ctDigitalAndAlpha, // 0-9, A-Z, a-z, '-', '_'
    ctDigital,         // 0-9
    ctAlpha            // A-Z, a-z, '-', '_'
};

// A String column with input rules and a display mapping. SetAsString:
// trailing blanks are removed, CheckField runs (and may refuse), LastValue
// takes the previous value, the value is stored, and an empty or blank value
// becomes null.
class TMyStringField : public TField {
public:
    TFieldCharType CharType() const { return m_charType; }
    void SetCharType(TFieldCharType type) { m_charType = type; }
    // An assigned value must fill Size exactly (or be empty).
    bool FullInput() const { return m_fullInput; }
    void SetFullInput(bool on) { m_fullInput = on; }
    // false: the shown text is Size '*' characters.
    bool CanVisible() const { return m_canVisible; }
    void SetCanVisible(bool on) { m_canVisible = on; }
    // true: users may change the value only while a new row is being inserted.
    bool EditReadOnly() const { return m_editReadOnly; }
    void SetEditReadOnly(bool on) { m_editReadOnly = on; }
    // "stored=shown" entries; when there are any, a stored value without an
    // entry shows as empty text.
    const QStringList &DisplayValues() const { return m_displayValues; }
    void SetDisplayValues(const QStringList &entries) { m_displayValues = entries; }
    // The stored value is a comma-separated list; each item is mapped.
    bool MultiValue() const { return m_multiValue; }
    void SetMultiValue(bool on) { m_multiValue = on; }
    // The value the column held before the most recent assignment.
    const QString &LastValue() const { return m_lastValue; }
    // The value of the current row as last posted ("" when null or new).
    QString OldStr() const { return TextOf(StoredValue()); }

    // Called at the end of CheckField with the value about to be assigned,
    // which the handler may change or refuse by throwing.
    std::function<void(TMyStringField &, QString &value)> BeforeAssignValue;

    void SetAsString(const QString &text) override;
    // Throws TextError "Field [<label>] Insufficient digits or chars" or
    // "Field [<label>] Illegal char included"; then BeforeAssignValue.
    void CheckField(QString &value);
    QString DisplayTextOf(const QVariant &value) const override;
    bool CanModifyIn(TDataSetState state) const override;

private:
    friend class TMySimpleADODataset;
    using TField::TField;

    QString MappedText(const QString &stored) const;

    TFieldCharType m_charType = TFieldCharType::ctNone;
    bool m_fullInput = false;
    bool m_canVisible = true;
    bool m_editReadOnly = false;
    bool m_multiValue = false;
    QStringList m_displayValues;
    QString m_lastValue;
};
