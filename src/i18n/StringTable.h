#pragma once
#include <QList>
#include <QString>

// The process-wide table of every user-visible text that depends on the
// interface language. Each key starts with its built-in English text; the
// language layer refills the table from a language file.
//
// Keys compare without regard to case. Used on the user-interface thread only.

struct StringTableEntry {
    QString key;     // spelled as the program names it, e.g. "APP_Uploading " (trailing blank)
    QString english; // built-in English text
};

// Registers the table as the text source of captions and keyed errors.
// Calling it again does no harm.
void InitStringTable();

// The current text of a key. A key the table does not hold yields the key
// itself, so a misspelt key is visible on screen instead of an empty caption.
QString LangText(const QString &key);

// True when the table holds the key (case-insensitive).
bool HasLangText(const QString &key);

// Every key with its built-in English text, in table order.
const QList<StringTableEntry> &StringTableEntries();

// Sets the current text of a key; keys outside the table are ignored.
void SetLangText(const QString &key, const QString &text);

// Puts every entry back to its built-in English text.
void ResetStringTable();
