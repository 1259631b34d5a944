// The small windows of the shell and the pure helpers of the workspace.
#include "common/ScriptedDialogs.h"
#include "ui/UiFixture.h"
#include "ui/common/OperationGuard.h"
#include "ui/common/QtTranslations.h"
#include "ui/common/StatusPictures.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/SplashForm.h"
#include "ui/shell/ViewLogForm.h"
#include "ui/workspace/CustomLabels.h"
#include "ui/workspace/DeviceInfoText.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <cerrno>

// Registers the struct with Qt's meta-type system so that QTest::addColumn<TPortAccessFacts> and
// QFETCH can carry it through the data table of comSettingHowToFix.
Q_DECLARE_METATYPE(TPortAccessFacts)

namespace {
// The facts of a device the user may open.
TPortAccessFacts allowed(const QString &device)
{
    // No error code, no group and all three flags false. The probe lambdas below return this for
    // any device that is not the one under test.
    return {device, 0, {}, false, false, false};
}

// The facts a refused device gives: its group may read and write, the user is
// not in it.
TPortAccessFacts refused(const QString &device, const QString &group = QStringLiteral("dialout"))
{
    // EACCES with the group's flag set. Changing the group argument changes only the group named
    // in the expected advice, for example "uucp" in the bare-name row.
    return {device, EACCES, group, true, false, false};
}

// The next widget after w that Tab moves to within window.
QWidget *nextTabStop(QWidget *window, QWidget *w)
{
    // Follows the focus chain from the widget after w and gives up with nullptr once the chain
    // comes back round to w.
    for (QWidget *next = w->nextInFocusChain(); next && next != w;
         next = next->nextInFocusChain()) {
        // The chain is skipped past w's own children, such as the line edit inside an editable
        // combo box. It also skips widgets hidden within window, like a hidden Btn_HowToFix, and
        // widgets that take no Tab focus, so the result is where Tab really lands.
        if (w->isAncestorOf(next) || !next->isVisibleTo(window) ||
            !(next->focusPolicy() & Qt::TabFocus))
            continue;
        return next;
    }
    return nullptr;
}

// Records the order in which a derived form's ApplyLanguage sees its controls.
class ProbeForm : public TBaseBoxForm {
public:
    // The label is made in the derived constructor, so it exists only once that constructor has
    // run.
    explicit ProbeForm(QWidget *owner) : TBaseBoxForm(owner) { m_own = new QLabel(clientArea()); }
    void ApplyLanguage() override
    {
        // The base runs first so its own controls get their texts before the derived part looks at
        // anything.
        TBaseBoxForm::ApplyLanguage();
        // createFormAppliesLanguageAfterDesign expects exactly one call from CreateForm.
        ++applied;
        // This is true only if ApplyLanguage ran after the derived constructor had set m_own,
        // which is the order CreateForm must keep.
        ownLabelExisted = m_own != nullptr;
    }
    int applied = 0;
    bool ownLabelExisted = false;

private:
    QLabel *m_own = nullptr;
};
} // namespace

class TestShellForms : public QObject {
    Q_OBJECT
private slots:
    void splashPicturePos_data();
    void splashPicturePos();
    void splashBitmapPlacement_data();
    void splashBitmapPlacement();
    void splashTexts();

    void comSettingComNames_data();
    void comSettingComNames();
    void comSettingDevicePaths_data();
    void comSettingDevicePaths();
    void comSettingCancelKeepsChoice();
    void comSettingHowToFix_data();
    void comSettingHowToFix();
    void comSettingHowToFixFollowsTheChoice();

    void viewLogForm();
    void createFormAppliesLanguageAfterDesign();

    void customLabels_data();
    void customLabels();
    void voltageText_data();
    void voltageText();
    void statusPicturesDiffer();

    void discarderDropsInputKeepsOtherEvents();
    void operationScopeRestoresCursorAndBusy();

    void qtOwnTextsFollowTheLanguage_data();
    void qtOwnTextsFollowTheLanguage();
};

