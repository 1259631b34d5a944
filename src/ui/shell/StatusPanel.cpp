/*
 * Draws one status bar panel: a 16 px-high picture at the left edge and a word starting at x 26.
 * Each setter repaints only when the value really changes, and a text change also tells the layout
 * that the size hint moved. sizeHint never goes below the width given at construction and grows to
 * fit the word. PaintedTexts reports the same text rectangle that paintEvent draws into.
 */
#include "ui/shell/StatusPanel.h"

#include "ui/common/StatusPictures.h"

#include <QPainter>

namespace {
// The word stands right of the picture, clear of the panel's right edge.
constexpr int kTextLeft = 26;
constexpr int kTextRight = 4;
} // namespace

TStatusPanel::TStatusPanel(QWidget *parent, int width) : QWidget(parent), m_width(width)
{
    // The given width is both the minimum and the floor of sizeHint.
    setMinimumWidth(width);
}

void TStatusPanel::SetImageIndex(int index)
{
    // An unchanged value returns before update(), so setting the same index repeatedly costs no
    // repaint.
    if (m_imageIndex == index)
        return;
    m_imageIndex = index;
    update();
}

void TStatusPanel::SetText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Only the text affects sizeHint, so only this setter calls updateGeometry.
    updateGeometry();
    update();
}

QSize TStatusPanel::sizeHint() const
{
    const int textWidth = fontMetrics().horizontalAdvance(m_text);
    // Example: a panel made 100 wide with a 120 px word hints 26 + 120 + 4 = 150, and it is never
    // lower than 20 high.
    return {qMax(m_width, kTextLeft + textWidth + kTextRight),
            qMax(20, fontMetrics().height() + 4)};
}

void TStatusPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Vertically centred for a 16 px-high picture, e.g. a 22 px panel gives y = 3.
    const int y = (height() - 16) / 2;
    const QPixmap pm = StatusPicturePixmap(m_imageIndex, devicePixelRatioF());
    // When no pixmap comes back, only the word is drawn.
    if (!pm.isNull())
        p.drawPixmap(4, y, pm);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(kTextLeft, 0, -kTextRight, 0), Qt::AlignLeft | Qt::AlignVCenter,
               m_text);
}

QList<TPaintedText> TStatusPanel::PaintedTexts() const
{
    // An empty word reports no entry at all.
    if (m_text.isEmpty())
        return {};
    return {{objectName(), m_text, font(), rect().adjusted(kTextLeft, 0, -kTextRight, 0)}};
}
