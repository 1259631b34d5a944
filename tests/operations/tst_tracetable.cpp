// The compact trace table: what each kind of record shows, rows dropped at
// the limit keeping every remaining row's own fields, and the export made
// from the compact rows.
#include "operations/TraceTable.h"
#include "protocol/DiagCmds.h"

#include <QtTest>

namespace {
TDeviceCmd_91_R decoded(const QByteArray &hex)
{
    TDeviceCmd_91_R r;
    r.CmdData = QByteArray::fromHex(hex);
    r.DoParse();
    r.CmdTime = QTime(8, 9, 10, 11);
    return r;
}

// Collects cell texts from ColSucc up to the last column in column order; the number and time
// columns come before ColSucc and are checked through No and Time.
QStringList shown(const TTraceTable &t, qsizetype row)
{
    QStringList texts;
    for (int c = TTraceTable::ColSucc; c < TTraceTable::ColumnCount; ++c)
        texts << t.Text(row, c);
    return texts;
}
} // namespace

class TestTraceTable : public QObject {
    Q_OBJECT
private slots:
    void recordShowsItsFields_data()
    {
        QTest::addColumn<QByteArray>("hex");
        // The literal rows first decode normally and then overwrite the four fields, which shows
        // that Text and Row hand back the stored texts unchanged.
        QTest::addColumn<QStringList>("literal"); // set instead of decoding: src, dest, code, data
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("success, no data") << QByteArray("3030010A31") << QStringList{}
                                          << QStringList{"APP_Succ", "01", "0A", "31", ""};
        QTest::newRow("test, data with markers")
            << QByteArray("3031FF000203FE0A") << QStringList{}
            << QStringList{"APP_Test", "FF", "00", "02", "03FE0A"};
        // A record too short for its fields still gets a row, with status APP_Test and four empty
        // fields.
        QTest::newRow("too short for fields")
            << QByteArray("3030") << QStringList{} << QStringList{"APP_Test", "", "", "", ""};
        QTest::newRow("texts not in hex pairs are kept as they are")
            << QByteArray("3030010A31") << QStringList{"1", "0a", "3G", "ABC"}
            << QStringList{"APP_Succ", "1", "0a", "3G", "ABC"};
    }
    void recordShowsItsFields()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QStringList, literal);
        QFETCH(QStringList, expected);
        TDeviceCmd_91_R r = decoded(hex);
        if (!literal.isEmpty()) {
            r.SrcAddr = literal.at(0);
            r.DestAddr = literal.at(1);
            r.TransCode = literal.at(2);
            r.TransData = literal.at(3);
        }
        TTraceTable t;
        t.Append(r);
        // Numbering starts at 1 in a new table.
        QCOMPARE(t.No(0), 1);
        QCOMPARE(t.Time(0), QTime(8, 9, 10, 11));
        QCOMPARE(shown(t, 0), expected);
        // Row must report the same texts as the table cells, in the same order.
        const TTraceRow row = t.Row(0);
        QCOMPARE(
            (QStringList{row.TransSucc, row.SrcAddr, row.DestAddr, row.TransCode, row.TransData}),
            expected);
    }

    void droppedRowsLeaveTheOthersIntact()
    {
        // A table that keeps at most four rows.
        TTraceTable t(4);
        QList<QByteArray> data;
        for (int i = 0; i < 11; ++i) {
            // Rows of different lengths, some empty, so that a wrong byte
            // position after a drop shows.
            data << QByteArray(i % 3 == 0 ? 0 : i, char(0x40 + i));
            // Each record carries data.last() hex-encoded after a fixed prefix, so row r can be
            // matched against data.at(r + 7).
            t.Append(decoded("303001020" + QByteArray::number(i % 10) + data.last().toHex()));
        }
        // Eleven records into four places: seven dropped, and the kept rows are numbered 8 to 11
        // because numbers count every record appended.
        QCOMPARE(t.Count(), 4);
        QCOMPARE(t.Dropped(), 7);
        for (qsizetype row = 0; row < 4; ++row) {
            QCOMPARE(t.No(row), row + 8);
            // Data shows as uppercase hex of the stored bytes; the empty ones show as an empty
            // text.
            QCOMPARE(t.Text(row, TTraceTable::ColData),
                     QString::fromLatin1(data.at(row + 7).toHex().toUpper()));
        }
        t.DropOldest(10); // more than there are: all
        QCOMPARE(t.Count(), 0);
        QCOMPARE(t.Dropped(), 11);
        t.Append(decoded("3030010A31AB"));
        // Dropping all rows keeps the count of dropped records, so the next record is numbered 11
        // + 1 = 12.
        QCOMPARE(t.No(0), 12);
        QCOMPARE(t.Text(0, TTraceTable::ColData), QStringLiteral("AB"));
        // Clear resets both the dropped count and the numbering, unlike DropOldest.
        t.Clear();
        QCOMPARE(t.Dropped(), 0);
        t.Append(decoded("3030010A31"));
        QCOMPARE(t.No(0), 1);
    }

    void exportMatchesTheRows()
    {
        // With room for two rows, the third record drops the first, so the export has a header and
        // two lines, and the first of these starts with record number 2.
        TTraceTable t(2);
        t.Append(decoded("3030010A31"));
        t.Append(decoded("3031020B32CAFE"));
        t.Append(decoded("3030"));
        // The table's own export must equal the shared exporter applied to its rows.
        QCOMPARE(t.ExportLines(), TraceExportLines(t.Rows()));
        QCOMPARE(t.ExportLines().size(), 3);
        QVERIFY(t.ExportLines().at(1).startsWith(QStringLiteral("2\t")));
    }
};

QTEST_GUILESS_MAIN(TestTraceTable)
#include "tst_tracetable.moc"
