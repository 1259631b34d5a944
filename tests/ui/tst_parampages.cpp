// The Parameter and Advance pages without a bus: how list positions and
// numbers map to the device record both ways, values the controls cannot
// show, the factory values, change tracking, language changes and the texts.
#include "common/ScriptedDialogs.h"
#include "ui/ParamFields.h"
#include "ui/UiFixture.h"
#include "ui/shell/MainForm.h"
#include "ui/workspace/AdvParamPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/ParamControls.h"
#include "ui/workspace/ParamPage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {
// What a control shows: the number of a spin edit, the position of a list.
int shown(QWidget *control)
{
    // Returns a spin box's number or a list's position. For any other widget it returns -1000,
    // which no row expects, so a control of the wrong type fails the comparison.
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        return spin->value();
    if (auto *list = qobject_cast<QComboBox *>(control))
        return list->currentIndex();
    return -1000;
}

bool held(QWidget *control)
{
    // A control counts as held while its dynamic property "heldValue" holds a valid QVariant. The
    // tests pair this with a tooltip and a changed Base colour.
    return control->property("heldValue").isValid();
}

// The device record with one setting changed.
void showWith(TDefDeviceWorkFrame *frame, const ParamField &f, int value)
{
    (frame->Device().*f.set)(value);
    // Refreshes both pages, so the caller need not know which page shows the field.
    frame->ShowBasicParams();
    frame->ShowAdvParams();
}

// Writes the controls of both pages back into the device record.
void collect(TDefDeviceWorkFrame *frame)
{
    frame->CollectBasicParams();
    frame->CollectAdvParams();
}
} // namespace

// Same window fixture as the keyboard tests. Here no bus is linked, so only showing, collecting,
// saving and texts are exercised.
class TestParamPages : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void positionsAndNumbersRoundTrip_data();
    void positionsAndNumbersRoundTrip();
    void valueOutsideTheControlIsHeld_data();
    void valueOutsideTheControlIsHeld();
    void heldValueSurvivesASave();
    void restoreToDefault();
    void createStartsFromTheFactoryValues();
    void changeTracking_data();
    void changeTracking();
    void deviceLanguageName_data();
    void deviceLanguageName();
    void languageChangeKeepsPositions();
    void typedTextsOnlyReachTheModel();

private:
    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TMainForm> m_window;
    TDefDeviceWorkFrame *m_frame = nullptr;

    QWidget *control(const QString &name) const { return m_frame->findChild<QWidget *>(name); }
};

void TestParamPages::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_window = std::make_unique<TMainForm>(); // no bus: nothing is linked
    m_frame = m_window->DefDeviceWorkFrame();
}

void TestParamPages::cleanup()
{
    m_window.reset();
    m_dialogs.reset();
    m_env.reset();
}

// Rows hold the control, a value in the device record, and what the control shows. Most lists
// start at value 0, so position equals value. CB_RingNum and CB_ToneSelect start at 1, so ring 4
// shows position 3 and tone 12 shows position 11.
void TestParamPages::positionsAndNumbersRoundTrip_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown"); // number or list position
    // Each row is named "control value", for example "Edit_MonTime 600", so rows for the same
    // control stay distinct.
    const auto row = [](const char *control, int value, int shown) {
        QTest::addRow("%s %d", control, value) << QString::fromLatin1(control) << value << shown;
    };
    row("Edit_MonTime", 6, 6);
    row("Edit_MonTime", 600, 600);
    row("Edit_CameraSwitchTime", 45, 45);
    row("Edit_WaitTime", 10, 10);
    row("Edit_TalkTime", 600, 600);
    row("Edit_UnlockTime", 1, 1);
    row("Edit_UnlockTime", 99, 99);
    row("CB_MonSpeak", 0, 0);
    row("CB_MonSpeak", 1, 1);
    row("CB_MonUnlock", 3, 3);
    row("CB_UnlockRelay", 1, 1);
    row("CB_RingNum", 1, 0);
    row("CB_RingNum", 4, 3); // cycle ring
    row("CB_CardMemory", 1, 1);
    row("CB_DoorplateMode", 1, 1);
    row("CB_DSIMTalking", 1, 1);
    row("CB_DSNTTalking", 1, 1);
    row("CB_ToneSelect", 1, 0);
    row("CB_ToneSelect", 12, 11);
    row("Edit_ToneVolume", 15, 15);
    row("CB_DateMode", 1, 1);
    row("CB_TimeMode", 1, 1);
    row("CB_NameListDisplayMode", 1, 1);
    row("CB_WorkingMode", 1, 1);
    row("CB_DisplayMode", 1, 1);
    row("Edit_RoomTableMode", 1, 1);
}

