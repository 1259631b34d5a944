#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

// The key = value lines of a language file. Keys compare without regard to
// case; when a key occurs on several lines the first one counts.
class LanguageStringMap {
public:
    // Keeps an existing value of the same key.
    void insert(const QString &key, const QString &value);
    bool contains(const QString &key) const;
    QString value(const QString &key) const;
    qsizetype size() const { return m_values.size(); }
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QHash<QString, QString> m_values; // case-folded key -> value
};

// Larger files are refused as a whole; longer lines are skipped.
constexpr qint64 MaxLanguageFileSize = 4 * 1024 * 1024;
constexpr qsizetype MaxLanguageLineLength = 64 * 1024;

// Text of a language file. A byte-order mark selects UTF-8, UTF-16LE or
// UTF-16BE. Without one, bytes that form valid UTF-8 are read as UTF-8, and
// anything else as Windows-1252 (the Western ANSI code page: Latin-1 plus the
// typographic characters at 0x80-0x9F). Malformed sequences under a BOM become
// U+FFFD.
QString DecodeLanguageText(const QByteArray &bytes);

// Lines end with CR LF, LF or CR. A line is key "=" value: the key is
// everything before the first "=", the value everything after it, nothing
// trimmed. Lines without "=" and lines longer than MaxLanguageLineLength are
// ignored.
LanguageStringMap ParseLanguageText(const QString &text);

// Loads a language file into LanguageStrings. The file name is matched without
// regard to case. Returns false, leaving LanguageStrings and the language list
// as they were, when the file is missing, unreadable or larger than
// MaxLanguageFileSize. A loaded "Language<n>" line renames position n of
// LanguageList.
bool LoadLanguageFile(const QString &path);

// Assigns every string-table entry from LanguageStrings; a key the loaded file
// lacks gets the empty text. Until a file has been loaded successfully in this
// run the table keeps its built-in English texts.
void ApplyLanguageStrings();

// The lines of the most recently loaded language file.
const LanguageStringMap &LanguageStrings();
// True once a language file has been loaded in this run.
bool LanguageFileLoaded();

// AppPath + "Language." + abbreviation.
QString LanguageFilePath(const QString &abbr);
// True when that file exists, its name matched without regard to case.
bool LanguageFileExists(const QString &abbr);

// The language menu's switch: makes abbr the current language (an unknown
// abbreviation keeps the current one), loads its file and applies the strings.
// Returns whether the file was loaded; when it was missing the previously
// loaded texts stay in force. The caller re-applies the window texts and saves
// the settings.
bool SwitchLanguage(const QString &abbr);

// Back to the state before any file was loaded: built-in English texts, empty
// LanguageStrings, language list and index rebuilt from the user's locale.
void ResetLocalisation();
