// The one way a window runs a device action: link checks, the busy state, the
// window painting while the bus waits, and result boxes only after the
// operation has ended.
#include "common/ScriptedDialogs.h"
#include "operations/FakeExecutor.h"
#include "protocol/InfoCmds.h"
#include "ui/FakeLink.h"
#include "ui/UiFixture.h"
#include "ui/common/DeviceAction.h"
#include "ui/common/OperationGuard.h"
#include "ui/shell/MainForm.h"
#include "ui/workspace/DefDeviceWorkFrame.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <condition_variable>
#include <mutex>

namespace {
// A door station that does not answer: each command waits until the test
// lets it go (or a minute passes), then ends as timed out.
class HeldExecutor : public ICmdExecutor {
public:
    // Runs on the calling thread of ExecuteCmd when a command starts waiting.
    std::function<void()> onWaiting;

    // The flag stays set, so after one Release every later ExecuteCmd returns at once instead of
    // waiting.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

    // onWaiting runs before the lock is taken. The wait then ends at Release or after one minute,
    // and either way the result is a time-out.
    TCmdExecuteResult ExecuteCmd(TBaseDeviceCmd &) override
    {
        if (onWaiting)
            onWaiting();
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_released; });
        TCmdExecuteResult result;
        result.ExecuteTimeOut = true;
        return result;
    }
    TLinkState LinkState() const override { return {true, true, QStringLiteral("KSV50"), {}}; }
    bool Tracing() const override { return false; }
    void SetTracing(bool) override {}
    // Detection always reads as on, and requests to change it are ignored.
    bool DetectDev() const override { return true; }
    void SetDetectDev(bool) override {}

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_released = false;
};

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    int count = 0;
    std::function<void()> onPaint;

protected:
    // Returning false lets the paint event still reach the widget; the filter only counts.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            if (onPaint)
                onPaint();
        }
        return false;
    }
};

// The events are posted, not sent, so the press and release sit in the queue and reach the button
// only when some event loop runs, such as one during a waiting command.
void postClick(QWidget *w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                               Qt::NoModifier));
}

// Sends one packed command and ignores its result. The empty string lets it stand as an action's
// result, which then shows no box.
QString sendOne(ICmdExecutor &executor)
{
    TDeviceCmd_31_S cmd;
    cmd.DoPacking();
    executor.ExecuteCmd(cmd);
    return QString();
}

// What the program looked like whenever a message box came up.
struct BoxWatch {
    QList<bool> cursorSet;
    QList<bool> busy;
    explicit BoxWatch(ScriptedDialogs &dialogs)
    {
        dialogs.onMessage = [this](const MsgRequest &) {
            cursorSet << (QApplication::overrideCursor() != nullptr);
            busy << TOperationScope::Busy();
        };
    }
};
} // namespace

class TestDeviceAction : public QObject {
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<UiEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void windowPaintsAndDropsInputWhileCommandWaits();
    void linkChecks_data();
    void linkChecks();
    void nothingRunsWhileAnotherOperationRuns();
    void resultBoxAfterTheOperation_data();
    void resultBoxAfterTheOperation();
    void uploadBoxesAfterTheOperation_data();
    void uploadBoxesAfterTheOperation();
    void scopeRunsNoEventLoopWhileUnwinding();
    void newDeviceDuringOperationIsHandledAfterIt();

private:
    std::unique_ptr<UiEnvironment> m_env;
};