void TestShellForms::splashPicturePos_data()
{
    // The expected position is the picture centred in the area, with each axis computed as (area -
    // picture) / 2 in integer division.
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("200x100") << QSize(200, 100) << QPoint(50, 40);
    // Here (300 - 301) / 2 and (180 - 181) / 2 are both -1 / 2, which truncates toward zero and
    // gives (0, 0) rather than (-1, -1).
    QTest::newRow("301x181 rounds toward zero") << QSize(301, 181) << QPoint(0, 0);
    // With (300 - 303) / 2 = -1 and (180 - 183) / 2 = -1, a larger picture may sit at negative
    // coordinates.
    QTest::newRow("303x183") << QSize(303, 183) << QPoint(-1, -1);
    QTest::newRow("same size") << QSize(300, 180) << QPoint(0, 0);
    // The odd differences round down: (300 - 99) / 2 = 100 and (180 - 99) / 2 = 40.
    QTest::newRow("odd smaller") << QSize(99, 99) << QPoint(100, 40);
}

void TestShellForms::splashPicturePos()
{
    QFETCH(QSize, picture);
    QFETCH(QPoint, expected);
    // The area is 300x180, the same size splashTexts checks for the splash screen.
    QCOMPARE(SplashPicturePos(QSize(300, 180), picture), expected);
}

void TestShellForms::splashBitmapPlacement_data()
{
    QTest::addColumn<QByteArray>("fileContent"); // empty: no file
    QTest::addColumn<QSize>("bitmapSize");       // of a valid bitmap written
    QTest::addColumn<QPoint>("expectedPos");
    QTest::addColumn<QSize>("expectedSize");
    // A real bitmap is placed with the same centring as SplashPicturePos, so a 200x100 picture
    // lands at (50, 40).
    QTest::newRow("200x100 bitmap")
        << QByteArray() << QSize(200, 100) << QPoint(50, 40) << QSize(200, 100);
    QTest::newRow("301x181 bitmap")
        << QByteArray() << QSize(301, 181) << QPoint(0, 0) << QSize(301, 181);
    // Without Splash.bmp the picture keeps the size and position the form was designed with, which
    // is not the centred position: centring 100x100 would give (100, 40).
    QTest::newRow("no file keeps the design picture")
        << QByteArray() << QSize() << QPoint(30, 35) << QSize(100, 100);
    // The content starts like a bitmap but cannot be loaded, and it falls back exactly as a
    // missing file does.
    QTest::newRow("broken file keeps the design picture")
        << QByteArray("BM this is not a bitmap") << QSize() << QPoint(30, 35) << QSize(100, 100);
}

void TestShellForms::splashBitmapPlacement()
{
    QFETCH(QByteArray, fileContent);
    QFETCH(QSize, bitmapSize);
    QFETCH(QPoint, expectedPos);
    QFETCH(QSize, expectedSize);
    UiEnvironment env;
    // The bitmapSize column takes priority: it writes a real BMP. Otherwise non-empty fileContent
    // is written raw, and with neither no file exists.
    if (bitmapSize.isValid()) {
        QImage img(bitmapSize, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(env.path(QStringLiteral("Splash.bmp")), "BMP"));
    } else if (!fileContent.isEmpty()) {
        env.writeFile(QStringLiteral("Splash.bmp"), fileContent);
    }
    TSplashForm splash;
    // ApplyLanguage loads the picture and shows the splash screen widget.
    splash.ApplyLanguage();
    QCOMPARE(splash.SplashScreen()->picturePos(), expectedPos);
    QCOMPARE(splash.SplashScreen()->picture().size(), expectedSize);
    // The separate SplashScreen widget is what becomes visible; the form that owns it stays
    // hidden.
    QVERIFY(splash.SplashScreen()->isVisible());
    QVERIFY(!splash.isVisible());
    splash.HideSplash();
    QVERIFY(!splash.SplashScreen()->isVisible());
}

