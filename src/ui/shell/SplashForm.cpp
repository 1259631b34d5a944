/*
 * Shows a fixed-size start-up splash in its own top-level window, held by TSplashForm. The
 * constructor gives the screen a painted built-in picture; ApplyLanguage then sets the two texts,
 * swaps in "Splash.bmp" when it reads and decodes, centres the window on the primary screen, shows
 * it and schedules a hide after five seconds. paintEvent draws the gradient, the picture, a border
 * and then the texts exactly as PaintedTexts lists them, so the drawing and anything that inspects
 * those texts use the same fonts and rectangles.
 */
#include "ui/shell/SplashForm.h"

#include "i18n/StringTable.h"
#include "util/AppPath.h"
#include "util/SafeRead.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {
// Also the size a loaded bitmap is centred in.
constexpr QSize kSplashSize(300, 180);
constexpr int kHideAfterMs = 5000;
// A bitmap of the splash size is far smaller.
constexpr qint64 kMaxSplashFileSize = 16 << 20;

// The built-in picture: a stylised door station (100 x 100).
QImage designPicture()
{
    // Transparent premultiplied ARGB, so everything outside the rounded body shows the splash
    // gradient through.
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(22, 4, 56, 92), 10, 10);
    p.fillPath(body, QColor(0x37, 0x47, 0x4f));
    p.setBrush(QColor(0x90, 0xca, 0xf9));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(30, 14, 40, 30), 4, 4);
    p.setBrush(QColor(0xec, 0xef, 0xf1));
    // A 3 x 3 grid of 8 px dots: columns at x 33, 46 and 59, rows at y 52, 63 and 74, so the last
    // dot ends at 67, 82, inside the body's 22..78 by 4..96.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawEllipse(QRectF(33 + c * 13, 52 + r * 11, 8, 8));
    return img;
}
} // namespace

// Example: a 100 x 100 picture in the 300 x 180 splash goes to (100, 40); a picture 303 wide gives
// (-3)/2 = -1 horizontally.
QPoint SplashPicturePos(const QSize &splash, const QSize &picture)
{
    // Integer division truncates toward zero, as the placement rule wants.
    return {(splash.width() - picture.width()) / 2, (splash.height() - picture.height()) / 2};
}

// A frameless splash window that stays on top; WA_ShowWithoutActivating keeps showing it from
// taking focus away from other windows.
TSplashScreen::TSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("SplashScreen"));
    // Fixed, so the text rectangles, which derive from width() and height(), never move.
    setFixedSize(kSplashSize);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TSplashScreen::setPicture(const QImage &picture, const QPoint &pos)
{
    m_picture = picture;
    m_picturePos = pos;
    update();
}

void TSplashScreen::setTexts(const QString &appName, const QString &line)
{
    m_appName = appName;
    m_line = line;
    update();
}

void TSplashScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xfa, 0xfb, 0xfd));
    g.setColorAt(1, QColor(0xc9, 0xd6, 0xe3));
    p.fillRect(rect(), g);
    // The picture is drawn unscaled; any part outside the widget is cut off.
    p.drawImage(m_picturePos, m_picture);
    p.setPen(QColor(0x9e, 0xa7, 0xb3));
    // Shrunk by one pixel at the right and bottom because rect().right() is width() - 1, so the
    // border stays fully inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    for (const TPaintedText &t : PaintedTexts()) {
        p.setFont(t.font);
        // The loading line is drawn in black, every other text in one shared darker colour.
        p.setPen(t.name == QLatin1String("SplashLoading") ? QColor(Qt::black)
                                                          : QColor(0x26, 0x32, 0x38));
        p.drawText(t.rect, Qt::AlignLeft | Qt::AlignVCenter, t.text);
    }
}

QList<TPaintedText> TSplashScreen::PaintedTexts() const
{
    QFont lineFont(QStringLiteral("Tahoma"));
    lineFont.setPixelSize(19);
    QFont nameFont = font();
    nameFont.setPixelSize(13);
    nameFont.setBold(true);
    // In the 300 x 180 window the loading line gets x 110, y 60, 185 x 40, just right of the
    // built-in picture, whose body ends at x 108, and the name gets x 15, y 150, 270 x 22.
    return {{QStringLiteral("SplashLoading"), m_line, lineFont, QRect(110, 60, width() - 115, 40)},
            {QStringLiteral("SplashAppName"), m_appName, nameFont,
             QRect(15, height() - 30, width() - 30, 22)}};
}

TSplashForm::TSplashForm() : m_screen(std::make_unique<TSplashScreen>())
{
    setObjectName(QStringLiteral("SplashForm"));
    // Placed at (30, 35), left of centre, where centring by SplashPicturePos would give (100, 40).
    m_screen->setPicture(designPicture(), QPoint(30, 35));
}

TSplashForm::~TSplashForm() = default;

void TSplashForm::ApplyLanguage()
{
    m_screen->setTexts(LangText(QStringLiteral("App_SplashAppName")),
                       LangText(QStringLiteral("App_SplashLoading")));
    const QString file = AppFilePath(QStringLiteral("Splash.bmp"));
    // Only a regular file is read; one that is not a readable bitmap is
    // ignored and the design picture stays.
    const TReadResult read = ReadRegularFile(file, kMaxSplashFileSize);
    QImage bmp;
    // Any other outcome keeps the current picture, which is the built-in one or a bitmap loaded by
    // an earlier call.
    if (read.Status == TReadStatus::Ok && bmp.loadFromData(read.Data) && !bmp.isNull())
        m_screen->setPicture(bmp, SplashPicturePos(kSplashSize, bmp.size()));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        m_screen->move(screen->availableGeometry().center() - m_screen->rect().center());
    m_screen->show();
    // The timer's context is the screen widget, so the hide is dropped if the screen is destroyed
    // first.
    QTimer::singleShot(kHideAfterMs, m_screen.get(), &QWidget::hide);
}

void TSplashForm::HideSplash()
{
    // Hides before the timer does; the later timer hide then changes nothing visible.
    m_screen->hide();
}
