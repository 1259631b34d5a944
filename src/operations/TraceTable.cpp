/*
 * Holds trace rows compactly: one fixed-size Entry per row in m_rows, and each row's field bytes
 * packed end to end in m_bytes. BytePos counts from the first byte ever stored and m_bytesBase is
 * the position of m_bytes' first byte, so dropping rows from the front only erases and moves the
 * base. Texts are rebuilt on demand: decoded fields as upper-case hex, and records not in the
 * decoder's form as their four texts joined by a separator. Row numbers are Dropped() + index + 1,
 * so they survive dropping.
 */
#include "operations/TraceTable.h"

#include "protocol/DiagCmds.h"
#include "util/TextLookup.h"

#include <algorithm>
#include <optional>

namespace {
// Control character used to join the four literal texts into one stored string.
constexpr QChar kLiteralSep = QChar(0x1F);
// Largest length DataLen, a quint16, can hold.
constexpr size_t kMaxBytes = 0xFFFF;

std::optional<quint8> hexByte(const QString &text)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 16);
    // Exactly two hex characters, so the value always fits a byte.
    if (!ok || text.size() != 2)
        return std::nullopt;
    return quint8(v);
}

// The bytes a hex text stands for; nullopt when it is not plain upper-case
// hex digits in pairs (the form the record decoder writes).
std::optional<QByteArray> hexBytes(const QString &text)
{
    // Odd lengths are refused; an empty text is accepted and stores no bytes.
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return std::nullopt;
    }
    return QByteArray::fromHex(text.toLatin1());
}

QString hex(quint8 b)
{
    // Always two upper-case digits, for example 10 gives "0A".
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}
} // namespace

// A max of 0 or less becomes 1, so Append always has room after dropping.
TTraceTable::TTraceTable(qsizetype maxRows) : m_maxRows(std::max<qsizetype>(1, maxRows)) {}

void TTraceTable::Append(const TDeviceCmd_91_R &record)
{
    // Drops just enough for one more row: with max 3 and 3 rows held, one row goes.
    if (Count() >= m_maxRows)
        DropOldest(Count() - m_maxRows + 1);
    Entry e{};
    e.BytePos = m_bytesBase + m_bytes.size();
    // -1 marks a missing or invalid time; Time() turns it back into a null QTime.
    e.Msecs = record.CmdTime.isValid() ? record.CmdTime.msecsSinceStartOfDay() : -1;
    e.Status = quint8(record.TransSucc);
    // A record with all four texts empty stores no bytes and no flags, and its columns from source
    // to data show as empty.
    const bool hasFields = !record.SrcAddr.isEmpty() || !record.DestAddr.isEmpty() ||
                           !record.TransCode.isEmpty() || !record.TransData.isEmpty();
    QByteArray bytes;
    if (hasFields) {
        e.Flags = HasFields;
        const auto src = hexByte(record.SrcAddr), dest = hexByte(record.DestAddr),
                   code = hexByte(record.TransCode);
        const auto data = hexBytes(record.TransData);
        // Decoded form only when all four fields parse; otherwise all four texts are kept as
        // given.
        if (src && dest && code && data) {
            e.Src = *src;
            e.Dest = *dest;
            e.Code = *code;
            bytes = *data;
        } else {
            // Not in the decoder's form: keep the texts as they are.
            e.Flags |= Literal;
            bytes = QStringList{record.SrcAddr, record.DestAddr, record.TransCode, record.TransData}
                        .join(kLiteralSep)
                        .toUtf8();
        }
    }
    // A record is one frame, far below this; the bound keeps DataLen honest.
    bytes.truncate(qsizetype(kMaxBytes));
    // The cast is exact because of the truncation above.
    e.DataLen = quint16(bytes.size());
    m_bytes.insert(m_bytes.end(), bytes.cbegin(), bytes.cend());
    m_rows.push_back(e);
}

void TTraceTable::DropOldest(qsizetype count)
{
    count = std::clamp<qsizetype>(count, 0, Count());
    if (count == 0)
        return;
    // The bytes end where the first surviving row starts, or at the end of everything stored when
    // all rows go. Example: base 100 and rows at 100, 105 and 110, dropping 2, give end 110, erase
    // 10 bytes and make 110 the new base.
    const quint64 end =
        count < Count() ? m_rows[size_t(count)].BytePos : m_bytesBase + m_bytes.size();
    m_bytes.erase(m_bytes.begin(), m_bytes.begin() + qsizetype(end - m_bytesBase));
    m_bytesBase = end;
    m_rows.erase(m_rows.begin(), m_rows.begin() + count);
    m_dropped += count;
    if (m_rows.empty()) {
        // Swapping in empty deques releases their blocks. m_bytesBase stays at end, which matches
        // the empty m_bytes.
        std::deque<Entry>().swap(m_rows);
        std::deque<char>().swap(m_bytes);
    }
}

