// The online check and diagnosis reports: the report tables filled from the
// results, and the printed layouts read back from PDF.
#include "i18n/StringTable.h"
#include "reports/DebugReports.h"
#include "reports/PdfText.h"
#include "util/DataSet.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Results as the Debug page holds them: 32 flats, every third offline,
// voltages for the online ones.
void fillResults(TMySimpleADODataset &t)
{
    // Address is two characters wide and filled zero-padded below, as "01" to "32".
    t.AddField(QStringLiteral("Address"), TFieldType::WideString, 2);
    t.AddField(QStringLiteral("RoomNo"), TFieldType::WideString, 10);
    t.AddField(QStringLiteral("Name"), TFieldType::WideString, 20);
    t.AddField(QStringLiteral("FDDip"), TFieldType::WideString, 10);
    t.AddField(QStringLiteral("WorkVoltage"), TFieldType::Float);
    t.AddField(QStringLiteral("StandbyVoltage"), TFieldType::Float);
    t.AddField(QStringLiteral("Online"), TFieldType::Integer);
    // All fields are added before CreateDataSet; the rows are then inserted one at a time, each
    // with Insert and Post.
    t.CreateDataSet();
    for (int a = 1; a <= 32; ++a) {
        t.Insert();
        t.FieldByName(QStringLiteral("Address"))
            .SetAsString(QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')));
        t.FieldByName(QStringLiteral("RoomNo")).SetAsString(QString::number(100 + a));
        t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Flat%1").arg(a));
        // Online stores 0 for online and 1 for offline. Every third address is offline: a = 3
        // gives Online 1, and it is row index 2.
        const bool online = a % 3 != 0;
        t.FieldByName(QStringLiteral("Online")).SetAsInteger(online ? 0 : 1);
        if (online) {
            // a = 1 gives 12.01 and a = 5 gives 12.05. The standby value 14.256 must print as
            // 14.26. Offline rows never set either voltage, so those fields stay null.
            t.FieldByName(QStringLiteral("WorkVoltage")).SetAsFloat(12 + a / 100.0);
            t.FieldByName(QStringLiteral("StandbyVoltage")).SetAsFloat(14.256);
        }
        t.Post();
    }
}
} // namespace

// m_dir lives as long as the test object, so both data rows of layouts write into one folder.
class TestDebugReports : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitStringTable(); }
    void fillCopiesEveryRow();
    void layouts_data();
    void layouts();

private:
    QTemporaryDir m_dir;
};

// Fills both report tables from the same 32 results and checks their row counts, their columns,
// and where the results cursor is left.
void TestDebugReports::fillCopiesEveryRow()
{
    TMySimpleADODataset results, online, diagnose;
    fillResults(results);
    // The cursor is moved off the first row, so the RecNo check below shows the fills leave it at
    // row 1 whatever row it started on.
    results.Last();
    FillOnlineReport(results, online);
    FillDiagnoseReport(results, diagnose);
    QCOMPARE(online.RecordCount(), 32);
    QCOMPARE(diagnose.RecordCount(), 32);
    QCOMPARE(results.RecNo(), 1); // back at the first row
    // The online table has no voltage columns; only the diagnosis table keeps them.
    QVERIFY(!online.FindField(QStringLiteral("WorkVoltage")));
    // Row index 2 is address 03, which is offline, so its Online value reads "1".
    QCOMPARE(online.ValueAt(2, online.FieldByName(QStringLiteral("Online")).Index()).toString(),
             QStringLiteral("1"));
    // Row 0 is address 01, whose working voltage is 12 + 1/100 = 12.01. Row 2 is offline and stays
    // null.
    QCOMPARE(
        diagnose.ValueAt(0, diagnose.FieldByName(QStringLiteral("WorkVoltage")).Index()).toDouble(),
        12.01);
    QVERIFY(
        diagnose.ValueAt(2, diagnose.FieldByName(QStringLiteral("WorkVoltage")).Index()).isNull());
    // Filling again starts from an empty table.
    FillOnlineReport(results, online);
    // A count of 32, not 64, shows that the second fill cleared the table before copying.
    QCOMPARE(online.RecordCount(), 32);
}

// Each data row names the headings that must appear on every page of its report, the title
// included.
void TestDebugReports::layouts_data()
{
    QTest::addColumn<bool>("diagnose");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("online check") << false
                                  << QStringList{"Online Check", "User Code", "Room No.",
                                                 "Name",         "Online",    "Monitor Dip"};
    QTest::newRow("diagnosis") << true << QStringList{"Diagnose",        "User Code",
                                                      "Room No.",        "Name",
                                                      "Online",          "Working Voltage",
                                                      "Standby Voltage", "Dip"};
}

// Renders one report to PDF and checks that every page repeats its headings and its "page/pages"
// number. It then checks that all 32 names follow in order.
void TestDebugReports::layouts()
{
    QFETCH(bool, diagnose);
    QFETCH(QStringList, headings);
    TMySimpleADODataset results, repData;
    fillResults(results);
    int pictures = 0;
    // The callback counts its calls. State 0, the stored value for online, is drawn green and any
    // other state grey.
    const TStatePicture picture = [&](int state) {
        ++pictures;
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(state == 0 ? Qt::green : Qt::gray);
        return image;
    };
    diagnose ? FillDiagnoseReport(results, repData) : FillOnlineReport(results, repData);
    const TTableReport report =
        diagnose ? DiagnoseReport(repData, picture) : OnlineReport(repData, picture);
    // The diagnose flag goes into the file name, so the two rows write different files in the
    // shared folder.
    const QString file = m_dir.filePath(QStringLiteral("debug-%1.pdf").arg(diagnose));
    const int pages = WriteTableReportPdf(report, file);
    QVERIFY(pages >= 2); // 32 rows with pictures do not fit one page
    QVERIFY(pictures >= 32);
    const QStringList text = pdfPages(file);
    // The page count returned by the writer must equal what pdftotext reads back.
    QCOMPARE(text.size(), pages);
    QString all;
    for (int p = 0; p < pages; ++p) {
        for (const QString &h : headings)
            QVERIFY2(text[p].contains(h), qPrintable(h + u'\n' + text[p]));
        QVERIFY(
            QString(text[p]).remove(u' ').contains(QStringLiteral("%1/%2").arg(p + 1).arg(pages)));
        all += text[p];
    }
    // Rows in order, each with its voltages in the diagnosis.
    int from = 0;
    // Each name is searched for from the previous match, so rows out of order fail. The \b stops
    // "Flat1" from matching "Flat12".
    for (int a = 1; a <= 32; ++a) {
        const int at = all.indexOf(QRegularExpression(QStringLiteral("Flat%1\\b").arg(a)), from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("Flat%1\n").arg(a) + all.mid(from, 600)));
        from = at;
        const QString line = all.mid(at).section(u'\n', 0, 0);
        // Offline rows (a % 3 == 0) have no voltages. For a = 5 the line must hold "12.05" and
        // "14.26".
        if (diagnose && a % 3 != 0)
            QVERIFY2(line.contains(QString::number(12 + a / 100.0, 'f', 2)) &&
                         line.contains(QStringLiteral("14.26")),
                     qPrintable(line));
    }
}

QTEST_MAIN(TestDebugReports)
#include "tst_debugreports.moc"
