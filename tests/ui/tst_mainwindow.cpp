// The main window against the simulated door station on a pseudo-terminal:
// link status, new-device handling, COM setting, upload, closing, the log.
#include "buslink/RS485CommThread.h"
#include "common/ScriptedDialogs.h"
#include "protocol/Frame.h"
#include "sim/SimulatorHost.h"
#include "ui/UiFixture.h"
#include "ui/common/OperationGuard.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/LinkStatus.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/StatusPanel.h"
#include "ui/shell/ViewLogForm.h"
#include "ui/workspace/AccessFilePage.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/InfoPage.h"
#include "util/DataSet.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {
// Exact text of the error box for a model the window rejects. It is compared verbatim against the
// scripted dialogs' recorded texts, so rewording it in the window breaks these comparisons.
const QString kInvalidDevice = QStringLiteral("Invalid device model,Please connect valid device");
// Question raised when the serial number read from the device is unknown; linkedWindow waits for
// this text and newDeviceAcceptedUploadsEverything answers it with Yes.
const QString kReadNewDevice =
    QStringLiteral("Find a new device,read all info of this device or not?");
// Bound for each single QTRY wait on linking and on the steps that follow it, not for a test as a
// whole.
constexpr int kLinkTimeoutMs = 8000;

// findChild searches every level below the frame by object name. A label that cannot be found
// yields "<missing NAME>" instead of null, so a renamed label fails the comparison with its name
// in the output rather than crashing.
QString valueText(TDefDeviceWorkFrame *frame, const char *name)
{
    QLabel *l = frame->findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Posts the press and release instead of sending them, so they reach the widget only the next time
// events are processed. clicksDuringUploadAreDiscarded relies on this so the clicks arrive while
// the upload itself is processing events.
void postClick(QWidget *w)
{
    // The centre of the widget in local coordinates; an 80x24 button is clicked at (40, 12).
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, w->mapToGlobal(at),
                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The release reports no buttons held, because the left button has just come up.
    QCoreApplication::postEvent(w,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, w->mapToGlobal(at),
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Calls back on every paint of the widget it watches.
class PaintSpy : public QObject {
public:
    // The callback is moved in and called from eventFilter; the spy owns no widget.
    explicit PaintSpy(std::function<void()> onPaint) : m_onPaint(std::move(onPaint)) {}

protected:
    // Always returns false, so every event, paints included, still reaches the watched widget; the
    // filter only observes.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

// QHash-style value() yields 0 for a code the simulator never executed, so a count taken before
// the first use compares as zero.
int executed(SimulatorHost &host, uint8_t code)
{
    return host.stats().executed.value(code);
}

// The frames the door station received after the first `since` of them.
QList<QByteArray> framesSince(SimulatorHost &host, int since)
{
    // Filled inside the access callback, so the frame counter and the list come from the same
    // call.
    QList<QByteArray> frames;
    host.access([&](Ksv50Simulator &sim, qint64) {
        // The number of frames received since the baseline. For since = 10 and framesReceived =
        // 13, count is 3.
        const int count = sim.stats().framesReceived - since;
        // Keeps the last count entries. With 13 stored frames and count 3 that is mid(10); if the
        // list holds fewer than count, qMax clamps the start to 0 and the whole list is returned.
        frames = sim.receivedFrames().mid(qMax(0, int(sim.receivedFrames().size()) - count));
    });
    return frames;
}

// A tag record as the PC sends it: parameter version '0', frame type, text.
QByteArray tagFrame(char frameType, const QByteArray &text)
{
    // For example, tagFrame('1', "Gate 7") packs the payload "01Gate 7" under code 0x33. Tests
    // compare the result byte for byte with what the simulator received.
    return PackFrame(0x33, QByteArray("0") + frameType + text);
}
} // namespace

// Each test function, and each data row, gets a fresh UiEnvironment and ScriptedDialogs from
// init() and cleanup().
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void linksWithSimulator();
    void portThatCannotOpenBlinksBothAndTellsWhy();
    void deviceLossBlinksAndClearsOnce();
    void otherModelShowsOneErrorBox();
    void newDeviceAcceptedUploadsEverything();
    void comSettingConfirmedRestartsOnNewPort();
    void comSettingCancelChangesNothing();
    void uploadFillsInformationPage();
    void uploadFailureShowsOneErrorAndRestores();
    void clicksDuringUploadAreDiscarded();
    void downloadTagsReachDevice_data();
    void downloadTagsReachDevice();
    void failedProjectNameStopsTagDownload();
    void cancelledSaveOnCloseKeepsWindowAndThread();
    void cardListQuestionComesFirst_data();
    void cardListQuestionComesFirst();
    void viewLogTwiceShowsNewLinesOnly();
    void helpContentOpensManualOrSaysWhere_data();
    void helpContentOpensManualOrSaysWhere();

private:
    // A window on the simulator's port, activated, with the new-device check done.
    std::unique_ptr<TMainForm> linkedWindow(SimulatorHost &host, bool show = false);

    // Supplies the paths used by the tests, such as Config.xml and the manual, and is recreated
    // before every test function.
    std::unique_ptr<UiEnvironment> m_env;
    // Holds the queued answers and forms and records messages, file requests and opened documents;
    // tests read it after each action.
    std::unique_ptr<ScriptedDialogs> m_dialogs;

    // Answers the next dialog of type T by running fn on it; the dialog's
    // result is what fn's clicks made it.
    template <class T> void onForm(const std::function<void(T *)> &fn)
    {
        // Forms are used in the order they were queued. A dialog of another type is rejected
        // without running fn, and the test then fails on its later checks.
        m_dialogs->forms.enqueue([fn](QObject &form) {
            auto *dlg = qobject_cast<T *>(&form);
            if (!dlg)
                return int(QDialog::Rejected);
            fn(dlg);
            // The result that fn's clicks left on the dialog; clicking Btn_OK accepts it and
            // clicking Btn_Cancel rejects it.
            return dlg->result();
        });
    }
};

// QtTest calls this before each test function and before each data row, so no queued answer or
// recorded message carries over from one test to the next.
void TestMainWindow::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

// Released in reverse order of creation.
void TestMainWindow::cleanup()
{
    m_dialogs.reset();
    m_env.reset();
}

std::unique_ptr<TMainForm> TestMainWindow::linkedWindow(SimulatorHost &host, bool show)
{
    // QVERIFY can only return from a void function, so it is wrapped in a lambda. On failure the
    // test is marked as failed and linkedWindow still goes on.
    [&] { QVERIFY(host.startPty()); }();
    auto w = std::make_unique<TMainForm>();
    // Must be set before FormActivate, because activation opens the port.
    w->SetPortOverride(host.portName());
    // Only tests that need painting or real visibility show the window.
    if (show)
        w->show();
    w->FormActivate();
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    // The same lambda wrapper allows the QTRY macros, which return void, to be used inside a
    // function that returns a value.
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(w->DeviceLinked(), kLinkTimeoutMs);
        // The new-device check asks about the unknown serial number (answered No)
        // and then reads the card summary.
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->texts().contains(kReadNewDevice), kLinkTimeoutMs);
        // Waiting for this label as well as for DeviceLinked means the new-device check has
        // written the frame before any test reads it.
        QTRY_COMPARE_WITH_TIMEOUT(valueText(frame, "Label_AccessControl"),
                                  QStringLiteral("Support"), kLinkTimeoutMs);
    }();
    return w;
}