void TTraceTable::Clear()
{
    std::deque<Entry>().swap(m_rows);
    std::deque<char>().swap(m_bytes);
    // Unlike DropOldest, positions and numbering both restart from zero.
    m_bytesBase = 0;
    m_dropped = 0;
}

QTime TTraceTable::Time(qsizetype row) const
{
    const qint32 ms = m_rows[size_t(row)].Msecs;
    return ms < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(ms);
}

QByteArray TTraceTable::storedBytes(const Entry &e) const
{
    QByteArray bytes(e.DataLen, Qt::Uninitialized);
    // Absolute position minus the base gives the index in m_bytes.
    const auto first = m_bytes.begin() + qsizetype(e.BytePos - m_bytesBase);
    std::copy(first, first + e.DataLen, bytes.begin());
    return bytes;
}

QString TTraceTable::dataText(const Entry &e) const
{
    return QString::fromLatin1(storedBytes(e).toHex().toUpper());
}

QStringList TTraceTable::literalTexts(const Entry &e) const
{
    const QByteArray bytes = storedBytes(e);
    QStringList texts = QString::fromUtf8(bytes).split(kLiteralSep);
    // Pads to or cuts to exactly four texts, so Text's index 0 to 3 is always valid.
    texts.resize(4);
    return texts;
}

QString TTraceTable::Text(qsizetype row, int column) const
{
    const Entry &e = m_rows[size_t(row)];
    switch (column) {
    case ColNo:
        return QString::number(No(row));
    case ColTime:
        return TraceTimeText(Time(row));
    case ColSucc:
        // Only the status byte '0' counts as success; every other byte shows as test.
        return LookupText(e.Status == '0' ? QStringLiteral("APP_Succ")
                                          : QStringLiteral("APP_Test"));
    default:
        break;
    }
    // Columns outside source to data, and rows without fields, give an empty text.
    if (column < ColSrc || column > ColData || !(e.Flags & HasFields))
        return QString();
    if (e.Flags & Literal)
        return literalTexts(e).at(column - ColSrc);
    switch (column) {
    case ColSrc:
        return hex(e.Src);
    case ColDest:
        return hex(e.Dest);
    case ColCode:
        return hex(e.Code);
    default:
        // Reached only for ColData, because the range check above excludes higher columns.
        return dataText(e);
    }
}

TTraceRow TTraceTable::Row(qsizetype row) const
{
    TTraceRow r;
    r.No = int(No(row));
    r.TraceTime = Time(row);
    // Goes through Text, so TransSucc is in the current language rather than the one at capture.
    r.TransSucc = Text(row, ColSucc);
    r.SrcAddr = Text(row, ColSrc);
    r.DestAddr = Text(row, ColDest);
    r.TransCode = Text(row, ColCode);
    r.TransData = Text(row, ColData);
    return r;
}

QList<TTraceRow> TTraceTable::Rows() const
{
    QList<TTraceRow> rows;
    rows.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        rows.append(Row(i));
    return rows;
}

size_t TTraceTable::MemoryBytes() const
{
    // A deque keeps its elements in blocks of 512 bytes (at least one
    // element) and one map pointer per block.
    const auto blocks = [](size_t count, size_t size) {
        // With Entry at 24 bytes, one block holds 21 rows, so 100 rows take 5 blocks. Each block
        // is counted as 512 bytes plus one map pointer; allocator overhead is not counted.
        const size_t perBlock = std::max<size_t>(1, 512 / size);
        return (count + perBlock - 1) / perBlock;
    };
    const size_t rowBlocks = blocks(m_rows.size(), sizeof(Entry));
    const size_t byteBlocks = blocks(m_bytes.size(), 1);
    return sizeof(*this) + (rowBlocks + byteBlocks) * (512 + sizeof(void *));
}

QStringList TTraceTable::ExportLines() const
{
    // An empty row list gives only the caption line, so the captions match TraceExportLines
    // exactly.
    QStringList lines = TraceExportLines({});
    lines.reserve(Count() + 1);
    QStringList fields;
    for (qsizetype i = 0; i < Count(); ++i) {
        fields.clear();
        // Every column goes through Text, so the export shows exactly what the grid shows.
        for (int c = 0; c < ColumnCount; ++c)
            fields << Text(i, c);
        lines << fields.join(u'\t');
    }
    return lines;
}
