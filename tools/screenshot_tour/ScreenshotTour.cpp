// ksv50-screenshots OUT_DIR: starts the real main window against the built-in
// simulated door station, uploads from it and saves a picture of every page,
// of the COM setting, log and card dialogs and of the splash. It waits for the
// states it needs (linked, identified, idle), never for a fixed time, and
// prints how long after start the window was first painted and how long each
// page switch took.
#include "app/Settings.h"
#include "app/Startup.h"
#include "i18n/StringTable.h"
#include "sim/SimState.h"
#include "sim/SimulatorHost.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/cards/CardViewForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "ui/common/OperationGuard.h"
#include "ui/common/QtDialogPresenter.h"
#include "ui/shell/AppStyle.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/SplashForm.h"
#include "ui/shell/ViewLogForm.h"
#include "ui/workspace/AccessFilePage.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/AdvParamPage.h"
#include "ui/workspace/DebugPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/InfoPage.h"
#include "ui/workspace/TracePage.h"
#include "ui/workspace/TraceTableModel.h"
#include "util/DialogSeam.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Lets events run until the state holds; false when it did not within the limit.
bool waitFor(const std::function<bool()> &state, int limitMs = 20000)
{
    const QDeadlineTimer deadline(limitMs);
    while (!state()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

bool exposed(QWidget &w)
{
    return w.windowHandle() && w.windowHandle()->isExposed();
}

void save(QWidget &w, const QString &dir, const QString &name)
{
    const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
    const bool ok = w.grab().save(file);
    err() << (ok ? "saved " : "could not save ") << file << Qt::endl;
}

template <class Dialog> void saveDialog(Dialog &dialog, const QString &dir, const QString &name)
{
    dialog.show();
    if (!waitFor([&] { return exposed(dialog); }))
        err() << name << ": the dialog was not shown" << Qt::endl;
    save(dialog, dir, name);
    dialog.reject();
}

// Answers every question with No and prints each message, so the tour runs
// without a person. Report previews are shown for real, saved as a picture
// under the name given beforehand and closed.
class TourDialogs : public QtDialogPresenter {
public:
    MsgResult showMessage(const MsgRequest &request) override
    {
        err() << "message: " << request.text << Qt::endl;
        return request.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    }
    QString askFileName(const FileRequest &) override { return {}; }
    void showReport(const ReportRequest &request) override;

    QString dir;
    QString nextPreview; // the picture's name for the next preview
};

void TourDialogs::showReport(const ReportRequest &request)
{
    const QString name = nextPreview;
    // Runs inside the preview's own loop: waits until it has laid out its
    // pages, saves it and closes it.
    QTimer::singleShot(0, [this, name] {
        QWidget *preview = nullptr;
        if (!waitFor([&] {
                preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
                return preview && exposed(*preview);
            }))
            return void(err() << name << ": the preview was not shown" << Qt::endl);
        QDeadlineTimer settle(500); // the pages are painted after the first show
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        save(*preview, dir, name);
        preview->close();
    });
    QtDialogPresenter::showReport(request);
}

// Counts the paints of one widget and notes when the first one came.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(const QElapsedTimer &since) : m_since(since) {}
    int paints = 0;
    qint64 firstPaintMs = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && paints++ == 0)
            firstPaintMs = m_since.elapsed();
        return false;
    }

private:
    const QElapsedTimer &m_since;
};

