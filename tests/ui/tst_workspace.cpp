// The main window's file commands, save question, language change and the
// workspace's pages, without a bus.
#include "common/ScriptedDialogs.h"
#include "i18n/LanguageList.h"
#include "ui/UiFixture.h"
#include "ui/shell/LinkStatus.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/StatusPanel.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/InfoPage.h"
#include "ui/workspace/ParamControls.h"
#include "ui/workspace/ParamPage.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The exact prompt text, missing space included; saveQuestion looks for it word for word among the
// texts the scripted dialogs were shown, so a changed wording breaks those checks.
const QString kSaveQuestion = QStringLiteral("The device data has changed,Do you want save?");
// The title of a workspace with no file; it is expected at start, after New and after an Open that
// fails.
const QString kUnnamedTitle = QStringLiteral("KSV50-Config - UnNamed");

// Looks the label up by object name anywhere under the frame. It returns a "<missing name>" text
// instead of a null pointer, so a renamed label shows as a readable QCOMPARE mismatch and not as a
// crash.
QString valueText(TDefDeviceWorkFrame *frame, const char *name)
{
    QLabel *l = frame->findChild<QLabel *>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
}

// Runs a menu or toolbar command the way a click would, by object name. When no action carries the
// name, QVERIFY2 records a failure that names it and returns from this helper.
void trigger(TMainForm &w, const char *actionName)
{
    QAction *a = w.findChild<QAction *>(QString::fromLatin1(actionName));
    QVERIFY2(a, actionName);
    a->trigger();
}
} // namespace

// Each test builds its own TMainForm, with no bus attached. Dialogs are answered from queues in
// m_dialogs, which also records what was asked, and files are read and written through m_env.
class TestWorkspace : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsCarryTheirNames_data();
    void controlsCarryTheirNames();
    void windowSizeAndStartState();
    void saveOpenRoundTripAndTitle();
    void openInvalidFileKeepsTitle();
    void printConfigurationShowsWhatThePagesHold();
    void saveQuestion_data();
    void saveQuestion();
    void customLabelsOnInformationPage();
    void uploadButtonFollowsPage_data();
    void uploadButtonFollowsPage();
    void changeLanguageSwitchesAtOnce();
    void tagsReachModelOnlyByTheirButtons();

private:
    // Gives the paths and writes the files that the tests use, for example path("site.ddx") or
    // writeFile("bad.ddx", ...).
    std::unique_ptr<UiEnvironment> m_env;
    // Holds the queued dialog answers (answers, fileNames) and records what was shown:
    // fileRequests, messages, texts() and print reports.
    std::unique_ptr<ScriptedDialogs> m_dialogs;
};

// Qt Test calls this before each test function, so queued answers and recorded requests never
// carry over from one test to the next.
void TestWorkspace::init()
{
    m_env = std::make_unique<UiEnvironment>();
    m_dialogs = std::make_unique<ScriptedDialogs>();
}

void TestWorkspace::cleanup()
{
    // Tears down in the reverse order of creation.
    m_dialogs.reset();
    m_env.reset();
}

