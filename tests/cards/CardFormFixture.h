#pragma once
// A door station behind a device link for the card dialogs: the fake answers
// like the simulator, the link can be dropped, every message is recorded.
#include "common/ScriptedDialogs.h"
#include "operations/FakeExecutor.h"
#include "ui/FakeLink.h"
#include "ui/UiFixture.h"
#include "ui/common/DeviceAction.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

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

// The messages the card dialogs show, in the built-in English.
inline const QString kAdded = QStringLiteral("This card is added to device");
inline const QString kMasterSet = QStringLiteral("Successed set this manange card");
inline const QString kLength = QStringLiteral("Card No. length must be 8!");
inline const QString kDigits = QStringLiteral("Card No. must be composed of numbers!");
inline const QString kRange = QStringLiteral("Card No. outside the normal range!");
inline const QString kSameAsMaster = QStringLiteral("The user card can't be same as master card!");
inline const QString kInputCardNo = QStringLiteral("Please input card No.");
inline const QString kCommError = QStringLiteral("Communication error!");
inline const QString kDownloadFail = QStringLiteral("Download failed,Please try again!");

// The tests give every tick by hand (ScanTimerTimer): the timer keeps its
// on/off state but never fires on its own while a test runs.
inline void ticksByHand(QObject &form)
{
    if (auto *timer = form.findChild<QTimer *>(QStringLiteral("ScanTimer")))
        timer->setInterval(24 * 3600 * 1000);
}

// Shows the dialog and lets its first activation run.
inline void showAndActivate(QWidget &form)
{
    form.show();
    QCoreApplication::processEvents();
}

// Records whether the scan timer ran while each command was on the bus.
inline void watchTimer(CardFormFixture &f, QTimer *timer, QList<bool> &activeDuring)
{
    f.fake.AfterCommand = [timer, &activeDuring](const TSentCmd &) {
        activeDuring.append(timer->isActive());
    };
}
