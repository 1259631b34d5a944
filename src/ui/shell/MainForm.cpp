#include "ui/shell/MainForm.h"

#include "app/ConfigFile.h"
#include "app/Settings.h"
#include "buslink/RS485CommThread.h"
#include "i18n/LanguageFile.h"
#include "i18n/LanguageList.h"
#include "i18n/StringTable.h"
#include "protocol/InfoCmds.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/StatusPanel.h"
#include "ui/shell/StatusPictures.h"
#include "ui/shell/ViewLogForm.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/OperationGuard.h"
#include "util/AppPath.h"
#include "util/DialogSeam.h"
#include "util/UserAction.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int kMonitorIntervalMs = 100;
constexpr int kBlinkIntervalMs = 500;
constexpr int kStopWaitMs = 1000;
constexpr int kNoImage = -1;

// The language entries in menu order, with the abbreviation each one selects.
struct LanguageEntryDesign {
    const char *name;
    const char *key;
    const char *abbr;
};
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
    return QStringLiteral("Label_") + QString::fromLatin1(name);
}
} // namespace

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    buildMenus();

    auto *bkPanel = new QWidget(this);
    bkPanel->setObjectName(QStringLiteral("BKPanel"));
    auto *bkLayout = new QVBoxLayout(bkPanel);
    bkLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(bkPanel);

    FDefDeviceWorkFrame = new TDefDeviceWorkFrame(bkPanel, this);
    FDefDeviceWorkFrame->setObjectName(QStringLiteral("DefDeviceWorkFrame"));
    bkLayout->addWidget(FDefDeviceWorkFrame);
    FDefDeviceWorkFrame->NewDevice();

    buildStatusBar();

    m_monTimer = new QTimer(this);
    m_monTimer->setObjectName(QStringLiteral("RS485MonTimer"));
    m_monTimer->setInterval(kMonitorIntervalMs);
    connect(m_monTimer, &QTimer::timeout, this,
            [this] { RunUserAction([this] { RS485MonTimerTimer(); }); });
    m_comUnlinkTimer = new QTimer(this);
    m_comUnlinkTimer->setObjectName(QStringLiteral("ComUnlinkTimer"));
    m_comUnlinkTimer->setInterval(kBlinkIntervalMs);
    connect(m_comUnlinkTimer, &QTimer::timeout, this,
            [this] { RunUserAction([this] { ComUnlinkTimerTimer(); }); });
    m_devUnlinkTimer = new QTimer(this);
    m_devUnlinkTimer->setObjectName(QStringLiteral("DevUnlinkTimer"));
    m_devUnlinkTimer->setInterval(kBlinkIntervalMs);
    connect(m_devUnlinkTimer, &QTimer::timeout, this,
            [this] { RunUserAction([this] { DevUnlinkTimerTimer(); }); });

    applyReadConfig();
    ApplyLanguage();
    FDefDeviceWorkFrame->ApplyLanguage();
    m_panels[0]->SetText(LangText(QStringLiteral("APP_Com")));
    m_panels[1]->SetText(LangText(QStringLiteral("APP_Device")));
    SetTitle(FDefDeviceWorkFrame->TitleText());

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
    m_monTimer->stop();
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

void TMainForm::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    const int widths[3] = {100, 100, 200};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new TStatusPanel(bar, widths[i]);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar_Panel%1").arg(i));
        bar->addWidget(m_panels[i]);
    }
    m_panels[0]->SetImageIndex(PicPortClosed);
    m_panels[1]->SetImageIndex(PicDeviceUnlinked);
}

TStatusPanel *TMainForm::StatusPanel(int index) const
{
    return index >= 0 && index < 3 ? m_panels[index] : nullptr;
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
    if (!result.menuLanguage.isEmpty())
        if (QAction *a = LanguageAction(result.menuLanguage))
            a->setChecked(true);
}

void TMainForm::ApplyLanguage()
{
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
        a->setVisible(!text.isEmpty() && LanguageFileExists(QString::fromLatin1(e.abbr)));
    }
}

void TMainForm::ChangeLanguage(const QString &abbr)
{
    SwitchLanguage(abbr);
    if (QAction *a = LanguageAction(CurrentLanguageAbbr()))
        a->setChecked(true);
    ApplyLanguage();
    FDefDeviceWorkFrame->ApplyLanguage();
    SaveConfig();
}

bool TMainForm::DeviceLinked() const
{
    if (!F485CommThread)
        return false;
    const TLinkState s = F485CommThread->LinkState();
    return s.DeviceLinked && s.DeviceType.left(5) == QLatin1String("KSV50");
}

ICmdExecutor *TMainForm::CmdExecutor()
{
    return F485CommThread.get();
}

void TMainForm::SetTitle(const QString &title)
{
    setWindowTitle(title);
}

void TMainForm::SetPortOverride(const QString &portName)
{
    m_portOverride = portName;
}

void TMainForm::StartCommThread()
{
    if (F485CommThread)
        return;
    auto thread = std::make_unique<TRS485CommThread>();
    if (!m_portOverride.isEmpty())
        thread->SetPortName(m_portOverride);
    else if (!ComPortName().isEmpty())
        thread->SetPortName(ComPortName());
    else
        thread->SetComPort(ComPortNumber());
    thread->SetBaud(ComBaudRate());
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
    F485CommThread->wait(QDeadlineTimer(kStopWaitMs));
    // Destruction waits for the end of the thread and closes the port.
    F485CommThread.reset();
}

void TMainForm::FormActivate()
{
    StartCommThread();
    m_monTimer->start();
}

