/*
 * Provides parameter controls that show one integer of the device record and keep a value they
 * cannot show as "held". THeldValue stores that value and marks the widget. ShowValue on a spin or
 * option list sets or releases the mark, and any later change by the user releases it through the
 * m_showing guard. TParamGrid lays out caption, control and note rows and records the captions.
 * ConfirmHeldControls, SyncAccessibleNames and alignment reach the controls through those
 * captions' buddies. RunParamDownload orders a page's download as collect, link check, prepare,
 * send.
 */
#include "ui/workspace/ParamControls.h"

#include "i18n/StringTable.h"
#include "ui/common/Captions.h"
#include "util/DialogSeam.h"
#include "util/UserAction.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// The warning look of a marked control.
const QColor kMarkColour(0xff, 0xe4, 0xa8);
} // namespace

void THeldValue::setHeld(QWidget *w, std::optional<int> value, const QString &tip)
{
    // Releasing an unmarked control does nothing, so calling Release on every value change is
    // cheap.
    if (!value && !m_held)
        return;
    m_held = value;
    // The dynamic property carries the held value, or an invalid QVariant once it is released.
    w->setProperty("heldValue", m_held ? QVariant(*m_held) : QVariant());
    QPalette p = w->palette();
    if (m_held) {
        p.setColor(QPalette::Base, kMarkColour);
        p.setColor(QPalette::Button, kMarkColour);
        w->setPalette(p);
    } else {
        // Unmarking installs a default palette; it does not bring back any palette set before the
        // mark.
        w->setPalette(QPalette());
    }
    w->setToolTip(tip);
}

TParamSpin::TParamSpin(const char *name, int minimum, int maximum, QWidget *parent)
    : QSpinBox(parent)
{
    setObjectName(QString::fromLatin1(name));
    setRange(minimum, maximum);
    setAccelerated(true);
    setMinimumWidth(110);
    // m_showing is true only inside ShowValue, so only changes from outside it (the user,
    // SetPosition) release the held value.
    connect(this, &QSpinBox::valueChanged, this, [this] {
        if (!m_showing)
            Release();
    });
}

void TParamSpin::ShowValue(int value)
{
    m_showing = true;
    // QSpinBox clamps to its range. With a range of 0 to 600, a value of 700 shows 600, is held as
    // 700, and its tip names both numbers.
    setValue(value);
    m_showing = false;
    // An in-range value drops any mark left from an earlier out-of-range value.
    if (value >= minimum() && value <= maximum()) {
        Release();
        return;
    }
    const QString tip =
        value > maximum()
            ? QStringLiteral("The device holds %1; %2 is the largest value allowed here.")
                  .arg(value)
                  .arg(maximum())
            : QStringLiteral("The device holds %1; %2 is the smallest value allowed here.")
                  .arg(value)
                  .arg(minimum());
    setHeld(this, value, tip);
}

void TParamSpin::Commit()
{
    // A value still being typed counts as soon as it is a valid number.
    interpretText();
}

TOptionList::TOptionList(const char *name, QStringList keys, int base, QWidget *parent)
    : QComboBox(parent), m_keys(std::move(keys)), m_base(base)
{
    setObjectName(QString::fromLatin1(name));
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setMinimumWidth(110);
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        addItem(QString());
    ApplyLanguage();
    setCurrentIndex(0);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_showing)
            Release();
    });
}

void TOptionList::ApplyLanguage()
{
    // Changing item texts never changes the selection; the position stays.
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        setItemText(int(i), LangText(m_keys.at(i)));
}

void TOptionList::ShowValue(int value)
{
    // The position is clamped to the list. With base 1 and four keys, a value of 0 gives clamp(-1,
    // 0, 3) = 0, which differs from -1, so the first entry is shown and 0 is held.
    const int position = std::clamp(value - m_base, 0, int(m_keys.size()) - 1);
    m_showing = true;
    setCurrentIndex(position);
    m_showing = false;
    if (position == value - m_base) {
        Release();
        return;
    }
    setHeld(this, value,
            QStringLiteral("The device holds %1, which this list does not offer; the nearest "
                           "entry is shown.")
                .arg(value));
}

QLabel *NoteLabel(const char *key, QWidget *parent)
{
    auto *note = new QLabel(parent);
    note->setObjectName(QString::fromLatin1(key));
    note->setProperty("role", QStringLiteral("hint"));
    note->setWordWrap(true);
    // Secondary next to the captions, still readable.
    QPalette p = note->palette();
    // A fixed text colour set through the palette, so it applies without a style sheet.
    p.setColor(QPalette::WindowText, QColor(0x5b, 0x67, 0x74));
    note->setPalette(p);
    return note;
}

