// "Download Parameter" of the Parameter and Advance pages against the
// simulated door station: what reaches the device is what the screen shows,
// nothing without a link, the refusal of bad unlock codes, the question
// about held values, and the communication log without the codes.
#include "buslink/CommLog.h"
#include "common/ScriptedDialogs.h"
#include "sim/SimulatorHost.h"
#include "ui/UiFixture.h"
#include "ui/common/OperationGuard.h"
#include "ui/shell/MainForm.h"
#include "ui/workspace/AdvParamPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/ParamControls.h"
#include "ui/workspace/ParamPage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {
// The question the window asks once a link is made; linkedWindow waits until the scripted dialogs
// have recorded it, which shows the link and first contact have run.
const QString kReadNewDevice =
    QStringLiteral("Find a new device,read all info of this device or not?");
const QString kSuccess = QStringLiteral("Download success!");
// Each of the three waits in linkedWindow gets this limit on its own, so setting up a link can
// take up to three times this long before the test fails.
constexpr int kLinkTimeoutMs = 8000;

// Counts how often the simulator has run the given command code. The tests read it after a click
// to tell whether a download reached the device.
int executed(SimulatorHost &host, uint8_t code)
{
    return host.stats().executed.value(code);
}

// Selecting everything first makes the typed keys replace what the field holds instead of being
// inserted into it.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}
} // namespace

// Every test except unlinkedDownloadOnlyCollects drives a real window linked to a fresh simulator.
// ScriptedDialogs records each message the window shows, and the checks read those records.
class TestParamDownload : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before each test function and each data row, so every case starts with a
    // new environment and an empty dialog record.
    void init();
    void cleanup();

    void parametersSendWhatTheScreenShows();
    void advancedParametersSendWhatTheScreenShows();
    void unlinkedDownloadOnlyCollects();
    void badTextsAreRefusedBeforeSending_data();
    void badTextsAreRefusedBeforeSending();
    void heldValuesAreSentOnlyWhenConfirmed_data();
    void heldValuesAreSentOnlyWhenConfirmed();

private:
    // A window linked to the simulator, the new-device question answered No.
    std::unique_ptr<TMainForm> linkedWindow(SimulatorHost &host);

    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

void TestParamDownload::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestParamDownload::cleanup()
{
    // The two are released in the reverse of the order init creates them.
    m_dialogs.reset();
    m_env.reset();
}

std::unique_ptr<TMainForm> TestParamDownload::linkedWindow(SimulatorHost &host)
{
    // QVERIFY expands to a bare return, which cannot compile in a function that returns a pointer.
    // The lambda gives it a void function to leave; a failure is still recorded.
    [&] { QVERIFY(host.startPty()); }();
    auto w = std::make_unique<TMainForm>();
    w->SetPortOverride(host.portName());
    // The window links to the simulator's pseudo-terminal set just above instead of a real port.
    w->FormActivate();
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT(w->DeviceLinked(), kLinkTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->texts().contains(kReadNewDevice), kLinkTimeoutMs);
        // The test must wait for command 0xC0 to have run and for no operation to be busy. Without
        // this, the first read after linking could still be running when the test clicks.
        QTRY_VERIFY_WITH_TIMEOUT(executed(host, 0xC0) > 0 && !TOperationScope::Busy(),
                                 kLinkTimeoutMs);
    }();
    // Drops the new-device question so later checks of texts() see only what the download shows.
    m_dialogs->messages.clear();
    return w;
}

void TestParamDownload::parametersSendWhatTheScreenShows()
{
    SimulatorHost host;
    auto w = linkedWindow(host);
    TParamPage *p = w->DefDeviceWorkFrame()->ParamPage();
    p->Edit_MonTime()->setValue(123);
    p->Edit_CameraSwitchTime()->setValue(6);
    p->Edit_WaitTime()->setValue(600);
    p->Edit_TalkTime()->setValue(45);
    p->CB_MonSpeak()->setCurrentIndex(0);
    p->CB_MonUnlock()->setCurrentIndex(3);
    p->CB_UnlockRelay()->setCurrentIndex(1);
    p->CB_RingNum()->setCurrentIndex(3); // cycle ring
    // A number still being typed counts.
    p->Edit_UnlockTime()->setKeyboardTracking(false);
    p->Edit_UnlockTime()->selectAll();
    QTest::keyClicks(p->Edit_UnlockTime(), QStringLiteral("77"));
    // With keyboard tracking off, the spin box still reports 5 while "77" sits unconfirmed in its
    // editor. The device must still receive 77.
    QCOMPARE(p->Edit_UnlockTime()->value(), 5);

    // The checks follow the click without waiting, so the whole download has finished by the time
    // click() returns.
    p->Btn_ParameterDownload()->click();

    QCOMPARE(m_dialogs->texts(), QStringList{kSuccess});
    QCOMPARE(executed(host, 0x30), 1);
    const SimState s = host.state();
    QCOMPARE(s.monTime, 123);
    QCOMPARE(s.cameraSwitchTime, 6);
    QCOMPARE(s.waitTime, 600);
    QCOMPARE(s.talkTime, 45);
    QCOMPARE(s.unlockTime, 77);
    QCOMPARE(s.monSpeak, 0);
    QCOMPARE(s.monUnlock, 3);
    QCOMPARE(s.unlockRelay, 1);
    // The list index is one below the stored number: index 3, the cycle ring, arrives as 4.
    QCOMPARE(s.ringNum, 4);
    // A successful download also updates the frame's own copy of the device.
    QCOMPARE(w->DefDeviceWorkFrame()->Device().RingNum(), 4);
    // The busy cursor shown during the download must be gone afterwards.
    QVERIFY(!QApplication::overrideCursor());
}