void TestMainWindow::linksWithSimulator()
{
    SimulatorHost host;
    auto w = linkedWindow(host);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    // The steady images for a linked port and a linked device; the blinking tests instead expect 1
    // and 3 alternating with -1.
    QTRY_COMPARE(w->LinkStatus()->Panel(0)->ImageIndex(), 0);
    QTRY_COMPARE(w->LinkStatus()->Panel(1)->ImageIndex(), 2);
    QCOMPARE(w->LinkStatus()->Panel(0)->Text(), QStringLiteral("Com"));
    QCOMPARE(w->LinkStatus()->Panel(1)->Text(), QStringLiteral("Device"));
    // With both links up, neither unlink timer runs, while the bus monitor timer keeps running.
    QVERIFY(!w->LinkStatus()->ComUnlinkTimer()->isActive());
    QVERIFY(!w->LinkStatus()->DevUnlinkTimer()->isActive());
    QVERIFY(w->LinkStatus()->RS485MonTimer()->isActive());
    QVERIFY(frame->InfoPage()->Label_PDevLink()->isVisibleTo(frame));
    QVERIFY(!frame->InfoPage()->Label_PDevUnLink()->isVisibleTo(frame));
    // The new-device check read the identity without a full upload.
    QCOMPARE(valueText(frame, "Label_Model"), QStringLiteral("KSV50"));
    QCOMPARE(valueText(frame, "Label_SerialNo"), QStringLiteral("1203000123"));
    QCOMPARE(valueText(frame, "Label_AccessCardNumber"), QStringLiteral("0"));
    // newDeviceAcceptedUploadsEverything sees this same code counted once after a Yes answer.
    QCOMPARE(executed(host, 0x39), 0);
    // The identity read leaves the data unchanged, whereas a full upload sets DataChanged.
    QVERIFY(!frame->DataChanged());
}

