// ksv50-config: the window program.
#include "app/PathsReport.h"
#include "app/Startup.h"
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"
#include "sim/SimulatorHost.h"
#include "ui/common/QtDialogPresenter.h"
#include "ui/shell/AppIcon.h"
#include "ui/shell/AppStyle.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/SplashForm.h"
#include "util/DialogSeam.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {
// Reports the time from start to the main window's first paint; with quit
// set, ends the program there (a start-up check without a person).
class StartupTimer : public QObject {
public:
    // Holds the clock by reference; main's sinceStart outlives this object.
    StartupTimer(const QElapsedTimer &since, bool quit) : m_since(since), m_quit(quit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            QTextStream(stderr) << "main window painted " << m_since.elapsed()
                                << " ms after main() began (clock "
                                << QDateTime::currentMSecsSinceEpoch() << ")\n";
            // The filter removes itself on the first paint, so only that paint is reported.
            watched->removeEventFilter(this);
            if (m_quit)
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        // Returns false so the paint still reaches the window.
        return false;
    }

private:
    const QElapsedTimer &m_since;
    const bool m_quit;
};
} // namespace

int main(int argc, char *argv[])
{
    // Started before QApplication so the reported time includes the toolkit's own start-up.
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KSV50-Config"));

    QCommandLineParser args;
    args.setApplicationDescription(
        QStringLiteral("Configures a KSV50 door station over the RS485 bus."));
    args.addHelpOption();
    const QCommandLineOption demo(QStringLiteral("demo"),
                                  QStringLiteral("Run against a simulated door station."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Serial device to use for this run instead of the configured port."),
        QStringLiteral("path"));
    const QCommandLineOption paths(
        QStringLiteral("paths"),
        QStringLiteral("Print where the program finds and keeps its files, then exit."));
    const QCommandLineOption startupCheck(
        QStringLiteral("startup-check"),
        QStringLiteral("Start as usual, exit once the main window has painted; exit code 1 "
                       "when Config.xml could not be written."));
    args.addOptions({demo, port, paths, startupCheck});
    // QCommandLineParser::process ends the program itself for --help and for unknown options.
    args.process(app);
    if (args.isSet(paths)) {
        // --paths needs only the string table and language list, not the dialogs, start-up
        // sequence or window.
        InitStringTable();
        InitLanguageList();
        QTextStream(stdout) << AppPathsReport();
        return 0;
    }

    QtDialogPresenter presenter;
    // The presenter lives on main's stack until exit, so every dialog request after this line
    // reaches real Qt dialogs.
    SetDialogPresenter(&presenter);
    ApplyAppStyle(app);
    ApplyAppIcon();

    const StartupResult startup = RunStartupSequence();
    if (!startup.configWritable)
        QTextStream(stderr) << "Config.xml could not be written: " << startup.configError << '\n';

    // The simulated door station lives longer than the window whose bus thread talks to it.
    std::unique_ptr<SimulatorHost> simulator;
    // A --port value is used unless the demo simulator starts, whose port then replaces it.
    QString portOverride = args.value(port);
    if (args.isSet(demo)) {
        simulator = std::make_unique<SimulatorHost>();
        QString error;
        if (simulator->startPty(&error)) {
            portOverride = simulator->portName();
            QTextStream(stderr) << "Demo: simulated door station on " << portOverride << '\n';
        } else {
            QTextStream(stderr) << "Demo: the simulator could not start: " << error << '\n';
            // When the simulator fails, the run goes on with the --port value or, without one, the
            // configured port.
            simulator.reset();
        }
    }

    TSplashForm splash;
    splash.ApplyLanguage();

    TMainForm window;
    // The splash stays up until the main window reports its first showing.
    QObject::connect(&window, &TMainForm::FirstShown, &splash, &TSplashForm::HideSplash);
    if (!portOverride.isEmpty())
        window.SetPortOverride(portOverride);
    window.show();
    // Always constructed, but installed only for --startup-check or when KSV_STARTUP_TIMING is
    // set; it outlives app.exec.
    StartupTimer paintTimer(sinceStart, args.isSet(startupCheck));
    if (args.isSet(startupCheck) || qEnvironmentVariableIsSet("KSV_STARTUP_TIMING"))
        window.installEventFilter(&paintTimer);
    const int code = app.exec();
    // Exit code 1 only for a start-up check with an unwritable Config.xml; otherwise the event
    // loop's code.
    return args.isSet(startupCheck) && !startup.configWritable ? 1 : code;
}