void TestParamDownload::advancedParametersSendWhatTheScreenShows()
{
    SimulatorHost host;
    auto w = linkedWindow(host);
    TAdvParamPage *adv = w->DefDeviceWorkFrame()->AdvParamPage();
    for (TOptionList *list :
         {adv->CB_CardMemory(), adv->CB_DoorplateMode(), adv->CB_DSIMTalking(),
          adv->CB_DSNTTalking(), adv->CB_DateMode(), adv->CB_TimeMode(),
          adv->CB_NameListDisplayMode(), adv->CB_WorkingMode(), adv->CB_DisplayMode()})
        list->setCurrentIndex(1);
    // Index 11 must arrive as tone 12, the same one-step offset the ring list uses.
    adv->CB_ToneSelect()->setCurrentIndex(11);
    adv->Edit_ToneVolume()->setValue(15);
    adv->Edit_RoomTableMode()->setCurrentIndex(1);
    typeInto(adv->Edit_UnlockCode1(), QStringLiteral("Zq9!"));
    typeInto(adv->Edit_UnlockCode2(), QStringLiteral("Kx7#"));
    typeInto(adv->Edit_InputMode(), QStringLiteral("22232222"));
    // The result is discarded here. Only the fetch after the click is searched.
    FetchCommLog();

    adv->Btn_AdvParameterDownload()->click();

    QCOMPARE(m_dialogs->texts(), QStringList{kSuccess});
    const SimState s = host.state();
    for (int v : {s.cardMemory, s.doorplateMode, s.dsimTalking, s.dsntTalking, s.dateMode,
                  s.timeMode, s.nameListDisplayMode, s.workingMode, s.displayMode})
        QCOMPARE(v, 1);
    QCOMPARE(s.toneSelect, 12);
    QCOMPARE(s.toneVolume, 15);
    QCOMPARE(s.roomTableMode, 1);
    QCOMPARE(s.unlockCode1, QByteArray("Zq9!"));
    QCOMPARE(s.unlockCode2, QByteArray("Kx7#"));
    QCOMPARE(s.inputMode, QByteArray("22232222"));
    // The log shows the frame, but not the codes.
    const QString log = FetchCommLog().join(u'\n');
    // The download's frame must appear in the log, with the two unlock codes shown only as
    // asterisks.
    QVERIFY(log.contains(QStringLiteral("0240")));
    QVERIFY(log.contains(QStringLiteral("********")));
    QVERIFY(!log.contains(QStringLiteral("5A713921")));
    QVERIFY(!log.contains(QStringLiteral("4B783723")));
}

void TestParamDownload::unlinkedDownloadOnlyCollects()
{
    // Without SetPortOverride and FormActivate this window has no link, so a click can only copy
    // screen values into the device model.
    TMainForm w; // no bus
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    frame->ParamPage()->Edit_MonTime()->setValue(321);
    frame->AdvParamPage()->CB_ToneSelect()->setCurrentIndex(6);
    // This code has 2 of the 4 characters the linked download requires. Unlinked, it is stored
    // unchecked and no error is shown.
    typeInto(frame->AdvParamPage()->Edit_UnlockCode1(), QStringLiteral("12")); // would be refused

    frame->ParamPage()->Btn_ParameterDownload()->click();
    frame->AdvParamPage()->Btn_AdvParameterDownload()->click();

    // Neither button showed anything: no refusal, no success message.
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(frame->Device().MonTime(), 321);
    // Index 6 is stored as 7, the same offset as on a linked download.
    QCOMPARE(frame->Device().ToneSelect(), 7);
    QCOMPARE(frame->Device().Unlockcode1(), QByteArray("12"));
}

void TestParamDownload::badTextsAreRefusedBeforeSending_data()
{
    QTest::addColumn<QString>("code1");
    QTest::addColumn<QString>("code2");
    QTest::addColumn<QString>("inputMode");
    QTest::addColumn<QString>("message");
    QTest::newRow("unlock code 1 empty") << ""
                                         << "5678"
                                         << "22232222"
                                         << "Unlock Code 1 must have 4 characters.";
    QTest::newRow("unlock code 2 short") << "1234"
                                         << "567"
                                         << "22232222"
                                         << "Unlock Code 2 must have 4 characters.";
    QTest::newRow("input mode short") << "1234"
                                      << "5678"
                                      << "2223"
                                      << "Input Mode must have 8 characters.";
    // When several fields are wrong, one message lists each problem on its own line, in the order
    // code 1, code 2, input mode.
    QTest::newRow("all three") << "1"
                               << ""
                               << "2"
                               << "Unlock Code 1 must have 4 characters.\n"
                                  "Unlock Code 2 must have 4 characters.\n"
                                  "Input Mode must have 8 characters.";
}

