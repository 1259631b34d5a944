// The Parameter and Advance pages at the keyboard and on screen: the masked
// unlock codes and their show buttons, Tab through the rows, and nothing
// clipped at the main window's smallest size.
#include "common/ScriptedDialogs.h"
#include "ui/UiFixture.h"
#include "ui/shell/MainForm.h"
#include "ui/workspace/AdvParamPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/ParamPage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

// Fixture for the keyboard and layout checks: QtTest calls init before each test function and
// cleanup after it, so every test works on a newly built main window.
class TestParamPageKeys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void unlockCodesAreMaskedUntilRevealed();
    void tabFollowsTheRows_data();
    void tabFollowsTheRows();
    void nothingClippedAtMinimumSize();

private:
    // Declared in creation order; cleanup resets these members in the reverse order, so the window
    // is destroyed before the dialogs and the environment it was created under.
    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<TMainForm> m_window;
    // Borrowed from m_window and not owned here; it is valid only from init until cleanup resets
    // m_window.
    TDefDeviceWorkFrame *m_frame = nullptr;

    // Finds a descendant of the frame by object name and returns nullptr when none matches.
    // tabFollowsTheRows uses the result without a check, so every name in its data rows must exist
    // on the frame.
    QWidget *control(const QString &name) const { return m_frame->findChild<QWidget *>(name); }
};

// Runs before each test function, so no test sees focus, page or echo-mode state left over from
// another test.
void TestParamPageKeys::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_window = std::make_unique<TMainForm>();
    m_frame = m_window->DefDeviceWorkFrame();
}

// Tears down in the reverse order of init: window first, then the dialogs, then the environment.
void TestParamPageKeys::cleanup()
{
    m_window.reset();
    m_dialogs.reset();
    m_env.reset();
}

// For each unlock code, checks that the text is masked, that at most 4 characters fit, and that
// the reveal button has a name, a tooltip and Tab focus. It then checks both ways of revealing:
// held down shows only while pressed, and checked by Space stays shown until Space again.
void TestParamPageKeys::unlockCodesAreMaskedUntilRevealed()
{
    TAdvParamPage *adv = m_frame->AdvParamPage();
    const struct {
        QLineEdit *edit;
        QToolButton *reveal;
    } codes[] = {{adv->Edit_UnlockCode1(), adv->Btn_ShowUnlockCode1()},
                 {adv->Edit_UnlockCode2(), adv->Btn_ShowUnlockCode2()}};
    for (const auto &c : codes) {
        QCOMPARE(c.edit->echoMode(), QLineEdit::Password);
        QCOMPARE(c.edit->maxLength(), 4);
        QVERIFY(!c.reveal->accessibleName().isEmpty());
        QVERIFY(!c.reveal->toolTip().isEmpty());
        QVERIFY(c.reveal->focusPolicy() & Qt::TabFocus);
        QTest::mousePress(c.reveal, Qt::LeftButton);
        QCOMPARE(c.edit->echoMode(), QLineEdit::Normal); // while held
        // A mouse release is not sent here, because a full click would toggle the checkable
        // button. Instead the button is raised by hand and released is emitted, so only the
        // hold-to-show path runs.
        c.reveal->setDown(false);
        emit c.reveal->released();
        QCOMPARE(c.edit->echoMode(), QLineEdit::Password);
        // Space on the focused button clicks it, which toggles a checkable QAbstractButton. The
        // first press checks the button, and the second press on the next line unchecks it and
        // masks the code again.
        QTest::keyClick(c.reveal, Qt::Key_Space); // checked: stays shown
        QVERIFY(c.reveal->isChecked());
        QCOMPARE(c.edit->echoMode(), QLineEdit::Normal);
        QTest::keyClick(c.reveal, Qt::Key_Space);
        QCOMPARE(c.edit->echoMode(), QLineEdit::Password);
    }
    // The input-mode edit takes 8 characters, twice the 4 of each unlock code.
    QCOMPARE(adv->Edit_InputMode()->maxLength(), 8);
    // Typing keeps to printable characters without spaces, up to the length.
    QLineEdit *code = adv->Edit_UnlockCode1();
    code->clear();
    QTest::keyClicks(code, QStringLiteral("a b"));
    // The accented letter is sent as a key event that carries only text and no key code, because
    // keyClicks cannot name such a key.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("\u00e9"));
    QApplication::sendEvent(code, &accented);
    QTest::keyClicks(code, QStringLiteral("c12"));
    // Trace: "a b" loses the space and leaves "ab". The é is refused. Of "c12", the "c" and "1"
    // fit and the 4-character limit drops "2", which gives "abc1".
    QCOMPARE(code->text(), QStringLiteral("abc1"));
}

namespace {
// The named control that holds the focus (a spin edit's inner line edit
// counts as the spin edit).
QString focusedControl()
{
    // Climbs from the focus widget through its parents to the first one that has a name not
    // starting with "qt_", the prefix Qt gives internal children such as a spin box's line edit.
    // It returns an empty string when nothing has focus or no ancestor is named.
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(u"qt_"))
            return w->objectName();
    }
    return QString();
}
} // namespace

