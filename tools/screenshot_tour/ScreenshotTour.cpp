// ksv50-screenshots [--language ABBR] [--check] OUT_DIR: starts the real main
// window against the built-in simulated door station, uploads from it and
// saves a picture of every page and sub-page, of the COM setting, log and card
// dialogs, of the report previews and of the splash. It waits for the states
// it needs (linked, identified, idle), never for a fixed time, and prints how
// long after start the window was first painted and how long each page switch
// took. --language shows everything in that shipped language; --check also
// lists every text that does not fit its control on what each picture shows
// and ends with status 3 when there was one.
#include "app/Settings.h"
#include "app/Startup.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"
#include "sim/SimState.h"
#include "sim/SimulatorHost.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/cards/CardViewForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "ui/common/OperationGuard.h"
#include "ui/common/QtDialogPresenter.h"
#include "ui/common/TextFit.h"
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
#include "util/DataSet.h"
#include "util/DialogSeam.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <cerrno>
#include <functional>
#include <utility>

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

// Where the pictures go, and what the check mode has found so far.
struct TShots {
    QString dir;
    QString language; // the abbreviation shown in the check's lines
    bool check = false;
    QStringList clipped;

    // Lists each clipped text once (the same control shows on several pictures).
    void note(const QList<TTextClip> &clips)
    {
        for (const TTextClip &clip : clips) {
            const QString line = DescribeClip(clip, language);
            if (!clipped.contains(line)) {
                clipped << line;
                QTextStream(stdout) << "clipped: " << line << Qt::endl;
            }
        }
    }
};

void save(QWidget &w, TShots &shots, const QString &name, bool checkWidgets = true)
{
    const QString file = QDir(shots.dir).filePath(name + QStringLiteral(".png"));
    const bool ok = w.grab().save(file);
    err() << (ok ? "saved " : "could not save ") << file << Qt::endl;
    if (shots.check && checkWidgets)
        shots.note(FindClippedTexts(&w));
}

template <class Dialog> void saveDialog(Dialog &dialog, TShots &shots, const QString &name)
{
    dialog.show();
    if (!waitFor([&] { return exposed(dialog); }))
        err() << name << ": the dialog was not shown" << Qt::endl;
    save(dialog, shots, name);
    dialog.reject();
}

// Answers every question with No and prints each message, so the tour runs
// without a person. Report previews are shown for real, saved as a picture
// under the name given beforehand and closed.
class TourDialogs : public QtDialogPresenter {
public:
    MsgResult showMessage(const MsgRequest &request) override;
    QString askFileName(const FileRequest &) override { return {}; }
    void showReport(const ReportRequest &request) override;

    TShots *shots = nullptr;
    QString nextPreview; // the picture's name for the next preview
    QString nextMessage; // when set, the next message is shown and saved under it
};

MsgResult TourDialogs::showMessage(const MsgRequest &request)
{
    err() << "message: " << request.text << Qt::endl;
    if (nextMessage.isEmpty())
        return request.buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
    const QString name = std::exchange(nextMessage, QString());
    QTimer::singleShot(0, [this, name] {
        QWidget *box = nullptr;
        if (!waitFor([&] {
                box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                return box && exposed(*box);
            }))
            return void(err() << name << ": the message was not shown" << Qt::endl);
        save(*box, *shots, name);
        box->close();
    });
    return QtDialogPresenter::showMessage(request);
}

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
        // The preview's own controls are the toolkit's; only its picture counts.
        save(*preview, *shots, name, false);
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

