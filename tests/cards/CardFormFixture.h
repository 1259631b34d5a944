#pragma once
// A door station behind a device link for the card dialogs: the fake answers
// like the simulator, the link can be dropped, every message is recorded.
#include "common/ScriptedDialogs.h"
#include "operations/FakeExecutor.h"
#include "ui/UiFixture.h"
#include "ui/common/DeviceAction.h"

#include <QApplication>
#include <QWidget>

struct FakeLink : IDeviceLink {
    bool linked = true;
    ICmdExecutor *executor = nullptr;
    bool DeviceLinked() const override { return linked; }
    ICmdExecutor *CmdExecutor() override { return executor; }
};

struct CardFormFixture {
    UiEnvironment env;
    ScriptedDialogs dialogs;
    FakeExecutor fake;
    FakeLink link;

    CardFormFixture() { link.executor = &fake; }
};

// The named control that holds the keyboard focus (a spin box's inner line
// edit counts as the spin box).
inline QString focusedControl()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        const QString name = w->objectName();
        if (name.startsWith(u"Edit_") || name.startsWith(u"CB_") || name.startsWith(u"Btn_") ||
            name.startsWith(u"Grid_"))
            return name;
    }
    return {};
}
