#include "buslink/CommLog.h"

#include "protocol/Encoding.h"
#include "protocol/Frame.h"

#include <vector>

namespace {
// Data bytes (from 0) that carry the two unlock codes: in the advanced
// parameters sent by the PC (0x40, 35 data bytes) and in the door station's
// reply to their query (0x39, 43 data bytes).
struct SecretRange {
    int first;
    int count;
};
struct SecretLayout {
    quint8 code;
    int minLength; // shorter data (the 0x39 query itself) carries no code
    SecretRange ranges[2];
};
constexpr SecretLayout SecretLayouts[] = {
    {0x40, 35, {{18, 4}, {31, 4}}},
    {0x39, 43, {{14, 4}, {27, 4}}},
};

bool isSecret(const SecretLayout &layout, int dataIndex)
{
    for (const SecretRange &r : layout.ranges) {
        if (dataIndex >= r.first && dataIndex < r.first + r.count)
            return true;
    }
    return false;
}

// The data length of a frame's two digit-pair bytes, or -1.
int lengthField(quint8 high, quint8 low)
{
    const auto pair = [](quint8 b) {
        const int v = b - 0x30;
        return v >= 0 && (v >> 4) <= 9 && (v & 15) <= 9 ? (v >> 4) * 10 + (v & 15) : -1;
    };
    const int h = pair(high), l = pair(low);
    return h < 0 || l < 0 ? -1 : h * 100 + l;
}

// Marks the bytes of the frame starting at `at` that carry an unlock code;
// returns where the frame's data ends. Doubled markers (as the door station
// sends 0x02 and 0x03) count as one data byte and both copies are hidden.
qsizetype markFrame(const QByteArray &raw, qsizetype at, std::vector<bool> &hidden)
{
    if (at + 4 > raw.size())
        return raw.size();
    const quint8 code = quint8(raw[at + 1]);
    const SecretLayout *layout = nullptr;
    for (const SecretLayout &l : SecretLayouts) {
        if (l.code == code)
            layout = &l;
    }
    const int length = lengthField(quint8(raw[at + 2]), quint8(raw[at + 3]));
    if (!layout || (length >= 0 && length < layout->minLength))
        return at + 1;
    // A broken length field: hide everything from the first code on.
    const int dataBytes = length >= 0 ? length : int(raw.size());
    qsizetype pos = at + 4;
    for (int d = 0; d < dataBytes && pos < raw.size(); ++d) {
        const bool secret = isSecret(*layout, d) || (length < 0 && d >= layout->ranges[0].first);
        const char b = raw[pos];
        const bool doubled = (b == STX || b == ETX) && pos + 1 < raw.size() && raw[pos + 1] == b;
        hidden[size_t(pos)] = secret;
        if (doubled)
            hidden[size_t(pos + 1)] = secret;
        pos += doubled ? 2 : 1;
    }
    return pos;
}
} // namespace

QString MaskedHexText(const QByteArray &data)
{
    std::vector<bool> hidden(size_t(data.size()), false);
    for (qsizetype i = 0; i < data.size();)
        i = data[i] == STX ? markFrame(data, i, hidden) : i + 1;
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(2 * data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (hidden[size_t(i)]) {
            out += QStringLiteral("**");
        } else {
            out += QLatin1Char(digits[quint8(data[i]) >> 4]);
            out += QLatin1Char(digits[quint8(data[i]) & 15]);
        }
    }
    return out;
}

QString TCommLog::FormatLine(const QByteArray &data, uint32_t tick)
{
    return QString::number(tick) + QStringLiteral(":   ") + MaskedHexText(data);
}

void TCommLog::AddLine(const QByteArray &data, uint32_t tick)
{
    if (data.isEmpty()) {
        return;
    }
    Append(FormatLine(data, tick)); // built outside the lock
}

void TCommLog::AddText(const QString &text, uint32_t tick)
{
    if (!text.isEmpty()) {
        Append(QString::number(tick) + QStringLiteral(":   ") + text);
    }
}

void TCommLog::Append(QString line)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lines.push_back(std::move(line));
    while (m_lines.size() > static_cast<size_t>(m_maxLines)) {
        m_lines.pop_front();
        ++m_dropped;
    }
}

QStringList TCommLog::Fetch()
{
    std::deque<QString> taken;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        taken.swap(m_lines);
        m_dropped = 0;
    }
    QStringList out;
    out.reserve(static_cast<qsizetype>(taken.size()));
    for (auto &line : taken) {
        out.append(std::move(line));
    }
    return out;
}

qsizetype TCommLog::Size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<qsizetype>(m_lines.size());
}

qint64 TCommLog::Dropped() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dropped;
}

TCommLog &CommLog()
{
    static TCommLog log;
    return log;
}

QStringList FetchCommLog()
{
    return CommLog().Fetch();
}
