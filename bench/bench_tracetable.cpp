// Memory of the trace table for one hour of trace records at the highest rate
// the bus allows: the shortest record that carries fields has 5 data bytes,
// an 11-byte frame of 110 bits, so 9615 baud brings at most 87.4 records a
// second, 314,650 an hour. Records with more data come less often.
//
//   bench_tracetable [rows] [data bytes]   (default 314650 and 0)
//
// Prints the table's own count of bytes per row (its blocks, spare room
// included), the growth of the process's resident memory per row, and for
// comparison the resident growth per row of the same rows held as seven
// texts each.
#include "operations/TraceTable.h"
#include "protocol/DiagCmds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

namespace {
// Resident memory in bytes.
long long residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * 4096 : 0;
}

TDeviceCmd_91_R makeRecord(int i, int dataBytes)
{
    TDeviceCmd_91_R r;
    QByteArray data("\x30\x30", 2);
    data += char(i % 32 + 1);
    data += char((i / 32) % 32 + 1);
    data += char(0x30 + i % 64);
    for (int b = 0; b < dataBytes; ++b)
        data += char((i + b) & 0xFF);
    r.CmdData = data;
    r.DoParse();
    return r;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 314650;
    const int dataBytes = argc > 2 ? QByteArray(argv[2]).toInt() : 0;
    // A handful of distinct records, copied, so that making them costs no memory.
    QList<TDeviceCmd_91_R> samples;
    for (int i = 0; i < 1024; ++i)
        samples.append(makeRecord(i, dataBytes));

    const long long before = residentBytes();
    QElapsedTimer timer;
    timer.start();
    TTraceTable table(TTraceTable::DefaultMaxRows);
    for (qsizetype i = 0; i < rows; ++i)
        table.Append(samples.at(i % samples.size()));
    const qint64 fillMs = timer.elapsed();
    const long long compact = residentBytes() - before;
    std::printf("rows %lld, %d data bytes each, filled in %lld ms\n", (long long)rows, dataBytes,
                (long long)fillMs);
    std::printf("compact table: %.1f bytes per row counted, %.1f bytes per row resident "
                "(%.1f MiB)\n",
                double(table.MemoryBytes()) / double(rows), double(compact) / double(rows),
                double(compact) / (1024.0 * 1024.0));

    const long long beforeTexts = residentBytes();
    QList<TTraceRow> texts;
    texts.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i)
        texts.append(table.Row(i));
    const long long asTexts = residentBytes() - beforeTexts;
    std::printf("seven texts per row: %.1f bytes per row resident (%.1f MiB)\n",
                double(asTexts) / double(rows), double(asTexts) / (1024.0 * 1024.0));
    return texts.size() == rows ? 0 : 1;
}