// Show, then check the shown number and that there is no hold mark. The record is then overwritten
// with -7 before collecting. The final get can only return the value if collect took it from the
// screen.
void TestParamPages::positionsAndNumbersRoundTrip()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(int, shown);
    // Maps a control name to the member pointers of the record's setter and getter. It returns
    // null for an unknown name, which the next line checks.
    const ParamField *f = FindParamField(control);
    QVERIFY(f);
    QWidget *w = this->control(control);
    QVERIFY(w);

    showWith(m_frame, *f, value);
    // Qualified with :: because the fetched local variable named shown hides the helper function.
    QCOMPARE(::shown(w), shown);
    QVERIFY(!held(w));
    (m_frame->Device().*f->set)(-7); // whatever the model held, the screen counts
    collect(m_frame);
    QCOMPARE((m_frame->Device().*f->get)(), value);
}

// Rows hold a device value that the control cannot show, what the control shows instead, the start
// of its tooltip, and base, the device value of list position 0. For example, tone 13 is past
// position 11 (tone 12), so the list shows 11.
void TestParamPages::valueOutsideTheControlIsHeld_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<int>("base"); // value of the first list entry
    QTest::newRow("monitor time above")
        << "Edit_MonTime" << 700 << 600 << "The device holds 700; 600 is the largest value" << 0;
    QTest::newRow("wait time below")
        << "Edit_WaitTime" << 2 << 10 << "The device holds 2; 10 is the smallest value" << 0;
    QTest::newRow("ring numbers 0") << "CB_RingNum" << 0 << 0 << "The device holds 0" << 1;
    QTest::newRow("tone 13") << "CB_ToneSelect" << 13 << 11 << "The device holds 13" << 1;
    // Tone volume 0 shows as 1, the spin box's smallest value.
    QTest::newRow("tone volume 0") << "Edit_ToneVolume" << 0 << 1 << "The device holds 0" << 0;
    QTest::newRow("mon unlock 9") << "CB_MonUnlock" << 9 << 3 << "The device holds 9" << 0;
    QTest::newRow("room table mode 2")
        << "Edit_RoomTableMode" << 2 << 1 << "The device holds 2" << 0;
}

void TestParamPages::valueOutsideTheControlIsHeld()
{
    QFETCH(QString, control);
    QFETCH(int, value);
    QFETCH(int, shown);
    QFETCH(QString, tip);
    QFETCH(int, base);
    const ParamField *f = FindParamField(control);
    QVERIFY(f);
    QWidget *w = this->control(control);
    // The normal Base colour is read before showing, so the held mark's colour change and its
    // later removal can both be compared with it.
    const QColor normalBase = w->palette().color(QPalette::Base);

    showWith(m_frame, *f, value);
    QCOMPARE(::shown(w), shown);
    QVERIFY(held(w));
    QVERIFY2(w->toolTip().startsWith(tip), qPrintable(w->toolTip()));
    QVERIFY(w->palette().color(QPalette::Base) != normalBase);
    collect(m_frame);
    // The clamped display must not overwrite the held value. Edit_MonTime still gives 700 after
    // collecting, not 600.
    QCOMPARE((m_frame->Device().*f->get)(), value); // the model keeps the device's value

    // Showing an allowed value ends the mark.
    showWith(m_frame, *f, value);
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->stepBy(spin->value() == spin->maximum() ? -1 : 1);
    else if (auto *list = qobject_cast<QComboBox *>(w))
        list->setCurrentIndex(list->currentIndex() == 0 ? 1 : list->currentIndex() - 1);
    // A spin at its maximum steps down and otherwise up. A list at 0 moves to 1 and otherwise back
    // one. For example, MonTime 600 becomes 599, CB_ToneSelect 11 becomes 10, and CB_RingNum 0
    // becomes 1.
    QVERIFY(!held(w));
    QVERIFY(w->toolTip().isEmpty());
    QCOMPARE(w->palette().color(QPalette::Base), normalBase);
    collect(m_frame);
    // The record then gets position plus base: CB_ToneSelect 10 + 1 = 11, CB_RingNum 1 + 1 = 2.
    // Spin boxes have base 0, so the record gets their number as shown.
    QCOMPARE((m_frame->Device().*f->get)(), ::shown(w) + base);
}

