// RFC 4180 text: quoting on writing, and records with their line numbers,
// quoted line breaks and broken quoting on reading.
#include "util/Csv.h"

#include <QtTest>

namespace {
// "line:field|field", with " !" after a record whose quoting is broken.
QStringList shown(const QList<TCsvRecord> &records)
{
    QStringList lines;
    for (const TCsvRecord &r : records)
        lines << QStringLiteral("%1:%2%3").arg(r.Line).arg(r.Fields.join(u'|'),
                                                           r.Problem.isEmpty() ? QString() : " !");
    return lines;
}
} // namespace

// Checks CsvField quoting, the SplitCsv reading of records, line numbers and broken quoting, and
// CsvRecordText.
class TestCsv : public QObject {
    Q_OBJECT
private slots:
    void fields_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("written");
        // The rows show that a value is quoted when it holds the chosen separator, a quote, a CR
        // or an LF. Quotes inside are doubled, and blanks and the other separator are left alone.
        QTest::newRow("plain") << "Anna"
                               << ","
                               << "Anna";
        QTest::newRow("empty") << ""
                               << ","
                               << "";
        QTest::newRow("comma") << "Smith, Anna"
                               << ","
                               << "\"Smith, Anna\"";
        QTest::newRow("semicolon under comma") << "a;b"
                                               << ","
                                               << "a;b";
        QTest::newRow("semicolon under semicolon") << "a;b"
                                                   << ";"
                                                   << "\"a;b\"";
        QTest::newRow("quotes doubled") << "say \"hi\""
                                        << ","
                                        << "\"say \"\"hi\"\"\"";
        QTest::newRow("line feed") << "a\nb"
                                   << ","
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << ","
                                         << "\"a\rb\"";
        QTest::newRow("blanks kept") << " a "
                                     << ","
                                     << " a ";
    }
    void fields()
    {
        QFETCH(QString, value);
        QFETCH(QString, separator);
        QFETCH(QString, written);
        QCOMPARE(CsvField(value, separator.at(0)), written);
        // What is written reads back as the field it was, followed by another.
        const QList<TCsvRecord> back = SplitCsv(written + separator + "end", separator.at(0));
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.at(0).Fields, (QStringList{value, "end"}));
    }

    void records_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("records");
        QTest::newRow("CR LF") << "a,b\r\nc,d\r\n"
                               << "," << QStringList{"1:a|b", "2:c|d"};
        QTest::newRow("LF, no final line end") << "a,b\nc,d"
                                               << "," << QStringList{"1:a|b", "2:c|d"};
        // A lone CR ends a record just as LF and CR LF do.
        QTest::newRow("lone CR") << "a\rb\r"
                                 << "," << QStringList{"1:a", "2:b"};
        // Only the chosen separator splits fields.
        QTest::newRow("semicolon") << "a;b,c\r\n"
                                   << ";" << QStringList{"1:a|b,c"};
        QTest::newRow("empty fields") << ",,\r\n"
                                      << "," << QStringList{"1:||"};
        // An empty line still counts as a record and keeps the line numbers in step.
        QTest::newRow("empty line") << "a\r\n\r\nb\r\n"
                                    << "," << QStringList{"1:a", "2:", "3:b"};
        QTest::newRow("quoted separator and quote") << "\"x,\"\"y\"\"\",z\r\n"
                                                    << "," << QStringList{"1:x,\"y\"|z"};
        // A quoted line break belongs to the field; the next record starts
        // on the line after it.
        QTest::newRow("quoted line breaks") << "1,\"a\r\nb\nc\"\r\n2,d\r\n"
                                            << "," << QStringList{"1:1|a\r\nb\nc", "4:2|d"};
        // A record with broken quoting is flagged, and reading goes on normally with the next
        // line.
        QTest::newRow("text after closing quote") << "\"a\"b,c\r\nok\r\n"
                                                  << "," << QStringList{"1:a !", "2:ok"};
        // A quote inside an unquoted field leaves that field empty and flags the record.
        QTest::newRow("quote inside plain field") << "a,b\"c\"\r\nok\r\n"
                                                  << "," << QStringList{"1:a| !", "2:ok"};
        // An opening quote that never closes takes all the remaining text, line breaks included,
        // into one flagged field.
        QTest::newRow("quote never closed") << "ok\r\n\"a,b\r\nc,d\r\n"
                                            << "," << QStringList{"1:ok", "2:a,b\r\nc,d\r\n !"};
        // Empty text gives no records at all.
        QTest::newRow("nothing") << ""
                                 << "," << QStringList{};
    }
    void records()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, records);
        QCOMPARE(shown(SplitCsv(text, separator.at(0))), records);
    }

    void recordText()
    {
        // The default separator is a comma; a field holding the separator is quoted.
        QCOMPARE(CsvRecordText({"05", "00001234", "Smith, Anna"}),
                 QString("05,00001234,\"Smith, Anna\""));
        QCOMPARE(CsvRecordText({"a;b", "c"}, u';'), QString("\"a;b\";c"));
    }
};

QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
