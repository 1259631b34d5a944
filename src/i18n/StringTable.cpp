/*
 * Keeps the process-wide language text table: a function-local static Table built on first use
 * from the built-in texts, holding each entry, its current text in a parallel list at the same
 * position, and a hash from case-folded key to that position. Lookup, update and reset all reach a
 * key's position through that hash. InitStringTable forces the build and installs LangText as the
 * text lookup.
 */
#include "i18n/StringTable.h"

#include "i18n/BuiltInTexts.h"
#include "util/TextLookup.h"

#include <QHash>

namespace {

struct Table {
    QList<StringTableEntry> entries;
    QList<QString> current;
    QHash<QString, qsizetype> index; // case-folded key -> position
};

Table buildTable()
{
    Table t;
    const auto texts = BuiltInTexts();
    t.entries.reserve(qsizetype(texts.size()));
    for (const BuiltInText &b : texts) {
        StringTableEntry e{QString::fromUtf16(b.key), QString::fromUtf16(b.english)};
        // When two keys fold to the same text, the later position replaces the earlier one in the
        // hash, so only the later entry can be looked up or set.
        t.index.insert(e.key.toCaseFolded(), t.entries.size());
        t.current.append(e.english);
        t.entries.append(std::move(e));
    }
    return t;
}

Table &table()
{
    static Table t = buildTable();
    return t;
}

qsizetype indexOf(const QString &key)
{
    return table().index.value(key.toCaseFolded(), -1);
}

} // namespace

void InitStringTable()
{
    table();
    SetTextLookup([](const QString &key) { return LangText(key); });
}

QString LangText(const QString &key)
{
    const qsizetype i = indexOf(key);
    return i < 0 ? key : table().current.at(i);
}

bool HasLangText(const QString &key)
{
    return indexOf(key) >= 0;
}

const QList<StringTableEntry> &StringTableEntries()
{
    return table().entries;
}

void SetLangText(const QString &key, const QString &text)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        table().current[i] = text;
}

void ResetStringTable()
{
    Table &t = table();
    for (qsizetype i = 0; i < t.entries.size(); ++i)
        t.current[i] = t.entries.at(i).english;
}