void TestMainWindow::portThatCannotOpenBlinksBothAndTellsWhy()
{
    // A path inside the test environment that nothing creates, so opening it fails.
    const QString missing = m_env->path(QStringLiteral("no-such-tty"));
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // The spy is connected before FormActivate, so a clear made during activation is counted.
    QSignalSpy cleared(frame, &TDefDeviceWorkFrame::DevInfoCleared);
    w.SetPortOverride(missing);
    w.FormActivate();
    QTRY_VERIFY(w.LinkStatus()->ComUnlinkTimer()->isActive());
    QVERIFY(w.LinkStatus()->DevUnlinkTimer()->isActive());
    // The port and the device both go unlinked, yet the device info is cleared only once.
    QCOMPARE(cleared.count(), 1);
    // The COM panel's tip names the port and why it stays closed.
    QTRY_VERIFY(w.LinkStatus()->Panel(0)->toolTip().contains(missing));
    QSet<int> comImages, devImages;
    // Twelve samples 100 ms apart cover about 1.2 s, long enough to see both phases of the blink.
    // Because a set is compared, both images must appear and no other image may.
    for (int i = 0; i < 12; ++i) {
        QTest::qWait(100);
        comImages << w.LinkStatus()->Panel(0)->ImageIndex();
        devImages << w.LinkStatus()->Panel(1)->ImageIndex();
    }
    QCOMPARE(comImages, (QSet<int>{1, -1}));
    QCOMPARE(devImages, (QSet<int>{3, -1}));
    QCOMPARE(cleared.count(), 1);
    QVERIFY(m_dialogs->messages.isEmpty()); // no message for a closed port
}

void TestMainWindow::deviceLossBlinksAndClearsOnce()
{
    SimulatorHost host;
    auto w = linkedWindow(host);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    QSignalSpy cleared(frame, &TDefDeviceWorkFrame::DevInfoCleared);

    // The simulator stops answering polls while the port stays open, so only the device link is
    // lost.
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().ignorePolls = true; });
    QTRY_VERIFY_WITH_TIMEOUT(w->LinkStatus()->DevUnlinkTimer()->isActive(), kLinkTimeoutMs);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(valueText(frame, "Label_Model"), QStringLiteral("Unknown"));
    QVERIFY(frame->InfoPage()->Label_PDevUnLink()->isVisibleTo(frame));
    QVERIFY(!frame->InfoPage()->Label_PDevLink()->isVisibleTo(frame));

    // The device panel flashes its picture and word; the port stays open.
    QSet<int> images;
    QSet<QString> words;
    // Sixteen samples over about 1.6 s; the port image is checked at every sample and must stay at
    // the linked value.
    for (int i = 0; i < 16; ++i) {
        QTest::qWait(100);
        images << w->LinkStatus()->Panel(1)->ImageIndex();
        words << w->LinkStatus()->Panel(1)->Text();
        QCOMPARE(w->LinkStatus()->Panel(0)->ImageIndex(), 0);
    }
    QCOMPARE(images, (QSet<int>{3, -1}));
    // The panel text alternates between its word and empty text.
    QCOMPARE(words, (QSet<QString>{QStringLiteral("Device"), QString()}));
    QCOMPARE(cleared.count(), 1);

    // Back on the bus: steady linked picture, flashing stops.
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().ignorePolls = false; });
    // Once polls are answered again, the blink timer stops within the link timeout.
    QTRY_VERIFY_WITH_TIMEOUT(!w->LinkStatus()->DevUnlinkTimer()->isActive(), kLinkTimeoutMs);
    QCOMPARE(w->LinkStatus()->Panel(1)->ImageIndex(), 2);
    QCOMPARE(w->LinkStatus()->Panel(1)->Text(), QStringLiteral("Device"));
    // Linking again does not clear the info a second time.
    QCOMPARE(cleared.count(), 1);
}

void TestMainWindow::otherModelShowsOneErrorBox()
{
    SimState state = SimState::Defaults();
    // A model name other than the one the window accepts.
    state.model = "KSV99";
    SimulatorHost host(state);
    QVERIFY(host.startPty());
    TMainForm w;
    w.SetPortOverride(host.portName());
    w.FormActivate();
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->texts().contains(kInvalidDevice), kLinkTimeoutMs);
    // The wait gives later polls time to report the same model again; the next check shows that no
    // second box follows.
    QTest::qWait(1500);
    QCOMPARE(m_dialogs->texts(), QStringList{kInvalidDevice});
    QCOMPARE(m_dialogs->messages.constFirst().icon, MsgIcon::Error);
    QVERIFY(!w.DeviceLinked());
    // The thread keeps the reported model even though the device is not treated as linked.
    QCOMPARE(w.CommThread()->LinkState().DeviceType, QStringLiteral("KSV99"));
    QVERIFY(w.LinkStatus()->DevUnlinkTimer()->isActive());
    QCOMPARE(w.LinkStatus()->Panel(0)->ImageIndex(), 0);
    QCOMPARE(valueText(w.DefDeviceWorkFrame(), "Label_Model"), QStringLiteral("Unknown"));
    // The workspace was not asked to read the device.
    QCOMPARE(executed(host, 0x31), 0);
}

