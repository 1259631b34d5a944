// Report rendering times: the 32-row diagnosis report painted as the preview
// paints it (a high-resolution printer in preview mode is a paged paint
// device like the PDF writer used here), and a 10,000-row trace report
// written as a PDF.
//
//   bench_reports [trace rows]      (default 10000)
#include "i18n/StringTable.h"
#include "reports/DebugReports.h"
#include "reports/TableReport.h"
#include "util/DataSet.h"

#include <QGuiApplication>
#include <QImage>
#include <QTime>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {
using Clock = std::chrono::steady_clock;

// Milliseconds on the steady clock since start; each report's time runs from before its data is
// prepared until its PDF bytes exist.
double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The fields have to be added before CreateDataSet, and each row is opened by Insert and kept by
// Post. Of the 32 rows, every fifth (5, 10, … 30, six in all) is marked online. Example: a = 7
// gives Address "07", RoomNo "107", Name "Resident 7".
void fillResults(TMySimpleADODataset &t)
{
    t.AddField(QStringLiteral("Address"), TFieldType::WideString, 2);
    t.AddField(QStringLiteral("RoomNo"), TFieldType::WideString, 10);
    t.AddField(QStringLiteral("Name"), TFieldType::WideString, 20);
    t.AddField(QStringLiteral("FDDip"), TFieldType::WideString, 10);
    t.AddField(QStringLiteral("WorkVoltage"), TFieldType::Float);
    t.AddField(QStringLiteral("StandbyVoltage"), TFieldType::Float);
    t.AddField(QStringLiteral("Online"), TFieldType::Integer);
    t.CreateDataSet();
    for (int a = 1; a <= 32; ++a) {
        t.Insert();
        t.FieldByName(QStringLiteral("Address"))
            .SetAsString(QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0')));
        t.FieldByName(QStringLiteral("RoomNo")).SetAsString(QString::number(100 + a));
        t.FieldByName(QStringLiteral("Name")).SetAsString(QStringLiteral("Resident %1").arg(a));
        t.FieldByName(QStringLiteral("Online")).SetAsInteger(a % 5 == 0 ? 1 : 0);
        t.FieldByName(QStringLiteral("WorkVoltage")).SetAsFloat(14.2);
        t.FieldByName(QStringLiteral("StandbyVoltage")).SetAsFloat(15.1);
        t.Post();
    }
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    InitStringTable();
    const int traceRows = argc > 1 ? std::atoi(argv[1]) : 10000;

    TMySimpleADODataset results, repData;
    fillResults(results);
    // A picture for each row state without loading any file: state 0 paints a 72 × 72 dark green
    // square, any other state a gray one.
    const TStatePicture picture = [](int state) {
        QImage image(72, 72, QImage::Format_ARGB32);
        image.fill(state == 0 ? Qt::darkGreen : Qt::gray);
        return image;
    };
    auto start = Clock::now();
    // The timing includes turning the results into repData, not only the painting.
    FillDiagnoseReport(results, repData);
    int pages = 0;
    // TableReportPdf writes the page count through the pointer; the same variable is reused for
    // the trace report.
    const QByteArray diagnosis = TableReportPdf(DiagnoseReport(repData, picture), &pages);
    std::printf("diagnosis report, 32 rows: %d pages, %.0f KB, %.1f ms\n", pages,
                diagnosis.size() / 1024.0, msSince(start));

    // Trace rows of full frames: 30 data bytes as hex pairs.
    const QString data = QStringLiteral("30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 47 48 "
                                        "49 4A 4B 4C 4D 4E 4F 50 51 52 53 54");
    start = Clock::now();
    // Column 0 is the row number counted from 1. Column 1 is a time 12 ms later per row from
    // 10:00, so row 100 gives 10:00:01.200. Column 6 is the 30-byte data. Any other column gives
    // row % 32 + 1 as two digits, so row 40 gives "09".
    const TTableReport trace = TraceReport(traceRows, [&](int row, int column) {
        switch (column) {
        case 0:
            return QString::number(row + 1);
        case 1:
            return QTime(10, 0).addMSecs(row * 12).toString(QStringLiteral("HH:mm:ss.zzz"));
        case 2:
            return QStringLiteral("Success");
        case 6:
            return data;
        default:
            return QStringLiteral("%1").arg(row % 32 + 1, 2, 10, QLatin1Char('0'));
        }
    });
    // The size is printed in MB of 1048576 bytes.
    const QByteArray pdf = TableReportPdf(trace, &pages);
    std::printf("trace report, %d rows: %d pages, %.1f MB, %.0f ms\n", traceRows, pages,
                pdf.size() / 1048576.0, msSince(start));
    return 0;
}