void TestParamDownload::badTextsAreRefusedBeforeSending()
{
    QFETCH(QString, code1);
    QFETCH(QString, code2);
    QFETCH(QString, inputMode);
    QFETCH(QString, message);
    SimulatorHost host;
    auto w = linkedWindow(host);
    TAdvParamPage *adv = w->DefDeviceWorkFrame()->AdvParamPage();
    typeInto(adv->Edit_UnlockCode1(), code1);
    typeInto(adv->Edit_UnlockCode2(), code2);
    typeInto(adv->Edit_InputMode(), inputMode);
    // Typing an empty string types nothing, so the selected old text would stay. Clearing the
    // field leaves it truly empty.
    if (code1.isEmpty())
        adv->Edit_UnlockCode1()->clear();
    if (code2.isEmpty())
        adv->Edit_UnlockCode2()->clear();
    const SimState before = host.state();

    adv->Btn_AdvParameterDownload()->click();

    QCOMPARE(m_dialogs->texts(), QStringList{message});
    // The refusal is an error message, and no 0x40 command is run, so the device's codes stay
    // unchanged.
    QCOMPARE(m_dialogs->messages.constFirst().icon, MsgIcon::Error);
    QCOMPARE(executed(host, 0x40), 0);
    QCOMPARE(host.state().unlockCode1, before.unlockCode1);
}

void TestParamDownload::heldValuesAreSentOnlyWhenConfirmed_data()
{
    QTest::addColumn<bool>("advanced");
    QTest::addColumn<bool>("yes");
    QTest::newRow("Parameter, No") << false << false;
    QTest::newRow("Parameter, Yes") << false << true;
    QTest::newRow("Advance, No") << true << false;
    QTest::newRow("Advance, Yes") << true << true;
}

void TestParamDownload::heldValuesAreSentOnlyWhenConfirmed()
{
    QFETCH(bool, advanced);
    QFETCH(bool, yes);
    SimulatorHost host;
    auto w = linkedWindow(host);
    TDefDeviceWorkFrame *frame = w->DefDeviceWorkFrame();
    TDevice_KSV50 &d = frame->Device();
    // These values are set in the model directly rather than typed. Showing them afterwards makes
    // the pages mark the fields whose screen text differs from the value the device holds.
    d.SetMonTime(700);
    d.SetRingNum(0);
    d.SetToneSelect(13);
    d.SetUnlockcode1("1234");
    d.SetUnlockcode2("5678");
    frame->ShowBasicParams();
    frame->ShowAdvParams();
    // This answers the question about held values that the download is expected to ask.
    m_dialogs->answers.enqueue(yes ? MsgResult::Yes : MsgResult::No);
    const uint8_t code = advanced ? 0x40 : 0x30;

    if (advanced)
        frame->AdvParamPage()->Btn_AdvParameterDownload()->click();
    else
        frame->ParamPage()->Btn_ParameterDownload()->click();

    QVERIFY(!m_dialogs->messages.isEmpty());
    const QString question = m_dialogs->messages.constFirst().text;
    QCOMPARE(m_dialogs->messages.constFirst().buttons, MsgButtons::YesNo);
    if (advanced) {
        // Each line of the question names the field, the value the device holds, and the text the
        // screen will send instead. For example, held tone 13 is shown as "Tone 12".
        QVERIFY2(question.contains(QStringLiteral("Tone Select: the device holds 13; \"Tone 12\"")),
                 qPrintable(question));
    } else {
        QVERIFY2(question.contains(QStringLiteral("Monitor Timing: the device holds 700; \"600\"")),
                 qPrintable(question));
        QVERIFY2(
            question.contains(QStringLiteral("Ring Numbers: the device holds 0; \"Ring Once\"")),
            qPrintable(question));
    }
    // The download command runs only after Yes; No stops before anything is sent.
    QCOMPARE(executed(host, code), yes ? 1 : 0);
    if (!yes) {
        // After No, the question is the only message, and the model keeps its held values, 700 and
        // 13.
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(d.MonTime(), 700);
        QCOMPARE(d.ToneSelect(), 13);
        return;
    }
    // The success message comes after the question, so it is the last one recorded.
    QCOMPARE(m_dialogs->texts().constLast(), kSuccess);
    const SimState s = host.state();
    if (advanced) {
        QCOMPARE(s.toneSelect, 12);
        QCOMPARE(d.ToneSelect(), 12);
        QVERIFY(!frame->AdvParamPage()->CB_ToneSelect()->Held());
    } else {
        QCOMPARE(s.monTime, 600);
        // "Ring Once" is sent as 1, replacing the 0 that the model held.
        QCOMPARE(s.ringNum, 1);
        QCOMPARE(d.MonTime(), 600);
        // Once the screen's value is sent and accepted, the field is no longer marked as held.
        QVERIFY(!frame->ParamPage()->Edit_MonTime()->Held());
    }
}

QTEST_MAIN(TestParamDownload)
#include "tst_paramdownload.moc"