// Shows two held values, edits a neighbouring spin box, saves, and reads the file into a separate
// record. Both held values and the edit must come back from the file.
void TestParamPages::heldValueSurvivesASave()
{
    TDevice_KSV50 &d = m_frame->Device();
    d.SetMonTime(700);
    d.SetRingNum(0);
    m_frame->ShowBasicParams();
    m_frame->ParamPage()->Edit_TalkTime()->setValue(120); // an edit beside them
    const QString file = m_env->path(QStringLiteral("held.ddx"));
    // Queued so the file prompt raised by Save is answered with this path, which is then read back
    // below.
    m_dialogs->fileNames.enqueue(file);
    m_frame->Save();
    TDevice_KSV50 saved;
    saved.LoadFromFile(file);
    QCOMPARE(saved.MonTime(), 700);
    QCOMPARE(saved.RingNum(), 0);
    QCOMPARE(saved.TalkTime(), 120);
}

void TestParamPages::restoreToDefault()
{
    TDevice_KSV50 &d = m_frame->Device();
    // Sets every list and number field to a value other than its factory value. Each pair is a
    // member-function pointer and a value, applied to d in turn. Tone 13 makes CB_ToneSelect held,
    // which the reset must clear.
    for (auto [set, v] : {std::pair{&TDevice_KSV50::SetMonTime, 100},
                          {&TDevice_KSV50::SetCamSwitchTime, 100},
                          {&TDevice_KSV50::SetWaitTime, 100},
                          {&TDevice_KSV50::SetTalkTime, 100},
                          {&TDevice_KSV50::SetUnLockTime, 50},
                          {&TDevice_KSV50::SetMonSpeak, 0},
                          {&TDevice_KSV50::SetMonUnLock, 3},
                          {&TDevice_KSV50::SetUnLockRelay, 1},
                          {&TDevice_KSV50::SetRingNum, 4},
                          {&TDevice_KSV50::SetCardMemory, 1},
                          {&TDevice_KSV50::SetDoorplateMode, 1},
                          {&TDevice_KSV50::SetDSIMTalking, 1},
                          {&TDevice_KSV50::SetDSNTTalking, 1},
                          {&TDevice_KSV50::SetToneSelect, 13}, // held
                          {&TDevice_KSV50::SetToneVoluem, 15},
                          {&TDevice_KSV50::SetDateMode, 1},
                          {&TDevice_KSV50::SetTimeMode, 1},
                          {&TDevice_KSV50::SetNameListDisplayMode, 1},
                          {&TDevice_KSV50::SetWorkingMode, 1},
                          {&TDevice_KSV50::SetDisplayMode, 1},
                          {&TDevice_KSV50::SetRoomTableMode, 1}})
        (d.*set)(v);
    d.SetUnlockcode1("1111");
    d.SetUnlockcode2("2222");
    d.SetInputMode("12345678");
    m_frame->ShowBasicParams();
    m_frame->ShowAdvParams();
    // A copy of the record taken before the resets. The loop below compares it field by field to
    // show that the reset buttons change only the controls.
    const TDevice_KSV50 before = d;

    m_frame->ParamPage()->Btn_ResetParams()->click();
    m_frame->AdvParamPage()->Btn_ResetAdvParams()->click();

    // Factory positions and numbers. CB_RingNum 0 and CB_ToneSelect 2 are list positions, which
    // collect as 1 and 3. Edit_RoomTableMode keeps the 1 it was given.
    const QList<std::pair<const char *, int>> expected = {
        {"Edit_MonTime", 30},      {"Edit_CameraSwitchTime", 40},
        {"Edit_WaitTime", 30},     {"Edit_TalkTime", 90},
        {"Edit_UnlockTime", 5},    {"CB_MonSpeak", 1},
        {"CB_MonUnlock", 1},       {"CB_UnlockRelay", 0},
        {"CB_RingNum", 0},         {"CB_CardMemory", 0},
        {"CB_DoorplateMode", 0},   {"CB_DSIMTalking", 0},
        {"CB_DSNTTalking", 0},     {"CB_ToneSelect", 2},
        {"Edit_ToneVolume", 8},    {"CB_DateMode", 0},
        {"CB_TimeMode", 0},        {"CB_NameListDisplayMode", 0},
        {"CB_WorkingMode", 0},     {"CB_DisplayMode", 0},
        {"Edit_RoomTableMode", 1}, // not restored
    };
    for (const auto &[name, value] : expected) {
        QWidget *w = control(QString::fromLatin1(name));
        QVERIFY2(w, name);
        QVERIFY2(shown(w) == value, name);
        QVERIFY2(!held(w), name);
        const ParamField *f = FindParamField(QString::fromLatin1(name));
        QVERIFY2((d.*f->get)() == (before.*f->get)(), name); // the model is untouched
    }
    TAdvParamPage *adv = m_frame->AdvParamPage();
    // The resets leave the unlock codes and the input mode as typed, both on screen and in the
    // record.
    QCOMPARE(adv->Edit_UnlockCode1()->text(), QStringLiteral("1111"));
    QCOMPARE(adv->Edit_UnlockCode2()->text(), QStringLiteral("2222"));
    QCOMPARE(adv->Edit_InputMode()->text(), QStringLiteral("12345678"));
    QCOMPARE(d.Unlockcode1(), QByteArray("1111"));

    // The next collection takes them.
    collect(m_frame);
    QCOMPARE(d.MonTime(), 30);
    QCOMPARE(d.RingNum(), 1);
    QCOMPARE(d.ToneSelect(), 3);
    QCOMPARE(d.ToneVoluem(), 8);
    QCOMPARE(d.RoomTableMode(), 1);
}