void TMainForm::updatePortTip()
{
    QString tip;
    if (F485CommThread) {
        const QString port = F485CommThread->PortName();
        const QString error = F485CommThread->PortError();
        tip = error.isEmpty() ? port : error;
    }
    if (m_panels[0]->toolTip() != tip)
        m_panels[0]->setToolTip(tip);
}

void TMainForm::RS485MonTimerTimer()
{
    const QString comText = LangText(QStringLiteral("APP_Com"));
    const QString devText = LangText(QStringLiteral("APP_Device"));
    updatePortTip();
    if (!F485CommThread || !F485CommThread->LinkState().Connected) {
        if (m_comUnlinkTimer->isActive())
            return;
        m_panels[0]->SetImageIndex(PicPortClosed);
        m_panels[0]->SetText(comText);
        m_panels[1]->SetImageIndex(PicDeviceUnlinked);
        m_panels[1]->SetText(devText);
        FDefDeviceWorkFrame->SetLinkIndicator(false);
        FDefDeviceWorkFrame->ClearDevInfo();
        m_comUnlinkTimer->start();
        m_devUnlinkTimer->start();
        return;
    }
    if (m_comUnlinkTimer->isActive())
        m_comUnlinkTimer->stop();
    if (m_panels[0]->ImageIndex() != PicPortOpen)
        m_panels[0]->SetImageIndex(PicPortOpen);
    if (m_panels[0]->Text() != comText)
        m_panels[0]->SetText(comText);

    if (DeviceLinked()) {
        if (m_devUnlinkTimer->isActive())
            m_devUnlinkTimer->stop();
        if (m_panels[1]->ImageIndex() != PicDeviceLinked)
            m_panels[1]->SetImageIndex(PicDeviceLinked);
        if (m_panels[1]->Text() != devText)
            m_panels[1]->SetText(devText);
        FDefDeviceWorkFrame->SetLinkIndicator(true);
        return;
    }
    if (m_devUnlinkTimer->isActive())
        return;
    m_panels[1]->SetImageIndex(PicDeviceUnlinked);
    m_panels[1]->SetText(devText);
    m_devUnlinkTimer->start();
    FDefDeviceWorkFrame->SetLinkIndicator(false);
    FDefDeviceWorkFrame->ClearDevInfo();
}

void TMainForm::ComUnlinkTimerTimer()
{
    if (m_panels[0]->ImageIndex() == kNoImage) {
        m_panels[0]->SetImageIndex(PicPortClosed);
        m_panels[0]->SetText(LangText(QStringLiteral("APP_Com")));
    } else {
        m_panels[0]->SetImageIndex(kNoImage);
        m_panels[0]->SetText(QString());
    }
}

void TMainForm::DevUnlinkTimerTimer()
{
    if (m_panels[1]->ImageIndex() == kNoImage) {
        m_panels[1]->SetImageIndex(PicDeviceUnlinked);
        m_panels[1]->SetText(LangText(QStringLiteral("APP_Device")));
    } else {
        m_panels[1]->SetImageIndex(kNoImage);
        m_panels[1]->SetText(QString());
    }
}

void TMainForm::HandleNewDevice(const std::shared_ptr<TDeviceCmd_37_R> &reply)
{
    // The reply is released with the last reference, whatever happens here.
    if (!reply)
        return;
    // A device operation holds the bus: the announcement is dropped, as all
    // other messages during it are.
    if (TOperationScope::Busy())
        return;
    RunUserAction([&] {
        if (reply->Modal.left(5) != QLatin1String("KSV50")) {
            ShowError(LangText(QStringLiteral("APP_InvalidDeviceLink")));
            return;
        }
        FDefDeviceWorkFrame->CheckNewDevice();
    });
}

void TMainForm::QuerySaveChanges()
{
    FDefDeviceWorkFrame->QuerySaveAccessFile();
    if (FDefDeviceWorkFrame->DataChanged() &&
        AskConfirm(LangText(QStringLiteral("APP_ConfirmFileSave"))))
        FDefDeviceWorkFrame->Save();
}

bool TMainForm::FormCloseQuery()
{
    if (TOperationScope::Busy())
        return false;
    return RunUserAction([this] {
        QuerySaveChanges();
        m_monTimer->stop();
        StopCommThread();
        FDefDeviceWorkFrame->StopCardScan();
    });
}

TPortChoice TMainForm::currentPortChoice() const
{
    TPortChoice c;
    c.ComPortNumber = ComPortNumber();
    c.PortName = m_portOverride.isEmpty() ? ComPortName() : m_portOverride;
    c.ComBaudRate = ComBaudRate();
    return c;
}

void TMainForm::ShowComSetting()
{
    const TPortChoice current = currentPortChoice();
    auto form = CreateForm<TCommSettingForm>(this, current);
    if (form->exec() != QDialog::Accepted)
        return;
    const TPortChoice chosen = form->Choice();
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
    if (F485CommThread) {
        StopCommThread();
        StartCommThread();
    }
}

void TMainForm::MM_File_NewClick()
{
    QuerySaveChanges();
    FDefDeviceWorkFrame->NewDevice();
    SetTitle(FDefDeviceWorkFrame->TitleText());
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

void TMainForm::MM_Help_ContentClick()
{
    const QString manual = AppPath() + QStringLiteral("ZQConfig_KSV50.pdf");
    if (!QFileInfo::exists(manual))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

void TMainForm::MM_Help_ViewLogClick()
{
    auto form = CreateForm<TViewLogForm>(this);
    form->SetLines(FetchCommLog());
    form->exec();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        emit FirstShown();
        // Not every desktop activates a new window (a bare X server does not),
        // so the first showing starts the bus as the first activation would.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                RunUserAction([this] { FormActivate(); });
        });
    }
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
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