void TestMainWindow::newDeviceAcceptedUploadsEverything()
{
    SimulatorHost host;
    QVERIFY(host.startPty());
    // Queued before activation, so the answer is ready when the new-device question is raised.
    m_dialogs->answers.enqueue(MsgResult::Yes); // read all info of the new device
    TMainForm w;
    w.SetPortOverride(host.portName());
    w.FormActivate();
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->texts().contains(QStringLiteral("Upload success!")),
                             kLinkTimeoutMs);
    // The question comes first and the upload result second, with no other message between them.
    QCOMPARE(m_dialogs->texts(), (QStringList{kReadNewDevice, QStringLiteral("Upload success!")}));
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    QCOMPARE(executed(host, 0x39), 1);
    QCOMPARE(frame->InfoPage()->Edit_ProjectName()->text(), QStringLiteral("Project"));
    // The full upload marks the data as changed, unlike the identity-only check in
    // linksWithSimulator.
    QVERIFY(frame->DataChanged());
    // The upload started from the model's serial number before it, which the
    // identity read had already brought up to date.
    QCOMPARE(frame->SaveSerialNo(), QStringLiteral("1203000123"));
}

void TestMainWindow::comSettingConfirmedRestartsOnNewPort()
{
    SimulatorHost first;
    auto w = linkedWindow(first);
    SimulatorHost second;
    QVERIFY(second.startPty());
    // QPointer becomes null once the old thread object is destroyed, which shows that the restart
    // replaced it.
    QPointer<TRS485CommThread> oldThread = w->CommThread();

    const QString newPort = second.portName();
    // The form is scripted before ShowComSetting runs it; all checks follow straight after the
    // call, so the restart finishes inside ShowComSetting.
    onForm<TCommSettingForm>([newPort](TCommSettingForm *f) {
        f->Edit_ComPort()->setEditText(newPort);
        f->Btn_OK()->click();
    });
    w->ShowComSetting();

    // By the time ShowComSetting returns, the old thread object has already been destroyed.
    QVERIFY(oldThread.isNull());
    QVERIFY(w->CommThread());
    QCOMPARE(w->CommThread()->PortName(), newPort);
    // A confirmed setting updates the shared port name and also writes it into Config.xml.
    QCOMPARE(ComPortName(), newPort);
    QFile config(m_env->path(QStringLiteral("Config.xml")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().contains(newPort.toUtf8()));
    // A baseline taken before waiting, so the increase shows that polls now reach the second
    // simulator.
    const int before = second.stats().pollsAnswered;
    QTRY_VERIFY_WITH_TIMEOUT(w->DeviceLinked(), kLinkTimeoutMs);
    QVERIFY(second.stats().pollsAnswered > before);
}

void TestMainWindow::comSettingCancelChangesNothing()
{
    SimulatorHost host;
    auto w = linkedWindow(host);
    QPointer<TRS485CommThread> thread = w->CommThread();
    onForm<TCommSettingForm>([](TCommSettingForm *f) {
        // A port is typed in and then cancelled; the checks show that none of it is applied.
        f->Edit_ComPort()->setEditText(QStringLiteral("/dev/ttyUSB7"));
        f->Btn_Cancel()->click();
    });
    w->ShowComSetting();
    QVERIFY(!thread.isNull());
    QCOMPARE(w->CommThread(), thread.data());
    QCOMPARE(w->CommThread()->PortName(), host.portName());
    // After a cancel the shared settings keep their defaults: an empty name, number 1 and no
    // Config.xml.
    QVERIFY(ComPortName().isEmpty());
    QCOMPARE(ComPortNumber(), 1);
    QVERIFY(!QFile::exists(m_env->path(QStringLiteral("Config.xml"))));
    QVERIFY(w->DeviceLinked());
}

void TestMainWindow::uploadFillsInformationPage()
{
    SimState state = SimState::Defaults();
    state.projectName = "Tower A";
    state.deviceName = "Gate 2";
    state.serial = "1203000777";
    SimulatorHost host(state);
    auto w = linkedWindow(host);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    // Drops the new-device question left by linkedWindow, so only the upload's own box is
    // compared.
    m_dialogs->messages.clear();

    // The click runs the whole upload before returning, which is why the checks that follow need
    // no waiting.
    frame->Btn_Upload()->click();

    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Upload success!")});
    QCOMPARE(valueText(frame, "Label_Model"), QStringLiteral("KSV50"));
    QCOMPARE(valueText(frame, "Label_HardVersion"), QStringLiteral("KSV50-HW-1.2"));
    QCOMPARE(valueText(frame, "Label_SoftVersion"), QStringLiteral("V2.05"));
    QCOMPARE(valueText(frame, "Label_SerialNo"), QStringLiteral("1203000777"));
    QCOMPARE(valueText(frame, "Label_AccessControl"), QStringLiteral("Support"));
    // The simulator reports 14.21 V working and 15.09 V standby.
    QCOMPARE(valueText(frame, "Label_WorkVoltage"), QStringLiteral("14.21"));
    QCOMPARE(valueText(frame, "Label_StandByVoltage"), QStringLiteral("15.09"));
    QCOMPARE(frame->InfoPage()->Edit_ProjectName()->text(), QStringLiteral("Tower A"));
    QCOMPARE(frame->InfoPage()->Edit_DeviceName()->text(), QStringLiteral("Gate 2"));
    QCOMPARE(frame->Device().ProjectName(), QStringLiteral("Tower A"));
    QCOMPARE(frame->SaveSerialNo(), QStringLiteral("1203000777"));
    QVERIFY(frame->DataChanged());
    QVERIFY(frame->ProgressBar()->isHidden());
    QVERIFY(frame->Label_UploadTip()->text().isEmpty());
    // The range is checked after the bar is hidden, showing that hiding the bar keeps the range
    // the upload set.
    QCOMPARE(frame->ProgressBar()->maximum(), 41);
    // The wait cursor and the busy guard are both released once the upload ends.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!TOperationScope::Busy());
    // The title does not change with an upload.
    QCOMPARE(w->windowTitle(), QStringLiteral("KSV50-Config - UnNamed"));
}

void TestMainWindow::uploadFailureShowsOneErrorAndRestores()
{
    SimulatorHost host;
    // Shown, because the paint check below needs a visible window.
    auto w = linkedWindow(host, true);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    m_dialogs->messages.clear();
    // The advanced parameters never arrive: the first step succeeds, the second fails.
    host.access([](Ksv50Simulator &sim, qint64) { sim.state().serial = "1203000999"; });
    // A baseline, so only the upload's own use of this code is counted.
    const int identityReads = executed(host, 0x31);
    // Once the identity step has advanced the bar, replies stop coming.
    std::atomic<int> framesBeforeSilence = -1;
    // At value 1, after the first step, replies are silenced with a large drop count, and the
    // number of frames received so far is recorded as the point of silence.
    connect(frame->ProgressBar(), &QProgressBar::valueChanged, this, [&](int v) {
        if (v != 1)
            return;
        host.access([&](Ksv50Simulator &sim, qint64) {
            sim.faults().droppedReplies = 1000;
            framesBeforeSilence = sim.stats().framesReceived;
        });
    });

    // While the unanswered 0x39 waits, the window is asked to repaint: it must
    // paint then, not only after the wait.
    int paintsWhileWaiting = 0;
    // Set only by the call queued from the poker thread, so paints that happened before the
    // repaint request do not count.
    bool askedToPaint = false;
    // The bar is hidden as soon as the failed step returns, before the
    // operation ends; a paint with the bar shown came during the wait.
    PaintSpy spy([&] {
        // The counter rises only while the operation is busy and the bar is visible.
        if (askedToPaint && TOperationScope::Busy() && frame->ProgressBar()->isVisible())
            ++paintsWhileWaiting;
    });
    w->installEventFilter(&spy);
    std::atomic<bool> uploadDone = false;
    // The poker thread waits until a frame arrives after the silence point, or until the upload
    // has ended. It then queues a repaint on the window. The queued call runs only when the GUI
    // thread processes events, so a count above zero shows that the upload's wait processes
    // events.
    std::thread poker([&] {
        // Once the door station has the command it will not answer.
        const auto silentCommandSent = [&] {
            const int before = framesBeforeSilence;
            return before >= 0 && host.stats().framesReceived > before;
        };
        // Checking uploadDone keeps the thread from spinning forever if no frame is ever sent
        // after the silence.
        while (!uploadDone && !silentCommandSent())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QMetaObject::invokeMethod(
            w.get(),
            [&] {
                askedToPaint = true;
                w->update();
            },
            Qt::QueuedConnection);
    });
    QList<bool> cursorAtBox;
    // Records whether the wait cursor is still set each time a message box is requested.
    m_dialogs->onMessage = [&](const MsgRequest &) {
        cursorAtBox << (QApplication::overrideCursor() != nullptr);
    };

    frame->Btn_Upload()->click();
    // Set only after the click returns, which lets the poker loop finish if it is still waiting.
    uploadDone = true;
    // Joined before the locals it captures by reference go out of scope.
    poker.join();
    m_dialogs->onMessage = nullptr;
    w->removeEventFilter(&spy);
    // Replies are restored, so teardown does not run against a silent simulator.
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().droppedReplies = 0; });

    QVERIFY(paintsWhileWaiting > 0);
    QCOMPARE(cursorAtBox, QList<bool>{false}); // the box comes after the wait cursor
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Upload failed,Please try again!")});
    // Exactly one more use of this code than linkedWindow caused: the upload ran its first step
    // once and did not repeat it.
    QCOMPARE(executed(host, 0x31), identityReads + 1);
    // What the first step read stays on screen and in the model.
    QCOMPARE(valueText(frame, "Label_SerialNo"), QStringLiteral("1203000999"));
    QCOMPARE(frame->Device().Serial(), QStringLiteral("1203000999"));
    QVERIFY(frame->ProgressBar()->isHidden());
    QVERIFY(frame->Label_UploadTip()->text().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!TOperationScope::Busy());
}

