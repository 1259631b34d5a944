// ksv50-manual: builds the user manual as a PDF from its Markdown chapters.
//
//   ksv50-manual --out FILE.pdf --version X.Y CHAPTER.md...
//     lays the chapters out (each begins on a new page), with the pictures
//     they name (relative to the chapter's folder) fitted to the page width,
//     behind a title page and a table of contents, on A4 with page numbers.
//   ksv50-manual --shrink IN.png OUT.png
//     stores a screenshot with a palette of 256 colours, for the pictures
//     kept in the repository.
//
// It needs no display and fails (exit 1, naming the file) on a chapter or a
// picture that cannot be read, so a broken manual stops the build.
#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>

#include <algorithm>
#include <memory>

namespace {
struct Failure {
    QString text;
};

QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QString readText(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure{QStringLiteral("cannot read %1: %2").arg(file, f.errorString())};
    return QString::fromUtf8(f.readAll());
}

// The page in layout units (pixels at 96 dpi, in which Qt measures fonts and
// pictures): the text block above the line of the page number. The painter
// scales them to the writer's resolution.
struct PageGeometry {
    QSizeF body;
    qreal footer = 0;
    qreal dpi = 0;
};

constexpr int kDpi = 300;
constexpr int kLayoutDpi = 96;
constexpr qreal kMarginMm = 20;
constexpr qreal kBodyPointSize = 10;

PageGeometry pageGeometry(QPdfWriter &writer)
{
    const QRect paint = writer.pageLayout().paintRectPixels(kLayoutDpi);
    PageGeometry g;
    g.dpi = kLayoutDpi;
    g.footer = kLayoutDpi * 0.4; // about a centimetre for the page number
    g.body = QSizeF(paint.width(), paint.height() - g.footer);
    return g;
}

QFont bodyFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(kBodyPointSize);
    return font;
}

// A font for the painter, which is scaled to layout units: sized in those.
QFont painterFont(qreal points, bool bold = false)
{
    QFont font = bodyFont();
    font.setPixelSize(qRound(points * kLayoutDpi / 72));
    font.setBold(bold);
    return font;
}

// Loads every picture the document names from the chapter folder and fits
// it to the text width; screenshots are shown a little smaller than on a
// screen, so that a whole window fits.
void loadImages(QTextDocument &doc, const QString &folder, const PageGeometry &g)
{
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.append({fragment.position(), fragment.length(),
                                 fragment.charFormat().toImageFormat()});
        }
    }
    constexpr qreal scale = 0.75;
    for (Picture &picture : pictures) {
        const QString name = picture.format.name();
        const QString path = QFileInfo(folder + u'/' + name).absoluteFilePath();
        const QImage image(path);
        if (image.isNull())
            throw Failure{QStringLiteral("cannot read the picture %1").arg(path)};
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const qreal width = std::min<qreal>(image.width() * scale, g.body.width());
        picture.format.setWidth(width);
        picture.format.setHeight(width * image.height() / image.width());
        QTextCursor cursor(&doc);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
}

// Tables with ruled cells and some room around the text.
void styleTables(QTextDocument &doc, const PageGeometry &g)
{
    const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
    for (QTextFrame *frame : frames) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat format = table->format();
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderBrush(QColor(0x90, 0x90, 0x90));
        format.setBorderCollapse(true);
        format.setCellPadding(g.dpi * 0.03);
        format.setCellSpacing(0);
        format.setTopMargin(g.dpi * 0.05);
        format.setBottomMargin(g.dpi * 0.05);
        table->setFormat(format);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell heading = table->cellAt(0, column);
            QTextCharFormat cell = heading.format();
            cell.setBackground(QColor(0xe8, 0xe8, 0xe8));
            heading.setFormat(cell);
        }
    }
}

