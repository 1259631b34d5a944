/*
 * Paints the status bar and monitor-state icons with QPainter at run time instead of loading
 * images. Each picture is a 16x16 logical square: a body shape (serial plug, door station or
 * monitor) in green or grey, then a tick, cross or warning badge over the bottom-right corner. The
 * pixmap is allocated at the device pixel ratio and told that ratio, so the same logical
 * coordinates give sharp edges on high-density screens.
 */
#include "ui/common/StatusPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {
// Every coordinate in the draw helpers lies inside this logical square.
constexpr int kSize = 16;
const QColor kGreen(0x2e, 0x9d, 0x4f);
const QColor kRed(0xd3, 0x3a, 0x2f);
const QColor kGrey(0x78, 0x86, 0x92);

// A serial plug seen from the front: a trapezoid with pins.
void drawPort(QPainter &p, const QColor &body)
{
    QPainterPath shell;
    shell.moveTo(1.5, 4);
    shell.lineTo(14.5, 4);
    shell.lineTo(12.5, 12);
    shell.lineTo(3.5, 12);
    shell.closeSubpath();
    p.fillPath(shell, body);
    // The pins go on after the shell so they show as white holes; the helpers leave pen and brush
    // changed, so each later helper sets its own.
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Upper pins start at 3.6 and lower ones at 4.9, 2.5 apart, so each lower pin sits between two
    // upper ones (3.6 + 1.25 = 4.85).
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QRectF(3.6 + i * 2.5, 6, 1.6, 1.6));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(4.9 + i * 2.5, 8.8, 1.6, 1.6));
}

// A door station: a rounded panel with a screen and a key pad.
void drawStation(QPainter &p, const QColor &body)
{
    QPainterPath panel;
    panel.addRoundedRect(QRectF(3.5, 0.5, 9, 15), 2, 2);
    p.fillPath(panel, body);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 2.2, 6, 4.2), 0.8, 0.8);
    // Two rows of three keys, 2.2 apart across and 2.6 apart down, below the screen.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawEllipse(QRectF(5 + c * 2.2, 8.6 + r * 2.6, 1.4, 1.4));
}

// An indoor monitor: a landscape housing with its screen and a call key.
void drawMonitor(QPainter &p, const QColor &body)
{
    QPainterPath housing;
    housing.addRoundedRect(QRectF(0.5, 2.5, 13, 10), 1.8, 1.8);
    p.fillPath(housing, body);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(2, 4, 7.5, 6), 0.8, 0.8);
    p.drawEllipse(QRectF(10.6, 4.4, 1.8, 1.8));
}

// A warning badge: an amber disc with an exclamation mark.
void drawWarningBadge(QPainter &p)
{
    const QColor amber(0xe0, 0x8e, 0x0b);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(amber);
    // The same 7x7 disc as drawBadge, so the warning takes the place of a tick or cross.
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 10.2), QPointF(12, 12.2));
    p.drawPoint(QPointF(12, 13.8));
}

// A small badge at the bottom right: a tick or a cross.
void drawBadge(QPainter &p, bool ok)
{
    const QRectF badge(8.5, 8.5, 7, 7);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(ok ? kGreen : kRed);
    p.drawEllipse(badge);
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    if (ok) {
        p.drawLine(QPointF(10.4, 12.1), QPointF(11.7, 13.3));
        p.drawLine(QPointF(11.7, 13.3), QPointF(13.8, 10.6));
    } else {
        p.drawLine(QPointF(10.6, 10.6), QPointF(13.4, 13.4));
        p.drawLine(QPointF(13.4, 10.6), QPointF(10.6, 13.4));
    }
}
} // namespace

QPixmap StatusPicturePixmap(int index, qreal devicePixelRatio)
{
    if (index < PicPortOpen || index > PicDeviceUnlinked)
        return {};
    // For ratio 2 the pixmap holds 32x32 device pixels yet reports 16x16 logical size, so painter
    // coordinates stay the same.
    QPixmap pm(QSize(kSize, kSize) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    // A transparent fill keeps the area around the shapes clear against any bar colour.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case PicPortOpen:
        // PicPortOpen is the one picture without a badge.
        drawPort(p, kGreen.darker(110));
        break;
    case PicPortClosed:
        drawPort(p, kGrey);
        drawBadge(p, false);
        break;
    case PicDeviceLinked:
        drawStation(p, kGreen.darker(110));
        drawBadge(p, true);
        break;
    case PicDeviceUnlinked:
        drawStation(p, kGrey);
        drawBadge(p, false);
        break;
    }
    return pm;
}

QPixmap MonitorStatePixmap(int onlineState, qreal devicePixelRatio)
{
    // Values outside 0..2 give a null pixmap, like an out-of-range index above.
    if (onlineState < 0 || onlineState > 2)
        return {};
    QPixmap pm(QSize(kSize, kSize) * devicePixelRatio);
    pm.setDevicePixelRatio(devicePixelRatio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (onlineState) {
    case 0:
        drawMonitor(p, kGreen.darker(110));
        drawBadge(p, true);
        break;
    case 1:
        drawMonitor(p, kGrey);
        drawBadge(p, false);
        break;
    // Here default only ever means 2, since other values returned earlier.
    default:
        drawMonitor(p, kGrey);
        drawWarningBadge(p);
        break;
    }
    return pm;
}
