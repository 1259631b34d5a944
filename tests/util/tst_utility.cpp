/*
 * Tests small utilities: wrapping tick differences, decimal rounding, the application path, the
 * computer name, message boxes, and the boundary that turns a user action's exceptions into boxes.
 * initTestCase installs a text lookup that wraps every key in angle brackets, so a caption or
 * keyed text can be checked as "<KEY>" without real translations. ScriptedDialogs records each box
 * in messages and hands out the queued answers in order, so the dialog tests run without a screen.
 */
#include "common/ScriptedDialogs.h"
#include "util/AppPath.h"
#include "util/ComputerName.h"
#include "util/Errors.h"
#include "util/RoundFloat.h"
#include "util/TextLookup.h"
#include "util/Ticks.h"
#include "util/UserAction.h"

#include <QtTest>
#include <clocale>

class TestUtility : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Installed once, so the lookup stays in force for every test function that follows.
        SetTextLookup([](const QString &key) { return QStringLiteral("<%1>").arg(key); });
    }

    void tickDiff_data()
    {
        QTest::addColumn<quint32>("now");
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("elapsed");
        // The counter wraps: from 4294967290, six steps reach 0 and five more reach 5, so 11 ticks
        // have passed.
        QTest::newRow("wrap") << 5u << 4294967290u << 11u;
        QTest::newRow("same") << 1234u << 1234u << 0u;
        QTest::newRow("plain") << 1500u << 1000u << 500u;
        // The largest difference a 32-bit counter can express.
        QTest::newRow("max") << 4294967295u << 0u << 4294967295u;
    }
    void tickDiff()
    {
        QFETCH(quint32, now);
        QFETCH(quint32, start);
        QFETCH(quint32, elapsed);
        QCOMPARE(TickDiff(now, start), elapsed);
    }
    // Measured from the current tick, so only the little time the call takes may pass; 50 ticks
    // allows for a slow machine.
    void tickSinceNow() { QVERIFY(TickSince(GetTickCount32()) < 50); }

    void roundFloat_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expected");
        // Halves round away from zero on both signs: 12.345 gives 12.35, -2.5 gives -3.
        QTest::newRow("12.345") << 2 << 12.345 << 12.35;
        QTest::newRow("-12.345") << 2 << -12.345 << -12.35;
        QTest::newRow("2.5") << 0 << 2.5 << 3.0;
        QTest::newRow("-2.5") << 0 << -2.5 << -3.0;
        // Noise far below the kept digits does not move the result.
        QTest::newRow("15.26") << 2 << 15.2600001 << 15.26;
        // Rounding up carries through both digits and the integer part, 9.9951 giving 10.00.
        QTest::newRow("carry") << 2 << 9.9951 << 10.0;
        // 18 significant digits of the binary value decide: 9.995 is 9.99499999999999957.
        QTest::newRow("9.995") << 2 << 9.995 << 9.99;
        QTest::newRow("0.004") << 2 << 0.004 << 0.0;
        QTest::newRow("0.005") << 2 << 0.005 << 0.01;
        QTest::newRow("small 0.4") << 0 << 0.4 << 0.0;
        QTest::newRow("tiny") << 0 << 0.0004 << 0.0;
        QTest::newRow("zero") << 2 << 0.0 << 0.0;
        QTest::newRow("big") << 2 << 123456.789 << 123456.79;
    }
    void roundFloat()
    {
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(double, expected);
        QCOMPARE(RoundFloat(digits, value), expected);
    }
    // A locale with a decimal comma must not change the result. When de_DE.UTF-8 is not installed,
    // C is used and only the plain case is checked. The old name is copied because setlocale may
    // overwrite the string it returned.
    void roundFloatIgnoresLocale()
    {
        const char *old = std::setlocale(LC_NUMERIC, nullptr);
        const std::string saved = old ? old : "C";
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
            std::setlocale(LC_NUMERIC, "C");
        QCOMPARE(RoundFloat(2, 12.345), 12.35);
        std::setlocale(LC_NUMERIC, saved.c_str());
    }

    // SetAppPath adds the trailing slash ("/tmp/x" becomes "/tmp/x/"), and an empty string falls
    // back to GetAppPath().
    void appPath()
    {
        QVERIFY(GetAppPath().endsWith(QLatin1Char('/')));
        SetAppPath(QStringLiteral("/tmp/x"));
        QCOMPARE(AppPath(), QStringLiteral("/tmp/x/"));
        SetAppPath(QString());
        QCOMPARE(AppPath(), GetAppPath());
    }
    void computerName()
    {
        const QString n = GetLocalComputerName();
        // Only the length is bounded; the name may be empty.
        QVERIFY(n.size() <= 30);
    }

    void messageBoxes()
    {
        ScriptedDialogs dialogs;
        ShowError(QStringLiteral("e"));
        ShowInfo(QStringLiteral("i"));
        // The answers are used in order: Yes and No for the two confirms, then Yes for the first
        // three-way question.
        dialogs.answers << MsgResult::Yes << MsgResult::No << MsgResult::Yes;
        QVERIFY(AskConfirm(QStringLiteral("c1")));
        QVERIFY(!AskConfirm(QStringLiteral("c2")));
        QCOMPARE(AskYesNoCancel(QStringLiteral("y")), MsgResult::Yes);
        // Closing the box (no scripted answer) counts as Cancel.
        QCOMPARE(AskYesNoCancel(QStringLiteral("closed")), MsgResult::Cancel);
        // Two shown boxes plus four questions. Index 5 is the question closed without an answer.
        QCOMPARE(dialogs.messages.size(), 6);
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("<APP_ErrorTitle>"));
        QCOMPARE(dialogs.messages[0].icon, MsgIcon::Error);
        // An information box has neither caption nor icon.
        QCOMPARE(dialogs.messages[1].caption, QString());
        QCOMPARE(dialogs.messages[1].icon, MsgIcon::None);
        QCOMPARE(dialogs.messages[2].caption, QStringLiteral("<APP_ConfirmTitle>"));
        QCOMPARE(dialogs.messages[2].buttons, MsgButtons::YesNo);
        QCOMPARE(dialogs.messages[5].buttons, MsgButtons::YesNoCancel);
    }

    // RunUserAction returns false whenever the action throws, and true only when it completes.
    void userActionBoundary()
    {
        ScriptedDialogs dialogs;
        bool after = false;
        // ShowErrorAbort: one box, nothing after it runs, no further report.
        QVERIFY(!RunUserAction([&] {
            ShowErrorAbort(QStringLiteral("stop"));
            after = true;
        }));
        QVERIFY(!after);
        QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("stop")});

        // Silent abort: no box at all.
        dialogs.messages.clear();
        QVERIFY(!RunUserAction([] { throw SilentAbort(); }));
        QVERIFY(dialogs.messages.isEmpty());

        // Keyed error: the current text of the key plus its suffix, error caption.
        QVERIFY(!RunUserAction([] {
            throw KeyedError(QStringLiteral("APP_DownloadFail"), QStringLiteral(" Code:30"));
        }));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("<APP_DownloadFail> Code:30"));
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("<APP_ErrorTitle>"));

        // Any other exception: standard box captioned with the application title.
        dialogs.messages.clear();
        QVERIFY(!RunUserAction([] { throw std::runtime_error("boom"); }));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages[0].caption, QStringLiteral("<ApplicationTitle>"));
        QCOMPARE(dialogs.messages[0].text, QStringLiteral("boom"));

        dialogs.messages.clear();
        // Even an exception that is not a std::exception still gives exactly one box.
        QVERIFY(!RunUserAction([] { throw 42; }));
        QCOMPARE(dialogs.messages.size(), 1);

        QVERIFY(RunUserAction([] {}));
    }
};

QTEST_GUILESS_MAIN(TestUtility)
#include "tst_utility.moc"