QString valueText(QWidget &w, const char *name)
{
    auto *label = w.findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

void savePages(TMainForm &w, const QString &dir)
{
    QTabWidget *pages = w.DefDeviceWorkFrame()->WorkPage();
    for (int i = 0; i < pages->count(); ++i) {
        QElapsedTimer switching;
        switching.start();
        pages->setCurrentIndex(i);
        w.repaint(); // the switch is done once the window shows the page
        const double ms = switching.nsecsElapsed() / 1e6;
        err() << "page " << pages->widget(i)->objectName() << " shown in "
              << QString::number(ms, 'f', 2) << " ms" << Qt::endl;
        save(w, dir,
             QStringLiteral("%1-%2")
                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                 .arg(pages->widget(i)->objectName()));
    }
    // The second sub-page of the Advance page.
    QTabWidget *advPager = w.DefDeviceWorkFrame()->AdvParamPage()->AdvParamPager();
    pages->setCurrentIndex(PageAdvParam);
    advPager->setCurrentIndex(1);
    w.repaint();
    save(w, dir,
         QStringLiteral("%1-Page_AdvParam-Part2").arg(PageAdvParam + 1, 2, 10, QLatin1Char('0')));
    advPager->setCurrentIndex(0);

    // The card list editor with a few cards typed into its quick input.
    TAccessPage *access = w.DefDeviceWorkFrame()->AccessPage();
    TAccessFilePage *editor = access->AccessPager_File();
    pages->setCurrentIndex(PageAccess);
    access->AccessPager()->setCurrentIndex(TAccessPage::SubPageFile);
    for (int i = 0; i < 7; ++i) {
        editor->CB_QuickUserCode()->setCurrentIndex(i % 4 + 1);
        editor->Edit_QuickCardNo()->setText(
            QStringLiteral("%1").arg(104500 + 37 * i, 8, 10, QLatin1Char('0')));
        editor->QuickScanInput();
    }
    w.repaint();
    save(w, dir,
         QStringLiteral("%1-Page_Access-File").arg(PageAccess + 1, 2, 10, QLatin1Char('0')));
    access->AccessPager()->setCurrentIndex(TAccessPage::SubPageDevice);
    pages->setCurrentIndex(0);
}

// Shows the uploaded device on every page once more, timed.
void showAgain(TMainForm &w)
{
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    QElapsedTimer showing;
    showing.start();
    frame->ShowDeviceInfo();
    frame->ShowBasicParams();
    frame->ShowAdvParams();
    frame->ShowNameList();
    frame->ShowCallTable();
    w.repaint();
    err() << "uploaded device shown on every page in "
          << QString::number(showing.nsecsElapsed() / 1e6, 'f', 2) << " ms" << Qt::endl;
}

// The card dialogs over the uploaded device: card input (with a typed number),
// master cards, batch input and the card view in its Delete mode.
void saveCardDialogs(TMainForm &w, const QString &dir)
{
    const TDevice_KSV50 &device = w.DefDeviceWorkFrame()->Device();
    auto input = CreateForm<TAccessCardInputForm>(&w, &w, device.MCard_Add(), device.MCard_Del());
    input->Edit_CardNo()->setText(QStringLiteral("00012345"));
    saveDialog(*input, dir, QStringLiteral("23-card-input"));
    auto master = CreateForm<TMCardSettingForm>(&w, &w);
    master->Edit_CardAdd()->setText(device.MCard_Add());
    master->Edit_CardDel()->setText(device.MCard_Del());
    saveDialog(*master, dir, QStringLiteral("24-master-cards"));
    auto batch = CreateForm<TBatchCardInputForm>(&w);
    saveDialog(*batch, dir, QStringLiteral("25-batch-input"));

    TCardList cards;
    for (int i = 0; i < 6; ++i)
        cards.Add(TCardItem(QStringLiteral("%1").arg(1200 + 7 * i, 8, 10, QLatin1Char('0')),
                            QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
    auto view = CreateForm<TCardViewForm>(&w, &w);
    view->SetCardList(cards);
    view->SetMasterCards(device.MCard_Add(), device.MCard_Del());
    view->SetMode(TCardViewMode::Delete);
    view->Btn_SelAllClick();
    saveDialog(*view, dir, QStringLiteral("26-card-view"));
}

// Linked and shown so by the window, identified by the new-device check, and
// no operation running.
bool linkedAndIdle(TMainForm &w)
{
    const QString serial = valueText(w, "Label_SerialNo");
    return w.DeviceLinked() && !TOperationScope::Busy() && !serial.isEmpty() &&
           serial != LangText(QStringLiteral("APP_Unknown")) &&
           w.DefDeviceWorkFrame()->InfoPage()->Label_PDevLink()->isVisible();
}

int runTour(TMainForm &w, TourDialogs &dialogs, const QString &dir, PaintWatch &watch)
{
    if (!waitFor([&] { return watch.paints > 0; }))
        return err() << "the main window was never painted" << Qt::endl, 1;
    err() << "main window painted " << watch.firstPaintMs << " ms after start" << Qt::endl;
    save(w, dir, QStringLiteral("00-start"));

    if (!waitFor([&] { return linkedAndIdle(w); }))
        return err() << "no door station was linked and identified" << Qt::endl, 1;
    w.DefDeviceWorkFrame()->Btn_Upload()->click(); // returns once the upload has ended
    showAgain(w);
    // The Debug page shows an online check of the first eight flats (the
    // spin edits' initial range); the click returns once the check has ended.
    auto *debug = qobject_cast<TDebugPage *>(w.DefDeviceWorkFrame()->Page(PageDebug));
    debug->Btn_OnlineCheck()->click();
    // The Trace page shows what the door station reported while tracing.
    TTracePage *trace = w.DefDeviceWorkFrame()->TracePage();
    w.DefDeviceWorkFrame()->WorkPage()->setCurrentWidget(trace);
    trace->Btn_StartTrace()->click();
    if (!waitFor([&] { return trace->Query_Trace()->rowCount() >= 30; }))
        err() << "the trace brought no records" << Qt::endl;
    trace->Btn_StopTrace()->click();
    savePages(w, dir);

    dialogs.dir = dir;
    dialogs.nextPreview = QStringLiteral("27-report-online-check");
    w.DefDeviceWorkFrame()->WorkPage()->setCurrentWidget(debug);
    debug->Btn_PrintDebug()->click();
    dialogs.nextPreview = QStringLiteral("28-report-configuration");
    w.MM_File_PrintConfigClick();

    TPortChoice current;
    current.ComPortNumber = ComPortNumber();
    current.PortName = w.PortOverride();
    auto com = CreateForm<TCommSettingForm>(&w, current);
    saveDialog(*com, dir, QStringLiteral("20-com-setting"));
    auto log = CreateForm<TViewLogForm>(&w);
    log->SetLines({QStringLiteral("12345:   0A"), QStringLiteral("12346:   0B")});
    saveDialog(*log, dir, QStringLiteral("21-view-log"));
    saveCardDialogs(w, dir);
    TSplashForm splash;
    splash.ApplyLanguage();
    if (!waitFor([&] { return exposed(*splash.SplashScreen()); }))
        err() << "the splash was not shown" << Qt::endl;
    save(*splash.SplashScreen(), dir, QStringLiteral("22-splash"));
    splash.HideSplash();
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KSV50-Config"));
    if (argc != 2) {
        err() << "usage: ksv50-screenshots OUT_DIR" << Qt::endl;
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(dir);

    TourDialogs dialogs;
    SetDialogPresenter(&dialogs);
    ApplyAppStyle(app);
    RunStartupSequence();

    // A building with a few residents, so that the room table shows something.
    SimState state = SimState::Defaults();
    const char *residents[] = {"[101]Office", "[102]Miller", "[201]Rossi", "[202]Novak"};
    for (int i = 0; i < 4; ++i) {
        state.names[size_t(i + 1)] = residents[i];
        state.callTable.append({QByteArray::number(101 + 100 * (i / 2) + i % 2), i + 1});
    }
    state.traceIntervalMs = 60;
    SimulatorHost simulator(state);
    QString error;
    if (!simulator.startPty(&error)) {
        err() << "the simulator could not start: " << error << Qt::endl;
        return 1;
    }
    TMainForm window;
    window.SetPortOverride(simulator.portName());
    PaintWatch watch(sinceStart);
    window.installEventFilter(&watch);
    window.show();
    const int status = runTour(window, dialogs, dir, watch);
    window.removeEventFilter(&watch);
    SetDialogPresenter(nullptr);
    return status;
}
