#pragma once
// Texts for the door station travel as 8-bit text in one Windows code page:
// that of the installation, which follows the program's language unless the
// settings name another. This is the one converter between the program's
// strings and those bytes, and it holds the process-wide current code page.
#include "util/Errors.h"

#include <QByteArray>
#include <QString>

// A text the code page cannot carry. The message names the character, its
// code point and the code page.
class CodePageError : public TextError {
public:
    explicit CodePageError(QString text) : TextError(std::move(text)) {}
};

constexpr int DefaultCodePage = 1252;

// The Windows code page of a language abbreviation ("ENU", "CHS", ...),
// compared without regard to case: 1252 for the Western languages, 1250
// Czech and Slovak, 1251 Russian, 1254 Turkish, 936 Simplified and 950
// Traditional Chinese. Unknown abbreviations give 1252.
int CodePageForLanguage(const QString &abbr);
// Whether this system can convert to and from code page cp.
bool IsSupportedCodePage(int cp);

// The current code page of device texts, 1252 until set. Safe from any
// thread (the bus thread decodes replies with it).
int CurrentCodePage();
// Ignores a code page the system cannot convert; returns whether it was taken.
bool SetCurrentCodePage(int cp);

// The text in code page cp. Throws CodePageError for the first character the
// code page cannot carry.
QByteArray EncodeCodePage(const QString &text, int cp = CurrentCodePage());
// The longest beginning of the text that fits maxBytes in code page cp,
// without splitting a character of two bytes. Throws CodePageError like
// EncodeCodePage for a character within the part that is kept.
QByteArray EncodeCodePageCut(const QString &text, int maxBytes, int cp = CurrentCodePage());
// Bytes of code page cp as text; a byte (or byte pair) that the code page
// does not define becomes U+FFFD.
QString DecodeCodePage(const QByteArray &bytes, int cp = CurrentCodePage());