void TestParamPages::createStartsFromTheFactoryValues()
{
    // A frame built directly with two null arguments already shows the same factory values that
    // the reset restores, and is not marked as changed.
    TDefDeviceWorkFrame frame(nullptr, nullptr); // as created, before New
    const TParamPage *p = frame.ParamPage();
    QCOMPARE(p->Edit_MonTime()->value(), 30);
    QCOMPARE(p->Edit_CameraSwitchTime()->value(), 40);
    QCOMPARE(p->Edit_WaitTime()->value(), 30);
    QCOMPARE(p->Edit_TalkTime()->value(), 90);
    QCOMPARE(p->Edit_UnlockTime()->value(), 5);
    QCOMPARE(p->CB_MonSpeak()->currentIndex(), 1);
    QCOMPARE(p->CB_MonUnlock()->currentIndex(), 1);
    QCOMPARE(p->CB_UnlockRelay()->currentIndex(), 0);
    QCOMPARE(p->CB_RingNum()->currentIndex(), 0);
    QVERIFY(!frame.DataChanged());
}

// Every editable control must mark the data as changed. The five read-only fields reported by the
// device must not.
void TestParamPages::changeTracking_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("marks");
    for (const char *n : {"Edit_MonTime",     "Edit_CameraSwitchTime", "Edit_WaitTime",
                          "Edit_TalkTime",    "Edit_UnlockTime",       "CB_MonSpeak",
                          "CB_MonUnlock",     "CB_UnlockRelay",        "CB_RingNum",
                          "CB_CardMemory",    "CB_DoorplateMode",      "CB_DSIMTalking",
                          "CB_DSNTTalking",   "CB_ToneSelect",         "Edit_ToneVolume",
                          "CB_DateMode",      "CB_TimeMode",           "CB_NameListDisplayMode",
                          "CB_WorkingMode",   "CB_DisplayMode",        "Edit_UnlockCode1",
                          "Edit_UnlockCode2", "Edit_InputMode",        "Edit_RoomTableMode"})
        QTest::newRow(n) << QString::fromLatin1(n) << true;
    // What only the device reports.
    for (const char *n : {"Edit_Address", "Edit_Language", "Edit_CallCount", "Edit_SuccCallCount",
                          "Edit_UnlockCount"})
        QTest::newRow(n) << QString::fromLatin1(n) << false;
}

void TestParamPages::changeTracking()
{
    QFETCH(QString, control);
    QFETCH(bool, marks);
    QWidget *w = this->control(control);
    QVERIFY(w);
    // A new window starts unchanged, so any mark seen below comes from this one change.
    QVERIFY(!m_frame->DataChanged());
    // Programmatic changes count too: an upload writes the controls.
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->stepBy(spin->value() == spin->maximum() ? -1 : 1);
    else if (auto *list = qobject_cast<QComboBox *>(w))
        list->setCurrentIndex(list->currentIndex() == 0 ? 1 : 0);
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
        edit->setText(edit->text() == u"7" ? QStringLiteral("8") : QStringLiteral("7"));
    // The change always moves the value: a spin steps away from its maximum, a list moves between
    // positions 0 and 1, and an edit alternates between "7" and "8".
    QCOMPARE(m_frame->DataChanged(), marks);
}

// Device language numbers and the shown names. Numbers 0, 1, 14 and -1 all show "English". The
// expected spellings are compared exactly as written.
void TestParamPages::deviceLanguageName_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "English";
    QTest::newRow("1") << 1 << "English";
    QTest::newRow("2") << 2 << "Frensh";
    QTest::newRow("9") << 9 << "Traditional chinese";
    QTest::newRow("13") << 13 << "Russian";
    QTest::newRow("14") << 14 << "English";
    QTest::newRow("-1") << -1 << "English";
}

