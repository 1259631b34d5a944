#pragma once
#include <QByteArray>

#include <deque>

// Spends the time a byte takes on the serial line (10 bits at 9615 baud), so a
// pseudo-terminal, which moves bytes at once, behaves like the RS485 bus. The
// bus is half duplex: bytes in either direction occupy the one line in turn.
// Received bytes are handed on when the line would have delivered them, and
// bytes to send are released one by one at the line's pace. Times in µs.
class WirePacer {
public:
    static constexpr qint64 BitsPerByte = 10;
    static constexpr qint64 Baud = 9615;
    static constexpr qint64 ByteUs = BitsPerByte * 1000000 / Baud; // 1040 µs

    explicit WirePacer(qint64 byteUs = ByteUs) : m_byteUs(byteUs) {}

    // Off: every byte passes at once.
    void setEnabled(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }

    void pushIn(const QByteArray &bytes, qint64 nowUs);
    QByteArray takeIn(qint64 nowUs);
    void pushOut(const QByteArray &bytes, qint64 nowUs);
    QByteArray takeOut(qint64 nowUs);
    // Time the next byte falls due in either direction; -1 when none waits.
    qint64 nextDueUs() const;

private:
    struct Timed {
        qint64 dueUs;
        char byte;
    };
    void push(std::deque<Timed> &queue, const QByteArray &bytes, qint64 nowUs);
    static QByteArray take(std::deque<Timed> &queue, qint64 nowUs);

    qint64 m_byteUs;
    bool m_enabled = false;
    qint64 m_lineFreeUs = 0; // end of the last byte placed on the line
    std::deque<Timed> m_in;
    std::deque<Timed> m_out;
};