void TestMainWindow::clicksDuringUploadAreDiscarded()
{
    SimulatorHost host;
    auto w = linkedWindow(host, true);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    // Found by object name anywhere below the frame; QVERIFY stops the test if the name is absent.
    QPushButton *other = frame->findChild<QPushButton *>(QStringLiteral("Btn_ClearTags"));
    QVERIFY(other);
    QSignalSpy otherClicked(other, &QPushButton::clicked);
    QSignalSpy uploadClicked(frame->Btn_Upload(), &QPushButton::clicked);
    const int identityReads = executed(host, 0x31);
    int pageChanges = 0;
    connect(frame->WorkPage(), &QTabWidget::currentChanged, this, [&] { ++pageChanges; });
    bool posted = false;
    // At value 3, partway through the upload, a click on Upload, a click on the other button and a
    // Right key for the tab widget are queued once. The posted flag keeps later value changes from
    // queuing more.
    connect(frame->ProgressBar(), &QProgressBar::valueChanged, this, [&](int v) {
        if (v != 3 || posted)
            return;
        posted = true;
        postClick(frame->Btn_Upload());
        postClick(other);
        QCoreApplication::postEvent(frame->WorkPage(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier));
    });

    frame->Btn_Upload()->click();
    QVERIFY(posted);
    // Drains the queue after the upload, so any event the upload did not discard would be
    // delivered here and show up in the counts.
    QCoreApplication::processEvents();
    QTest::qWait(100);

    QCOMPARE(uploadClicked.count(), 1); // the direct click only
    QCOMPARE(otherClicked.count(), 0);
    QCOMPARE(pageChanges, 0);
    // Only one upload's worth of this code, so the queued Upload click started nothing.
    QCOMPARE(executed(host, 0x31), identityReads + 1);
    QCOMPARE(m_dialogs->texts().count(QStringLiteral("Upload success!")), 1);
}