void TestParamPages::deviceLanguageName()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    m_frame->Device().SetLanguage(language);
    m_frame->ShowAdvParams();
    QCOMPARE(m_frame->AdvParamPage()->Edit_Language()->text(), text);
    // The language field is read-only. Together with changeTracking, this means only the device
    // sets it.
    QVERIFY(m_frame->AdvParamPage()->Edit_Language()->isReadOnly());
}

void TestParamPages::languageChangeKeepsPositions()
{
    // The German file defines only these keys: the language names, the two ring entries, language
    // 2, the monitor-time caption and room table mode 2.
    m_env->writeFile(QStringLiteral("Language.DEU"),
                     "Language_German=Deutsch\nLabel_RingOnce=Einmal\nLabel_RingTwice=Zweimal\n"
                     "Label_Language2=Franzoesisch\nLabel_PMonitorTiming=Ueberwachungszeit\n"
                     "Label_RoomTableMode2=Nur Raumtabelle\n");
    TDevice_KSV50 &d = m_frame->Device();
    d.SetRingNum(2);
    d.SetToneSelect(12);
    d.SetRoomTableMode(1);
    d.SetLanguage(2);
    m_frame->ShowBasicParams();
    m_frame->ShowAdvParams();
    TParamPage *p = m_frame->ParamPage();
    TAdvParamPage *adv = m_frame->AdvParamPage();

    m_window->LanguageAction(QStringLiteral("DEU"))->trigger();

    // Ring number 2 stays at position 1 while its text is replaced by the translation. Position 0
    // also takes its translated text.
    QCOMPARE(p->CB_RingNum()->currentIndex(), 1);
    QCOMPARE(p->CB_RingNum()->currentText(), QStringLiteral("Zweimal"));
    QCOMPARE(p->CB_RingNum()->itemText(0), QStringLiteral("Einmal"));
    // Tone 12 stays at position 11 after the lists are rebuilt with new texts.
    QCOMPARE(adv->CB_ToneSelect()->currentIndex(), 11);
    QCOMPARE(adv->Edit_RoomTableMode()->currentText(), QStringLiteral("Nur Raumtabelle"));
    // Language 2 is shown by its translated name from Label_Language2.
    QCOMPARE(adv->Edit_Language()->text(), QStringLiteral("Franzoesisch"));
    // The spin box's accessible name follows its translated caption.
    QCOMPARE(p->Edit_MonTime()->accessibleName(), QStringLiteral("Ueberwachungszeit"));
    collect(m_frame);
    // Collecting after the switch gives the same record values as before it.
    QCOMPARE(d.RingNum(), 2);
    QCOMPARE(d.ToneSelect(), 12);
}

// Unlock codes and input mode reach the record only when typed into. An untouched edit leaves the
// record's bytes unchanged, and a typed one replaces them.
void TestParamPages::typedTextsOnlyReachTheModel()
{
    TDevice_KSV50 &d = m_frame->Device();
    // A byte the code page cannot show: the edit cannot give it back, so an
    // untouched edit leaves the device's bytes alone.
    d.SetUnlockcode1(QByteArray("\x81"
                                "abc"));
    d.SetUnlockcode2("5678");
    d.SetInputMode("00000000");
    m_frame->ShowAdvParams();
    TAdvParamPage *adv = m_frame->AdvParamPage();
    // Collected with nothing typed, so code 1 must keep its raw bytes.
    collect(m_frame);
    QCOMPARE(d.Unlockcode1(), QByteArray("\x81"
                                         "abc"));

    // selectAll makes the typed keys replace the current text instead of being added to it.
    adv->Edit_UnlockCode1()->selectAll();
    QTest::keyClicks(adv->Edit_UnlockCode1(), QStringLiteral("4321"));
    adv->Edit_InputMode()->selectAll();
    QTest::keyClicks(adv->Edit_InputMode(), QStringLiteral("22232222"));
    collect(m_frame);
    QCOMPARE(d.Unlockcode1(), QByteArray("4321"));
    // Code 2 was never typed into, so it keeps the record's "5678".
    QCOMPARE(d.Unlockcode2(), QByteArray("5678"));
    QCOMPARE(d.InputMode(), QByteArray("22232222"));
}

QTEST_MAIN(TestParamPages)
#include "tst_parampages.moc"
