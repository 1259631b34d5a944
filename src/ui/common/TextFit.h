#pragma once
// Finds texts that do not fit their controls: a caption wider than its label
// or button, a wrapped description taller than the room it got, a tab caption
// squeezed or pushed out of its bar, a grid heading narrower than its text, a
// text elided with "…". Used by the screenshot tour's check mode and by the
// tests that walk every page and dialog in every shipped language.
#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// One text that does not fit: where it is, what it says, the room it needs
// and the room it has.
struct TTextClip {
    QString window;  // objectName of the window (or its class)
    QString control; // objectName of the control (or its class and its parent's name)
    QString text;
    QSize needed;
    QSize given;
};

// A text drawn by hand (not by a control) into a rectangle in one font.
struct TPaintedText {
    QString name;
    QString text;
    QFont font;
    QRect rect;
};

// A widget that draws texts itself names them, with the rectangle each is
// drawn in, so that the check sees them too.
class IPaintedTexts {
public:
    virtual ~IPaintedTexts() = default;
    virtual QList<TPaintedText> PaintedTexts() const = 0;
};

// Every visible label, button, check box, option list, group box title, menu
// title, tab caption, grid heading and painted text under root (root
// included) whose text does not fit. Only what is visible counts: show each
// sub-page in turn.
QList<TTextClip> FindClippedTexts(QWidget *root);

// The painted texts of window that do not fit their rectangles.
QList<TTextClip> FindClippedPaintedTexts(const QString &window, const QList<TPaintedText> &texts);

// One line naming window, control, language, text, needed and given size.
QString DescribeClip(const TTextClip &clip, const QString &language);
