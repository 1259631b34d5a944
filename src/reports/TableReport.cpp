/*
 * Lays out and paints row-and-column reports on any paged paint device and wraps that painting for
 * PDF bytes, PDF files and the preview request. PaintReportParts works in two passes: layOut
 * measures every part first (column edges from the relative widths, title, heading and row
 * heights, and the split of rows into pages) so the page numbers can count the whole document,
 * then paintPage draws each page with the stored heights. Row heights come from the same
 * wrapped-text measurement that painting uses, so each row's text fits the height it was given.
 * Cell texts and pictures are pulled through callbacks by row index at paint time.
 */
#include "reports/TableReport.h"

#include "i18n/StringTable.h"
#include "util/DataSet.h"
#include "util/Errors.h"
#include "util/SafeFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

namespace {
constexpr double kMarginMm = 10;
constexpr double kTitlePt = 14;
constexpr double kTextPt = 9;
constexpr double kPaddingMm = 1.2;
constexpr double kMinRowMm = 6;
constexpr double kPictureRowMm = 12;

// Device pixels per millimetre and the fonts of one paint run.
struct TMetrics {
    double perMm;
    QFont title;
    QFont heading;
    QFont text;
    double mm(double v) const { return v * perMm; }
};

TMetrics metricsFor(QPaintDevice &device)
{
    // Millimetres become device pixels through the vertical logical DPI: at the PDF writer's 300
    // dpi one millimetre is 300 / 25.4 ≈ 11.81 pixels, so the 6 mm minimum row is about 71 pixels.
    // The heading font is a bold copy of the 9 pt text font; the title font is set on its own.
    TMetrics m{device.logicalDpiY() / 25.4, {}, {}, {}};
    m.text.setPointSizeF(kTextPt);
    m.heading = m.text;
    m.heading.setBold(true);
    m.title.setPointSizeF(kTitlePt);
    m.title.setBold(true);
    return m;
}

// Left edges of the columns (and the right edge of the last) across width.
QList<double> columnEdges(const TTableReport &report, double width)
{
    // Widths are shares: negative widths count as zero and each column gets width × its share /
    // total, so widths 1 and 3 across 400 pixels give edges 0, 100, 400. If every width is zero
    // all edges stay at 0. The list always has one more entry than there are columns.
    double total = 0;
    for (const TReportColumn &c : report.Columns)
        total += qMax(0.0, c.Width);
    QList<double> edges{0};
    for (const TReportColumn &c : report.Columns)
        edges << edges.last() + (total > 0 ? width * qMax(0.0, c.Width) / total : 0);
    return edges;
}

// Long texts break between words (trace data between its bytes).
const int kTextFlags = Qt::TextWordWrap;

// Height of a row whose cells hold texts (or pictures) in the given columns.
double rowHeight(QPainter &p, const TMetrics &m, const TTableReport &report,
                 const QList<double> &edges, const std::function<QString(int)> &textOf,
                 bool pictures)
{
    // Starts from the minimum height, 12 mm instead of 6 mm when the report has any picture
    // column, and grows to the tallest wrapped text plus padding above and below; empty texts are
    // skipped.
    double height = m.mm(pictures ? kPictureRowMm : kMinRowMm);
    for (int c = 0; c < report.Columns.size(); ++c) {
        const QString text = textOf(c);
        if (text.isEmpty())
            continue;
        const double inner = edges[c + 1] - edges[c] - 2 * m.mm(kPaddingMm);
        // Measures inside the cell's inner width and a practically unlimited height, with the same
        // alignment and wrapping flags drawing uses; an inner width below one pixel is measured as
        // one.
        const QRectF need = p.boundingRect(QRectF(0, 0, qMax(1.0, inner), 1e9),
                                           int(report.Columns[c].Align) | kTextFlags, text);
        height = qMax(height, need.height() + 2 * m.mm(kPaddingMm));
    }
    return height;
}

QString cellText(const TReportColumn &column, int row)
{
    return column.Text ? column.Text(row) : QString();
}

bool hasPictures(const TTableReport &report)
{
    for (const TReportColumn &c : report.Columns)
        if (c.Picture)
            return true;
    return false;
}

// One band of ruled cells at y; texts (or pictures) inside.
void paintBand(QPainter &p, const TMetrics &m, const TTableReport &report,
               const QList<double> &edges, double y, double height,
               const std::function<QString(int)> &textOf,
               const std::function<QImage(int)> &pictureOf)
{
    const double pad = m.mm(kPaddingMm);
    for (int c = 0; c < report.Columns.size(); ++c) {
        const QRectF cell(edges[c], y, edges[c + 1] - edges[c], height);
        p.drawRect(cell);
        const QRectF inner = cell.adjusted(pad, pad, -pad, -pad);
        // A non-null picture takes the cell instead of the text; it is scaled to fit the padded
        // cell keeping its aspect ratio and centred, so a 48 × 48 mark in an inner area 100 wide
        // and 50 high is drawn 50 × 50.
        const QImage picture = pictureOf ? pictureOf(c) : QImage();
        if (!picture.isNull()) {
            QSizeF size = picture.size();
            size.scale(inner.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(inner.center());
            p.drawImage(target, picture);
        } else {
            // Text takes the column's horizontal alignment and is always centred vertically;
            // heading bands pass no picture function, so they always take this branch.
            p.drawText(inner, int(report.Columns[c].Align | Qt::AlignVCenter) | kTextFlags,
                       textOf(c));
        }
    }
}

// The rows each page holds: [first, end) per page.
QList<std::pair<int, int>> paginate(QPainter &p, const TMetrics &m, const TTableReport &report,
                                    const QList<double> &edges, double rowsHeight,
                                    QList<double> &heights)
{
    // Every row height is measured up front with the body font and appended to heights, which
    // paintPage reuses.
    p.setFont(m.text);
    const bool pictures = hasPictures(report);
    for (int r = 0; r < report.RowCount; ++r)
        heights << rowHeight(
            p, m, report, edges, [&](int c) { return cellText(report.Columns[c], r); }, pictures);
    QList<std::pair<int, int>> pages;
    int first = 0;
    double used = 0;
    for (int r = 0; r < report.RowCount; ++r) {
        // A row taller than a whole page still gets a page of its own.
        if (used > 0 && used + heights[r] > rowsHeight) {
            pages.append({first, r});
            first = r;
            used = 0;
        }
        used += heights[r];
    }
    // The last page is always appended, so a report without rows yields the single page [0, 0)
    // with title and headings.
    pages.append({first, report.RowCount});
    return pages;
}
} // namespace

void SetupReportPage(QPagedPaintDevice &device)
{
    // A4 portrait with equal 10 mm margins; PaintReportParts takes the device's width and height
    // as the area inside them.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
}

namespace {
// One part of a document, laid out on its pages.
struct TLaidPart {
    // Points at the caller's report, which must outlive the laid-out part.
    const TTableReport *Report = nullptr;
    QList<double> Edges;
    double TitleHeight = 0;
    double HeadingHeight = 0;
    QList<double> Heights;
    QList<std::pair<int, int>> Pages;
};

TLaidPart layOut(QPainter &p, const TMetrics &m, const TTableReport &report, const QRectF &area)
{
    TLaidPart part;
    part.Report = &report;
    part.Edges = columnEdges(report, area.width());
    p.setFont(m.title);
    // Title band: one line of the title font plus 3 mm.
    part.TitleHeight = p.fontMetrics().height() + m.mm(3);
    p.setFont(m.heading);
    part.HeadingHeight = rowHeight(
        p, m, report, part.Edges, [&](int c) { return report.Columns[c].Heading; }, false);
    p.setFont(m.text);
    // The footer is reserved with the same formula paintPage uses to place the page number, so
    // rows never reach it.
    const double footerHeight = p.fontMetrics().height() + m.mm(3);
    // Rows get what is left of the area below title and headings and above the footer; a row
    // taller than this still gets a page of its own.
    const double rowsHeight = area.height() - part.TitleHeight - part.HeadingHeight - footerHeight;
    part.Pages = paginate(p, m, report, part.Edges, rowsHeight, part.Heights);
    return part;
}

void paintPage(QPainter &p, const TMetrics &m, const TLaidPart &part, int page, const QRectF &area,
               const QString &pageNumber)
{
    const TTableReport &report = *part.Report;
    p.setFont(m.title);
    p.drawText(QRectF(0, 0, area.width(), part.TitleHeight), Qt::AlignHCenter | Qt::AlignTop,
               report.Title);
    p.setFont(m.heading);
    paintBand(p, m, report, part.Edges, part.TitleHeight, part.HeadingHeight,
              [&](int c) { return report.Columns[c].Heading; }, {});
    p.setFont(m.text);
    double y = part.TitleHeight + part.HeadingHeight;
    for (int r = part.Pages[page].first; r < part.Pages[page].second; ++r) {
        const auto textOf = [&](int c) { return cellText(report.Columns[c], r); };
        const auto pictureOf = [&](int c) {
            return report.Columns[c].Picture ? report.Columns[c].Picture(r) : QImage();
        };
        paintBand(p, m, report, part.Edges, y, part.Heights[r], textOf, pictureOf);
        y += part.Heights[r];
    }
    // Measured with the body font, still set after the rows, and drawn at the bottom edge of the
    // area.
    const double footerHeight = p.fontMetrics().height() + m.mm(3);
    p.drawText(QRectF(0, area.height() - footerHeight, area.width(), footerHeight),
               Qt::AlignHCenter | Qt::AlignBottom, pageNumber);
}
} // namespace

int PaintReportParts(const QList<TTableReport> &parts, QPagedPaintDevice &device)
{
    QPainter p;
    // A painter that cannot begin on the device raises TextError before anything is measured.
    if (!p.begin(&device))
        throw TextError(QStringLiteral("The report could not be started on the printer."));
    const TMetrics m = metricsFor(device);
    const QRectF area(0, 0, device.width(), device.height()); // inside the margins
    p.setPen(QPen(Qt::black, m.mm(0.2)));
    // Every part is laid out first: the page numbers count the whole document.
    QList<TLaidPart> laid;
    int total = 0;
    for (const TTableReport &report : parts) {
        laid << layOut(p, m, report, area);
        total += int(laid.last().Pages.size());
    }
    int number = 0;
    for (const TLaidPart &part : std::as_const(laid)) {
        for (int page = 0; page < part.Pages.size(); ++page) {
            // Every page but the document's first starts with newPage, so each part begins on a
            // fresh page and no blank page comes first; pages read "number / total", e.g. "3 / 5".
            if (number > 0)
                device.newPage();
            ++number;
            paintPage(p, m, part, page, area, QStringLiteral("%1 / %2").arg(number).arg(total));
        }
    }
    // With no parts nothing is painted and 0 is returned.
    p.end();
    return total;
}

int PaintTableReport(const TTableReport &report, QPagedPaintDevice &device)
{
    return PaintReportParts({report}, device);
}

QByteArray TableReportPdf(const TTableReport &report, int *pages)
{
    return ReportPartsPdf({report}, pages);
}

QByteArray ReportPartsPdf(const QList<TTableReport> &parts, int *pages)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block, so it is destroyed before the buffer's bytes are
        // returned.
        QPdfWriter writer(&buffer);
        // 300 dpi fixes the millimetre scale of the metrics for PDF output.
        writer.setResolution(300);
        // The document title is the first part's title, empty when there are no parts.
        writer.setTitle(parts.isEmpty() ? QString() : parts.first().Title);
        SetupReportPage(writer);
        const int painted = PaintReportParts(parts, writer);
        if (pages)
            *pages = painted;
    }
    return pdf;
}