// Headings get room above them; code blocks are indented.
void spaceBlocks(QTextDocument &doc, const PageGeometry &g)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const int level = format.headingLevel();
        if (level == 2 || level == 3) {
            format.setTopMargin(g.dpi * (level == 2 ? 0.18 : 0.12));
            format.setBottomMargin(g.dpi * 0.05);
        } else if (format.hasProperty(QTextFormat::BlockCodeFence) || format.nonBreakableLines()) {
            format.setLeftMargin(g.dpi * 0.25);
        } else {
            continue;
        }
        QTextCursor(block).setBlockFormat(format);
    }
}

// Every chapter (heading level 1) after the first begins on a new page.
void breakBeforeChapters(QTextDocument &doc)
{
    bool first = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 1)
            continue;
        if (!first) {
            QTextCursor cursor(block);
            QTextBlockFormat format = block.blockFormat();
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.setBlockFormat(format);
        }
        first = false;
    }
}

std::unique_ptr<QTextDocument> layOut(QTextDocument *doc, const PageGeometry &g)
{
    std::unique_ptr<QTextDocument> owned(doc);
    // Unhinted widths, so the lines keep their breaks when scaled.
    doc->setUseDesignMetrics(true);
    doc->setDefaultFont(bodyFont());
    doc->setPageSize(g.body);
    return owned;
}

struct TocEntry {
    int level;
    QString title;
    int page; // 0-based page of the body
};

QList<TocEntry> contents(QTextDocument &doc, const PageGeometry &g)
{
    QList<TocEntry> entries;
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level < 1 || level > 2)
            continue;
        const qreal top = layout->blockBoundingRect(block).top();
        entries.append({level, block.text(), int(top / g.body.height())});
    }
    return entries;
}

// The table of contents: chapters in bold, sections indented, the page
// number at the right edge.
QTextDocument *contentsDocument(const QList<TocEntry> &entries, int firstBodyPage,
                                const PageGeometry &g)
{
    auto *doc = new QTextDocument;
    QTextCursor cursor(doc);
    QTextCharFormat heading;
    heading.setFontPointSize(18);
    heading.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Contents"), heading);
    QTextBlockFormat line;
    const qreal right = g.body.width() - 2 * doc->documentMargin();
    for (const TocEntry &entry : entries) {
        // Tab positions count from the indented start of the line.
        const int indent = entry.level - 1;
        line.setIndent(indent);
        line.setTabPositions(
            {QTextOption::Tab(right - indent * doc->indentWidth(), QTextOption::RightTab)});
        line.setTopMargin(entry.level == 1 ? g.dpi * 0.08 : 0);
        QTextCharFormat text;
        text.setFontWeight(entry.level == 1 ? QFont::Bold : QFont::Normal);
        cursor.insertBlock(line, text);
        cursor.insertText(entry.title + u'\t' + QString::number(firstBodyPage + entry.page + 1));
    }
    return doc;
}

void drawTitlePage(QPainter &painter, const PageGeometry &g, const QString &version)
{
    painter.save();
    painter.setFont(painterFont(32, true));
    const QRectF top(0, g.body.height() * 0.3, g.body.width(), g.dpi);
    painter.drawText(top, Qt::AlignCenter, QStringLiteral("KSV50-Config"));
    painter.setFont(painterFont(18));
    painter.drawText(top.translated(0, g.dpi), Qt::AlignCenter, QStringLiteral("User manual"));
    painter.setFont(painterFont(11));
    painter.drawText(top.translated(0, g.dpi * 1.8), Qt::AlignCenter,
                     QStringLiteral("Configuring a KSV50 door station over the RS485 bus\n"
                                    "Version %1")
                         .arg(version));
    painter.restore();
}

// Paints the pages of a laid-out document, each followed by its number.
void drawPages(QPainter &painter, QPdfWriter &writer, QTextDocument &doc, const PageGeometry &g,
               int &pageNumber)
{
    for (int page = 0; page < doc.pageCount(); ++page) {
        writer.newPage();
        ++pageNumber;
        painter.save();
        painter.translate(0, -page * g.body.height());
        doc.drawContents(&painter, QRectF(QPointF(0, page * g.body.height()), g.body));
        painter.restore();
        painter.setFont(painterFont(9));
        painter.drawText(QRectF(0, g.body.height(), g.body.width(), g.footer),
                         Qt::AlignHCenter | Qt::AlignBottom, QString::number(pageNumber));
    }
}

