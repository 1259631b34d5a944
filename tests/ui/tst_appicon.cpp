// The window icon compiled into the program and its match with the desktop
// entry and icon theme files the install ships.
#include "ui/shell/AppIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QTest>

namespace {
QString packagingDir()
{
    return qEnvironmentVariable("KSV_SOURCE_DIR") + QStringLiteral("/packaging");
}
} // namespace

class TestAppIcon : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(packagingDir()), "KSV_SOURCE_DIR must name the source folder");
        ApplyAppIcon();
    }

    void everySizeIsTheShippedPicture_data()
    {
        QTest::addColumn<int>("size");
        for (const int size : {16, 24, 32, 48, 64, 128, 256})
            QTest::addRow("%d px", size) << size;
    }

    // A stale or missing resource would give the window another picture than
    // the menu entry shows.
    void everySizeIsTheShippedPicture()
    {
        QFETCH(int, size);
        const QIcon icon = QGuiApplication::windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(size, size)));
        const QImage shown = icon.pixmap(QSize(size, size)).toImage();
        const QImage shipped(packagingDir() + QStringLiteral("/icons/png/%1.png").arg(size));
        QVERIFY(!shipped.isNull());
        QCOMPARE(shown.size(), QSize(size, size));
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 shipped.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }

    void desktopIdNamesTheShippedEntry()
    {
        QCOMPARE(QGuiApplication::desktopFileName(), AppDesktopId());
        QFile entry(packagingDir() + QLatin1Char('/') + AppDesktopId() +
                    QStringLiteral(".desktop"));
        QVERIFY2(entry.open(QIODevice::ReadOnly), qPrintable(entry.fileName()));
        const QList<QByteArray> lines = entry.readAll().split('\n');
        QVERIFY(lines.contains("Icon=" + AppDesktopId().toUtf8()));
    }
};

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
