#include "protocol/Encoding.h"

#include <algorithm>
#include <limits>

void AppendDigitPairs(QByteArray &out, qint64 n, int w)
{
    if (w < 0)
        throw EncodeError("negative field width");
    // A width of 0 holds not even the digit 0.
    qint64 rest = n;
    for (int i = 0; i < w && rest > 0; ++i)
        rest /= 100;
    if (n < 0 || rest > 0 || w == 0)
        throw EncodeError("value " + std::to_string(n) + " does not fit " + std::to_string(w) +
                          " digit-pair bytes");
    // Pairs of decimal digits from the last byte on.
    out.resize(out.size() + w);
    char *const field = out.data() + out.size() - w;
    rest = n;
    for (int i = w - 1; i >= 0; --i, rest /= 100)
        field[i] = char(0x30 + 16 * (rest % 100 / 10) + rest % 10);
}

QByteArray IntToDigitPairs(qint64 n, int w)
{
    QByteArray out;
    AppendDigitPairs(out, n, w);
    return out;
}

QByteArray DigitPairsToDigits(QByteArrayView s)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(2 * s.size());
    for (char c : s) {
        const quint8 v = quint8(quint8(c) - 0x30);
        out.append(hex[v >> 4]);
        out.append(hex[v & 0x0F]);
    }
    return out;
}

int DigitPairsToInt(QByteArrayView s)
{
    // The value of DigitPairsToDigits(s) as a decimal number, without the text.
    bool ok = !s.isEmpty();
    qint64 value = 0;
    for (qsizetype i = 0; ok && i < s.size(); ++i) {
        const quint8 v = quint8(quint8(s.at(i)) - 0x30);
        value = value * 100 + 10 * (v >> 4) + (v & 0x0F);
        ok = (v >> 4) <= 9 && (v & 0x0F) <= 9 && value <= std::numeric_limits<int>::max();
    }
    if (!ok)
        throw DecodeError("not a digit-pair number: " + DigitPairsToDigits(s).toStdString());
    return int(value);
}

QByteArray IntToZeroAnsi(qint64 n, int w)
{
    if (n < 0)
        return '-' + QByteArray::number(-n).rightJustified(w, '0');
    return QByteArray::number(n).rightJustified(w, '0');
}

QString IntToZeroStr(qint64 n, int w)
{
    return QString::fromLatin1(IntToZeroAnsi(n, w));
}

QString StrToHexText(const QByteArray &s)
{
    return QString::fromLatin1(s.toHex().toUpper());
}

namespace {

// The code pages the program picks for its languages. Each reads the bytes
// 0x00 to 0x7F as ASCII.
bool AsciiBased(int cp)
{
    switch (cp) {
    case 936:
    case 950:
    case 1250:
    case 1251:
    case 1252:
    case 1254:
        return true;
    default:
        return false;
    }
}

} // namespace

QString AnsiToStr(QByteArrayView s)
{
    // Most device texts are plain ASCII: they need no converter, which would
    // otherwise be opened for every reply decoded.
    const bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return quint8(c) < 0x80; });
    if (ascii && AsciiBased(CurrentCodePage()))
        return QString::fromLatin1(s);
    return DecodeCodePage(s.toByteArray());
}

QByteArray StrToAnsi(const QString &s)
{
    return EncodeCodePage(s);
}

char FieldDigit(int v, const char *field, int max)
{
    if (v < 0 || v > max)
        throw EncodeError(std::string(field) + " " + std::to_string(v) +
                          " does not fit its digit character (0 to " + std::to_string(max) + ")");
    return DigitChar(v);
}

QString TrimText(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 0x20)
        --end;
    return s.mid(begin, end - begin);
}
