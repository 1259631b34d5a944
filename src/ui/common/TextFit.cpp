/*
 * Walks a widget tree and, for each visible control of a kind it knows, compares the room its text
 * needs with the room the control got, collecting misses in a TClipList. Needs come from the
 * control's size hint or from the style's layout of frame and padding, so they match what the
 * control asks a layout for. Each entry carries window name, control name, text and both sizes;
 * DescribeClip turns one into a single line.
 */
#include "ui/common/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>

namespace {
// U+2026, the one-character ellipsis; any text containing it counts as cut short.
const QChar kEllipsis(0x2026);

// The text as drawn: "&" marks the accelerator, "&&" stands for one "&".
QString shownText(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The mark itself is skipped and the next character kept: "&Open" gives "Open", "A&&B"
        // gives "A&B"; a lone "&" at the end is kept.
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        out += caption.at(i);
    }
    return out;
}

QString className(const QObject *o)
{
    return QString::fromLatin1(o->metaObject()->className());
}

QString windowName(const QWidget *w)
{
    const QWidget *win = w->window();
    return win->objectName().isEmpty() ? className(win) : win->objectName();
}

// Our own name, not one the toolkit gives its inner parts ("qt_...").
bool ownName(const QWidget *w)
{
    return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
}

// An unnamed control is named by its class and its nearest named ancestor.
QString controlName(const QWidget *w)
{
    if (ownName(w))
        return w->objectName();
    const QWidget *p = w->parentWidget();
    // Climbs to the first ancestor with its own name; with none, the class name stands alone.
    while (p && !ownName(p))
        p = p->parentWidget();
    return p ? QStringLiteral("%1 in %2").arg(className(w), p->objectName()) : className(w);
}

class TClipList {
public:
    void add(const QWidget *w, const QString &text, QSize needed, QSize given)
    {
        clips.append({windowName(w), controlName(w), text, needed, given});
    }
    // Needed beyond given in either direction.
    void addIfShort(const QWidget *w, const QString &text, QSize needed, QSize given)
    {
        // Controls that pass a needed height of 0, like group boxes and option lists, are checked
        // only by width.
        if (needed.width() > given.width() || needed.height() > given.height())
            add(w, text, needed, given);
    }
    // A text cut short by the program with "…" never shows all of itself.
    void addIfElided(const QWidget *w, const QString &text)
    {
        if (text.contains(kEllipsis))
            add(w, text, QSize(), w->size());
    }
    QList<TTextClip> clips;
};

// The widest word of a wrapped text: wrapping cannot break inside it.
int widestWord(const QFontMetrics &fm, const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    int widest = 0;
    // Splits at runs of whitespace; empty parts from leading or trailing blanks are dropped.
    for (const QString &word : text.split(blanks, Qt::SkipEmptyParts))
        widest = qMax(widest, fm.horizontalAdvance(word));
    return widest;
}

void checkLabel(const QLabel *l, TClipList &out)
{
    if (l->text().isEmpty())
        return;
    out.addIfElided(l, l->text());
    if (!l->wordWrap()) {
        out.addIfShort(l, l->text(), l->sizeHint(), l->size());
        return;
    }
    // A wrapped text needs the height its lines take at the given width, and
    // room for its longest word.
    const QRect room =
        l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    // Rich text skips the word check, since its markup is not drawn as written; a word width of 0
    // leaves the needed width at the label's own.
    const int word = Qt::mightBeRichText(l->text()) ? 0 : widestWord(l->fontMetrics(), l->text());
    // Label width minus room width is the frame and margins; adding the widest word gives the
    // width it needs. Width 120, room 110, word 130 gives 140.
    const QSize needed(qMax(l->width(), word + l->width() - room.width()),
                       qMax(l->height(), l->heightForWidth(l->width())));
    out.addIfShort(l, l->text(), needed, l->size());
}

void checkPushButton(const QPushButton *b, TClipList &out)
{
    // The option copies the button's state so the style computes the same contents rectangle it
    // paints into.
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (b->isDefault())
        opt.features |= QStyleOptionButton::DefaultButton;
    if (b->autoDefault())
        opt.features |= QStyleOptionButton::AutoDefaultButton;
    if (b->isFlat())
        opt.features |= QStyleOptionButton::Flat;
    // The room the style leaves for the caption inside frame and padding.
    const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    const QFontMetrics fm = b->fontMetrics();
    // Measures the caption as drawn, accelerator marks removed, plus the icon and a 4-pixel gap
    // when there is one.
    int text = fm.horizontalAdvance(shownText(b->text()));
    if (!b->icon().isNull())
        text += b->iconSize().width() + 4;
    // The frame is everything outside the contents rectangle; text plus frame is compared against
    // the full button size.
    const QSize frame = b->size() - room.size();
    out.addIfShort(b, b->text(), QSize(text, fm.height()) + frame, b->size());
}

void checkButton(const QAbstractButton *b, TClipList &out)
{
    if (b->text().isEmpty())
        return;
    out.addIfElided(b, b->text());
    if (const auto *push = qobject_cast<const QPushButton *>(b))
        checkPushButton(push, out);
    else if (qobject_cast<const QCheckBox *>(b) || qobject_cast<const QRadioButton *>(b))
        out.addIfShort(b, b->text(), b->sizeHint(), b->size());
}