QLabel *TParamGrid::AddRow(const char *captionKey, QWidget *control, const char *noteKey,
                           QWidget *extra)
{
    auto *caption = new QLabel;
    caption->setObjectName(QString::fromLatin1(captionKey));
    caption->setProperty("role", QStringLiteral("caption"));
    caption->setBuddy(control);
    // The caption is recorded for alignment, for accessible names and for the held-value question;
    // the note is only registered for its text.
    m_captions.AddByName(caption);
    m_captionLabels << caption;
    QLabel *note = NoteLabel(noteKey);
    m_captions.AddByName(note);
    m_grid->addWidget(caption, m_row, 0);
    if (extra) {
        // The control takes the stretch of its cell, so extra keeps its own width at the right.
        auto *cell = new QHBoxLayout;
        cell->setContentsMargins(0, 0, 0, 0);
        cell->setSpacing(4);
        cell->addWidget(control, 1);
        cell->addWidget(extra);
        m_grid->addLayout(cell, m_row, 1);
    } else {
        m_grid->addWidget(control, m_row, 1);
    }
    m_grid->addWidget(note, m_row, 2);
    // m_row counts the rows added, so rows stack in the order of the calls.
    ++m_row;
    return caption;
}

void TParamGrid::AlignCaptions(const QList<QLabel *> &captions)
{
    // Same rule as the Information page: every minimum is cleared, then all get the widest hint.
    int width = 0;
    for (QLabel *l : captions) {
        l->setMinimumWidth(0);
        width = qMax(width, l->sizeHint().width());
    }
    for (QLabel *l : captions)
        l->setMinimumWidth(width);
}

void SyncAccessibleNames(const QList<QLabel *> &captions)
{
    for (QLabel *l : captions) {
        // Captions without a buddy are skipped.
        if (QWidget *buddy = l->buddy())
            buddy->setAccessibleName(l->text());
    }
}

namespace {
// Appends the held setting of control, when it holds one; caption is its label.
template <class Control>
void addHeld(QList<THeldSetting> &out, const QString &caption, const Control *control)
{
    // Adds a row only for a held control, with the device's value and the text the control shows
    // now.
    if (control->Held())
        out.append({caption, control->HeldValue(), control->ShownText()});
}
} // namespace

bool ConfirmHeldControls(const QList<QLabel *> &captions)
{
    QList<THeldSetting> held;
    for (QLabel *caption : captions) {
        // The control is reached through the caption's buddy; a buddy that is neither kind, or
        // none at all, adds nothing.
        if (auto *spin = qobject_cast<TParamSpin *>(caption->buddy()))
            addHeld(held, caption->text(), spin);
        else if (auto *list = qobject_cast<TOptionList *>(caption->buddy()))
            addHeld(held, caption->text(), list);
    }
    // Declining leaves every mark in place and returns false, so the models keep the device
    // values.
    if (!ConfirmHeldSettings(held))
        return false;
    // Released only after the answer is yes, so the following collection takes the shown values.
    for (QLabel *caption : captions) {
        if (auto *spin = qobject_cast<TParamSpin *>(caption->buddy()))
            spin->Release();
        else if (auto *list = qobject_cast<TOptionList *>(caption->buddy()))
            list->Release();
    }
    return true;
}

void RunParamDownload(IDeviceLink *link, const std::function<void()> &collect,
                      const std::function<bool()> &prepare, const TDeviceAction &send)
{
    // collect runs before the link check, so the model follows the screen even with no device
    // linked; a false from RunUserAction also stops here.
    if (!RunUserAction(collect) || !link || !link->DeviceLinked())
        return;
    bool go = false;
    // prepare's answer comes out through go in the capture; either a false from RunUserAction or a
    // false answer ends the download before send.
    if (!RunUserAction([&] { go = prepare(); }) || !go)
        return;
    RunDeviceAction(link, TLinkCheck::Quiet, send);
}

TParamButtons BuildParamButtons(QWidget *parent, TCaptionKeys &captions, const char *downloadName,
                                const char *downloadKey, const char *downloadNote,
                                const char *resetName, const char *resetKey, const char *resetNote)
{
    auto *box = new QWidget(parent);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // Each row puts a button in column 0 and its note in column 1; column 1 stretches, so the
    // buttons keep their minimum 150 by 28 size.
    const auto addRow = [&](int row, const char *name, const char *key, const char *noteKey) {
        auto *button = new QPushButton(box);
        button->setObjectName(QString::fromLatin1(name));
        button->setMinimumSize(150, 28);
        captions.Add(button, QString::fromLatin1(key));
        QLabel *note = NoteLabel(noteKey, box);
        captions.AddByName(note);
        grid->addWidget(button, row, 0);
        grid->addWidget(note, row, 1);
        return button;
    };
    TParamButtons b{box, addRow(0, downloadName, downloadKey, downloadNote),
                    addRow(1, resetName, resetKey, resetNote)};
    grid->setColumnStretch(1, 1);
    return b;
}

bool ConfirmHeldSettings(const QList<THeldSetting> &held)
{
    // With nothing held no question is asked.
    if (held.isEmpty())
        return true;
    QStringList lines;
    // One line per held control, e.g. `Monitor time: the device holds 700; "600" will be sent.`
    for (const THeldSetting &h : held)
        lines << QStringLiteral("%1: the device holds %2; \"%3\" will be sent.")
                     .arg(h.caption)
                     .arg(h.deviceValue)
                     .arg(h.shownText);
    return AskConfirm(QStringLiteral("The device holds values this page cannot show:\n\n") +
                      lines.join(u'\n') + QStringLiteral("\n\nSend the shown values?"));
}
