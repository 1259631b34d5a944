/*
 * Validates, stores and shows a string column. SetAsString trims trailing blanks, runs CheckField
 * (length, character class, then the BeforeAssignValue hook), records the previous value in
 * LastValue and stores the result, with blank text stored as null. DisplayTextOf turns a stored
 * value into shown text. It uses, in order: the OnGetText handler, a mask of Size asterisks, or
 * the stored=shown table, which is applied item by item for multi-value columns.
 */
#include "util/MyStringField.h"

#include "util/Errors.h"

namespace {
// Blanks in the sense of a trim: spaces and control characters.
QString trimRight(const QString &s)
{
    qsizetype n = s.size();
    // Every character at or below U+0020 counts as blank, so trailing tabs and newlines are
    // removed too, and an all-blank string becomes empty.
    while (n > 0 && s.at(n - 1) <= QLatin1Char(' '))
        --n;
    return s.left(n);
}

bool isAlpha(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'-' || c == u'_';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allowed(TFieldCharType type, QChar c)
{
    switch (type) {
    case TFieldCharType::ctNone:
        return true;
    case TFieldCharType::ctDigitalAndAlpha:
        return isDigit(c) || isAlpha(c);
    case TFieldCharType::ctDigital:
        return isDigit(c);
    case TFieldCharType::ctAlpha:
        return isAlpha(c);
    }
    // Reached only for a value outside the enum, and such a type accepts no character.
    return false;
}
} // namespace

void TMyStringField::CheckField(QString &value)
{
    // The length check uses the fully trimmed text, but the character loop walks the untrimmed
    // value, so a leading blank is refused under any type but ctNone. Example: with Size 5, "12"
    // gives a core of 2 characters and throws.
    const QString core = value.trimmed();
    if (m_fullInput && !core.isEmpty() && core.size() != Size())
        throw TextError(
            QStringLiteral("Field [%1] Insufficient digits or chars").arg(DisplayLabel()));
    for (const QChar c : value) {
        if (!allowed(m_charType, c))
            throw TextError(QStringLiteral("Field [%1] Illegal char included").arg(DisplayLabel()));
    }
    if (BeforeAssignValue)
        BeforeAssignValue(*this, value);
}

void TMyStringField::SetAsString(const QString &text)
{
    QString value = trimRight(text);
    CheckField(value);
    // previous is put back if StoreValue throws, so LastValue only moves when the store succeeds.
    const QString previous = m_lastValue;
    m_lastValue = AsString();
    try {
        // The null check trims both ends while the stored text keeps its leading blanks.
        StoreValue(value.trimmed().isEmpty() ? QVariant() : QVariant(value));
    } catch (...) {
        m_lastValue = previous;
        throw;
    }
}

QString TMyStringField::MappedText(const QString &stored) const
{
    const QString key = trimRight(stored);
    for (const QString &entry : m_displayValues) {
        const qsizetype eq = entry.indexOf(u'=');
        // The first entry whose key matches wins. An entry without '=' never matches, and a value
        // with no entry yields empty text.
        if (eq >= 0 && entry.left(eq) == key)
            return entry.mid(eq + 1);
    }
    return {};
}

QString TMyStringField::DisplayTextOf(const QVariant &value) const
{
    if (OnGetText)
        return OnGetText(value);
    if (!m_canVisible)
        return QString(Size(), u'*');
    const QString stored = TextOf(value);
    if (m_displayValues.isEmpty())
        return stored;
    if (!m_multiValue)
        return MappedText(stored);
    QStringList shown;
    // Each comma item is mapped on its own. Example: "A,B" with entries "A=On" and "B=Off" shows
    // "On,Off", and an unmapped item leaves an empty slot between commas.
    for (const QString &item : stored.split(u','))
        shown << MappedText(item);
    return shown.join(u',');
}

bool TMyStringField::CanModifyIn(TDataSetState state) const
{
    // EditReadOnly only narrows what the base class allows: even in Insert the base check must
    // still pass.
    return TField::CanModifyIn(state) && (!m_editReadOnly || state == TDataSetState::Insert);
}