void TestMainWindow::downloadTagsReachDevice_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("block");
    // When true, the tags are cleared after typing, and the download must then send empty text.
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QByteArray>("sentProject");
    QTest::addColumn<QByteArray>("sentBlock");
    QTest::newRow("typed tags") << "Tower B"
                                << "Gate 7" << false << QByteArray("Tower B")
                                << QByteArray("Gate 7");
    // Both strings are exactly twenty characters and are expected to be sent whole.
    QTest::newRow("twenty characters each")
        << "Riverside Court West"
        << "Block C North Door 2" << false << QByteArray("Riverside Court West")
        << QByteArray("Block C North Door 2");
    // After clearing, both frames carry empty text and the device stores empty tags.
    QTest::newRow("cleared, then downloaded") << "Tower B"
                                              << "Gate 7" << true << QByteArray() << QByteArray();
}

void TestMainWindow::downloadTagsReachDevice()
{
    QFETCH(QString, project);
    QFETCH(QString, block);
    QFETCH(bool, clearFirst);
    QFETCH(QByteArray, sentProject);
    QFETCH(QByteArray, sentBlock);
    SimulatorHost host; // holds "Project" and "Door 1"
    auto w = linkedWindow(host);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    m_dialogs->messages.clear();

    // The expected frames equal the typed text, which shows the edits start empty after
    // linkedWindow; keyClicks appends to what is already there.
    QTest::keyClicks(frame->InfoPage()->Edit_ProjectName(), project);
    QTest::keyClicks(frame->InfoPage()->Edit_DeviceName(), block);
    if (clearFirst) {
        frame->InfoPage()->Btn_ClearTags()->click();
        QVERIFY(frame->InfoPage()->Edit_ProjectName()->text().isEmpty());
        QVERIFY(frame->InfoPage()->Edit_DeviceName()->text().isEmpty());
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(executed(host, 0x33), 0); // clearing sends nothing
    }
    // A baseline, so framesSince returns only the download's frames.
    const int framesBefore = host.stats().framesReceived;

    frame->InfoPage()->Btn_DownloadTags()->click();

    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Download success!")});
    // A success box carries no icon; the failure case below expects the Error icon.
    QCOMPARE(m_dialogs->messages.constFirst().icon, MsgIcon::None);
    // Project name first, then block name, each once.
    QCOMPARE(framesSince(host, framesBefore),
             (QList<QByteArray>{tagFrame('0', sentProject), tagFrame('1', sentBlock)}));
    const SimState state = host.state();
    QCOMPARE(state.projectName, sentProject);
    QCOMPARE(state.deviceName, sentBlock);
    // The model holds the same text the device received, which is compared here as Latin-1.
    QCOMPARE(frame->Device().ProjectName(), QString::fromLatin1(sentProject));
    QCOMPARE(frame->Device().DeviceName(), QString::fromLatin1(sentBlock));
    QCOMPARE(frame->InfoPage()->Edit_ProjectName()->text(), QString::fromLatin1(sentProject));
    QCOMPARE(frame->InfoPage()->Edit_DeviceName()->text(), QString::fromLatin1(sentBlock));
    QVERIFY(frame->DataChanged()); // the typing marked it; downloading does not save
    QVERIFY(frame->ProgressBar()->isHidden());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!TOperationScope::Busy());
}