void TestWorkspace::controlsCarryTheirNames_data()
{
    // One row per object name, tagged with that name, so a failure reports exactly which object is
    // missing.
    QTest::addColumn<QString>("name");
    for (const char *n : {"MM_File",
                          "MM_File_New",
                          "MM_File_Open",
                          "MM_File_Save",
                          "MM_File_SaveAs",
                          "MM_File_PrintConfig",
                          "MM_File_Exit",
                          "MM_Setting",
                          "MM_Setting_Com",
                          "MM_Setting_Language",
                          "MM_Setting_Language_English",
                          "MM_Setting_Language_French",
                          "MM_Setting_Language_German",
                          "MM_Setting_Language_Italian",
                          "MM_Setting_Language_Portuguese",
                          "MM_Setting_Language_Spanish",
                          "MM_Setting_Language_Turkish",
                          "MM_Setting_Language_Slovak",
                          "MM_Setting_Language_Russian",
                          "MM_Setting_Language_Czech",
                          "MM_Help",
                          "MM_Help_Content",
                          "MM_Help_ViewLog",
                          "TB_New",
                          "TB_Open",
                          "TB_Save",
                          "TB_ComSetting",
                          "BKPanel",
                          "StatusBar",
                          "RS485MonTimer",
                          "ComUnlinkTimer",
                          "DevUnlinkTimer",
                          "DefDeviceWorkFrame",
                          "WorkPage",
                          "Btn_Upload",
                          "Label_UploadTip",
                          "ProgressBar",
                          "GB_InstallInfo",
                          "GB_DeviceInfo",
                          "Edit_ProjectName",
                          "Edit_DeviceName",
                          "Btn_DownloadTags",
                          "Btn_ClearTags",
                          "Image_DeviceOnline",
                          "Label_PDevLink",
                          "Label_PDevUnLink"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestWorkspace::controlsCarryTheirNames()
{
    QFETCH(QString, name);
    TMainForm w;
    // findChild searches the whole tree under the window and matches any QObject, so actions,
    // menus, timers and page widgets all count.
    QVERIFY(w.findChild<QObject *>(name));
}

void TestWorkspace::windowSizeAndStartState()
{
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // DesignClientWidth and DesignClientHeight are the client sizes the layout was designed for;
    // the window may not shrink below them.
    QVERIFY(w.minimumWidth() >= TMainForm::DesignClientWidth);
    // The minimum height includes the menu bar, so its hinted height is taken off before comparing
    // with the client height.
    QVERIFY(w.minimumHeight() - w.menuBar()->sizeHint().height() >= TMainForm::DesignClientHeight);
    QCOMPARE(w.windowTitle(), kUnnamedTitle);
    // Object names and tab captions in tab order; entry i of each list must match tab i.
    const QStringList pages = {"Page_Info",      "Page_Param", "Page_AdvParam", "Page_Access",
                               "Page_RoomTable", "Page_Debug", "Page_Trace"};
    const QStringList captions = {"Information", "Parameter", "Advance", "Access Control",
                                  "Room Table",  "Debug",     "Trace"};
    QCOMPARE(frame->WorkPage()->count(), pages.size());
    for (int i = 0; i < pages.size(); ++i) {
        QCOMPARE(frame->WorkPage()->widget(i)->objectName(), pages[i]);
        QCOMPARE(frame->WorkPage()->tabText(i), captions[i]);
    }
    QCOMPARE(frame->WorkPage()->currentIndex(), 0);
    QVERIFY(frame->ProgressBar()->isHidden());
    QVERIFY(frame->Label_UploadTip()->text().isEmpty());
    // isVisibleTo(frame) judges visibility relative to the frame, so it works even though the
    // window is never shown. Only the "unlinked" label is visible at start.
    QVERIFY(!frame->InfoPage()->Label_PDevLink()->isVisibleTo(frame));
    QVERIFY(frame->InfoPage()->Label_PDevUnLink()->isVisibleTo(frame));
    // Both tag edits are capped at 20 characters.
    QCOMPARE(frame->InfoPage()->Edit_ProjectName()->maxLength(), 20);
    QCOMPARE(frame->InfoPage()->Edit_DeviceName()->maxLength(), 20);
    // Before any device info is shown, every value label reads "Unknown".
    for (const char *n : {"Label_Model", "Label_HardVersion", "Label_SoftVersion", "Label_SerialNo",
                          "Label_WorkVoltage", "Label_StandByVoltage", "Label_AccessControl",
                          "Label_AccessCardNumber"})
        QCOMPARE(valueText(frame, n), QStringLiteral("Unknown"));
    // Expected start images and words of the Com and Device panels; panel 2 starts with no text.
    QCOMPARE(w.LinkStatus()->Panel(0)->ImageIndex(), 1);
    QCOMPARE(w.LinkStatus()->Panel(1)->ImageIndex(), 3);
    QCOMPARE(w.LinkStatus()->Panel(0)->Text(), QStringLiteral("Com"));
    QCOMPARE(w.LinkStatus()->Panel(1)->Text(), QStringLiteral("Device"));
    QVERIFY(w.LinkStatus()->Panel(2)->Text().isEmpty());
    // Without a bus, no supervision timer runs and no communication thread exists.
    QVERIFY(!w.LinkStatus()->RS485MonTimer()->isActive());
    QVERIFY(!w.CommThread());
    QVERIFY(!frame->DataChanged());
    QVERIFY(w.LanguageAction(QStringLiteral("ENU"))->isChecked());
    // The toolbar exists, since its TB_ actions are found, but it is hidden.
    QVERIFY(w.findChild<QWidget *>(QStringLiteral("ToolBar"))->isHidden());
}

void TestWorkspace::saveOpenRoundTripAndTitle()
{
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // The file does not exist yet; the first Save creates it.
    const QString file = m_env->path(QStringLiteral("site.ddx"));
    // Values are set on the model and then pushed onto the pages, because Save collects what the
    // pages hold.
    frame->Device().SetMonTime(77);
    frame->Device().SetProjectName(QStringLiteral("Tower A"));
    // A save takes the pages' values: they show the model first.
    frame->ShowBasicParams();

    // An unnamed workspace asks for a name on Save.
    m_dialogs->fileNames.enqueue(file);
    // The workspace has no file name yet, so Save opens one dialog in Save mode and takes the
    // queued name.
    trigger(w, "MM_File_Save");
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QCOMPARE(m_dialogs->fileRequests[0].mode, FileRequest::Mode::Save);
    QVERIFY(QFile::exists(file));
    QCOMPARE(w.windowTitle(), QStringLiteral("KSV50-Config - ") + file);
    // A successful save puts the file name in the title and clears the changed flag.
    QVERIFY(!frame->DataChanged());

    // A named one writes back without a dialog.
    frame->InfoPage()->Edit_DeviceName()->setText(QStringLiteral("x"));
    // Editing a tag field is enough to mark the workspace changed.
    QVERIFY(frame->DataChanged());
    // The file is removed first so that its reappearance proves the second Save really wrote it.
    QFile::remove(file);
    trigger(w, "MM_File_Save");
    // Still one file request: a named workspace saves without asking for a name.
    QCOMPARE(m_dialogs->fileRequests.size(), 1);
    QVERIFY(QFile::exists(file));
    QVERIFY(!frame->DataChanged());

    // The data is unchanged here, so New asks nothing. It resets the model: MonTime goes back to
    // 30, the file name and the project name edit become empty.
    trigger(w, "MM_File_New");
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(w.windowTitle(), kUnnamedTitle);
    QCOMPARE(frame->Device().MonTime(), 30);
    QVERIFY(frame->Device().DeviceFile().isEmpty());
    QVERIFY(frame->InfoPage()->Edit_ProjectName()->text().isEmpty());

    // Open takes the queued name through a second file request in Open mode. It restores the saved
    // values (77, "Tower A") and the title, and leaves the workspace unchanged.
    m_dialogs->fileNames.enqueue(file);
    trigger(w, "MM_File_Open");
    QCOMPARE(m_dialogs->fileRequests.size(), 2);
    QCOMPARE(m_dialogs->fileRequests[1].mode, FileRequest::Mode::Open);
    QCOMPARE(frame->Device().MonTime(), 77);
    QCOMPARE(frame->InfoPage()->Edit_ProjectName()->text(), QStringLiteral("Tower A"));
    QCOMPARE(w.windowTitle(), QStringLiteral("KSV50-Config - ") + file);
    QVERIFY(!frame->DataChanged());
    QVERIFY(m_dialogs->messages.isEmpty());

    // Open cancelled: nothing changes.
    trigger(w, "MM_File_Open");
    // No file name is queued this time, so the open dialog yields none. The title and MonTime keep
    // the values from the last Open.
    QCOMPARE(w.windowTitle(), QStringLiteral("KSV50-Config - ") + file);
    QCOMPARE(frame->Device().MonTime(), 77);
}

void TestWorkspace::openInvalidFileKeepsTitle()
{
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    const QString bad = m_env->path(QStringLiteral("bad.ddx"));
    // A readable XML file without the content a device file needs, so loading it fails.
    m_env->writeFile(QStringLiteral("bad.ddx"), "<Root><Nothing/></Root>");
    // The edit marks the workspace changed, so Open first asks the save question; the queued No
    // answers it.
    frame->InfoPage()->Edit_ProjectName()->setText(QStringLiteral("edited"));
    m_dialogs->answers.enqueue(MsgResult::No); // do not save the edit
    m_dialogs->fileNames.enqueue(bad);
    trigger(w, "MM_File_Open");
    // Exactly two messages: the question, then a single error box for the failed load.
    QCOMPARE(m_dialogs->messages.size(), 2); // the save question, then one error box
    QCOMPARE(m_dialogs->messages[1].icon, MsgIcon::Error);
    // A failed Open leaves the old title and keeps the unsaved edit flagged.
    QCOMPARE(w.windowTitle(), kUnnamedTitle);
    QVERIFY(frame->DataChanged());
}

void TestWorkspace::saveQuestion_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changed");
    // MsgResult values are stored as ints in this column and cast back before they are queued.
    QTest::addColumn<int>("answer"); // MsgResult
    QTest::addColumn<bool>("giveFileName");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("commandRan");
    const int yes = int(MsgResult::Yes), no = int(MsgResult::No);
    // Rows for a changed workspace under New and Open. "Yes" with no queued name means the save
    // dialog was cancelled; then nothing is saved and the command does not run.
    QTest::newRow("unchanged: no question")
        << "MM_File_New" << false << yes << true << false << false << true;
    QTest::newRow("New, answer No") << "MM_File_New" << true << no << true << true << false << true;
    QTest::newRow("New, Yes and a name")
        << "MM_File_New" << true << yes << true << true << true << true;
    QTest::newRow("New, Yes but save dialog cancelled")
        << "MM_File_New" << true << yes << false << true << false << false;
    QTest::newRow("Open, Yes but save dialog cancelled")
        << "MM_File_Open" << true << yes << false << true << false << false;
}

void TestWorkspace::saveQuestion()
{
    QFETCH(QString, command);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, giveFileName);
    QFETCH(bool, asked);
    QFETCH(bool, saved);
    QFETCH(bool, commandRan);
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // New resets MonTime to 30, so keeping 77 shows that the command was stopped.
    frame->Device().SetMonTime(77);
    if (changed)
        frame->InfoPage()->Edit_ProjectName()->setText(QStringLiteral("edited"));
    // Confirms the precondition: the flag follows the edit, and only the flag decides whether the
    // question appears.
    QCOMPARE(frame->DataChanged(), changed);

    const QString file = m_env->path(QStringLiteral("asked.ddx"));
    // An answer is queued even in the unchanged row, where it is never used.
    m_dialogs->answers.enqueue(MsgResult(answer));
    if (giveFileName)
        m_dialogs->fileNames.enqueue(file);
    trigger(w, command.toLatin1().constData());

    // The question must appear exactly when the data was changed.
    QCOMPARE(m_dialogs->texts().contains(kSaveQuestion), asked);
    // asked.ddx is only written by the save step, so its presence shows whether the save ran.
    QCOMPARE(QFile::exists(file), saved);
    if (command == QLatin1String("MM_File_New")) {
        // After New the edit is gone and the flag is cleared. A stopped New keeps both MonTime 77
        // and the changed flag.
        QCOMPARE(frame->Device().MonTime(), commandRan ? 30 : 77);
        QCOMPARE(frame->DataChanged(), !commandRan);
    } else {
        // The open dialog is reached only when the question did not cancel.
        const bool openAsked =
            std::any_of(m_dialogs->fileRequests.cbegin(), m_dialogs->fileRequests.cend(),
                        [](const FileRequest &r) { return r.mode == FileRequest::Mode::Open; });
        QCOMPARE(openAsked, commandRan);
    }
}

void TestWorkspace::customLabelsOnInformationPage()
{
    // Custom display texts keyed by raw values. "ksv50" still matches the model "KSV50", so key
    // matching ignores case. The serial key "0001" is present, yet the serial label stays "0001".
    m_env->writeFile(QStringLiteral("CusLabel.ini"),
                     "ksv50=Door Station X\nKSV50-HW-1.2=Board B\nV2.05=Release 2.5\n"
                     "0001=never used\n");
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    TDevice_KSV50 &d = frame->Device();
    d.SetModel(QStringLiteral("KSV50"));
    d.SetHDVersion(QStringLiteral("KSV50-HW-1.2"));
    // "V9" has no key in the file, so the software version label shows the raw value.
    d.SetSoftVersion(QStringLiteral("V9"));
    d.SetSerial(QStringLiteral("0001"));
    // The working voltage is shown with two decimals: 12.3456 gives "12.35". A standby voltage of
    // 0 is shown as "Unknown".
    d.SetWorkVoltage(12.3456);
    d.SetStandbyVoltage(0);
    // Without access support the card count shows "0" even though 12 is set. It reads "12" only
    // once access is supported.
    d.SetHaveAccess(false);
    d.SetCardCount(12);
    frame->ShowDeviceInfo();
    QCOMPARE(valueText(frame, "Label_Model"), QStringLiteral("Door Station X"));
    QCOMPARE(valueText(frame, "Label_HardVersion"), QStringLiteral("Board B"));
    QCOMPARE(valueText(frame, "Label_SoftVersion"), QStringLiteral("V9"));
    QCOMPARE(valueText(frame, "Label_SerialNo"), QStringLiteral("0001"));
    QCOMPARE(valueText(frame, "Label_WorkVoltage"), QStringLiteral("12.35"));
    QCOMPARE(valueText(frame, "Label_StandByVoltage"), QStringLiteral("Unknown"));
    QCOMPARE(valueText(frame, "Label_AccessControl"), QStringLiteral("Not Support"));
    QCOMPARE(valueText(frame, "Label_AccessCardNumber"), QStringLiteral("0"));
    d.SetHaveAccess(true);
    frame->ShowDeviceInfo();
    QCOMPARE(valueText(frame, "Label_AccessControl"), QStringLiteral("Support"));
    QCOMPARE(valueText(frame, "Label_AccessCardNumber"), QStringLiteral("12"));
}

void TestWorkspace::uploadButtonFollowsPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("visible");
    // PageInfo through PageTrace are tab indices. Upload is shown on the Information, Parameter,
    // Advance and Room Table pages, and hidden on the others.
    QTest::newRow("Information") << int(PageInfo) << true;
    QTest::newRow("Parameter") << int(PageParam) << true;
    QTest::newRow("Advance") << int(PageAdvParam) << true;
    QTest::newRow("Access Control") << int(PageAccess) << false;
    QTest::newRow("Room Table") << int(PageRoomTable) << true;
    QTest::newRow("Debug") << int(PageDebug) << false;
    QTest::newRow("Trace") << int(PageTrace) << false;
}

