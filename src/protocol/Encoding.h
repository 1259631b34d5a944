#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "util/CodePage.h"
#include "util/Errors.h"

// Data of a received frame that cannot be decoded: too short for its layout,
// or a field that is not the number it should be. Thrown by the decoding
// helpers and by DoParse; the frame parser turns it into "no reply object".
class DecodeError : public TextError {
public:
    explicit DecodeError(const std::string &what) : TextError(QString::fromStdString(what)) {}
};

// A value that cannot be put into command data (a number too large for its
// field, a text that is not a number). Thrown before anything is sent.
class EncodeError : public TextError {
public:
    explicit EncodeError(const std::string &what) : TextError(QString::fromStdString(what)) {}
};

// Digit character: a small number v travels as the byte 0x30 + v (modulo 256).
inline char DigitChar(int v)
{
    return char((0x30 + v) & 0xFF);
}
// A digit character for a field that holds 0..max (9 unless the layout says
// otherwise). Throws EncodeError naming the field for any other value.
char FieldDigit(int v, const char *field, int max = 9);
// Value of a received digit character: the byte minus 0x30 (may be negative).
inline int DigitValue(char b)
{
    return int(quint8(b)) - 0x30;
}

// n in decimal, zero-padded to 2w digits, each pair of digits packed into one
// byte 0x30 + 16 * tens + units; w bytes. Throws EncodeError when n is negative
// or has more than 2w digits.
QByteArray IntToDigitPairs(qint64 n, int w);
// The same bytes appended to out (left as it was when it throws).
void AppendDigitPairs(QByteArray &out, qint64 n, int w);
// Each byte b as the two uppercase hex digits of (b - 0x30) mod 256, joined.
// For valid digit-pair bytes this is the decimal text they carry.
QByteArray DigitPairsToDigits(QByteArrayView s);
// DigitPairsToDigits read as a decimal number. Throws DecodeError when the
// text is empty, not decimal, or does not fit 32 bits.
int DigitPairsToInt(QByteArrayView s);

// Decimal text of n, left-padded with "0" to at least w characters.
QString IntToZeroStr(qint64 n, int w);
QByteArray IntToZeroAnsi(qint64 n, int w);
// Every byte as two uppercase hex digits, no separators.
QString StrToHexText(const QByteArray &s);

// Texts travel as 8-bit text in the current code page (util/CodePage.h).
// A byte the code page does not define reads as U+FFFD.
QString AnsiToStr(QByteArrayView s);
// Throws CodePageError (a TextError) naming a character the code page cannot carry.
QByteArray StrToAnsi(const QString &s);
// Removes leading and trailing spaces and control characters (<= 0x20).
QString TrimText(const QString &s);
