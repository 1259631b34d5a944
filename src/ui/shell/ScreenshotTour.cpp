/*
 * Runs a scripted screenshot pass over the main window once the event loop is going.
 * StartScreenshotTour only schedules runTour on a zero-delay timer, so the tour starts after the
 * window has been shown. runTour then saves the start view, waits in short steps for the device
 * link, clicks Upload when linked, grabs every workspace tab, then the port dialog, the log viewer
 * and the splash, and finally quits the application. All waiting goes through settle, which keeps
 * processing events so that repaints, timers and the bus thread's queued notifications still
 * arrive between shots.
 */
#include "ui/shell/ScreenshotTour.h"

#include "app/Settings.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/SplashForm.h"
#include "ui/shell/ViewLogForm.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DialogSeam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>

namespace {
// Waits while pumping events, so timers, repaints and queued signals run in the meantime; each
// processEvents call is capped at 20 ms so the elapsed check comes round often, and a zero or
// negative ms returns at once.
void settle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The widget is rendered into a pixmap and written as name plus ".png" in dir; a failed save is
// only reported on stderr and the tour goes on.
void save(QWidget &w, const QString &dir, const QString &name)
{
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = w.grab().save(file);
    QTextStream(stderr) << (ok ? "saved " : "could not save ") << file << '\n';
}

// show() is non-modal, so control comes straight back here; reject() then closes the dialog
// without applying anything.
template <class Dialog> void saveDialog(Dialog &dialog, const QString &dir, const QString &name)
{
    dialog.show();
    settle(200);
    save(dialog, dir, name);
    dialog.reject();
}

void runTour(TMainForm &w, const QString &dir, int linkTimeoutMs)
{
    QDir().mkpath(dir);
    SetDialogPresenter(nullptr);
    settle(30);
    save(w, dir, QStringLiteral("00-start"));

    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the link is up or the timeout passes; because each pass waits 100 ms, the
    // total wait can overrun linkTimeoutMs by up to about one step.
    while (!w.DeviceLinked() && waited.elapsed() < linkTimeoutMs)
        settle(100);
    settle(700); // let the new-device check finish
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // Without a link Upload is not clicked, and the pages show whatever the workspace already
    // holds.
    if (w.DeviceLinked())
        frame->Btn_Upload()->click();
    settle(300);

    QTabWidget *pages = frame->WorkPage();
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        settle(150);
        // The file name is the one-based page index padded to two digits plus the page's object
        // name, e.g. index 0 of a page named "Main" gives "01-Main", so the pages sort after
        // "00-start".
        save(w, dir,
             QStringLiteral("%1-%2")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(pages->widget(i)->objectName()));
    }
    pages->setCurrentIndex(0);

    TPortChoice current;
    current.ComPortNumber = ComPortNumber();
    // The same rule as the main window's port: a non-empty run override wins over the configured
    // port name.
    current.PortName = w.PortOverride().isEmpty() ? ComPortName() : w.PortOverride();
    auto com = CreateForm<TCommSettingForm>(&w, current);
    saveDialog(*com, dir, QStringLiteral("20-com-setting"));
    auto log = CreateForm<TViewLogForm>(&w);
    log->SetLines({QStringLiteral("12345:   0A"), QStringLiteral("12346:   0B")});
    saveDialog(*log, dir, QStringLiteral("21-view-log"));
    TSplashForm splash;
    splash.ApplyLanguage();
    settle(100);
    save(*splash.SplashScreen(), dir, QStringLiteral("22-splash"));
    splash.HideSplash();
    QApplication::quit();
}
} // namespace

// window is captured by reference; because the timer's context object is the window, the call is
// dropped if the window is destroyed before the timer fires.
void StartScreenshotTour(TMainForm &window, const QString &dir, int linkTimeoutMs)
{
    QTimer::singleShot(0, &window,
                       [&window, dir, linkTimeoutMs] { runTour(window, dir, linkTimeoutMs); });
}
