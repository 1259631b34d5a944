#pragma once
// The PC's end of the wire, written out byte by byte for the simulator's tests.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdint>

namespace SimTest {

inline uint8_t Sum(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += uint8_t(c);
    sum &= 0xFF;
    return uint8_t(sum < 0x30 ? sum + 0x30 : sum);
}

// A frame as the PC sends it: no doubling; L up to 99 as "0" + one pair byte.
inline QByteArray PcFrame(uint8_t code, const QByteArray &data)
{
    const int n = int(data.size());
    QByteArray f;
    f += char(0x02);
    f += char(code);
    f += char(0x30 + 16 * (n / 1000 % 10) + n / 100 % 10);
    f += char(0x30 + 16 * (n / 10 % 10) + n % 10);
    f += data;
    f += char(Sum(f));
    f += char(0x03);
    return f;
}

// One thing the device put on the line.
struct Item {
    bool ready = false;      // the ready byte 0x0B
    uint8_t code = 0;        // frame code
    QByteArray data;         // data with doubled markers taken out
    bool checksumOk = false; // checksum over the bytes as sent
    bool operator==(const Item &) const = default;
};

// Splits device output into ready bytes and frames. Frames are read by their
// length field; a 0x02 or 0x03 in the data must come doubled.
inline QList<Item> Split(const QByteArray &out)
{
    QList<Item> items;
    int i = 0;
    while (i < out.size()) {
        const char c = out[i];
        if (c == 0x0B) {
            items.append(Item{true, 0, {}, true});
            ++i;
            continue;
        }
        if (c != 0x02 || i + 4 > out.size()) {
            items.append(Item{false, 0xFF, out.mid(i, 1), false}); // stray byte
            ++i;
            continue;
        }
        const int start = i;
        Item item;
        item.code = uint8_t(out[i + 1]);
        const uint8_t hi = uint8_t(out[i + 2]) - 0x30, lo = uint8_t(out[i + 3]) - 0x30;
        const int length = ((hi >> 4) * 10 + (hi & 15)) * 100 + (lo >> 4) * 10 + (lo & 15);
        i += 4;
        while (item.data.size() < length && i < out.size()) {
            const char d = out[i++];
            item.data += d;
            if (d == 0x02 || d == 0x03) {
                if (i >= out.size() || out[i] != d)
                    return items << Item{false, 0xEE, out.mid(start), false}; // undoubled marker
                ++i;
            }
        }
        if (i + 2 > out.size())
            return items << Item{false, 0xEE, out.mid(start), false};
        item.checksumOk = uint8_t(out[i]) == Sum(out.mid(start, i - start)) && out[i + 1] == 0x03;
        i += 2;
        items.append(item);
    }
    return items;
}

// Shown by QCOMPARE when items differ.
inline char *toString(const Item &item)
{
    const QByteArray text = item.ready ? QByteArray("ready")
                                       : "frame " + QByteArray::number(item.code, 16) + " data " +
                                             item.data.toHex(' ') +
                                             (item.checksumOk ? "" : " (bad checksum)");
    return qstrdup(text.constData());
}

inline Item Ready()
{
    return Item{true, 0, {}, true};
}
inline Item Frame(uint8_t code, const QByteArray &data)
{
    return Item{false, code, data, true};
}
inline Item Ack()
{
    return Frame(0xB0, "0");
}

} // namespace SimTest
