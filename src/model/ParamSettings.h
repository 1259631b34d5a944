#pragma once
// The settings of the parameter pages as the device record keeps them and
// the screen shows them: a number in a range, or a list of entries whose
// texts are string-table keys. The pages build their controls from these
// tables, and the printed configuration names each value the same way.
#include "model/DeviceData.h"

#include <QList>
#include <QStringList>

struct TParamSetting {
    const char *Control; // objectName of the control, e.g. "Edit_MonTime", "CB_MonSpeak"
    const char *Caption; // key of its caption, e.g. "Label_PMonitorTiming"
    const char *Note;    // key of the description beside it
    int Minimum;         // range of a number (unused for a list)
    int Maximum;
    QStringList OptionKeys; // keys of a list's entries; empty for a number
    int Base;               // value of a list's first entry (1 for rings and tones)
    int (TDevice_KSV50::*Get)() const;
    void (TDevice_KSV50::*Set)(int);
    int Restore; // factory number, or factory position of a list

    bool IsList() const { return !OptionKeys.isEmpty(); }
    // The key of the entry that shows value; empty when no entry does.
    QString OptionKey(int value) const;
};

// The Parameter page, in screen order: five timings, then four lists.
const QList<TParamSetting> &BasicParamSettings();
// "Part 1" of the Advance page, in screen order: ten lists, the tone volume
// right after the tone.
const QList<TParamSetting> &AdvParamSettings();
// The room table mode list of "Part 2".
const TParamSetting &RoomTableModeSetting();
// The key of the name of a device interface language: "Label_Language1" to
// "Label_Language13"; any other code shows as the first.
QString DeviceLanguageKey(int code);