// The window must be exposed before the test, or it would have nothing to paint while the command
// waits.
void TestDeviceAction::windowPaintsAndDropsInputWhileCommandWaits()
{
    QWidget window;
    window.resize(200, 80);
    auto *button = new QPushButton(QStringLiteral("Other"), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicked(button, &QPushButton::clicked);

    HeldExecutor held;
    FakeLink link;
    link.executor = &held;
    PaintCounter paints;
    window.installEventFilter(&paints);
    // While the command waits, the window is asked to repaint and is clicked;
    // the command ends only once the window has painted. A blocked interface
    // thread never paints and the command runs into its minute.
    held.onWaiting = [&] {
        // The queued call can only run if events are processed while ExecuteCmd waits; it then
        // asks for a repaint and posts a click on the other button.
        QMetaObject::invokeMethod(
            &window,
            [&] {
                window.update();
                postClick(button);
            },
            Qt::QueuedConnection);
    };
    // The first paint releases the command. Without one, the command waits out its minute.
    paints.onPaint = [&] { held.Release(); };

    int paintsDuringCommand = -1;
    QVERIFY(RunDeviceAction(&link, TLinkCheck::Quiet, [&](ICmdExecutor &executor) {
        sendOne(executor);
        paintsDuringCommand = paints.count;
        return QString();
    }));
    // A count above zero, read right after the command returned, proves the window painted during
    // the action.
    QVERIFY(paintsDuringCommand > 0);
    QCoreApplication::processEvents();
    // The posted click was dropped during the action, and the extra processEvents shows it is not
    // delivered later either.
    QCOMPARE(clicked.count(), 0); // dropped, not replayed afterwards
    window.removeEventFilter(&paints);
}

// In the rows, Report with a linked state but no bus still gives the box. None runs an unlinked
// action as long as there is an executor, but with no bus it neither runs nor shows anything.
void TestDeviceAction::linkChecks_data()
{
    QTest::addColumn<int>("check");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("bus");
    QTest::addColumn<bool>("ran");
    QTest::addColumn<QStringList>("boxes");
    const QStringList none;
    const QStringList notConnected{QStringLiteral("The device not connected")};
    const int quiet = int(TLinkCheck::Quiet);
    const int report = int(TLinkCheck::Report);
    const int noCheck = int(TLinkCheck::None);
    QTest::newRow("quiet, linked") << quiet << true << true << true << none;
    QTest::newRow("quiet, unlinked") << quiet << false << true << false << none;
    QTest::newRow("report, linked") << report << true << true << true << none;
    QTest::newRow("report, unlinked") << report << false << true << false << notConnected;
    QTest::newRow("report, no bus") << report << true << false << false << notConnected;
    QTest::newRow("none, unlinked") << noCheck << false << true << true << none;
    QTest::newRow("none, no bus") << noCheck << false << false << false << none;
}

void TestDeviceAction::linkChecks()
{
    QFETCH(int, check);
    QFETCH(bool, linked);
    QFETCH(bool, bus);
    QFETCH(bool, ran);
    QFETCH(QStringList, boxes);
    ScriptedDialogs dialogs;
    FakeExecutor executor;
    FakeLink link;
    link.linked = linked;
    // A null executor stands for a missing bus.
    link.executor = bus ? &executor : nullptr;
    bool actionRan = false;
    const bool done = RunDeviceAction(&link, TLinkCheck(check), [&](ICmdExecutor &) {
        actionRan = true;
        return QString();
    });
    QCOMPARE(actionRan, ran);
    QCOMPARE(done, ran);
    QCOMPARE(dialogs.texts(), boxes);
}

// An outer TOperationScope makes RunDeviceAction refuse even with Report, and it does so silently.
void TestDeviceAction::nothingRunsWhileAnotherOperationRuns()
{
    ScriptedDialogs dialogs;
    FakeExecutor executor;
    FakeLink link;
    link.executor = &executor;
    bool ran = false;
    {
        TOperationScope other;
        QVERIFY(!RunDeviceAction(&link, TLinkCheck::Report, [&](ICmdExecutor &) {
            ran = true;
            return QString();
        }));
    }
    QVERIFY(!ran);
    QVERIFY(dialogs.messages.isEmpty());
}

// Outcome 0 returns a text shown as information. Outcome 1 throws a KeyedError, shown as its key's
// language text. Outcome 2 throws a TextError, shown verbatim. Outcome 3 throws another std
// exception, shown by its what() text.
void TestDeviceAction::resultBoxAfterTheOperation_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("done");
    QTest::newRow("information") << 0 << "Upload success!" << true;
    QTest::newRow("keyed error") << 1 << "Download failed,Please try again!" << false;
    QTest::newRow("text error") << 2 << "card file: broken" << false;
    QTest::newRow("other exception") << 3 << "boom" << false;
}

