// ksv50-config: the window program.
#include "app/Startup.h"
#include "sim/SimulatorHost.h"
#include "ui/shell/AppStyle.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/QtDialogPresenter.h"
#include "ui/shell/ScreenshotTour.h"
#include "ui/shell/SplashForm.h"
#include "util/DialogSeam.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTextStream>
#include <QTimer>

#include <memory>

int main(int argc, char *argv[])
{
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
    QCommandLineOption screenshots(
        QStringLiteral("screenshots"),
        QStringLiteral("Save a picture of every page into dir and quit."), QStringLiteral("dir"));
    screenshots.setFlags(QCommandLineOption::HiddenFromHelp);
    args.addOptions({demo, port, screenshots});
    args.process(app);

    QtDialogPresenter presenter;
    SetDialogPresenter(&presenter);
    ApplyAppStyle(app);

    const StartupResult startup = RunStartupSequence();
    if (!startup.configWritable)
        QTextStream(stderr) << "Config.xml could not be written: " << startup.configError << '\n';

    // The simulated door station lives longer than the window whose bus thread talks to it.
    std::unique_ptr<SimulatorHost> simulator;
    QString portOverride = args.value(port);
    if (args.isSet(demo)) {
        simulator = std::make_unique<SimulatorHost>();
        QString error;
        if (simulator->startPty(&error)) {
            portOverride = simulator->portName();
            QTextStream(stderr) << "Demo: simulated door station on " << portOverride << '\n';
        } else {
            QTextStream(stderr) << "Demo: the simulator could not start: " << error << '\n';
            simulator.reset();
        }
    }

    TSplashForm splash;
    splash.ApplyLanguage();

    TMainForm window;
    QObject::connect(&window, &TMainForm::FirstShown, &splash, &TSplashForm::HideSplash);
    if (!portOverride.isEmpty())
        window.SetPortOverride(portOverride);
    window.show();
    if (qEnvironmentVariableIsSet("KSV_STARTUP_TIMING"))
        QTimer::singleShot(0, &window, [&sinceStart] {
            QTextStream(stderr) << "main window shown after " << sinceStart.elapsed() << " ms\n";
        });
    if (args.isSet(screenshots))
        StartScreenshotTour(window, args.value(screenshots));
    return app.exec();
}
