/*
 * Converts values between arbitrary QVariants and the column types, and gives each value its text
 * form. Text is parsed and printed with the C locale, so '.' is the decimal point whatever the
 * user's language. Before a TField hands a value to the table's current row through
 * WriteCurrentValue, it converts the value, refuses it on read-only columns, and checks its
 * length. Its typed getters read the current row through CurrentValue and convert the value again,
 * throwing TextError when it does not fit the requested type.
 */
#include "util/Field.h"

#include "util/DataSet.h"
#include "util/Errors.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {
// Surrounding spaces are trimmed and empty text gives null with *ok true. For example, " 12 "
// gives 12 for Integer, while "12.5" for Integer and "yes" for Boolean both fail. Text columns
// reach the default case and get the raw text back, untrimmed.
QVariant parseText(TFieldType type, const QString &raw, bool *ok)
{
    const QString text = raw.trimmed();
    *ok = true;
    if (text.isEmpty())
        return {};
    const QLocale c = QLocale::c();
    switch (type) {
    case TFieldType::Integer: {
        const int n = c.toInt(text, ok);
        return *ok ? QVariant(n) : QVariant();
    }
    case TFieldType::Float: {
        const double d = c.toDouble(text, ok);
        return *ok ? QVariant(d) : QVariant();
    }
    case TFieldType::Boolean:
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == u"1")
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || text == u"0")
            return false;
        break;
    case TFieldType::Time:
        // The longest format is tried first, so milliseconds are kept whenever the text has them.
        for (const char *format : {"HH:mm:ss.zzz", "HH:mm:ss", "HH:mm"}) {
            const QTime t = QTime::fromString(text, QLatin1String(format));
            if (t.isValid())
                return t;
        }
        break;
    default:
        return raw;
    }
    *ok = false;
    return {};
}

QVariant toInteger(const QVariant &value, bool *ok)
{
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        *ok = std::isfinite(d) && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
              d <= std::numeric_limits<int>::max();
        return *ok ? QVariant(int(d)) : QVariant();
    }
    const qlonglong n = value.toLongLong(ok);
    *ok = *ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
    return *ok ? QVariant(int(n)) : QVariant();
}
} // namespace

QVariant ConvertFieldValue(TFieldType type, const QVariant &value, bool *ok)
{
    *ok = true;
    if (value.isNull())
        return {};
    const int id = value.typeId();
    if (id == QMetaType::QString) {
        if (type == TFieldType::Blob)
            return value.toString().toLatin1();
        return parseText(type, value.toString(), ok);
    }
    switch (type) {
    case TFieldType::WideString:
    case TFieldType::String:
        // A non-text value assigned to a text column is stored as its text form, for example 2.5
        // as "2.5".
        return FieldValueText(TFieldType::WideString, value);
    case TFieldType::Integer:
        return toInteger(value, ok);
    case TFieldType::Float: {
        const double d = value.toDouble(ok);
        return *ok ? QVariant(d) : QVariant();
    }
    case TFieldType::Boolean:
        *ok = id == QMetaType::Bool || id == QMetaType::Int || id == QMetaType::LongLong;
        return *ok ? QVariant(value.toBool()) : QVariant();
    case TFieldType::Time:
        if (id == QMetaType::QTime)
            return value;
        if (id == QMetaType::QDateTime)
            return value.toDateTime().time();
        break;
    case TFieldType::Blob:
        if (id == QMetaType::QByteArray)
            return value;
        break;
    }
    *ok = false;
    return {};
}

// The form follows the value's own variant type; the column type is not used.
QString FieldValueText(TFieldType type, const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
        // With 15 significant digits, 0.1 prints as "0.1" and 1e20 as "1e+20".
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        // The ".zzz" part appears only when the milliseconds are nonzero, so 10:00:00.000 prints
        // as "10:00:00".
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray());
    default:
        Q_UNUSED(type);
        return value.toString();
    }
}

TField::TField(TMySimpleADODataset *dataSet, int index, const QString &name, TFieldType type,
               int size, const QString &label)
    : m_dataSet(dataSet), m_index(index), m_name(name), m_type(type), m_size(size), m_label(label)
{
}

