#pragma once
#include "ui/common/DeviceAction.h"
// The controls of the parameter pages: spin edits and fixed option lists
// that move one integer setting of the device record, and the row layout that
// puts a caption, the control and its description side by side.
//
// A value from the door station or a device file that a control cannot show
// (MonTime 700, RingNum 0) is not silently replaced: the control shows the
// nearest allowed value, keeps the device's value as held, and is marked (a
// warning colour and a tool tip naming both). Collecting leaves the model's
// value alone while the value is held; any change of the control releases it.
#include <QComboBox>
#include <QSpinBox>
#include <QStringList>

#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;
class TCaptionKeys;

// What both kinds of control share: the held device value and its mark.
class THeldValue {
public:
    bool Held() const { return m_held.has_value(); }
    int HeldValue() const { return m_held.value_or(0); }

protected:
    // Marks w (or unmarks it when value is empty); tip explains the mark.
    void setHeld(QWidget *w, std::optional<int> value, const QString &tip);

private:
    std::optional<int> m_held;
};

// A spin edit for one number of the device record.
class TParamSpin : public QSpinBox, public THeldValue {
    Q_OBJECT
public:
    TParamSpin(const char *name, int minimum, int maximum, QWidget *parent = nullptr);

    // Shows value, clamped and marked when outside the range.
    void ShowValue(int value);
    // Commits a value still being typed.
    void Commit();
    // The shown value; the held one counts instead while it is held.
    int Collected(int modelValue) const { return Held() ? modelValue : value(); }
    // The shown value becomes the one that counts.
    void Release() { setHeld(this, std::nullopt, QString()); }
    QString ShownText() const { return QString::number(value()); }

private:
    bool m_showing = false;
};

// A fixed option list; entry texts are string-table keys, and the stored
// value is the position plus a base (0 for most lists, 1 where the device
// counts from one).
class TOptionList : public QComboBox, public THeldValue {
    Q_OBJECT
public:
    TOptionList(const char *name, QStringList keys, int base = 0, QWidget *parent = nullptr);

    // Re-texts the entries in the current language; the position stays.
    void ApplyLanguage();
    // Selects the entry of value, or the nearest one, marked, when none has it.
    void ShowValue(int value);
    void SetPosition(int position) { setCurrentIndex(position); }
    int Value() const { return currentIndex() + m_base; }
    int Collected(int modelValue) const { return Held() ? modelValue : Value(); }
    void Release() { setHeld(this, std::nullopt, QString()); }
    QString ShownText() const { return currentText(); }

private:
    QStringList m_keys;
    int m_base;
    bool m_showing = false;
};

// A grid of parameter rows: caption, control, description.
class TParamGrid {
public:
    TParamGrid(QGridLayout *grid, TCaptionKeys &captions) : m_grid(grid), m_captions(captions) {}

    // Adds a row; captionKey and noteKey name the two labels and their texts.
    // The caption becomes the control's buddy and accessible name. extra, when
    // given, stands right of the control.
    QLabel *AddRow(const char *captionKey, QWidget *control, const char *noteKey,
                   QWidget *extra = nullptr);
    // Gives every caption the width of the widest, so columns of two grids line
    // up; call after the texts changed.
    static void AlignCaptions(const QList<QLabel *> &captions);
    const QList<QLabel *> &Captions() const { return m_captionLabels; }

private:
    QGridLayout *m_grid;
    TCaptionKeys &m_captions;
    QList<QLabel *> m_captionLabels;
    int m_row = 0;
};

// The two buttons under a parameter page, each with its note beside it, in
// a box of their own; captions and notes registered under the given keys.
struct TParamButtons {
    QWidget *Box;
    QPushButton *Download;
    QPushButton *Reset;
};
TParamButtons BuildParamButtons(QWidget *parent, TCaptionKeys &captions, const char *downloadName,
                                const char *downloadKey, const char *downloadNote,
                                const char *resetName, const char *resetKey, const char *resetNote);

// A description label in the secondary look.
QLabel *NoteLabel(const char *key, QWidget *parent = nullptr);
// The accessible names of a captioned control follow its caption.
void SyncAccessibleNames(const QList<QLabel *> &captions);

// A control whose device value is held, as the download question names it.
struct THeldSetting {
    QString caption;   // the control's screen label
    int deviceValue;   // what the device holds
    QString shownText; // what would be sent instead
};
// Asks whether the shown values may be sent in place of the held ones; true
// when nothing is held or the user agrees.
bool ConfirmHeldSettings(const QList<THeldSetting> &held);
// The same for the controls that the captions label: on Yes their held
// values are let go, so that the next collection takes what they show.
bool ConfirmHeldControls(const QList<QLabel *> &captions);

// "Download Parameter" of a page: collect runs even when nothing is linked
// (the model follows the screen); without a linked door station nothing more
// happens; then prepare (which checks, asks and may throw) decides whether
// send runs as a device action.
void RunParamDownload(IDeviceLink *link, const std::function<void()> &collect,
                      const std::function<bool()> &prepare, const TDeviceAction &send);
