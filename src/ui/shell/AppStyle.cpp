/*
 * Sets the look of the whole application in one call. It uses the Fusion style when it is
 * available, then a light palette built on that style's standard palette, then a minimum font
 * size, and last a style sheet. The sheet's rules match widget types, object names, and a "role"
 * property that forms set on their labels.
 */
#include "ui/shell/AppStyle.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

void ApplyAppStyle(QApplication &app)
{
    // QStyleFactory::create returns null when Fusion is not available; the current style then
    // stays, and the palette below starts from that style instead.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(fusion);

    // Starting from the style's standard palette keeps the roles not set here, such as the
    // disabled and shadow colours, matched to the style.
    QPalette p = app.style()->standardPalette();
    const QColor window(0xf3, 0xf5, 0xf8);
    const QColor accent(0x1f, 0x6f, 0xd1);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf9, 0xfb));
    p.setColor(QPalette::Button, QColor(0xfb, 0xfc, 0xfd));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::WindowText, QColor(0x1f, 0x29, 0x33));
    p.setColor(QPalette::Text, QColor(0x1f, 0x29, 0x33));
    p.setColor(QPalette::ButtonText, QColor(0x1f, 0x29, 0x33));
    app.setPalette(p);

    QFont f = app.font();
    // A font sized in pixels reports a point size of -1 and is left alone. A point size of 9.0
    // becomes 9.5, while 10 stays.
    if (f.pointSizeF() > 0 && f.pointSizeF() < 9.5)
        f.setPointSizeF(9.5);
    app.setFont(f);

    // The QLabel[role=...] rules match the dynamic property that forms set with setProperty, for
    // example "hint" on the port description. Qt evaluates such property selectors when a widget
    // is polished, so a role changed on a label already shown needs a repolish before it takes
    // effect.
    app.setStyleSheet(QStringLiteral(R"(
QGroupBox {
    font-weight: 600;
    border: 1px solid #d5dce4;
    border-radius: 6px;
    margin-top: 12px;
    background: #ffffff;
}
QGroupBox::title {
    subcontrol-origin: margin;
    left: 12px;
    padding: 0 4px;
    color: #30465e;
}
QTabWidget::pane {
    border: 1px solid #d5dce4;
    border-radius: 4px;
    top: -1px;
    background: #fbfcfd;
}
QTabBar::tab {
    padding: 6px 16px;
    border: 1px solid transparent;
    border-bottom: none;
    margin-right: 2px;
    color: #44515e;
}
QTabBar::tab:selected {
    background: #fbfcfd;
    border-color: #d5dce4;
    border-top: 2px solid #1f6fd1;
    border-top-left-radius: 4px;
    border-top-right-radius: 4px;
    color: #1f2933;
}
QTabBar::tab:!selected:hover { color: #1f6fd1; }
QLabel[role="caption"] { color: #52606d; font-weight: normal; }
QLabel[role="value"] {
    font-weight: normal;
    background: #f5f7fa;
    border: 1px solid #e1e6ec;
    border-radius: 4px;
    padding: 4px 8px;
}
QLabel[role="linked"] { color: #1e7b3c; font-weight: 600; }
QLabel[role="unlinked"] { color: #b3261e; font-weight: 600; }
QLabel[role="hint"] { color: #6b7785; }
QLineEdit { padding: 4px 6px; font-weight: normal; }
QPushButton { padding: 4px 14px; font-weight: normal; }
QPushButton#Btn_Upload { font-weight: 600; }
QStatusBar { border-top: 1px solid #d5dce4; }
QStatusBar::item { border: none; }
QProgressBar {
    border: 1px solid #c7d0da;
    border-radius: 4px;
    background: #ffffff;
    max-height: 14px;
}
QProgressBar::chunk { background: #1f6fd1; border-radius: 3px; }
)"));
}