void TestShellForms::splashTexts()
{
    UiEnvironment env;
    // SetLangText overrides a language key, and the splash takes its two lines from exactly these
    // keys.
    SetLangText(QStringLiteral("App_SplashAppName"), QStringLiteral("Name X"));
    SetLangText(QStringLiteral("App_SplashLoading"), QStringLiteral("Loading Y"));
    TSplashForm splash;
    splash.ApplyLanguage();
    QCOMPARE(splash.SplashScreen()->appName(), QStringLiteral("Name X"));
    QCOMPARE(splash.SplashScreen()->textLine(), QStringLiteral("Loading Y"));
    QCOMPARE(splash.SplashScreen()->size(), QSize(300, 180));
}

void TestShellForms::comSettingComNames_data()
{
    // For ports 1 to 12 the combo box index is the number minus one. Other numbers select nothing
    // (index -1).
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("initialIndex");
    // -2 is used because -1 is a real index, meaning no selection.
    QTest::addColumn<int>("chooseIndex"); // -2: keep the selection
    QTest::addColumn<int>("stored");
    // Port 3 shows at index 2. Choosing index 9 stores 10, the index plus one.
    QTest::newRow("port 3 shown, COM10 chosen") << 3 << 2 << 9 << 10;
    QTest::newRow("port 1 kept") << 1 << 0 << -2 << 1;
    QTest::newRow("port 12 kept") << 12 << 11 << -2 << 12;
    // Port 40 is outside COM1..COM12, so nothing is selected, and OK stores 0, consistent with -1
    // plus one.
    QTest::newRow("port 40: nothing selected, OK stores 0") << 40 << -1 << -2 << 0;
    QTest::newRow("port 0: nothing selected, COM2 chosen") << 0 << -1 << 1 << 2;
}

void TestShellForms::comSettingComNames()
{
    QFETCH(int, current);
    QFETCH(int, initialIndex);
    QFETCH(int, chooseIndex);
    QFETCH(int, stored);
    UiEnvironment env;
    TPortChoice c;
    c.ComPortNumber = current;
    // The path is set only to show that the ComNames style clears PortName on OK.
    c.PortName = QStringLiteral("/dev/ignored");
    auto form = CreateForm<TCommSettingForm>(nullptr, c, TCommSettingForm::PortStyle::ComNames,
                                             QList<TSerialDeviceEntry>());
    QCOMPARE(form->Edit_ComPort()->count(), 12);
    QCOMPARE(form->Edit_ComPort()->itemText(0), QStringLiteral("COM1"));
    QCOMPARE(form->Edit_ComPort()->itemText(11), QStringLiteral("COM12"));
    QCOMPARE(form->Edit_ComPort()->currentIndex(), initialIndex);
    QCOMPARE(form->windowTitle(), QStringLiteral("Com Setting"));
    // The baud rate cannot be edited here, but the choice still carries the baud rate checked at
    // the end.
    QVERIFY(form->Edit_BaudRate()->isHidden());
    if (chooseIndex != -2)
        form->Edit_ComPort()->setCurrentIndex(chooseIndex);
    // Clicking OK accepts the dialog and writes the selection into Choice().
    form->Btn_OK()->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(form->Choice().ComPortNumber, stored);
    QVERIFY(form->Choice().PortName.isEmpty());
    QCOMPARE(form->Choice().ComBaudRate, 9615);
}

void TestShellForms::comSettingDevicePaths_data()
{
    // With an empty PortName the edit text falls back to the COM name of ComPortNumber, which is
    // "COM4" for 4 in every row.
    QTest::addColumn<QString>("currentName");
    QTest::addColumn<QString>("expectedEditText");
    QTest::addColumn<QString>("typed");    // empty: keep
    QTest::addColumn<int>("storedNumber"); // a path leaves the number as it was
    QTest::addColumn<QString>("storedName");
    // Choosing a listed path stores it and leaves the number at 4.
    QTest::newRow("listed device chosen")
        << QString() << QStringLiteral("COM4") << QStringLiteral("/dev/ttyUSB1") << 4
        << QStringLiteral("/dev/ttyUSB1");
    // A path that is not in the device list is kept exactly as typed.
    QTest::newRow("typed path not listed")
        << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyUSB0")
        << QStringLiteral("/dev/serial/by-id/adapter") << 4
        << QStringLiteral("/dev/serial/by-id/adapter");
    // A typed COM name, here in lower case, is parsed into the number 7 and leaves PortName empty.
    QTest::newRow("typed COM name becomes the number")
        << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyUSB0")
        << QStringLiteral("com7") << 7 << QString();
    // A current path that the list does not contain is still shown and kept when nothing is typed.
    QTest::newRow("current path kept")
        << QStringLiteral("/dev/pts/9") << QStringLiteral("/dev/pts/9") << QString() << 4
        << QStringLiteral("/dev/pts/9");
}

