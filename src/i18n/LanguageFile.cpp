/*
 * Reads language files into one process-wide map of case-folded keys, which then feeds the string
 * table and the language list. Bytes are decoded (by BOM, else as UTF-8, else as Windows-1252),
 * split into lines and parsed into key/value pairs. LoadLanguageFile stores the map and renames
 * list entries, and ApplyLanguageStrings then copies it into each string-table entry, so loading
 * must precede applying.
 */
#include "i18n/LanguageFile.h"

#include "i18n/FileNoCase.h"
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"
#include "util/AppPath.h"
#include "util/SafeRead.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Shared state; loaded stays false until a file has been read, so an empty file can be told apart
// from no file.
struct LoadedStrings {
    LanguageStringMap strings;
    bool loaded = false;
};

LoadedStrings &loadedStrings()
{
    static LoadedStrings s;
    return s;
}

// Windows-1252 at 0x80..0x9F; the five unassigned bytes keep their C1 value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// One character per byte. Bytes 0x80..0x9F go through kCp1252High, and every other byte keeps its
// own code point, so byte 0xE9 becomes U+00E9.
QString decodeCp1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *dst++ = (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeWith(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> prefix)
{
    if (bytes.size() < qsizetype(prefix.size()))
        return false;
    qsizetype i = 0;
    for (unsigned char p : prefix) {
        if (static_cast<unsigned char>(bytes.at(i++)) != p)
            return false;
    }
    return true;
}

void addLine(LanguageStringMap &map, QStringView line)
{
    if (line.size() > MaxLanguageLineLength)
        return;
    // Only the first = splits the line: "a=b=c" gives key "a" and value "b=c", and "=x" gives an
    // empty key.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return;
    map.insert(line.left(eq).toString(), line.mid(eq + 1).toString());
}

} // namespace

void LanguageStringMap::insert(const QString &key, const QString &value)
{
    // Folding the key on insert and on each lookup makes "Title" and "TITLE" one entry. A later
    // duplicate is dropped, so the first line wins.
    const QString folded = key.toCaseFolded();
    if (!m_values.contains(folded))
        m_values.insert(folded, value);
}

bool LanguageStringMap::contains(const QString &key) const
{
    return m_values.contains(key.toCaseFolded());
}

QString LanguageStringMap::value(const QString &key) const
{
    return m_values.value(key.toCaseFolded());
}

QString DecodeLanguageText(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF}))
        return decodeWith(QStringConverter::Utf8, view.sliced(3));
    if (startsWith(bytes, {0xFF, 0xFE}))
        return decodeWith(QStringConverter::Utf16LE, view.sliced(2));
    if (startsWith(bytes, {0xFE, 0xFF}))
        return decodeWith(QStringConverter::Utf16BE, view.sliced(2));

    // Without a mark, the whole file is first tried as UTF-8. One invalid sequence, such as a lone
    // byte 0xE9, sends the entire file to Windows-1252.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    return decodeCp1252(view);
}

LanguageStringMap ParseLanguageText(const QString &text)
{
    LanguageStringMap map;
    const QStringView all(text);
    qsizetype start = 0;
    const qsizetype n = all.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = all.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        addLine(map, all.sliced(start, i - start));
        // CR LF is one terminator, so "a=1" CR LF "b=2" yields two lines rather than an empty one
        // between them.
        if (c == QLatin1Char('\r') && i + 1 < n && all.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        addLine(map, all.sliced(start));
    return map;
}

bool LoadLanguageFile(const QString &path)
{
    const QFileInfo given(path);
    // An existing path is used as given; otherwise its directory is searched for the file name in
    // any case.
    const QString found =
        given.isFile() ? path : FindFileNoCase(given.absolutePath(), given.fileName());
    if (found.isEmpty())
        return false;

    // Only a regular file is read; a FIFO or device under the name counts as
    // missing instead of blocking the program.
    const TReadResult file = ReadRegularFile(found, MaxLanguageFileSize);
    if (file.Status != TReadStatus::Ok)
        return false;
    const QByteArray &bytes = file.Data;

    LoadedStrings &s = loadedStrings();
    s.strings = ParseLanguageText(DecodeLanguageText(bytes));
    s.loaded = true;

    QList<LanguageEntry> &list = LanguageList();
    // Keys compare without case, so "Language3=Deutsch" or "language3=Deutsch" renames list
    // position 3. Positions without such a line keep their names.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString key = QStringLiteral("Language%1").arg(i);
        if (s.strings.contains(key))
            list[i].name = s.strings.value(key);
    }
    return true;
}

void ApplyLanguageStrings()
{
    const LoadedStrings &s = loadedStrings();
    if (!s.loaded)
        return;
    // value() yields an empty QString for an absent key, so each entry the file lacks is blanked
    // rather than left in English.
    for (const StringTableEntry &e : StringTableEntries())
        SetLangText(e.key, s.strings.value(e.key));
}

const LanguageStringMap &LanguageStrings()
{
    return loadedStrings().strings;
}

bool LanguageFileLoaded()
{
    return loadedStrings().loaded;
}

QString LanguageFilePath(const QString &abbr)
{
    // The user's own file replaces the shipped one.
    const QString name = QStringLiteral("Language.") + abbr;
    // Folders are tried in AppFileFolders order and the first match wins. When nothing matches,
    // the DataDir path is returned even though that file may not exist.
    for (const QString &dir : AppFileFolders()) {
        const QString found = FindFileNoCase(dir, name);
        if (!found.isEmpty())
            return found;
    }
    return AppFolders().DataDir + name;
}

bool LanguageFileExists(const QString &abbr)
{
    const QString name = QStringLiteral("Language.") + abbr;
    for (const QString &dir : AppFileFolders()) {
        if (!FindFileNoCase(dir, name).isEmpty())
            return true;
    }
    return false;
}

bool SwitchLanguage(const QString &abbr)
{
    // The file loaded is always the current language's, which is still the old one when abbr is
    // unknown. ApplyLanguageStrings runs even when loading fails, reapplying the earlier map, or
    // doing nothing if none was loaded.
    const int index = FindLanguage(abbr);
    if (index >= 0)
        SetLanguageIndex(index);
    const bool loaded = LoadLanguageFile(LanguageFilePath(CurrentLanguageAbbr()));
    ApplyLanguageStrings();
    return loaded;
}

void ResetLocalisation()
{
    LoadedStrings &s = loadedStrings();
    s.strings = LanguageStringMap();
    s.loaded = false;
    ResetStringTable();
    InitLanguageList();
}
