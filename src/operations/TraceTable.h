#pragma once
// The trace table of the Trace page, stored compactly: per row the record's
// time, status byte and the bytes of its fields; the texts a grid or an
// export shows are made when asked for. A full hour of the busiest bus keeps
// a few tens of megabytes.
#include "operations/TextExport.h"

#include <QList>
#include <QTime>

#include <cstdint>
#include <deque>

class TDeviceCmd_91_R;

class TTraceTable {
public:
    static constexpr qsizetype DefaultMaxRows = 1'000'000;

    enum Column { ColNo = 0, ColTime, ColSucc, ColSrc, ColDest, ColCode, ColData, ColumnCount };

    // Beyond maxRows the oldest rows are dropped (and counted).
    explicit TTraceTable(qsizetype maxRows = DefaultMaxRows);

    // Appends one row numbered on from the last one, dropping the oldest row
    // first when the table is full.
    void Append(const TDeviceCmd_91_R &record);
    // Drops the count oldest rows; their numbers stay taken.
    void DropOldest(qsizetype count);
    // Empties the table; numbering starts again at 1 and nothing counts as dropped.
    void Clear();

    qsizetype Count() const { return qsizetype(m_rows.size()); }
    qsizetype MaxRows() const { return m_maxRows; }
    // Rows dropped since the last Clear.
    qint64 Dropped() const { return m_dropped; }

    qint64 No(qsizetype row) const { return m_dropped + row + 1; }
    QTime Time(qsizetype row) const;
    // A column's text as the grid and the export show it ("Success"/"Test"
    // in the current language).
    QString Text(qsizetype row, int column) const;
    TTraceRow Row(qsizetype row) const;
    QList<TTraceRow> Rows() const;
    // The text export of every row (as TraceExportLines), made straight from
    // the compact rows.
    QStringList ExportLines() const;

    // Bytes held for the rows, their containers' spare room included.
    size_t MemoryBytes() const;

private:
    // 24 bytes; the fields' bytes live in m_bytes from BytePos on.
    struct Entry {
        quint64 BytePos; // position in m_bytes, counted from the first byte ever stored
        qint32 Msecs;    // time of day, -1 for none
        quint16 DataLen; // bytes of the command data (or of the literal texts)
        quint8 Flags;
        quint8 Status; // the raw status byte
        quint8 Src, Dest, Code;
    };
    enum : quint8 { HasFields = 1, Literal = 2 };

    QByteArray storedBytes(const Entry &e) const;
    QString dataText(const Entry &e) const;
    QStringList literalTexts(const Entry &e) const;

    qsizetype m_maxRows;
    qint64 m_dropped = 0;
    quint64 m_bytesBase = 0; // position of m_bytes.front()
    std::deque<Entry> m_rows;
    std::deque<char> m_bytes;
};
