/*
 * Converts card numbers and user codes between their text form and the bytes of the access-card
 * commands, checking the text before encoding and the byte count before decoding.
 */
#include "protocol/CardCodec.h"

#include "protocol/Encoding.h"
#include "util/Errors.h"

namespace {

bool AllDecimal(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

QByteArray CardNoToBytes(const QString &cardNo)
{
    // Checked before the length, so "12a45678901" reports APP_CardNoMustBeNumber; an empty text
    // fails here as well.
    if (!AllDecimal(cardNo))
        throw KeyedError(QStringLiteral("APP_CardNoMustBeNumber"),
                         QStringLiteral(" (%1)").arg(cardNo));
    if (cardNo.size() > 8)
        throw KeyedError(QStringLiteral("APP_CardNoLengthError"),
                         QStringLiteral(" (%1)").arg(cardNo));
    return IntToDigitPairs(cardNo.toLongLong(), 4);
}

QString BytesToCardNo(QByteArrayView bytes)
{
    if (bytes.size() != 4)
        throw DecodeError("a card number takes 4 bytes");
    return QString::fromLatin1(DigitPairsToDigits(bytes));
}

QByteArray UserCodeToBytes(const QString &userCode)
{
    // toInt gives 0 for a bad text, but AllDecimal then throws, so that 0 is never encoded.
    const int value = userCode.toInt();
    if (!AllDecimal(userCode) || userCode.size() > 2 || value > 32)
        throw TextError(
            QStringLiteral("User code must be a number from 00 to 32: \"%1\"").arg(userCode));
    // Examples: "07" gives word 7 and bytes 30 37; "00" gives 0x99 and bytes 30 C9; "32" gives 0
    // and bytes 30 30.
    const int word = value == 32 ? 0 : value == 0 ? 0x99 : value;
    QByteArray out;
    out.append(char(((word >> 8) + 0x30) & 0xFF));
    out.append(char(((word & 0xFF) + 0x30) & 0xFF));
    return out;
}

QString BytesToUserCode(QByteArrayView bytes)
{
    if (bytes.size() != 2)
        throw DecodeError("a user code takes 2 bytes");
    // The subtraction wraps through quint8, so a byte below 0x30, such as 0x2F, gives 0xFF rather
    // than a negative value.
    const int high = quint8(quint8(bytes.at(0)) - 0x30);
    const int low = quint8(quint8(bytes.at(1)) - 0x30);
    const int word = high * 256 + low;
    const int value = word == 0 ? 32 : word == 0x99 ? 0 : word;
    return IntToZeroStr(value, 2);
}
