#pragma once
// Printed tables: the online check, diagnosis and trace reports and every
// other report that lists rows under column headings. The layout is fixed:
// A4 portrait with 10 mm margins; on every page the title centred at the top,
// the column headings under it between ruled lines, the rows in ruled cells,
// and the page number centred at the foot. A cell's text wraps inside its
// column, so a long value (trace data) makes its row taller instead of being
// cut. Painting needs no window: the same code fills a print preview, a
// printer and a PDF file.
#include "util/DialogSeam.h"
#include "util/SafeFile.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class TMySimpleADODataset;

struct TReportColumn {
    QString Heading;
    double Width = 1; // share of the page width, against the other columns
    Qt::Alignment Align = Qt::AlignLeft;
    std::function<QString(int row)> Text;   // the cell's text, or
    std::function<QImage(int row)> Picture; // its picture (a null image: empty cell)
};

struct TTableReport {
    QString Title;
    QList<TReportColumn> Columns;
    int RowCount = 0;
};

// Page geometry of every report.
void SetupReportPage(QPagedPaintDevice &device);

// Paints the report page after page on a device set up by SetupReportPage
// (the painter is begun on it and ended here). Returns the number of pages;
// a report without rows still prints its title and headings on one page.
int PaintTableReport(const TTableReport &report, QPagedPaintDevice &device);

// A document of several reports, each starting on a new page; the page
// numbers count the whole document.
int PaintReportParts(const QList<TTableReport> &parts, QPagedPaintDevice &device);
QByteArray ReportPartsPdf(const QList<TTableReport> &parts, int *pages = nullptr);
int WriteReportPartsPdf(const QList<TTableReport> &parts, const QString &fileName,
                        TWriteTarget target = TWriteTarget::FileOnly);
ReportRequest ReportPartsRequest(const QList<TTableReport> &parts);

// The report as the bytes of a PDF document; pages gets the page count.
QByteArray TableReportPdf(const TTableReport &report, int *pages = nullptr);
// The report as a PDF file, written as WriteFileAtomically writes (a failed
// write leaves the former file). Throws TextError naming the file when the
// target is refused or cannot be written; returns the page count.
int WriteTableReportPdf(const TTableReport &report, const QString &fileName,
                        TWriteTarget target = TWriteTarget::FileOnly);

// The report for the preview of the dialog seam (ShowReport). The columns'
// sources must outlive the preview.
ReportRequest TableReportRequest(const TTableReport &report);

// A column that shows a field of an in-memory table, row by row, as grids
// show it (the field's shown text).
TReportColumn FieldColumn(const TMySimpleADODataset &table, const QString &fieldName,
                          const QString &heading, double width,
                          Qt::Alignment align = Qt::AlignLeft);

// The trace report over rows whose texts text(row, column) gives in the
// trace table's column order: number, time, status, source, destination,
// code, data (the widest column).
TTableReport TraceReport(int rowCount, const std::function<QString(int row, int column)> &text);