int WriteTableReportPdf(const TTableReport &report, const QString &fileName, TWriteTarget target)
{
    return WriteReportPartsPdf({report}, fileName, target);
}

int WriteReportPartsPdf(const QList<TTableReport> &parts, const QString &fileName,
                        TWriteTarget target)
{
    // Refused before the report is made, e.g. a device node or a folder.
    if (const QString problem = WriteTargetProblem(fileName, target); !problem.isEmpty())
        throw TextError(problem);
    int pages = 0;
    // The bytes are built in memory first and then handed to WriteFileAtomically; pages is set
    // only once painting has succeeded.
    WriteFileAtomically(fileName, ReportPartsPdf(parts, &pages), target);
    return pages;
}

ReportRequest TableReportRequest(const TTableReport &report)
{
    return ReportPartsRequest({report});
}

ReportRequest ReportPartsRequest(const QList<TTableReport> &parts)
{
    ReportRequest request;
    request.title = parts.isEmpty() ? QString() : parts.first().Title;
    request.setup = [](QPagedPaintDevice &device) { SetupReportPage(device); };
    // The parts are copied into the callback, but their columns' callbacks still refer to their
    // data sources, which must live as long as the request.
    request.paint = [parts](QPagedPaintDevice &device) { return PaintReportParts(parts, device); };
    return request;
}