void checkGroupBox(const QGroupBox *g, TClipList &out)
{
    if (g->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = g->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        opt.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        opt.features |= QStyleOptionFrame::Flat;
    const QRect label =
        g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // The title needs its label's room from the left edge on.
    out.addIfShort(g, g->title(), QSize(label.right() + 1, 0), g->size());
}

// Reaches the protected size hint of a tab through a member pointer, which
// any class may take of a member it inherits.
struct TTabBarAccess : QTabBar {
    static QSize hint(const QTabBar *bar, int index)
    {
        // The member pointer names QTabBar::tabSizeHint and can be applied to any QTabBar, not
        // only one of this class.
        return (bar->*(&TTabBarAccess::tabSizeHint))(index);
    }
};

void checkTabBar(const QTabBar *bar, TClipList &out)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i) || bar->tabText(i).isEmpty())
            continue;
        const QRect r = bar->tabRect(i);
        const QSize hint = TTabBarAccess::hint(bar, i);
        // A tab narrower than its caption, or one pushed (partly) past the
        // bar's ends behind scroll buttons, does not show its caption whole.
        const bool outside = r.left() < 0 || r.right() >= bar->width();
        if (outside || r.width() < hint.width() || r.height() < hint.height())
            out.add(bar, bar->tabText(i), hint,
                    outside ? QSize(qMax(0, qMin(r.right(), bar->width() - 1) - qMax(r.left(), 0)),
                                    r.height())
                            : r.size());
    }
}

void checkHeader(const QHeaderView *h, TClipList &out)
{
    // Only horizontal headers with a model, the column headings of a grid, are checked.
    if (h->orientation() != Qt::Horizontal || !h->model())
        return;
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i))
            continue;
        const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
        if (text.isEmpty())
            continue;
        const int needed = h->sectionSizeHint(i);
        if (h->sectionSize(i) < needed)
            out.add(h, text, QSize(needed, h->height()), QSize(h->sectionSize(i), h->height()));
    }
}

void checkComboBox(const QComboBox *c, TClipList &out)
{
    // Only a list sized to its entries promises to show each of them whole.
    if (c->sizeAdjustPolicy() != QComboBox::AdjustToContents || c->count() == 0)
        return;
    QString longest;
    // Longest by drawn width, not character count; with strict ">", the first of equally wide
    // entries stays.
    for (int i = 0; i < c->count(); ++i)
        if (c->fontMetrics().horizontalAdvance(c->itemText(i)) >
            c->fontMetrics().horizontalAdvance(longest))
            longest = c->itemText(i);
    // Only width is compared, with the size hint, which for AdjustToContents already allows for
    // the widest entry.
    out.addIfShort(c, longest, QSize(c->sizeHint().width(), 0), c->size());
}

void checkMenuBar(const QMenuBar *bar, TClipList &out)
{
    for (QAction *a : bar->actions()) {
        if (!a->isVisible() || a->text().isEmpty())
            continue;
        // A title that does not fit goes behind the bar's extension button.
        const QRect r = bar->actionGeometry(a);
        // An empty geometry marks a title the bar had no room for.
        if (r.isEmpty() || r.right() >= bar->width())
            out.add(bar, a->text(), QSize(bar->sizeHint().width(), 0),
                    QSize(bar->width(), r.height()));
    }
}

void checkWidget(const QWidget *w, TClipList &out)
{
    // The first matching kind wins: check boxes and push buttons are handled inside checkButton,
    // and a widget that is also IPaintedTexts is checked as that only when no earlier kind
    // matched.
    if (const auto *l = qobject_cast<const QLabel *>(w))
        checkLabel(l, out);
    else if (const auto *b = qobject_cast<const QAbstractButton *>(w))
        checkButton(b, out);
    else if (const auto *g = qobject_cast<const QGroupBox *>(w))
        checkGroupBox(g, out);
    else if (const auto *t = qobject_cast<const QTabBar *>(w))
        checkTabBar(t, out);
    else if (const auto *h = qobject_cast<const QHeaderView *>(w))
        checkHeader(h, out);
    else if (const auto *c = qobject_cast<const QComboBox *>(w))
        checkComboBox(c, out);
    else if (const auto *m = qobject_cast<const QMenuBar *>(w))
        checkMenuBar(m, out);
    else if (const auto *p = dynamic_cast<const IPaintedTexts *>(w))
        out.clips += FindClippedPaintedTexts(windowName(w), p->PaintedTexts());
}
} // namespace

QList<TTextClip> FindClippedTexts(QWidget *root)
{
    TClipList out;
    // findChildren is recursive; root goes first so its own text is checked too.
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (const QWidget *w : std::as_const(widgets))
        if (w->isVisible())
            checkWidget(w, out);
    return out.clips;
}

QList<TTextClip> FindClippedPaintedTexts(const QString &window, const QList<TPaintedText> &texts)
{
    QList<TTextClip> clips;
    for (const TPaintedText &t : texts) {
        const QFontMetrics fm(t.font);
        // The text is measured as one line in its font, and either dimension beyond the rectangle
        // counts.
        const QSize needed(fm.horizontalAdvance(t.text), fm.height());
        if (t.text.contains(kEllipsis) || needed.width() > t.rect.width() ||
            needed.height() > t.rect.height())
            clips.append({window, t.name, t.text, needed, t.rect.size()});
    }
    return clips;
}

QString DescribeClip(const TTextClip &clip, const QString &language)
{
    const auto size = [](QSize s) {
        // An invalid size, such as the needed size of an elided entry, prints as "(elided)".
        return s.isValid() ? QStringLiteral("%1x%2").arg(s.width()).arg(s.height())
                           : QStringLiteral("(elided)");
    };
    return QStringLiteral("%1 %2 [%3] \"%4\": needs %5, has %6")
        .arg(clip.window, clip.control, language, clip.text, size(clip.needed), size(clip.given));
}
