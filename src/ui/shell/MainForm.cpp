/*
 * Holds the main window, which ties the menus, the device work frame, the link status, and the
 * RS485 bus thread together. The constructor builds the menus with empty texts, then reads the
 * configuration and applies the language, and finally sizes and centres the window. The bus thread
 * starts on the first showing or activation and stops on close or destruction. A port change
 * restarts it while it runs. The thread's new-device announcements arrive queued. They wait in
 * m_pendingNewDevice while a device operation is busy and are retried on
 * TDeviceActionEvents::Idle. Menu commands built by addAction are refused while busy and run
 * through RunUserAction.
 */
#include "ui/shell/MainForm.h"

#include "app/ConfigFile.h"
#include "app/DeviceCodePage.h"
#include "app/Settings.h"
#include "app/Startup.h"
#include "buslink/RS485CommThread.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"
#include "protocol/InfoCmds.h"
#include "ui/common/OperationGuard.h"
#include "ui/common/QtTranslations.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/LinkStatus.h"
#include "ui/shell/ViewLogForm.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/AppPath.h"
#include "util/DialogSeam.h"
#include "util/ManualPath.h"
#include "util/UserAction.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// This bounds the wait after Stop; the reset that follows performs the final wait.
constexpr int kStopWaitMs = 1000;

// The language entries in menu order, with the abbreviation each one selects.
struct LanguageEntryDesign {
    const char *name;
    const char *key;
    const char *abbr;
};
// The menu order comes from this table, and the first entry is checked until the configuration or
// ChangeLanguage picks another. name is the object name, key the text key, and abbr the code
// passed to ChangeLanguage.
constexpr LanguageEntryDesign kLanguageEntries[] = {
    {"MM_Setting_Language_English", "Language_English", "ENU"},
    {"MM_Setting_Language_French", "Language_French", "FRA"},
    {"MM_Setting_Language_German", "Language_German", "DEU"},
    {"MM_Setting_Language_Italian", "Language_Italian", "ITA"},
    {"MM_Setting_Language_Portuguese", "Language_Portuguese", "PTG"},
    {"MM_Setting_Language_Spanish", "Language_Spanish", "ESP"},
    {"MM_Setting_Language_Turkish", "Language_Turkish", "TRK"},
    {"MM_Setting_Language_Slovak", "Language_Slovak", "SKY"},
    {"MM_Setting_Language_Russian", "Language_Russian", "RUS"},
    {"MM_Setting_Language_Czech", "Language_Czech", "CSY"},
};

QString labelKey(const char *name)
{
    // For example, "MM_File_New" gives "Label_MM_File_New".
    return QStringLiteral("Label_") + QString::fromLatin1(name);
}
} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    // The menus must exist before ApplyLanguage, which fills in every title and action text.
    buildMenus();

    auto *bkPanel = new QWidget(this);
    bkPanel->setObjectName(QStringLiteral("BKPanel"));
    auto *bkLayout = new QVBoxLayout(bkPanel);
    bkLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(bkPanel);

    FDefDeviceWorkFrame = new TDefDeviceWorkFrame(bkPanel, this);
    FDefDeviceWorkFrame->setObjectName(QStringLiteral("DefDeviceWorkFrame"));
    bkLayout->addWidget(FDefDeviceWorkFrame);
    connect(FDefDeviceWorkFrame, &TDefDeviceWorkFrame::DeviceFileChanged, this,
            [this] { updateTitle(); });
    FDefDeviceWorkFrame->NewDevice();

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(true);
    // Without a thread the snapshot reports BusExists false with a default state and an empty port
    // name.
    m_linkStatus = new TLinkStatus(
        statusBar(),
        [this] {
            TLinkSnapshot s;
            s.BusExists = F485CommThread != nullptr;
            if (F485CommThread) {
                s.State = F485CommThread->LinkState();
                s.PortName = F485CommThread->PortName();
            }
            return s;
        },
        this);
    connect(m_linkStatus, &TLinkStatus::LinkIndicator, FDefDeviceWorkFrame,
            &TDefDeviceWorkFrame::SetLinkIndicator);
    connect(m_linkStatus, &TLinkStatus::DeviceInfoLost, FDefDeviceWorkFrame,
            &TDefDeviceWorkFrame::ClearDevInfo);
    // The connection is queued, so the retry runs after the code that signalled idle has returned.
    connect(
        &TDeviceActionEvents::Instance(), &TDeviceActionEvents::Idle, this,
        [this] { handlePendingNewDevice(); }, Qt::QueuedConnection);

    // The configured language's menu entry is checked before the texts are applied.
    applyReadConfig();
    ApplyLanguage();
    FDefDeviceWorkFrame->ApplyLanguage();
    m_linkStatus->ApplyLanguage();
    updateTitle();

    // The design's client area is the smallest the window gets; longer
    // languages may make it grow.
    const int menuHeight = menuBar()->sizeHint().height();
    setMinimumSize(DesignClientWidth, DesignClientHeight + menuHeight);
    resize(minimumSize());
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    // Monitoring stops before the thread goes. Both calls do nothing when FormCloseQuery has
    // already stopped them.
    m_linkStatus->Stop();
    StopCommThread();
}

