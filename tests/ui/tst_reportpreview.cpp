// The report preview of the window program: it opens over the window, paints
// the report on its printer with the report's own page setup, offers "Save
// PDF", and a failure while painting becomes one error box instead of an
// exception in Qt's event loop.
#include "ui/UiFixture.h"
#include "ui/common/QtDialogPresenter.h"
#include "util/Errors.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QTest>
#include <QTimer>

namespace {
// Closes the preview once it is up and tells what it found.
struct PreviewWatch {
    bool seen = false;
    bool hasSavePdf = false;
    QString title;
    void arm()
    {
        QTimer::singleShot(0, [this] {
            auto *dlg = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dlg) {
                arm(); // not up yet
                return;
            }
            seen = true;
            title = dlg->windowTitle();
            hasSavePdf = dlg->findChild<QAction *>(QStringLiteral("Action_SavePdf")) != nullptr;
            dlg->reject();
        });
    }
};
} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    void previewPaintsTheReport_data();
    void previewPaintsTheReport();
};

void TestReportPreview::previewPaintsTheReport_data()
{
    QTest::addColumn<bool>("fails");
    QTest::newRow("paints") << false;
    QTest::newRow("painting fails") << true;
}

void TestReportPreview::previewPaintsTheReport()
{
    QFETCH(bool, fails);
    UiEnvironment env;
    QtDialogPresenter presenter;
    SetDialogPresenter(&presenter);
    int painted = 0;
    QPageLayout layout;
    ReportRequest r;
    r.title = QStringLiteral("Online Check");
    r.setup = [](QPagedPaintDevice &d) {
        d.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    };
    r.paint = [&](QPagedPaintDevice &d) {
        ++painted;
        layout = d.pageLayout();
        if (fails)
            throw TextError(QStringLiteral("no paper"));
        QPainter p(&d);
        p.drawText(QPointF(10, 10), QStringLiteral("row"));
        return 1;
    };
    PreviewWatch watch;
    watch.arm();
    // An error box of a failed paint is closed as it comes.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->accept();
    });
    closer.start(10);
    ShowReport(r);
    SetDialogPresenter(nullptr);

    QVERIFY(watch.seen);
    QCOMPARE(watch.title, QStringLiteral("Online Check"));
    QVERIFY(watch.hasSavePdf);
    QVERIFY(painted >= 1);
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(10, 10, 10, 10));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
