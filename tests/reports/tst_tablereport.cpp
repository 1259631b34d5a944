// Tabular reports rendered to PDF and read back as text: title and headings
// on every page, rows in order and not lost at page breaks, page numbers,
// long cells wrapped instead of cut, and the file rules of the PDF output.
#include "i18n/StringTable.h"
#include "reports/PdfText.h"
#include "reports/TableReport.h"
#include "util/DataSet.h"
#include "util/Errors.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A table of rows "R0001".. with a value column.
struct Fixture {
    TMySimpleADODataset table;
    explicit Fixture(int rows, const QString &longValue = {})
    {
        table.AddField(QStringLiteral("Name"), TFieldType::WideString, 20, QStringLiteral("Name"));
        table.AddField(QStringLiteral("Value"), TFieldType::WideString, 400,
                       QStringLiteral("Value"));
        table.CreateDataSet();
        for (int r = 1; r <= rows; ++r) {
            table.Insert();
            table.FieldByName(QStringLiteral("Name"))
                .SetAsString(QStringLiteral("R%1").arg(r, 4, 10, QLatin1Char('0')));
            table.FieldByName(QStringLiteral("Value"))
                .SetAsString(longValue.isEmpty() ? QString::number(r * 7) : longValue);
            table.Post();
        }
    }
    TTableReport report(const QString &title = QStringLiteral("Test Report"))
    {
        TTableReport r;
        r.Title = title;
        r.Columns << FieldColumn(table, QStringLiteral("Name"), QStringLiteral("Row Name"), 1)
                  << FieldColumn(table, QStringLiteral("Value"), QStringLiteral("Row Value"), 3,
                                 Qt::AlignRight);
        r.RowCount = table.RecordCount();
        return r;
    }
};
} // namespace

class TestTableReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesRepeatTitleAndHeadings_data();
    void pagesRepeatTitleAndHeadings();
    void longCellsWrap();
    void pdfTargetRules();
    void traceReportColumns();

private:
    QTemporaryDir m_dir;
};

void TestTableReport::initTestCase()
{
    InitStringTable();
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is needed: tools/deps.sh installs it");
}

void TestTableReport::pagesRepeatTitleAndHeadings_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("no rows") << 0;
    QTest::newRow("one page") << 5;
    QTest::newRow("several pages") << 230;
}

void TestTableReport::pagesRepeatTitleAndHeadings()
{
    QFETCH(int, rows);
    Fixture f(rows);
    const QString file = m_dir.filePath(QStringLiteral("report-%1.pdf").arg(rows));
    const int pages = WriteTableReportPdf(f.report(), file);
    const QStringList text = pdfPages(file);
    QCOMPARE(text.size(), pages);
    QVERIFY(rows < 100 ? pages == 1 : pages > 2);

    const QRegularExpression rowName(QStringLiteral("R(\\d{4})"));
    int expected = 1;
    for (int p = 0; p < pages; ++p) {
        const QString &page = text[p];
        QVERIFY2(page.contains(QStringLiteral("Test Report")), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("Row Name")));
        QVERIFY(page.contains(QStringLiteral("Row Value")));
        const QString number = QStringLiteral("%1/%2").arg(p + 1).arg(pages);
        QVERIFY2(QString(page).remove(u' ').contains(number), qPrintable(page));
        // Every row once, in order, with its own value beside it.
        for (const auto &m : rowName.globalMatch(page)) {
            const int r = m.captured(1).toInt();
            QCOMPARE(r, expected++);
            const QString line = page.mid(m.capturedStart()).section(u'\n', 0, 0);
            QVERIFY2(line.contains(QString::number(r * 7)), qPrintable(line));
        }
        // The title is at the top, the page number at the foot.
        QVERIFY(page.indexOf(QStringLiteral("Test Report")) <
                page.indexOf(QStringLiteral("Row Name")));
        QVERIFY(QString(page).remove(u' ').lastIndexOf(number) >
                QString(page).remove(u' ').lastIndexOf(QStringLiteral("RowName")));
    }
    QCOMPARE(expected, rows + 1);
}

void TestTableReport::longCellsWrap()
{
    // 400 characters of trace data: the whole value reaches the page.
    QString data;
    for (int i = 0; i < 100; ++i)
        data += QStringLiteral("%1 ").arg(i % 100, 2, 10, QLatin1Char('0')).left(3);
    data = data.left(400);
    Fixture f(3, data);
    const QString file = m_dir.filePath(QStringLiteral("long.pdf"));
    WriteTableReportPdf(f.report(), file);
    QString all = pdfPages(file).join(QString());
    // The row's name, centred beside the wrapped lines, is read in between them.
    all.remove(QRegularExpression(QStringLiteral("\\s|R000\\d")));
    QString compact = data;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    QVERIFY2(all.count(compact) == 3, qPrintable(all));
}

void TestTableReport::pdfTargetRules()
{
    Fixture f(2);
    // A folder is refused and stays; nothing is written for a missing folder.
    const QString folder = m_dir.filePath(QStringLiteral("folder.pdf"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY_THROWS_EXCEPTION(TextError, WriteTableReportPdf(f.report(), folder));
    QVERIFY(QFileInfo(folder).isDir());
    const QString missing = m_dir.filePath(QStringLiteral("none/report.pdf"));
    QVERIFY_THROWS_EXCEPTION(TextError, WriteTableReportPdf(f.report(), missing));
    QVERIFY(!QFileInfo::exists(missing));
    // An existing file is replaced whole.
    const QString file = m_dir.filePath(QStringLiteral("again.pdf"));
    WriteTableReportPdf(Fixture(300).report(), file);
    WriteTableReportPdf(f.report(), file);
    QCOMPARE(pdfPages(file).size(), 1);
}

void TestTableReport::traceReportColumns()
{
    const TTableReport r = TraceReport(
        3, [](int row, int column) { return QStringLiteral("c%1r%2").arg(column).arg(row); });
    const QString file = m_dir.filePath(QStringLiteral("trace.pdf"));
    QCOMPARE(WriteTableReportPdf(r, file), 1);
    const QString page = pdfPages(file).value(0);
    for (const char *h :
         {"Trace", "Number", "Time", "Statu", "Source", "Destination", "Code", "Command Data"})
        QVERIFY2(page.contains(QString::fromLatin1(h)), h);
    // Each row holds its seven cells in the column order.
    for (int row = 0; row < 3; ++row) {
        const int at = page.indexOf(QStringLiteral("c0r%1").arg(row));
        QVERIFY(at >= 0);
        const QString line = page.mid(at).section(u'\n', 0, 0);
        int from = 0;
        for (int c = 0; c < 7; ++c) {
            from = line.indexOf(QStringLiteral("c%1r%2").arg(c).arg(row), from);
            QVERIFY2(from >= 0, qPrintable(line));
        }
    }
}

QTEST_MAIN(TestTableReport)
#include "tst_tablereport.moc"