void TestShellForms::comSettingDevicePaths()
{
    QFETCH(QString, currentName);
    QFETCH(QString, expectedEditText);
    QFETCH(QString, typed);
    QFETCH(int, storedNumber);
    QFETCH(QString, storedName);
    UiEnvironment env;
    TPortChoice c;
    c.ComPortNumber = 4;
    c.PortName = currentName;
    // Each entry pairs a path with the description that Label_PortDescription shows when that path
    // is chosen.
    const QList<TSerialDeviceEntry> devices = {
        {QStringLiteral("/dev/ttyUSB0"), QStringLiteral("FT232R USB UART")},
        {QStringLiteral("/dev/ttyUSB1"), QStringLiteral("CP2102 Bridge")}};
    auto form =
        CreateForm<TCommSettingForm>(nullptr, c, TCommSettingForm::PortStyle::DevicePaths, devices);
    QComboBox *box = form->Edit_ComPort();
    QCOMPARE(box->count(), 2);
    // The DevicePaths style makes the box editable so that any path can be typed.
    QVERIFY(box->isEditable());
    QCOMPARE(box->currentText(), expectedEditText);
    if (!typed.isEmpty())
        box->setEditText(typed);
    // Only the listed device has a description to compare.
    if (typed == QStringLiteral("/dev/ttyUSB1"))
        QCOMPARE(form->Label_PortDescription()->text(), QStringLiteral("CP2102 Bridge"));
    form->Btn_OK()->click();
    QCOMPARE(form->Choice().PortName, storedName);
    QCOMPARE(form->Choice().ComPortNumber, storedNumber);
}

void TestShellForms::comSettingCancelKeepsChoice()
{
    UiEnvironment env;
    TPortChoice c;
    c.ComPortNumber = 5;
    auto form = CreateForm<TCommSettingForm>(nullptr, c, TCommSettingForm::PortStyle::ComNames,
                                             QList<TSerialDeviceEntry>());
    // Index 7 would mean COM8, but Cancel must throw it away.
    form->Edit_ComPort()->setCurrentIndex(7);
    form->show();
    form->Btn_Cancel()->click();
    QCOMPARE(form->result(), int(QDialog::Rejected));
    // A rejected dialog leaves Choice() at the number it was opened with.
    QCOMPARE(form->Choice().ComPortNumber, 5);
}

