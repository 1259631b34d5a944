// The user manual the build lays out: it exists beside the programs, has
// every chapter and section of the Markdown in its contents and its body,
// each chapter on a new page, numbered pages and every picture the chapters
// name; and the layout tool refuses a chapter whose picture is missing.
#include "reports/PdfText.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString manualDir()
{
    return qEnvironmentVariable("KSV_SOURCE_DIR") + QStringLiteral("/doc/manual");
}

QStringList chapterFiles()
{
    QDir dir(manualDir());
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The headings of a level ("#" or "##") in the chapters, in order.
QStringList headings(const QString &marks)
{
    const QRegularExpression re(QStringLiteral("^%1 (.+)$").arg(marks),
                                QRegularExpression::MultilineOption);
    QStringList out;
    for (const QString &file : chapterFiles()) {
        for (const QRegularExpressionMatch &m : re.globalMatch(readText(file)))
            out << m.captured(1).trimmed().remove(u'`').remove(u'*');
    }
    return out;
}

// pdftotext's text with ligatures split and runs of blanks made one.
QString plain(QString text)
{
    text = text.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    return text.replace(blanks, QStringLiteral(" "));
}

int imagesIn(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return -1;
    // Two heading lines, then one line per image.
    return int(QString::fromUtf8(p.readAllStandardOutput())
                   .split(u'\n', Qt::SkipEmptyParts)
                   .size()) -
           2;
}
} // namespace

class TestManualPdf : public QObject {
    Q_OBJECT

    QString m_pdf;
    QStringList m_pages;

private slots:
    void initTestCase()
    {
        m_pdf = qEnvironmentVariable("KSV_BIN_DIR") + QStringLiteral("/ZQConfig_KSV50.pdf");
        QVERIFY2(QFileInfo(m_pdf).isFile(), qPrintable(m_pdf));
        QVERIFY(!chapterFiles().isEmpty());
        m_pages = pdfPages(m_pdf);
        QVERIFY2(!m_pages.isEmpty(), "pdftotext cannot read the manual");
    }

    void everyChapterInContentsAndOnAPageOfItsOwn()
    {
        const QStringList chapters = headings(QStringLiteral("#"));
        QVERIFY(chapters.size() >= 10);
        // Title page, contents, then at least one page per chapter.
        QVERIFY2(m_pages.size() >= chapters.size() + 2,
                 qPrintable(QString::number(m_pages.size())));
        const QString contents = plain(m_pages.at(1));
        int previousPage = 0;
        for (const QString &chapter : chapters) {
            // The contents give the chapter's page number ...
            const QRegularExpression entry(QRegularExpression::escape(plain(chapter)) +
                                           QStringLiteral(" (\\d+)\\n"));
            const QRegularExpressionMatch m = entry.match(contents);
            QVERIFY2(m.hasMatch(), qPrintable("not in the contents: " + chapter));
            const int page = m.captured(1).toInt();
            QVERIFY2(page > previousPage && page <= m_pages.size(), qPrintable(chapter));
            previousPage = page;
            // ... and that page begins with it.
            const QString first = plain(m_pages.at(page - 1)).trimmed().section(u'\n', 0, 0);
            QCOMPARE(first.trimmed(), plain(chapter));
        }
    }

    void everySectionInContents()
    {
        QString contents;
        for (const QString &page : m_pages.mid(1, 3))
            contents += plain(page);
        for (const QString &section : headings(QStringLiteral("##")))
            QVERIFY2(contents.contains(plain(section)), qPrintable(section));
    }

    void pagesNumbered()
    {
        // Every page after the title page ends with its number.
        for (int i = 1; i < m_pages.size(); ++i) {
            const QString last = m_pages.at(i).trimmed().section(u'\n', -1).trimmed();
            QCOMPARE(last, QString::number(i + 1));
        }
    }

    void everyPictureEmbedded()
    {
        const QRegularExpression picture(QStringLiteral("!\\[[^]]*\\]\\(([^)]+)\\)"));
        int named = 0;
        for (const QString &file : chapterFiles()) {
            for (QRegularExpressionMatchIterator it = picture.globalMatch(readText(file));
                 it.hasNext(); it.next())
                ++named;
        }
        QVERIFY(named > 0);
        const int images = imagesIn(m_pdf);
        if (images < 0)
            QSKIP("pdfimages is not installed");
        QVERIFY2(images >= named, qPrintable(QStringLiteral("%1 of %2").arg(images).arg(named)));
    }

    void toolRefusesMissingPicture()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString chapter = dir.filePath("01-chapter.md");
        QFile f(chapter);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("# A chapter\n\n![gone](images/gone.png)\n");
        f.close();
        const QString out = dir.filePath("manual.pdf");
        QProcess p;
        p.start(qEnvironmentVariable("KSV_BIN_DIR") + QStringLiteral("/ksv50-manual"),
                {"--out", out, "--version", "1.0", chapter});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(dir.filePath("images/gone.png")), qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }
};

QTEST_MAIN(TestManualPdf)
#include "tst_manualpdf.moc"
