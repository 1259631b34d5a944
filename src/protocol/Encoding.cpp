#include "protocol/Encoding.h"

QByteArray IntToDigitPairs(qint64 n, int w)
{
    if (w < 0)
        throw EncodeError("negative field width");
    const QByteArray digits = QByteArray::number(n).rightJustified(2 * w, '0');
    if (n < 0 || digits.size() > 2 * w)
        throw EncodeError("value " + std::to_string(n) + " does not fit " + std::to_string(w) +
                          " digit-pair bytes");
    QByteArray out;
    out.reserve(w);
    for (int i = 0; i < w; ++i) {
        const int tens = digits.at(2 * i) - '0';
        const int units = digits.at(2 * i + 1) - '0';
        out.append(char(0x30 + 16 * tens + units));
    }
    return out;
}

QByteArray DigitPairsToDigits(const QByteArray &s)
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

int DigitPairsToInt(const QByteArray &s)
{
    const QByteArray digits = DigitPairsToDigits(s);
    bool ok = !digits.isEmpty();
    for (char c : digits)
        ok = ok && c >= '0' && c <= '9';
    const int value = ok ? digits.toInt(&ok) : 0;
    if (!ok)
        throw DecodeError("not a digit-pair number: " + digits.toStdString());
    return value;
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

QString AnsiToStr(const QByteArray &s)
{
    return DecodeCodePage(s);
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
