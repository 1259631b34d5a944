/*
 * Implements the door station's side of the wire encoding: frames with doubled STX/ETX and a
 * checksum, digit-pair numbers, user-code words and fixed-width text. DeviceFrame builds on
 * Checksum and DigitPairs. Each Read function inverts its writer and returns nothing on bytes it
 * cannot decode.
 */
#include "sim/SimWire.h"

namespace SimWire {

uint8_t Checksum(const QByteArray &bytes)
{
    uint8_t sum = 0;
    for (char c : bytes)
        sum = uint8_t(sum + uint8_t(c));
    // 0x25 becomes 0x55, so the result never falls below 0x30.
    return sum < 0x30 ? uint8_t(sum + 0x30) : sum;
}

QByteArray DeviceFrame(uint8_t code, const QByteArray &data, bool badChecksum)
{
    QByteArray frame;
    frame.reserve(data.size() * 2 + 6);
    frame.append(Stx);
    frame.append(char(code));
    // The length counts data bytes before doubling.
    frame.append(DigitPairs(uint32_t(data.size()), 2));
    for (char c : data) {
        frame.append(c);
        if (c == Stx || c == Etx)
            frame.append(c);
    }
    uint8_t sum = Checksum(frame);
    if (badChecksum)
        sum = uint8_t(sum == 0xFF ? 0x30 : sum + 1);
    frame.append(char(sum));
    frame.append(Etx);
    return frame;
}

QByteArray AckFrame(bool badChecksum)
{
    return DeviceFrame(AckCode, QByteArray("0"), badChecksum);
}

QByteArray DigitPairs(uint32_t value, int width)
{
    QByteArray out(width, '\0');
    for (int i = width - 1; i >= 0; --i) {
        const uint32_t pair = value % 100;
        value /= 100;
        // 1234 at width 2 gives 0x42, 0x64; digits beyond width are dropped.
        out[i] = char(uint8_t(0x30 + 16 * (pair / 10) + pair % 10));
    }
    return out;
}

std::optional<uint32_t> ReadDigitPairs(const QByteArray &bytes)
{
    uint32_t value = 0;
    for (char c : bytes) {
        // Bytes below 0x30 wrap to high values and fail the digit check; empty input gives 0.
        const uint8_t b = uint8_t(uint8_t(c) - 0x30);
        const uint8_t hi = b >> 4, lo = b & 0x0F;
        if (hi > 9 || lo > 9)
            return std::nullopt;
        value = value * 100 + hi * 10 + lo;
    }
    return value;
}

QByteArray CardBytes(uint32_t card)
{
    return DigitPairs(card, 4);
}

std::optional<uint32_t> ReadCard(const QByteArray &fourBytes)
{
    if (fourBytes.size() != 4)
        return std::nullopt;
    return ReadDigitPairs(fourBytes);
}

QByteArray UserCodeBytes(int userCode)
{
    // 5 gives bytes 0x30, 0x35; 0 gives 0x30, 0xC9; 32 gives 0x30, 0x30.
    const int word = userCode == 32 ? 0 : (userCode == 0 ? 0x99 : userCode);
    QByteArray out(2, '\0');
    out[0] = char(uint8_t((word >> 8) + 0x30));
    out[1] = char(uint8_t((word & 0xFF) + 0x30));
    return out;
}

std::optional<int> ReadUserCode(const QByteArray &twoBytes)
{
    if (twoBytes.size() != 2)
        return std::nullopt;
    const int word =
        (uint8_t(uint8_t(twoBytes[0]) - 0x30) << 8) | uint8_t(uint8_t(twoBytes[1]) - 0x30);
    if (word == 0)
        return 32;
    if (word == 0x99)
        return 0;
    if (word >= 1 && word <= 31)
        return word;
    return std::nullopt;
}

QByteArray Fixed(const QByteArray &text, int width, char pad)
{
    QByteArray out = text.left(width);
    if (out.size() < width)
        out.append(QByteArray(width - out.size(), pad));
    return out;
}

} // namespace SimWire