void TestDeviceAction::resultBoxAfterTheOperation()
{
    QFETCH(int, outcome);
    QFETCH(QString, box);
    QFETCH(bool, done);
    ScriptedDialogs dialogs;
    const BoxWatch watch(dialogs);
    FakeExecutor executor;
    FakeLink link;
    link.executor = &executor;
    const bool result = RunDeviceAction(&link, TLinkCheck::Quiet, [&](ICmdExecutor &ex) {
        sendOne(ex);
        switch (outcome) {
        case 1:
            throw KeyedError(QStringLiteral("APP_DownloadFail"));
        case 2:
            throw TextError(QStringLiteral("card file: broken"));
        case 3:
            throw std::runtime_error("boom");
        default:
            return LangText(QStringLiteral("APP_UploadSucc"));
        }
    });
    QCOMPARE(result, done);
    QCOMPARE(dialogs.texts(), QStringList{box});
    // Exactly one box appears, and only after the cursor is restored and the scope has ended.
    QCOMPARE(watch.cursorSet, QList<bool>{false});
    QCOMPARE(watch.busy, QList<bool>{false});
    QVERIFY(!TOperationScope::Busy());
    QVERIFY(!QApplication::overrideCursor());
}

void TestDeviceAction::uploadBoxesAfterTheOperation_data()
{
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("box");
    QTest::newRow("success") << false << "Upload success!";
    QTest::newRow("failure") << true << "Upload failed,Please try again!";
}

// The workspace's own handlers go through the helper too.
void TestDeviceAction::uploadBoxesAfterTheOperation()
{
    QFETCH(bool, fail);
    QFETCH(QString, box);
    ScriptedDialogs dialogs;
    const BoxWatch watch(dialogs);
    FakeExecutor executor;
    if (fail)
        executor.FailCode[0x31] = FakeExecutor::Outcome::TimeOut;
    FakeLink link;
    link.executor = &executor;
    TDefDeviceWorkFrame frame(nullptr, &link);
    frame.ApplyLanguage();
    frame.Btn_Upload()->click();
    QCOMPARE(dialogs.texts(), QStringList{box});
    QCOMPARE(watch.cursorSet, QList<bool>{false});
    QCOMPARE(watch.busy, QList<bool>{false});
    QVERIFY(frame.ProgressBar()->isHidden());
}

// A queued call must not run while an exception leaves the scope. It runs only at the next
// processEvents.
void TestDeviceAction::scopeRunsNoEventLoopWhileUnwinding()
{
    bool ran = false;
    try {
        TOperationScope scope;
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
        throw std::runtime_error("failed step");
    } catch (const std::runtime_error &) {
        QVERIFY(!ran); // nothing ran while the error was on its way
    }
    QVERIFY(!TOperationScope::Busy());
    QVERIFY(!QApplication::overrideCursor());
    QCoreApplication::processEvents();
    QVERIFY(ran);

    // Without an error the scope's end lets pending work run.
    ran = false;
    {
        TOperationScope scope;
        QMetaObject::invokeMethod(
            qApp, [&] { ran = true; }, Qt::QueuedConnection);
    }
    // On a normal exit the scope's end itself processes pending events, without any processEvents
    // here.
    QVERIFY(ran);
}

// A device with a foreign model is reported in the middle of an action. Its message must come
// after the operation, exactly once.
void TestDeviceAction::newDeviceDuringOperationIsHandledAfterIt()
{
    ScriptedDialogs dialogs;
    const BoxWatch watch(dialogs);
    TMainForm window;
    FakeExecutor executor;
    FakeLink link;
    link.executor = &executor;
    auto other = std::make_shared<TDeviceCmd_37_R>();
    other->Modal = QStringLiteral("OTHER1");
    QVERIFY(RunDeviceAction(&link, TLinkCheck::Quiet, [&](ICmdExecutor &ex) {
        window.HandleNewDevice(other);
        return sendOne(ex);
    }));
    // QTRY because the message arrives only after the action has returned and events have been
    // processed.
    QTRY_COMPARE(dialogs.texts(),
                 QStringList{QStringLiteral("Invalid device model,Please connect valid device")});
    QCOMPARE(watch.busy, QList<bool>{false});
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.messages.size(), 1); // handled once
}

QTEST_MAIN(TestDeviceAction)
#include "tst_deviceaction.moc"