void TestWorkspace::uploadButtonFollowsPage()
{
    QFETCH(int, page);
    QFETCH(bool, visible);
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // Starting on Debug, where the button is hidden, makes the visible rows prove that a page
    // switch shows it again. In the Debug row the second call changes nothing, and the hide from
    // the first call must stand.
    frame->WorkPage()->setCurrentIndex(PageDebug); // start from a page that hides it
    frame->WorkPage()->setCurrentIndex(page);
    QCOMPARE(frame->Btn_Upload()->isVisibleTo(frame), visible);
}

void TestWorkspace::changeLanguageSwitchesAtOnce()
{
    // Lines are key=value. Keys that are not listed keep their English text, as the Room Table tab
    // shows.
    m_env->writeFile(QStringLiteral("Language.DEU"),
                     "Label_MM_File=&Datei\nLanguage_German=Deutsch\nLanguage_French=Franzoesisch\n"
                     "Label_PageInfo=Informationen\nAPP_Unknown=Unbekannt\nAPP_Com=Anschluss\n"
                     "APP_Device=Geraet\nBtn_Upload=Hochladen\n");
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // Without their files, the German entry is already listed but French is not.
    QVERIFY(w.LanguageAction(QStringLiteral("DEU"))->isVisible());
    QVERIFY(!w.LanguageAction(QStringLiteral("FRA"))->isVisible());

    // The switch takes effect on triggering the action: menus, tabs, buttons and labels change
    // without a restart.
    w.LanguageAction(QStringLiteral("DEU"))->trigger();

    QCOMPARE(CurrentLanguageAbbr(), QStringLiteral("DEU"));
    QVERIFY(w.LanguageAction(QStringLiteral("DEU"))->isChecked());
    QVERIFY(!w.LanguageAction(QStringLiteral("ENU"))->isChecked());
    // The menu title comes from Label_MM_File, the entry's own text from Language_German, and
    // "Unknown" becomes APP_Unknown.
    QCOMPARE(w.findChild<QMenu *>(QStringLiteral("MM_File"))->title(), QStringLiteral("&Datei"));
    QCOMPARE(w.LanguageAction(QStringLiteral("DEU"))->text(), QStringLiteral("Deutsch"));
    QVERIFY(!w.LanguageAction(QStringLiteral("FRA"))->isVisible()); // text, but no file
    QVERIFY(!w.LanguageAction(QStringLiteral("ENU"))->isVisible()); // neither
    QCOMPARE(frame->WorkPage()->tabText(PageInfo), QStringLiteral("Informationen"));
    QCOMPARE(frame->WorkPage()->tabText(PageRoomTable), QStringLiteral("Room Table"));
    QCOMPARE(frame->Btn_Upload()->text(), QStringLiteral("Hochladen"));
    QCOMPARE(valueText(frame, "Label_Model"), QStringLiteral("Unbekannt"));
    // The title keeps its text until the next New, Open or Save As.
    QCOMPARE(w.windowTitle(), kUnnamedTitle);
    // The choice is stored as a Language attribute in Config.xml under the environment's
    // directory.
    QFile config(m_env->path(QStringLiteral("Config.xml")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().contains("Language=\"DEU\""));

    // The status words follow with the next supervision tick.
    w.LinkStatus()->RS485MonTimerTimer();
    // Calling the timer's slot directly stands in for one tick. The panels then take APP_Com and
    // APP_Device.
    QCOMPARE(w.LinkStatus()->Panel(0)->Text(), QStringLiteral("Anschluss"));
    QCOMPARE(w.LinkStatus()->Panel(1)->Text(), QStringLiteral("Geraet"));
}

void TestWorkspace::tagsReachModelOnlyByTheirButtons()
{
    TMainForm w; // no bus: no device is linked
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    TDevice_KSV50 &d = frame->Device();
    // The model's tags are set without showing them, so both edits still hold empty text: after
    // typing they read exactly "Typed Project" and "Typed Block".
    d.SetProjectName(QStringLiteral("Old Project"));
    d.SetDeviceName(QStringLiteral("Old Block"));
    QVERIFY(frame->InfoPage()->Btn_DownloadTags());
    QVERIFY(frame->InfoPage()->Btn_ClearTags());

    // Typing alone leaves the model's tags alone, also through a save.
    QTest::keyClicks(frame->InfoPage()->Edit_ProjectName(), QStringLiteral("Typed Project"));
    QTest::keyClicks(frame->InfoPage()->Edit_DeviceName(), QStringLiteral("Typed Block"));
    // Typing marks the workspace changed, but the model keeps its old tags.
    QVERIFY(frame->DataChanged());
    QCOMPARE(d.ProjectName(), QStringLiteral("Old Project"));
    QCOMPARE(d.DeviceName(), QStringLiteral("Old Block"));
    const QString file = m_env->path(QStringLiteral("tags.ddx"));
    m_dialogs->fileNames.enqueue(file);
    // Save takes the queued name. Reading the file into a separate device shows the saved tags are
    // the model's, not the edits'.
    frame->Save();
    TDevice_KSV50 saved;
    saved.LoadFromFile(file);
    QCOMPARE(saved.ProjectName(), QStringLiteral("Old Project"));
    QCOMPARE(saved.DeviceName(), QStringLiteral("Old Block"));

    // Download Tags without a linked device does nothing visible.
    frame->InfoPage()->Btn_DownloadTags()->click();
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(d.ProjectName(), QStringLiteral("Old Project"));
    QCOMPARE(d.DeviceName(), QStringLiteral("Old Block"));
    QCOMPARE(frame->InfoPage()->Edit_ProjectName()->text(), QStringLiteral("Typed Project"));
    QVERIFY(!QApplication::overrideCursor());

    // Clear Tags empties edits and model at once, without a device.
    frame->InfoPage()->Btn_ClearTags()->click();
    QVERIFY(m_dialogs->messages.isEmpty());
    QVERIFY(frame->InfoPage()->Edit_ProjectName()->text().isEmpty());
    QVERIFY(frame->InfoPage()->Edit_DeviceName()->text().isEmpty());
    QVERIFY(d.ProjectName().isEmpty());
    QVERIFY(d.DeviceName().isEmpty());
}

void TestWorkspace::printConfigurationShowsWhatThePagesHold()
{
    TMainForm w;
    TDefDeviceWorkFrame *frame = w.DefDeviceWorkFrame();
    // Typed on the page, not yet collected: the sheet shows what the page holds.
    frame->ParamPage()->Edit_MonTime()->setValue(77);
    trigger(w, "MM_File_PrintConfig");
    // The scripted dialogs record one report request instead of printing it.
    QCOMPARE(m_dialogs->reports.size(), 1);
    const ReportRequest &r = m_dialogs->reports.first();
    QCOMPARE(r.title, QStringLiteral("DOOR STATION CONFIGURATION"));
    QCOMPARE(frame->Device().MonTime(), 77);
    // The report is painted into an in-memory PDF. setup prepares the writer and must run before
    // paint.
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    r.setup(writer);
    QCOMPARE(r.paint(writer), 2); // the settings, then the room table
    QVERIFY(m_dialogs->messages.isEmpty());
}

// QTEST_MAIN creates the application object that the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