void TestShellForms::comSettingHowToFix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<TPortAccessFacts>("facts");
    QTest::addColumn<QString>("message"); // empty: no button

    const QString usb = QStringLiteral("/dev/ttyUSB0");
    // A device the user may open needs no advice, so no button is shown.
    QTest::newRow("may open") << usb << allowed(usb) << QString();
    // A missing device (ENOENT) is not a permission problem and gets no button either.
    QTest::newRow("missing device")
        << usb << TPortAccessFacts{usb, ENOENT, {}, false, false, false} << QString();
    QTest::newRow("not in the group")
        << usb << refused(usb)
        << QStringLiteral("Only members of the group dialout may open /dev/ttyUSB0. Run this "
                          "command in a terminal:\n\nsudo usermod -aG dialout $USER\n\nThen log "
                          "out and log in again.");
    // A name without a directory is probed and named as its /dev path, and the group from the
    // facts is the one that appears in the command.
    QTest::newRow("a bare name stands for its device")
        << QStringLiteral("ttyACM0")
        << refused(QStringLiteral("/dev/ttyACM0"), QStringLiteral("uucp"))
        << QStringLiteral("Only members of the group uucp may open /dev/ttyACM0. Run this "
                          "command in a terminal:\n\nsudo usermod -aG uucp $USER\n\nThen log "
                          "out and log in again.");
    // The "%g%s" in the path must come out literally, so the device name is never treated as
    // placeholders when the message is built.
    QTest::newRow("a typed %g stays as typed")
        << QStringLiteral("/dev/x%g%s") << refused(QStringLiteral("/dev/x%g%s"))
        << QStringLiteral("Only members of the group dialout may open /dev/x%g%s. Run this "
                          "command in a terminal:\n\nsudo usermod -aG dialout $USER\n\nThen "
                          "log out and log in again.");
    // A group name with characters such as ';' is never put into a shell command; the advice asks
    // the administrator instead.
    QTest::newRow("odd group name, no command")
        << usb << refused(usb, QStringLiteral("a;reboot"))
        << QStringLiteral("Only members of the group a;reboot may open /dev/ttyUSB0. Ask the "
                          "administrator of this computer to add your user to that group, then "
                          "log out and log in again.");
    // The second flag set means the user already belongs to the group, so only logging out and in
    // again is advised.
    QTest::newRow("joined, session older")
        << usb << TPortAccessFacts{usb, EACCES, QStringLiteral("dialout"), true, true, false}
        << QStringLiteral("You are a member of the group dialout, which may open /dev/ttyUSB0, "
                          "but this login session began before you joined it. Log out and log in "
                          "again.");
    // The first flag clear means the group itself may not read and write, so joining it is not
    // suggested.
    QTest::newRow("the group may not either")
        << usb << TPortAccessFacts{usb, EACCES, QStringLiteral("root"), false, false, false}
        << QStringLiteral("You may not open /dev/ttyUSB0, and joining its group root would not "
                          "help. Ask the administrator of this computer for read and write access "
                          "to it.");
}

// The facts are put in: the tests may run as root, who may open anything.
void TestShellForms::comSettingHowToFix()
{
    // Each row supplies the text to type, the facts the probe returns for the resolved device, and
    // the expected message.
    QFETCH(QString, typed);
    QFETCH(TPortAccessFacts, facts);
    QFETCH(QString, message);
    UiEnvironment env;
    // While this object lives, message boxes are recorded in dialogs.messages instead of being
    // shown.
    ScriptedDialogs dialogs;
    QStringList asked;
    // The form calls this probe with each device it checks. The lambda logs the device and returns
    // the row's facts for the device under test, or allowed() for any other.
    auto form = CreateForm<TCommSettingForm>(
        nullptr, TPortChoice{}, TCommSettingForm::PortStyle::DevicePaths,
        QList<TSerialDeviceEntry>(), [&](const QString &device) {
            asked << device;
            return device == facts.device ? facts : allowed(device);
        });
    // Typing triggers a probe, and the last device asked must be the resolved path, for example
    // /dev/ttyACM0 for "ttyACM0".
    form->Edit_ComPort()->setEditText(typed);
    QCOMPARE(asked.last(), facts.device);
    QPushButton *fix = form->Btn_HowToFix();
    // The button is hidden exactly when the row expects no message.
    QCOMPARE(fix->isHidden(), message.isEmpty());
    if (message.isEmpty())
        return;
    fix->click();
    QCOMPARE(dialogs.messages.size(), 1);
    const MsgRequest &shown = dialogs.messages.first();
    QCOMPARE(shown.text, message);
    // The text must be selectable so that the command can be copied from the box.
    QVERIFY(shown.selectable);
    QCOMPARE(shown.buttons, MsgButtons::Ok);
    QCOMPARE(shown.caption, QStringLiteral("Com Setting"));
    // The dialog itself stays open and unchanged.
    QCOMPARE(form->result(), 0);
}