bool TField::IsText() const
{
    return m_type == TFieldType::WideString || m_type == TFieldType::String;
}

QString TField::DisplayLabel() const
{
    return m_label.isEmpty() ? m_name : m_label;
}

void TField::SetDisplayLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    m_dataSet->FieldLabelChanged(m_index);
}

QVariant TField::Value() const
{
    return m_dataSet->CurrentValue(m_index);
}

QVariant TField::StoredValue() const
{
    return m_dataSet->StoredCurrentValue(m_index);
}

void TField::SetValue(const QVariant &value)
{
    if (IsText()) {
        // Text columns take the text form of any value and pass it through SetAsString, so empty
        // text still becomes null and the length check still applies.
        SetAsString(value.isNull() ? QString() : FieldValueText(m_type, value));
        return;
    }
    StoreValue(ToColumnType(value));
}

void TField::SetAsString(const QString &text)
{
    if (IsText())
        StoreValue(text.isEmpty() ? QVariant() : QVariant(text));
    else
        StoreValue(ToColumnType(text));
}

QVariant TField::ToColumnType(const QVariant &value) const
{
    bool ok = false;
    QVariant converted = ConvertFieldValue(m_type, value, &ok);
    if (!ok)
        throw TextError(QStringLiteral("'%1' is not a valid value for field [%2]")
                            .arg(FieldValueText(TFieldType::WideString, value), DisplayLabel()));
    return converted;
}

void TField::StoreValue(const QVariant &value)
{
    if (m_readOnly)
        throw TextError(QStringLiteral("Field [%1] cannot be modified").arg(DisplayLabel()));
    // The length check applies only to text columns; a null text value has length 0 and always
    // passes.
    if (IsText() && value.toString().size() > m_size)
        throw TextError(QStringLiteral("Field [%1] holds at most %2 characters")
                            .arg(DisplayLabel())
                            .arg(m_size));
    m_dataSet->WriteCurrentValue(*this, value);
}

namespace {
template <typename T> T convertedOrThrow(const TField &f, TFieldType type, const QVariant &v)
{
    bool ok = false;
    const QVariant c = ConvertFieldValue(type, v, &ok);
    if (!ok)
        throw TextError(QStringLiteral("Field [%1]: '%2' cannot be read as this type")
                            .arg(f.DisplayLabel(), f.TextOf(v)));
    return c.value<T>();
}
} // namespace

int TField::AsInteger() const
{
    return convertedOrThrow<int>(*this, TFieldType::Integer, Value());
}

double TField::AsFloat() const
{
    return convertedOrThrow<double>(*this, TFieldType::Float, Value());
}

bool TField::AsBoolean() const
{
    return convertedOrThrow<bool>(*this, TFieldType::Boolean, Value());
}

QTime TField::AsTime() const
{
    return convertedOrThrow<QTime>(*this, TFieldType::Time, Value());
}

QByteArray TField::AsBytes() const
{
    const QVariant v = Value();
    // The bytes of a text column are taken from its text one byte per character, without going
    // through the Blob conversion.
    if (IsText())
        return v.toString().toLatin1();
    return convertedOrThrow<QByteArray>(*this, TFieldType::Blob, v);
}

QString TField::TextOf(const QVariant &value) const
{
    return FieldValueText(m_type, value);
}

QString TField::DisplayTextOf(const QVariant &value) const
{
    // OnGetText, when set, replaces the text form for display only; AsString is unaffected.
    return OnGetText ? OnGetText(value) : TextOf(value);
}

bool TField::CanModifyIn(TDataSetState) const
{
    // The state is ignored here; only the read-only flag decides, and overrides of this virtual
    // may use the state.
    return !m_readOnly;
}

bool TField::CanModify() const
{
    return CanModifyIn(m_dataSet->State());
}

void TField::AssignDefaultValue()
{
    // The default is parsed like user text, so for example "0" becomes false in a Boolean column.
    if (!m_defaultExpression.isEmpty())
        SetAsString(m_defaultExpression);
}