void writeManual(const QString &out, const QString &version, const QStringList &chapters)
{
    QString markdown;
    for (const QString &chapter : chapters)
        markdown += readText(chapter) + QStringLiteral("\n\n");

    QPdfWriter writer(out);
    writer.setResolution(kDpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
    writer.setTitle(QStringLiteral("KSV50-Config user manual"));
    writer.setCreator(QStringLiteral("KSV50-Config %1").arg(version));
    const PageGeometry g = pageGeometry(writer);

    auto body = layOut(new QTextDocument, g);
    body->setMarkdown(markdown);
    loadImages(*body, QFileInfo(chapters.first()).absolutePath(), g);
    breakBeforeChapters(*body);
    styleTables(*body, g);
    spaceBlocks(*body, g);
    const QList<TocEntry> entries = contents(*body, g);
    // The contents' own length does not depend on the numbers it shows.
    auto toc = layOut(contentsDocument(entries, 0, g), g);
    const int firstBodyPage = 1 + toc->pageCount();
    toc = layOut(contentsDocument(entries, firstBodyPage, g), g);

    QPainter painter;
    if (!painter.begin(&writer))
        throw Failure{QStringLiteral("cannot write %1").arg(out)};
    painter.scale(qreal(kDpi) / kLayoutDpi, qreal(kDpi) / kLayoutDpi);
    drawTitlePage(painter, g, version);
    int pageNumber = 1;
    drawPages(painter, writer, *toc, g, pageNumber);
    drawPages(painter, writer, *body, g, pageNumber);
    if (!painter.end())
        throw Failure{QStringLiteral("cannot write %1").arg(out)};
}

// The 256 colours the picture uses most; every pixel takes the nearest of
// them. Screenshots have few colours, so they keep their look.
void shrink(const QString &in, const QString &out)
{
    const QImage image = QImage(in).convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        throw Failure{QStringLiteral("cannot read the picture %1").arg(in)};
    QHash<QRgb, int> uses;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            ++uses[line[x]];
    }
    QList<std::pair<int, QRgb>> byUse;
    for (auto it = uses.cbegin(); it != uses.cend(); ++it)
        byUse.append({it.value(), it.key()});
    std::sort(byUse.begin(), byUse.end(), std::greater<>());
    QList<QRgb> palette;
    for (qsizetype i = 0; i < std::min<qsizetype>(byUse.size(), 256); ++i)
        palette.append(byUse.at(i).second);
    const QImage small =
        image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
    if (!small.save(out, "PNG", 9))
        throw Failure{QStringLiteral("cannot write %1").arg(out)};
}

const char kUsage[] = "usage: ksv50-manual --out FILE.pdf --version X.Y CHAPTER.md...\n"
                      "       ksv50-manual --shrink IN.png OUT.png\n";
} // namespace

int main(int argc, char *argv[])
{
    // Fonts need a GUI application; it never needs a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("--shrink")) {
        try {
            shrink(args.at(1), args.at(2));
        } catch (const Failure &failure) {
            err() << "ksv50-manual: " << failure.text << Qt::endl;
            return 1;
        }
        return 0;
    }
    QString out;
    QString version;
    QStringList chapters;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--out") && i + 1 < args.size())
            out = args.at(++i);
        else if (args.at(i) == QLatin1String("--version") && i + 1 < args.size())
            version = args.at(++i);
        else
            chapters << args.at(i);
    }
    if (out.isEmpty() || version.isEmpty() || chapters.isEmpty()) {
        err() << kUsage;
        return 2;
    }
    try {
        writeManual(out, version, chapters);
    } catch (const Failure &failure) {
        err() << "ksv50-manual: " << failure.text << Qt::endl;
        // No half-written manual is left for the build to take as done.
        QFile::remove(out);
        return 1;
    }
    return 0;
}