// Every page in turn, then every further page of each pager on a page (the
// Advance page's second part, the Access page's File Operation...).
void savePages(TMainForm &w, TShots &shots)
{
    QTabWidget *pages = w.DefDeviceWorkFrame()->WorkPage();
    // The card list editor with a few cards typed into its quick input.
    TAccessFilePage *editor = w.DefDeviceWorkFrame()->AccessPage()->AccessPager_File();
    if (editor->Query_Access()->RecordCount() == 0) {
        for (int i = 0; i < 7; ++i) {
            editor->CB_QuickUserCode()->setCurrentIndex(i % 4 + 1);
            editor->Edit_QuickCardNo()->setText(
                QStringLiteral("%1").arg(104500 + 37 * i, 8, 10, QLatin1Char('0')));
            editor->QuickScanInput();
        }
    }
    for (int i = 0; i < pages->count(); ++i) {
        QElapsedTimer switching;
        switching.start();
        pages->setCurrentIndex(i);
        w.repaint(); // the switch is done once the window shows the page
        const double ms = switching.nsecsElapsed() / 1e6;
        const QString page = pages->widget(i)->objectName();
        err() << "page " << page << " shown in " << QString::number(ms, 'f', 2) << " ms"
              << Qt::endl;
        const QString prefix =
            QStringLiteral("%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(page);
        save(w, shots, prefix);
        for (QTabWidget *pager : pages->widget(i)->findChildren<QTabWidget *>()) {
            for (int j = 1; j < pager->count(); ++j) {
                pager->setCurrentIndex(j);
                w.repaint();
                save(w, shots, prefix + u'-' + pager->widget(j)->objectName());
            }
            pager->setCurrentIndex(0);
        }
    }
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
void saveCardDialogs(TMainForm &w, TShots &shots)
{
    const TDevice_KSV50 &device = w.DefDeviceWorkFrame()->Device();
    auto input = CreateForm<TAccessCardInputForm>(&w, &w, device.MCard_Add(), device.MCard_Del());
    input->Edit_CardNo()->setText(QStringLiteral("00012345"));
    saveDialog(*input, shots, QStringLiteral("23-card-input"));
    auto master = CreateForm<TMCardSettingForm>(&w, &w);
    master->Edit_CardAdd()->setText(device.MCard_Add());
    master->Edit_CardDel()->setText(device.MCard_Del());
    saveDialog(*master, shots, QStringLiteral("24-master-cards"));
    auto batch = CreateForm<TBatchCardInputForm>(&w);
    saveDialog(*batch, shots, QStringLiteral("25-batch-input"));

    TCardList cards;
    for (int i = 0; i < 6; ++i)
        cards.Add(TCardItem(QStringLiteral("%1").arg(1200 + 7 * i, 8, 10, QLatin1Char('0')),
                            QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
    auto view = CreateForm<TCardViewForm>(&w, &w);
    view->SetCardList(cards);
    view->SetMasterCards(device.MCard_Add(), device.MCard_Del());
    view->SetMode(TCardViewMode::Delete);
    view->Btn_SelAllClick();
    saveDialog(*view, shots, QStringLiteral("26-card-view"));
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

int runTour(TMainForm &w, TourDialogs &dialogs, TShots &shots, PaintWatch &watch)
{
    if (!waitFor([&] { return watch.paints > 0; }))
        return err() << "the main window was never painted" << Qt::endl, 1;
    err() << "main window painted " << watch.firstPaintMs << " ms after start" << Qt::endl;
    save(w, shots, QStringLiteral("00-start"));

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
    savePages(w, shots);

    dialogs.shots = &shots;
    dialogs.nextPreview = QStringLiteral("27-report-online-check");
    w.DefDeviceWorkFrame()->WorkPage()->setCurrentWidget(debug);
    debug->Btn_PrintDebug()->click();
    dialogs.nextPreview = QStringLiteral("28-report-configuration");
    w.MM_File_PrintConfigClick();

    TPortChoice current;
    current.ComPortNumber = ComPortNumber();
    current.PortName = w.PortOverride();
    auto com = CreateForm<TCommSettingForm>(&w, current);
    saveDialog(*com, shots, QStringLiteral("20-com-setting"));
    // The same dialog on a port the user may not open, and the advice it gives.
    auto refused = CreateForm<TCommSettingForm>(
        &w, current, TCommSettingForm::SystemPortStyle(), TCommSettingForm::PresentSerialDevices(),
        [](const QString &device) {
            return TPortAccessFacts{device, EACCES, QStringLiteral("dialout"), true, false, false};
        });
    saveDialog(*refused, shots, QStringLiteral("29-com-setting-how-to-fix"));
    refused->show();
    dialogs.nextMessage = QStringLiteral("30-com-setting-advice");
    refused->Btn_HowToFix()->click();
    refused->reject();
    auto log = CreateForm<TViewLogForm>(&w);
    log->SetLines({QStringLiteral("12345:   0A"), QStringLiteral("12346:   0B")});
    saveDialog(*log, shots, QStringLiteral("21-view-log"));
    saveCardDialogs(w, shots);
    TSplashForm splash;
    splash.ApplyLanguage();
    if (!waitFor([&] { return exposed(*splash.SplashScreen()); }))
        err() << "the splash was not shown" << Qt::endl;
    save(*splash.SplashScreen(), shots, QStringLiteral("22-splash"));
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
    QCommandLineParser args;
    args.addHelpOption();
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("Shipped language to show (ENU, DEU, ...)."),
                                      QStringLiteral("ABBR"));
    const QCommandLineOption check(QStringLiteral("check"),
                                   QStringLiteral("List every text that does not fit."));
    args.addOptions({language, check});
    args.addPositionalArgument(QStringLiteral("OUT_DIR"), QStringLiteral("Where the PNGs go."));
    args.process(app);
    if (args.positionalArguments().size() != 1) {
        err() << "usage: ksv50-screenshots [--language ABBR] [--check] OUT_DIR" << Qt::endl;
        return 2;
    }
    TShots shots;
    shots.dir = args.positionalArguments().constFirst();
    shots.check = args.isSet(check);
    QDir().mkpath(shots.dir);

    TourDialogs dialogs;
    SetDialogPresenter(&dialogs);
    ApplyAppStyle(app);
    RunStartupSequence();
    const QString abbr = args.value(language).toUpper();
    if (!abbr.isEmpty() && (FindLanguage(abbr) < 0 || !LanguageFileExists(abbr))) {
        err() << "no language file for " << abbr << " beside the program" << Qt::endl;
        return 2;
    }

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
    // Chosen as the language menu would (the window reads the settings' one first).
    if (!abbr.isEmpty())
        window.ChangeLanguage(abbr);
    shots.language = CurrentLanguageAbbr();
    PaintWatch watch(sinceStart);
    window.installEventFilter(&watch);
    window.show();
    int status = runTour(window, dialogs, shots, watch);
    window.removeEventFilter(&watch);
    SetDialogPresenter(nullptr);
    if (status == 0 && !shots.clipped.isEmpty()) {
        err() << shots.clipped.size() << " texts do not fit in " << shots.language << Qt::endl;
        status = 3;
    }
    return status;
}