// Each row gives a page index in the work-page tab widget, a sub-page of the Advance pager (-1 for
// none), and the expected names under Tab, starting from the first.
void TestParamPageKeys::tabFollowsTheRows_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("subPage");
    QTest::addColumn<QStringList>("order");
    // The Parameter page has no sub-pager, so subPage is -1 and the pager is left alone.
    QTest::newRow("Parameter") << int(PageParam) << -1
                               << QStringList{"Edit_MonTime",    "Edit_CameraSwitchTime",
                                              "Edit_WaitTime",   "Edit_TalkTime",
                                              "Edit_UnlockTime", "CB_MonSpeak",
                                              "CB_MonUnlock",    "CB_UnlockRelay",
                                              "CB_RingNum",      "Btn_ParameterDownload",
                                              "Btn_ResetParams"};
    QTest::newRow("Advance, Part 1")
        << int(PageAdvParam) << 0
        << QStringList{"CB_CardMemory",     "CB_DoorplateMode", "CB_DSIMTalking",
                       "CB_DSNTTalking",    "CB_ToneSelect",    "Edit_ToneVolume",
                       "CB_DateMode",       "CB_TimeMode",      "CB_NameListDisplayMode",
                       "CB_WorkingMode",    "CB_DisplayMode",   "Btn_AdvParameterDownload",
                       "Btn_ResetAdvParams"};
    // In Part 2 each unlock-code edit is followed by its show button, which can take Tab focus as
    // checked in unlockCodesAreMaskedUntilRevealed. Both Advance parts end with the same Download
    // and Reset buttons.
    QTest::newRow("Advance, Part 2")
        << int(PageAdvParam) << 1
        << QStringList{"Edit_Address",        "Edit_Language",      "Edit_UnlockCode1",
                       "Btn_ShowUnlockCode1", "Edit_UnlockCode2",   "Btn_ShowUnlockCode2",
                       "Edit_InputMode",      "Edit_RoomTableMode", "Edit_CallCount",
                       "Edit_SuccCallCount",  "Edit_UnlockCount",   "Btn_AdvParameterDownload",
                       "Btn_ResetAdvParams"};
}

void TestParamPageKeys::tabFollowsTheRows()
{
    QFETCH(int, page);
    QFETCH(int, subPage);
    QFETCH(QStringList, order);
    // The window must be shown and active, because QApplication::focusWidget and Tab navigation
    // only work in an active window.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_frame->WorkPage()->setCurrentIndex(page);
    if (subPage >= 0)
        m_frame->AdvParamPage()->AdvParamPager()->setCurrentIndex(subPage);
    QWidget *first = control(order.first());
    first->setFocus(Qt::TabFocusReason);
    // The walk presses Tab order.size() - 1 times and records the named control after each press.
    // If focus leaves the expected path, the lists differ and the comparison fails.
    QStringList walked{focusedControl()};
    while (walked.size() < order.size()) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walked << focusedControl();
    }
    QCOMPARE(walked, order);
    // Every editable control is announced by its caption.
    for (const QString &name : order) {
        // Only buttons are exempt from needing an accessible name. Every other listed control must
        // have one, and the control's name is printed on failure.
        if (!name.startsWith(u"Btn_"))
            QVERIFY2(!control(name)->accessibleName().isEmpty(), qPrintable(name));
    }
}

// At the window's minimum size, checks three views: Parameter, Advance Part 1 and Advance Part 2.
// On each, every visible named widget must lie inside its page and be no smaller than it needs for
// its contents.
void TestParamPageKeys::nothingClippedAtMinimumSize()
{
    m_window->show();
    // The window is shown first and then shrunk to its minimum size, so the checks below see the
    // smallest layout.
    m_window->resize(m_window->minimumSize());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const struct {
        int page;
        int subPage;
    } views[] = {{PageParam, -1}, {PageAdvParam, 0}, {PageAdvParam, 1}};
    for (const auto &v : views) {
        m_frame->WorkPage()->setCurrentIndex(v.page);
        if (v.subPage >= 0)
            m_frame->AdvParamPage()->AdvParamPager()->setCurrentIndex(v.subPage);
        QWidget *page = m_frame->WorkPage()->currentWidget();
        // Lets the layouts react to the page switch and the resize before any geometry is read.
        QApplication::processEvents();
        for (QWidget *w : page->findChildren<QWidget *>()) {
            // Hidden, unnamed and Qt-internal ("qt_") widgets are skipped, as in focusedControl.
            if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(u"qt_"))
                continue;
            const QString what = page->objectName() + u'/' + w->objectName();
            // mapTo gives the widget's top-left corner in page coordinates. Together with its
            // size, this rectangle must fit inside page->rect().
            const QRect inPage(w->mapTo(page, QPoint()), w->size());
            QVERIFY2(page->rect().contains(inPage), qPrintable(what));
            auto *label = qobject_cast<QLabel *>(w);
            // A word-wrapped label may be narrower than its one-line text, so it passes when its
            // wrapped height at the current width fits its height. Every other widget must reach
            // its minimum size hint in both directions.
            if (label && label->wordWrap())
                QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                         qPrintable(what));
            else
                QVERIFY2(w->width() >= w->minimumSizeHint().width() &&
                             w->height() >= w->minimumSizeHint().height(),
                         qPrintable(what));
            // An unwrapped label must also be as wide as its full size hint, which is stricter
            // than the minimum hint, so none of its text is cut.
            if (label && !label->wordWrap())
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(what));
        }
    }
}

QTEST_MAIN(TestParamPageKeys)
#include "tst_parampagekeys.moc"