// Chosen again with each change of the port; reachable by Tab right after the
// port, and named for screen readers in the current language.
void TestShellForms::comSettingHowToFixFollowsTheChoice()
{
    UiEnvironment env;
    // The '&' marks a mnemonic. The accessible name is expected without it, as "Abhilfe...".
    SetLangText(QStringLiteral("Btn_HowToFix"), QStringLiteral("&Abhilfe..."));
    SetLangText(QStringLiteral("Hint_HowToFix"), QStringLiteral("So erhalten Sie Zugriff"));
    const QString locked = QStringLiteral("/dev/ttyUSB1");
    TPortChoice c;
    c.PortName = QStringLiteral("/dev/ttyUSB0");
    const QList<TSerialDeviceEntry> devices = {{QStringLiteral("/dev/ttyUSB0"), QString()},
                                               {locked, QString()}};
    auto form = CreateForm<TCommSettingForm>(
        nullptr, c, TCommSettingForm::PortStyle::DevicePaths, devices, [&](const QString &device) {
            // Only the second listed device is refused, so the button's visibility follows which
            // device is chosen.
            return device == locked ? refused(device) : allowed(device);
        });
    QPushButton *fix = form->Btn_HowToFix();
    // The dialog opens on /dev/ttyUSB0, which may be opened, so the button starts hidden.
    QVERIFY(fix->isHidden());
    // Selecting the locked device re-runs the probe and shows the button.
    form->Edit_ComPort()->setCurrentIndex(1);
    QVERIFY(!fix->isHidden());
    // The command takes the group from refused()'s default, dialout.
    QCOMPARE(form->PortAdvice().command, QStringLiteral("sudo usermod -aG dialout $USER"));
    QCOMPARE(fix->text(), QStringLiteral("&Abhilfe..."));
    QCOMPARE(fix->accessibleName(), QStringLiteral("Abhilfe..."));
    QCOMPARE(fix->accessibleDescription(), QStringLiteral("So erhalten Sie Zugriff"));
    // While it is shown, the button sits in the Tab order between the port box and OK.
    QCOMPARE(nextTabStop(form.get(), form->Edit_ComPort()), fix);
    QCOMPARE(nextTabStop(form.get(), fix), form->Btn_OK());
    // An empty port clears the advice to no problem and hides the button again.
    form->Edit_ComPort()->setEditText(QString());
    QVERIFY(fix->isHidden());
    QCOMPARE(form->PortAdvice().problem, TPortAccessProblem::None);
    form->Edit_ComPort()->setCurrentIndex(0);
    QVERIFY(fix->isHidden());
    // Once the button is hidden, Tab skips it and goes straight from the port box to OK.
    QCOMPARE(nextTabStop(form.get(), form->Edit_ComPort()), form->Btn_OK());
}

void TestShellForms::viewLogForm()
{
    UiEnvironment env;
    // Only Btn_OK reaches this form. The changed Title_ComSetting must not alter its "View Log"
    // title.
    SetLangText(QStringLiteral("Btn_OK"), QStringLiteral("Gut"));
    SetLangText(QStringLiteral("Title_ComSetting"), QStringLiteral("other"));
    auto form = CreateForm<TViewLogForm>(nullptr);
    QCOMPARE(form->windowTitle(), QStringLiteral("View Log"));
    QCOMPARE(form->Btn_OK()->text(), QStringLiteral("Gut"));
    // This form offers only OK; the Cancel button of the base box is hidden.
    QVERIFY(form->Btn_Cancel()->isHidden());
    // The lines are joined with '\n', with no trailing newline, as the comparison below expects.
    form->SetLines({QStringLiteral("1:   0A"), QStringLiteral("2:   0B")});
    QCOMPARE(form->LogList()->toPlainText(), QStringLiteral("1:   0A\n2:   0B"));
    QCOMPARE(form->LogList()->objectName(), QStringLiteral("LogList"));
    form->show();
    form->Btn_OK()->click();
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

void TestShellForms::createFormAppliesLanguageAfterDesign()
{
    UiEnvironment env;
    // CreateForm must construct the form fully before it calls ApplyLanguage exactly once.
    auto form = CreateForm<ProbeForm>(nullptr);
    QCOMPARE(form->applied, 1);
    QVERIFY(form->ownLabelExisted);
    // Without an overriding language text the base button keeps its English "Cancel".
    QCOMPARE(form->Btn_Cancel()->text(), QStringLiteral("Cancel"));
    QCOMPARE(form->BKPanel()->objectName(), QStringLiteral("BKPanel"));
}

void TestShellForms::customLabels_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The table has a name=value line, a value containing '=', a line without '=', and a repeat of
    // the first name in another case.
    const QStringList table = {QStringLiteral("KSV50=Door Station Pro"),
                               QStringLiteral("V2.05=Release 2.5=final"),
                               QStringLiteral("noequals"), QStringLiteral("ksv50=second")};
    QTest::newRow("exact name") << table << QStringLiteral("KSV50")
                                << QStringLiteral("Door Station Pro");
    // The lookup ignores case and the first matching line wins, so "ksv50=second" is never
    // returned.
    QTest::newRow("case ignored, first line wins")
        << table << QStringLiteral("Ksv50") << QStringLiteral("Door Station Pro");
    // The split happens at the first '=' only, so the value keeps "2.5=final".
    QTest::newRow("value keeps later equals")
        << table << QStringLiteral("V2.05") << QStringLiteral("Release 2.5=final");
    QTest::newRow("unknown text shown as reported")
        << table << QStringLiteral("KSV60") << QStringLiteral("KSV60");
    QTest::newRow("line without equals is no name")
        << table << QStringLiteral("noequals") << QStringLiteral("noequals");
    QTest::newRow("empty table") << QStringList() << QStringLiteral("KSV50")
                                 << QStringLiteral("KSV50");
}