void TMainForm::buildMenus()
{
    m_mmFile = menuBar()->addMenu(QString());
    m_mmFile->setObjectName(QStringLiteral("MM_File"));
    QAction *fileNew = addAction(m_mmFile, "MM_File_New", &TMainForm::MM_File_NewClick);
    QAction *fileOpen = addAction(m_mmFile, "MM_File_Open", &TMainForm::MM_File_OpenClick);
    QAction *fileSave = addAction(m_mmFile, "MM_File_Save", &TMainForm::MM_File_SaveClick);
    addAction(m_mmFile, "MM_File_SaveAs", &TMainForm::MM_File_SaveAsClick);
    m_mmFile->addSeparator();
    QAction *printConfig =
        addAction(m_mmFile, "MM_File_PrintConfig", &TMainForm::MM_File_PrintConfigClick);
    printConfig->setShortcut(QKeySequence::Print);
    m_mmFile->addSeparator();
    // Exit is not built through addAction, so it has no busy check of its own. closeEvent then
    // refuses the close through FormCloseQuery while busy.
    QAction *exit = m_mmFile->addAction(QString());
    exit->setObjectName(QStringLiteral("MM_File_Exit"));
    m_actionKeys.append({exit, labelKey("MM_File_Exit")});
    connect(exit, &QAction::triggered, this, &QWidget::close);
    fileNew->setShortcut(QKeySequence::New);
    fileOpen->setShortcut(QKeySequence::Open);
    fileSave->setShortcut(QKeySequence::Save);

    m_mmSetting = menuBar()->addMenu(QString());
    m_mmSetting->setObjectName(QStringLiteral("MM_Setting"));
    QAction *com = addAction(m_mmSetting, "MM_Setting_Com", &TMainForm::ShowComSetting);
    m_mmLanguage = m_mmSetting->addMenu(QString());
    m_mmLanguage->setObjectName(QStringLiteral("MM_Setting_Language"));
    m_mmLanguage->menuAction()->setObjectName(QStringLiteral("MM_Setting_Language"));
    m_languageGroup = new QActionGroup(this);
    m_languageGroup->setExclusive(true);
    for (const LanguageEntryDesign &e : kLanguageEntries) {
        QAction *a = m_mmLanguage->addAction(QString());
        a->setObjectName(QString::fromLatin1(e.name));
        a->setCheckable(true);
        m_languageGroup->addAction(a);
        const QString abbr = QString::fromLatin1(e.abbr);
        m_languageActions.append({a, abbr});
        // Language entries bypass addAction, so they skip the busy check and their texts come from
        // the language table.
        connect(a, &QAction::triggered, this,
                [this, abbr] { RunUserAction([&] { ChangeLanguage(abbr); }); });
    }
    m_languageActions.constFirst().first->setChecked(true);

    m_mmHelp = menuBar()->addMenu(QString());
    m_mmHelp->setObjectName(QStringLiteral("MM_Help"));
    addAction(m_mmHelp, "MM_Help_Content", &TMainForm::MM_Help_ContentClick);
    addAction(m_mmHelp, "MM_Help_ViewLog", &TMainForm::MM_Help_ViewLogClick);

    // The tool bar shares the menu's handlers; it is not shown.
    m_toolBar = addToolBar(QStringLiteral("ToolBar"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    // Each tool action triggers its menu action, so it shares that action's busy check and
    // RunUserAction wrapper.
    const auto addTool = [this](const char *name, QAction *menuAction) {
        QAction *t = m_toolBar->addAction(QString());
        t->setObjectName(QString::fromLatin1(name));
        connect(t, &QAction::triggered, menuAction, &QAction::trigger);
    };
    addTool("TB_New", fileNew);
    addTool("TB_Open", fileOpen);
    addTool("TB_Save", fileSave);
    addTool("TB_ComSetting", com);
    m_toolBar->hide();
}

QAction *TMainForm::addAction(QMenu *menu, const char *name, void (TMainForm::*handler)())
{
    QAction *a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    m_actionKeys.append({a, labelKey(name)});
    connect(a, &QAction::triggered, this, [this, handler] {
        // No menu command runs while a device operation holds the program.
        if (TOperationScope::Busy())
            return;
        RunUserAction([this, handler] { (this->*handler)(); });
    });
    return a;
}

QAction *TMainForm::LanguageAction(const QString &abbr) const
{
    for (const auto &[action, a] : m_languageActions)
        if (a.compare(abbr, Qt::CaseInsensitive) == 0)
            return action;
    return nullptr;
}

void TMainForm::applyReadConfig()
{
    const ConfigResult result = ReadConfig();
    // An empty or unknown configured language leaves the default entry checked.
    if (!result.menuLanguage.isEmpty())
        if (QAction *a = LanguageAction(result.menuLanguage))
            a->setChecked(true);
}

void TMainForm::ApplyLanguage()
{
    // Message boxes and the file and print dialogs follow the language too.
    ApplyQtTranslations(CurrentLanguageAbbr());
    m_mmFile->setTitle(LangText(QStringLiteral("Label_MM_File")));
    m_mmSetting->setTitle(LangText(QStringLiteral("Label_MM_Setting")));
    m_mmHelp->setTitle(LangText(QStringLiteral("Label_MM_Help")));
    for (const auto &[action, key] : m_actionKeys)
        action->setText(LangText(key));
    m_mmLanguage->setTitle(LangText(QStringLiteral("Label_MM_Setting_Language")));
    for (const LanguageEntryDesign &e : kLanguageEntries) {
        QAction *a = LanguageAction(QString::fromLatin1(e.abbr));
        const QString text = LangText(QString::fromLatin1(e.key));
        a->setText(text);
        // An entry is hidden when the current language has no text for it or when its language
        // file is missing.
        a->setVisible(!text.isEmpty() && LanguageFileExists(QString::fromLatin1(e.abbr)));
    }
}

void TMainForm::ChangeLanguage(const QString &abbr)
{
    SwitchLanguage(abbr);
    // Device texts follow the language's code page unless Config.xml names one.
    ApplyDeviceCodePage();
    // The check follows CurrentLanguageAbbr after the switch, not the requested code. The texts
    // are applied next, and the configuration is saved last.
    if (QAction *a = LanguageAction(CurrentLanguageAbbr()))
        a->setChecked(true);
    ApplyLanguage();
    FDefDeviceWorkFrame->ApplyLanguage();
    SaveConfig();
}

bool TMainForm::DeviceLinked() const
{
    // This is the same test that drives the device panel.
    return F485CommThread && IsValidDeviceLink(F485CommThread->LinkState());
}

ICmdExecutor *TMainForm::CmdExecutor()
{
    // Null while no bus thread runs.
    return F485CommThread.get();
}

void TMainForm::updateTitle()
{
    setWindowTitle(ApplicationTitleText(FDefDeviceWorkFrame->Device().DeviceFile()));
}

void TMainForm::SetPortOverride(const QString &portName)
{
    m_portOverride = portName;
}

void TMainForm::StartCommThread()
{
    // Repeated activations do nothing while a thread exists.
    if (F485CommThread)
        return;
    auto thread = std::make_unique<TRS485CommThread>();
    // The port choice goes in this order: the override for this run, then the configured device
    // path, then the configured COM number.
    if (!m_portOverride.isEmpty())
        thread->SetPortName(m_portOverride);
    else if (!ComPortName().isEmpty())
        thread->SetPortName(ComPortName());
    else
        thread->SetComPort(ComPortNumber());
    thread->SetBaud(ComBaudRate());
    // The queued connection delivers the reply on the window's thread; the shared_ptr keeps it
    // alive until the handler runs.
    connect(
        thread.get(), &TRS485CommThread::WM_NewDevice, this,
        [this](std::shared_ptr<TDeviceCmd_37_R> reply) { HandleNewDevice(reply); },
        Qt::QueuedConnection);
    F485CommThread = std::move(thread);
    F485CommThread->start();
}

void TMainForm::StopCommThread()
{
    if (!F485CommThread)
        return;
    F485CommThread->Stop();
    // Waits at most 1 s.
    F485CommThread->wait(QDeadlineTimer(kStopWaitMs));
    // Destruction waits for the end of the thread and closes the port.
    F485CommThread.reset();
}

void TMainForm::FormActivate()
{
    StartCommThread();
    // Calling start on a running QTimer restarts it, so each activation begins a fresh 100 ms
    // interval.
    m_linkStatus->Start();
}

void TMainForm::HandleNewDevice(const std::shared_ptr<TDeviceCmd_37_R> &reply)
{
    // The reply is released with the last reference, whatever happens here.
    if (!reply)
        return;
    // A device operation holds the bus: the newest announcement waits for its end.
    if (TOperationScope::Busy()) {
        // Only the newest announcement is kept: a later one replaces one that is still waiting.
        m_pendingNewDevice = reply;
        return;
    }
    m_pendingNewDevice.reset();
    RunUserAction([&] {
        // The model check uses the same "KSV50" prefix as IsValidDeviceLink.
        if (reply->Modal.left(5) != QLatin1String("KSV50")) {
            ShowError(LangText(QStringLiteral("APP_InvalidDeviceLink")));
            return;
        }
        FDefDeviceWorkFrame->CheckNewDevice();
    });
}

void TMainForm::handlePendingNewDevice()
{
    // The Idle handler may run while still busy or with nothing pending; either way it does
    // nothing.
    if (!m_pendingNewDevice || TOperationScope::Busy())
        return;
    // The pending slot is cleared before the call, so a deferral inside HandleNewDevice stores the
    // reply again.
    const std::shared_ptr<TDeviceCmd_37_R> reply = std::exchange(m_pendingNewDevice, nullptr);
    HandleNewDevice(reply);
}

void TMainForm::QuerySaveChanges()
{
    // The access file is offered for saving first, then the device data when it has changed and
    // the user confirms.
    FDefDeviceWorkFrame->QuerySaveAccessFile();
    if (FDefDeviceWorkFrame->DataChanged() &&
        AskConfirm(LangText(QStringLiteral("APP_ConfirmFileSave"))))
        FDefDeviceWorkFrame->Save();
}

bool TMainForm::FormCloseQuery()
{
    if (TOperationScope::Busy())
        return false;
    // The window closes only when this returns true. The thread is stopped after the save
    // question, so the question is asked before the bus goes down.
    return RunUserAction([this] {
        QuerySaveChanges();
        m_linkStatus->Stop();
        StopCommThread();
        FDefDeviceWorkFrame->StopCardScan();
    });
}

TPortChoice TMainForm::currentPortChoice() const
{
    TPortChoice c;
    c.ComPortNumber = ComPortNumber();
    // The dialog shows this run's override in place of the configured path.
    c.PortName = m_portOverride.isEmpty() ? ComPortName() : m_portOverride;
    c.ComBaudRate = ComBaudRate();
    return c;
}

void TMainForm::ShowComSetting()
{
    const TPortChoice current = currentPortChoice();
    auto form = CreateForm<TCommSettingForm>(this, current);
    if (ShowForm(*form) != QDialog::Accepted)
        return;
    const TPortChoice chosen = form->Choice();
    // The dialog is destroyed before the settings change and the thread restarts.
    form.reset();
    // Confirming the port of this run unchanged keeps it for this run only.
    const bool keepOverride = !m_portOverride.isEmpty() && chosen.PortName == m_portOverride;
    if (!keepOverride) {
        SetComPortNumber(chosen.ComPortNumber);
        SetComPortName(chosen.PortName);
        m_portOverride.clear();
    }
    SetComBaudRate(chosen.ComBaudRate);
    SaveConfig();
    // A running thread is restarted on the new port; otherwise the next FormActivate picks it up.
    if (F485CommThread) {
        StopCommThread();
        StartCommThread();
    }
}

void TMainForm::MM_File_NewClick()
{
    // New and Open offer to save changes first; Save and Save As do not.
    QuerySaveChanges();
    FDefDeviceWorkFrame->NewDevice();
}

void TMainForm::MM_File_OpenClick()
{
    QuerySaveChanges();
    FDefDeviceWorkFrame->LoadFromFile();
}

void TMainForm::MM_File_SaveClick()
{
    FDefDeviceWorkFrame->Save();
}

void TMainForm::MM_File_SaveAsClick()
{
    FDefDeviceWorkFrame->SaveAs();
}

void TMainForm::MM_File_PrintConfigClick()
{
    FDefDeviceWorkFrame->PrintConfiguration();
}

void TMainForm::MM_Help_ContentClick()
{
    // A missing manual or viewer is reported with the place looked at, so
    // the user knows what to install or copy where.
    const QString manual = ManualPath();
    const char *problem = nullptr;
    // A missing file is reported first. Otherwise a failure to open it gets its own text, and both
    // replace "%s" with the native path.
    if (!QFileInfo(manual).isFile())
        problem = "APP_ManualMissing";
    else if (!OpenDocument(manual))
        problem = "APP_ManualNotOpened";
    if (problem)
        ShowError(LangText(QString::fromLatin1(problem))
                      .replace(QStringLiteral("%s"), QDir::toNativeSeparators(manual)));
}

void TMainForm::MM_Help_ViewLogClick()
{
    auto form = CreateForm<TViewLogForm>(this);
    // The log is fetched once, when the dialog opens.
    form->SetLines(FetchCommLog());
    ShowForm(*form);
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_shownOnce limits FirstShown and the deferred start to the first showing.
    if (!m_shownOnce) {
        m_shownOnce = true;
        emit FirstShown();
        // Not every desktop activates a new window (a bare X server does not),
        // so the first showing starts the bus as the first activation would.
        QTimer::singleShot(0, this, [this] {
            // The window may have been hidden again before the zero-delay timer fires; then the
            // start waits for a later activation.
            if (isVisible())
                RunUserAction([this] { FormActivate(); });
        });
    }
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Every activation calls FormActivate, whose thread start does nothing after the first time.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        RunUserAction([this] { FormActivate(); });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}
