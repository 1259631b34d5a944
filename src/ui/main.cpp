// ksv50-config: the window program.
#include "app/Startup.h"
#include "sim/SimulatorHost.h"
#include "ui/common/QtDialogPresenter.h"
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
// Reports the time from start to the main window's first paint.
class StartupTimer : public QObject {
public:
    explicit StartupTimer(const QElapsedTimer &since) : m_since(since) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            QTextStream(stderr) << "main window painted " << m_since.elapsed()
                                << " ms after main() began (clock "
                                << QDateTime::currentMSecsSinceEpoch() << ")\n";
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    const QElapsedTimer &m_since;
};
} // namespace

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
    args.addOptions({demo, port});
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
    StartupTimer paintTimer(sinceStart);
    if (qEnvironmentVariableIsSet("KSV_STARTUP_TIMING"))
        window.installEventFilter(&paintTimer);
    return app.exec();
}