void TestShellForms::customLabels()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    UiEnvironment env;
    // The lines are written joined by '\n' and encoded as UTF-8.
    env.writeFile(QStringLiteral("CusLabel.ini"), lines.join(QLatin1Char('\n')).toUtf8());
    TCustomLabels labels;
    // Load returns true for a file that exists, and Lookup falls back to the text itself for
    // unknown names.
    QVERIFY(labels.Load(env.path(QStringLiteral("CusLabel.ini"))));
    QCOMPARE(labels.Lookup(text), expected);
    TCustomLabels absent;
    // A missing file makes Load return false, and Lookup then returns every text unchanged.
    QVERIFY(!absent.Load(env.path(QStringLiteral("missing.ini"))));
    QCOMPARE(absent.Lookup(text), text);
}

void TestShellForms::voltageText_data()
{
    // Positive volts give two decimals padded with spaces to a width of five. Zero or below gives
    // the supplied fallback text.
    QTest::addColumn<double>("volts");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rounded to two decimals") << 12.3456 << QStringLiteral("12.35");
    // 5.0 formats as "5.00", four characters, and one space pads it to five.
    QTest::newRow("padded to five") << 5.0 << QStringLiteral(" 5.00");
    QTest::newRow("zero is unknown") << 0.0 << QStringLiteral("Unknown");
    QTest::newRow("negative is unknown") << -1.0 << QStringLiteral("Unknown");
    // 0.001 is above zero, so it is formatted as " 0.00" and not reported as unknown.
    QTest::newRow("tiny positive") << 0.001 << QStringLiteral(" 0.00");
}

void TestShellForms::voltageText()
{
    QFETCH(double, volts);
    QFETCH(QString, expected);
    QCOMPARE(FormatVoltageText(volts, QStringLiteral("Unknown")), expected);
    // The decimal separator follows the regional settings.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString german = expected;
    // Only the separator changes. "Unknown" holds no '.', so it stays as it is.
    german.replace(QLatin1Char('.'), QLatin1Char(','));
    QCOMPARE(FormatVoltageText(volts, QStringLiteral("Unknown")), german);
    QLocale::setDefault(saved);
}

void TestShellForms::statusPicturesDiffer()
{
    QList<QImage> images;
    // Indices 0 to 3 must each give a 16x16 pixmap that is not null.
    for (int i = 0; i < 4; ++i) {
        const QPixmap pm = StatusPicturePixmap(i);
        QVERIFY(!pm.isNull());
        QCOMPARE(pm.size(), QSize(16, 16));
        images << pm.toImage();
    }
    // Every pair i < j is compared, which makes six comparisons for four pictures.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            QVERIFY2(images[i] != images[j], qPrintable(QStringLiteral("%1 vs %2").arg(i).arg(j)));
    // Indices just outside 0..3 give a null pixmap.
    QVERIFY(StatusPicturePixmap(-1).isNull());
    QVERIFY(StatusPicturePixmap(4).isNull());
}

