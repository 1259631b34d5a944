#pragma once
#include <QByteArray>

#include <cstdint>
#include <optional>

// Byte-level encodings as the door station produces and reads them on the bus.
// Kept separate from the PC-side codec on purpose: the simulator is the other
// end of the wire and must not share the PC's mistakes.
namespace SimWire {

constexpr char Stx = 0x02;
constexpr char Etx = 0x03;
constexpr char PollByte = 0x0A;
constexpr char ReadyByte = 0x0B;
constexpr uint8_t AckCode = 0xB0;
constexpr uint8_t PcAckCode = 0xB1;
constexpr uint8_t TraceCode = 0x91;
constexpr uint32_t EmptyCard = 16777215;

// Sum of the bytes modulo 256, raised by 0x30 when below 0x30.
uint8_t Checksum(const QByteArray &bytes);

// A frame as the door station sends it: data bytes 0x02/0x03 doubled and the
// checksum taken over what is actually sent. badChecksum corrupts the checksum.
QByteArray DeviceFrame(uint8_t code, const QByteArray &data, bool badChecksum = false);
// The device acknowledgement frame (code 0xB0, data "0").
QByteArray AckFrame(bool badChecksum = false);

// Digit-pair bytes: 0x30 + 16 * tens + units per pair of decimal digits.
QByteArray DigitPairs(uint32_t value, int width);
// Decodes digit-pair bytes; nothing when a byte does not hold two decimal digits.
std::optional<uint32_t> ReadDigitPairs(const QByteArray &bytes);

// Card numbers travel as 4 digit-pair bytes.
QByteArray CardBytes(uint32_t card);
std::optional<uint32_t> ReadCard(const QByteArray &fourBytes);

// User codes 0..32 travel as a 16-bit word (0 as 0x0099, 32 as 0), each byte + 0x30.
QByteArray UserCodeBytes(int userCode);
std::optional<int> ReadUserCode(const QByteArray &twoBytes);

// Digit character: 0x30 + value.
inline char Digit(int value)
{
    return char(0x30 + value);
}
inline int FromDigit(char c)
{
    return uint8_t(c) - 0x30;
}

// Text padded with spaces (or cut) to exactly width bytes.
QByteArray Fixed(const QByteArray &text, int width, char pad = ' ');

} // namespace SimWire