void TestMainWindow::failedProjectNameStopsTagDownload()
{
    SimulatorHost host;
    auto w = linkedWindow(host);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    m_dialogs->messages.clear();
    // setText fills the edits directly, with no typing, before the bus starts losing frames.
    frame->InfoPage()->Edit_ProjectName()->setText(QStringLiteral("Tower B"));
    frame->InfoPage()->Edit_DeviceName()->setText(QStringLiteral("Gate 7"));
    const int framesBefore = host.stats().framesReceived;
    // Every frame is lost on the way, however often it is tried.
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().unackedFrames = 1000; });

    frame->InfoPage()->Btn_DownloadTags()->click();
    // Reset only after the click returns, so every retry made during the click is lost.
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().unackedFrames = 0; });

    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Download failed,Please try again!")});
    QCOMPARE(m_dialogs->messages.constFirst().icon, MsgIcon::Error);
    // Only the project name was tried; the block name never went out.
    const QList<QByteArray> sent = framesSince(host, framesBefore);
    QVERIFY(!sent.isEmpty());
    // Repeated tries are allowed, but each frame sent must be the project-name frame.
    for (const QByteArray &f : sent)
        QCOMPARE(f, tagFrame('0', "Tower B"));
    // The simulator never executed this code, and its stored tags keep their defaults.
    QCOMPARE(executed(host, 0x33), 0);
    QCOMPARE(host.state().projectName, QByteArray("Project"));
    QCOMPARE(host.state().deviceName, QByteArray("Door 1"));
    // Screen and model keep the edited tags.
    QCOMPARE(frame->InfoPage()->Edit_ProjectName()->text(), QStringLiteral("Tower B"));
    QCOMPARE(frame->InfoPage()->Edit_DeviceName()->text(), QStringLiteral("Gate 7"));
    QCOMPARE(frame->Device().ProjectName(), QStringLiteral("Tower B"));
    QCOMPARE(frame->Device().DeviceName(), QStringLiteral("Gate 7"));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!TOperationScope::Busy());

    // The bus is fine again: the next attempt goes through.
    m_dialogs->messages.clear();
    // The edited tags are still in the edits, so this click sends them again.
    frame->InfoPage()->Btn_DownloadTags()->click();
    QCOMPARE(m_dialogs->texts(), QStringList{QStringLiteral("Download success!")});
    QCOMPARE(host.state().deviceName, QByteArray("Gate 7"));
}

void TestMainWindow::cancelledSaveOnCloseKeepsWindowAndThread()
{
    SimulatorHost host;
    auto w = linkedWindow(host, true);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    // Editing the project name sets DataChanged, so closing asks whether to save.
    frame->InfoPage()->Edit_ProjectName()->setText(QStringLiteral("changed"));
    QVERIFY(frame->DataChanged());
    m_dialogs->messages.clear();

    // Yes to the save question, then the save dialog is cancelled.
    m_dialogs->answers.enqueue(MsgResult::Yes);
    // close() returns false when the close event is ignored; here that happens because the save
    // dialog was cancelled.
    QVERIFY(!w->close());
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("The device data has changed,Do you want save?")});
    // Exactly one file dialog was requested, and it was the save dialog that was cancelled.
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QVERIFY(w->isVisible());
    // The thread, the monitor timer and the link all survive the refused close.
    QVERIFY(w->CommThread());
    QVERIFY(w->CommThread()->IsRunning());
    QVERIFY(w->LinkStatus()->RS485MonTimer()->isActive());
    QVERIFY(w->DeviceLinked());

    // No: the window closes and the thread ends.
    m_dialogs->answers.enqueue(MsgResult::No);
    QVERIFY(w->close());
    // Closing ends and releases the thread, so CommThread returns null and the monitor timer
    // stops.
    QVERIFY(!w->CommThread());
    QVERIFY(!w->LinkStatus()->RS485MonTimer()->isActive());
}

void TestMainWindow::cardListQuestionComesFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<MsgResult>("answer");
    QTest::addColumn<bool>("goesOn");
    // Three commands times three answers give nine rows, named for example "close: cancel" or
    // "MM_File_Open: no".
    for (const char *command : {"close", "MM_File_New", "MM_File_Open"}) {
        QTest::addRow("%s: cancel", command) << command << MsgResult::Cancel << false;
        QTest::addRow("%s: yes, save dialog cancelled", command)
            << command << MsgResult::Yes << false;
        QTest::addRow("%s: no", command) << command << MsgResult::No << true;
    }
}