void TestShellForms::discarderDropsInputKeepsOtherEvents()
{
    QPushButton button;
    button.show();
    QSignalSpy clicked(&button, &QPushButton::clicked);
    int ticks = 0;
    QTimer timer;
    // With an interval of 0, a tick would come on the first event pass that delivers timers.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });

    const QPointF at(5, 5);
    // The events are posted rather than sent, so they wait in the queue until PumpPaintOnly runs.
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonPress, at,
                                                         button.mapToGlobal(at), Qt::LeftButton,
                                                         Qt::LeftButton, Qt::NoModifier));
    // A release with no buttons still held completes the click the press began.
    QCoreApplication::postEvent(&button, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                         button.mapToGlobal(at), Qt::LeftButton,
                                                         Qt::NoButton, Qt::NoModifier));
    bool custom = false;
    // The queued call arrives as a posted meta-call event, which is not input.
    QMetaObject::invokeMethod(
        this, [&] { custom = true; }, Qt::QueuedConnection);
    timer.start();
    // This pass must drop the posted mouse events; the ticks check below also shows no timer fired
    // during it.
    PumpPaintOnly();
    timer.stop();
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(ticks, 0);
    QVERIFY(custom); // queued calls are not input and still run

    // The dropped click is not replayed afterwards.
    QCoreApplication::processEvents();
    // The click is still not seen after a normal event pass, so the mouse events were removed
    // rather than held back.
    QCOMPARE(clicked.count(), 0);

    // Without the discarder the same click works.
    QTest::mouseClick(&button, Qt::LeftButton);
    // A click sent directly by QTest still works once PumpPaintOnly has returned.
    QCOMPARE(clicked.count(), 1);
}

void TestShellForms::operationScopeRestoresCursorAndBusy()
{
    // No scope may be active before the test starts.
    QVERIFY(!TOperationScope::Busy());
    try {
        // While the scope lives, Busy() reports true and the wait cursor is set as the override
        // cursor.
        TOperationScope scope;
        QVERIFY(TOperationScope::Busy());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // The throw leaves the block early, so the scope is undone by stack unwinding alone.
        throw std::runtime_error("failed step");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(!TOperationScope::Busy());
    // The override cursor stack is empty again, meaning the scope removed exactly the cursor it
    // set.
    QVERIFY(!QApplication::overrideCursor());
}

// This creates the application object and runs every private slot in order. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestShellForms)
#include "tst_shellforms.moc"

void TestShellForms::qtOwnTextsFollowTheLanguage_data()
{
    // abbr is the program's three-letter language code, and yes is the expected text of Qt's Yes
    // button in that language.
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<QString>("yes");
    QTest::newRow("German") << "DEU"
                            << "&Ja";
    QTest::newRow("Russian") << "RUS"
                             << "&Да";
    QTest::newRow("Portuguese") << "PTG"
                                << "&Sim";
    QTest::newRow("Czech") << "CSY"
                           << "&Ano";
    QTest::newRow("back to English") << "ENU"
                                     << "&Yes";
    // An unknown code leaves Qt's built-in English text in place.
    QTest::newRow("unknown") << "XYZ"
                             << "&Yes";
}

// The buttons of message boxes are Qt's own texts: they switch with the
// program's language, and English or an unknown language leaves Qt's own.
void TestShellForms::qtOwnTextsFollowTheLanguage()
{
    QFETCH(QString, abbr);
    QFETCH(QString, yes);
    // Turkish is switched on first, so each row must replace or remove a translation that is
    // already in effect.
    ApplyQtTranslations(QStringLiteral("TRK")); // another language was on before
    // The return value is expected to be true exactly for the rows whose Yes text is not Qt's
    // English "&Yes".
    QCOMPARE(ApplyQtTranslations(abbr), yes != QLatin1String("&Yes"));
    // This context and source text are the ones Qt looks up for the Yes button of its message
    // boxes.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
    // The language goes back to English so later tests see Qt's own texts.
    ApplyQtTranslations(QStringLiteral("ENU"));
}
