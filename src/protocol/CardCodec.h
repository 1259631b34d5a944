#pragma once
// Card numbers and user codes as the access-card commands carry them.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The device's mark of an empty card slot (0xFFFFFF); never a valid card.
inline const QString EmptyCardNo = QStringLiteral("16777215");
// Card arrays of the card commands hold this many entries.
inline constexpr int MaxCmdCards = 21;

// A card number text as 4 digit-pair bytes, most significant pair first
// ("00000001" -> 30 30 30 31). Accepts 1 to 8 decimal digits and nothing else
// (no sign, no spaces): throws KeyedError APP_CardNoMustBeNumber for an empty or
// non-decimal text, APP_CardNoLengthError for more than 8 digits.
QByteArray CardNoToBytes(const QString &cardNo);
// 4 bytes back to the 8-character card number text: each byte minus 0x30
// (mod 256) as two uppercase hex digits. Throws DecodeError unless given
// exactly 4 bytes.
QString BytesToCardNo(QByteArrayView bytes);

// A user code "00" to "32" as the 16-bit word the device uses, high byte
// first, each byte + 0x30: 0 travels as 0x0099, 32 as 0x0000. Throws
// TextError unless the text is 1 or 2 decimal digits with a value up to 32.
QByteArray UserCodeToBytes(const QString &userCode);
// 2 bytes back to the user code text, at least 2 digits: word 0 -> "32",
// word 0x99 -> "00", any other word as it is. Throws DecodeError unless
// given exactly 2 bytes.
QString BytesToUserCode(QByteArrayView bytes);