// A changed card list is asked about before New, Open and closing; Cancel,
// or Yes whose save dialog is cancelled, ends the command with the list kept.
void TestMainWindow::cardListQuestionComesFirst()
{
    QFETCH(QString, command);
    QFETCH(MsgResult, answer);
    QFETCH(bool, goesOn);
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    TAccessFilePage *editor = frame->AccessPage()->AccessPager_File();
    // Return in the quick-entry field adds one record and marks the access list as changed.
    editor->Edit_QuickCardNo()->setText(QStringLiteral("00001234"));
    QTest::keyClick(editor->Edit_QuickCardNo(), Qt::Key_Return);
    QVERIFY(editor->AccessFileChange());
    // A project name is set so that the test can see whether New reset the device data.
    frame->Device().SetProjectName(QStringLiteral("kept"));
    m_dialogs->answers.enqueue(answer);

    bool closed = false;
    // For close, the return value shows whether the close went through.
    if (command == "close")
        closed = w.close();
    else
        w.findChild<QAction *>(command)->trigger();

    // The access question must be the first message, before any other question the command asks.
    QCOMPARE(m_dialogs->texts().value(0),
             QStringLiteral("The access data changed,Do you want save?"));
    // In every row, even when the command goes on, the list stays marked as changed with its one
    // record.
    QCOMPARE(editor->AccessFileChange(), true);
    QCOMPARE(editor->Query_Access()->RecordCount(), 1);
    QStringList suffixes;
    for (const FileRequest &r : m_dialogs->fileRequests)
        suffixes << r.defaultSuffix;
    QStringList expected;
    // Yes leads to the access save dialog ("acd"); Open goes on to its own dialog ("ddx") only
    // when it proceeds. For "MM_File_Open: no" the list is {"ddx"}; for "close: yes, save dialog
    // cancelled" it is {"acd"}.
    if (answer == MsgResult::Yes)
        expected << QStringLiteral("acd");
    if (command == "MM_File_Open" && goesOn)
        expected << QStringLiteral("ddx");
    QCOMPARE(suffixes, expected);
    if (command == "close")
        QCOMPARE(closed, goesOn);
    // New empties the project name only when the command went on.
    if (command == "MM_File_New")
        QCOMPARE(frame->Device().ProjectName().isEmpty(), goesOn);
}

void TestMainWindow::viewLogTwiceShowsNewLinesOnly()
{
    SimulatorHost host;
    auto w = linkedWindow(host);
    // The lines shown by the first and the second view of the log.
    QStringList seen[2];
    for (QStringList &lines : seen) {
        // On the second pass, this waits for lines logged after the first view.
        QTRY_VERIFY_WITH_TIMEOUT(CommLog().Size() > 0, 10000); // the thread logged since
        onForm<TViewLogForm>([&lines](TViewLogForm *f) {
            // Splits the view into lines and skips empty ones, so a trailing newline adds no
            // entry.
            lines = f->LogList()->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            f->Btn_OK()->click();
        });
        w->MM_Help_ViewLogClick();
    }
    QVERIFY(!seen[0].isEmpty());
    QVERIFY(!seen[1].isEmpty());
    // No line shown in the second view may already have appeared in the first.
    for (const QString &line : seen[1])
        QVERIFY2(!seen[0].contains(line), qPrintable(line));
}

void TestMainWindow::helpContentOpensManualOrSaysWhere_data()
{
    QTest::addColumn<QString>("present"); // "file", "folder" or "" (nothing)
    QTest::addColumn<bool>("viewerStarts");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("message"); // the text before the path, empty: none

    QTest::newRow("manual opened") << "file" << true << true << QString();
    QTest::newRow("manual missing")
        << "" << true << false << "The manual was not found. It was looked for at ";
    QTest::newRow("folder of that name")
        << "folder" << true << false << "The manual was not found. It was looked for at ";
    // The file exists but the viewer does not start, so the opening is still recorded, followed by
    // a message beginning "The manual ".
    QTest::newRow("no viewer") << "file" << false << true << "The manual ";
}

void TestMainWindow::helpContentOpensManualOrSaysWhere()
{
    QFETCH(QString, present);
    QFETCH(bool, viewerStarts);
    QFETCH(bool, opened);
    QFETCH(QString, message);
    // The full path where the window looks for the manual; it appears in both the recorded opening
    // and the message.
    const QString manual = m_env->path("ZQConfig_KSV50.pdf");
    if (present == "file")
        m_env->writeFile("ZQConfig_KSV50.pdf", "%PDF-1.4\n");
    else if (present == "folder")
        QVERIFY(QDir().mkpath(manual));
    // The value the scripted opener returns, which stands for whether a viewer started.
    m_dialogs->openDocumentResult = viewerStarts;
    TMainForm w;
    w.MM_Help_ContentClick();

    // A document is handed to the opener only when a regular file exists at the path.
    QCOMPARE(m_dialogs->openedDocuments, opened ? QStringList{manual} : QStringList{});
    if (message.isEmpty()) {
        QVERIFY2(m_dialogs->messages.isEmpty(), qPrintable(m_dialogs->texts().join('|')));
        return;
    }
    // Exactly one box, with the Error icon, whose text begins with the expected words and contains
    // the full path.
    QCOMPARE(m_dialogs->messages.size(), 1);
    const MsgRequest &box = m_dialogs->messages.first();
    QCOMPARE(box.icon, MsgIcon::Error);
    // The message names the full path where the manual was looked for.
    QVERIFY2(box.text.startsWith(message) && box.text.contains(manual), qPrintable(box.text));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