TReportColumn FieldColumn(const TMySimpleADODataset &table, const QString &fieldName,
                          const QString &heading, double width, Qt::Alignment align)
{
    const TField &field = table.FieldByName(fieldName);
    // Field and index are looked up once; the callback keeps references to the table and the
    // field, so both must outlive the column, and each cell shows the field's display text for
    // that row's value.
    const int index = field.Index();
    TReportColumn column;
    column.Heading = heading;
    column.Width = width;
    column.Align = align;
    column.Text = [&table, &field, index](int row) {
        return field.DisplayTextOf(table.ValueAt(row, index));
    };
    return column;
}

TTableReport TraceReport(int rowCount, const std::function<QString(int row, int column)> &text)
{
    struct Heading {
        const char *key;
        double width;
    };
    // Widths add up to 13.1, so on the 190 mm wide A4 area the data column gets about 190 × 5.5 /
    // 13.1 ≈ 80 mm and the code column about 13 mm.
    static const Heading headings[] = {
        {"Label_TraceReport_Number", 1.1},   {"Label_TraceReport_Time", 1.6},
        {"Label_TraceReport_Statu", 1.3},    {"Label_TraceReport_SourceAddr", 1.2},
        {"Label_TraceReport_DestAddr", 1.5}, {"Label_TraceReport_Code", 0.9},
        {"Label_TraceReport_CmdData", 5.5},
    };
    TTableReport r;
    r.Title = LangText(QStringLiteral("Label_TraceReport_Title"));
    int column = 0;
    for (const Heading &h : headings) {
        TReportColumn c;
        c.Heading = LangText(QString::fromLatin1(h.key));
        c.Width = h.width;
        // Each column keeps its own copy of text and its position, 0 to 6, so the data column asks
        // text(row, 6).
        c.Text = [text, column](int row) { return text(row, column); };
        r.Columns << c;
        ++column;
    }
    r.RowCount = rowCount;
    return r;
}
