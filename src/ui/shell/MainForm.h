#pragma once
#include "ui/workspace/WorkspaceHost.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QTimer;
class QToolBar;
class TDefDeviceWorkFrame;
class TDeviceCmd_37_R;
class TRS485CommThread;
class TStatusPanel;
struct TPortChoice;

// The program's only top-level window. It owns the bus thread and the
// workspace, shows whether the port is open and a KSV50 answers, and offers
// the file, setting and help menus.
class TMainForm : public QMainWindow, public IWorkspaceHost {
    Q_OBJECT
public:
    // Window client size of the design (below the menu bar).
    static constexpr int DesignClientWidth = 926;
    static constexpr int DesignClientHeight = 608;

    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // IWorkspaceHost
    bool DeviceLinked() const override;
    ICmdExecutor *CmdExecutor() override;
    void SetTitle(const QString &title) override;

    TRS485CommThread *CommThread() const { return F485CommThread.get(); }
    TDefDeviceWorkFrame *DefDeviceWorkFrame() const { return FDefDeviceWorkFrame; }

    // A port used for this run instead of the configured one (--port, --demo).
    void SetPortOverride(const QString &portName);
    QString PortOverride() const { return m_portOverride; }

    void ApplyLanguage();
    void ChangeLanguage(const QString &abbr);
    void StartCommThread();
    void StopCommThread();
    void ShowComSetting();
    // Asks about changed card and device data; ends the action silently on Cancel.
    void QuerySaveChanges();
    // The steps of closing; false keeps the window open.
    bool FormCloseQuery();
    // First activation starts the bus thread and the link supervision.
    void FormActivate();

    // Status bar panels: 0 COM, 1 device, 2 empty.
    TStatusPanel *StatusPanel(int index) const;
    QTimer *RS485MonTimer() const { return m_monTimer; }
    QTimer *ComUnlinkTimer() const { return m_comUnlinkTimer; }
    QTimer *DevUnlinkTimer() const { return m_devUnlinkTimer; }
    QAction *LanguageAction(const QString &abbr) const;

    // Handlers of the timers and the new-device notification.
    void RS485MonTimerTimer();
    void ComUnlinkTimerTimer();
    void DevUnlinkTimerTimer();
    void HandleNewDevice(const std::shared_ptr<TDeviceCmd_37_R> &reply);

    void MM_File_NewClick();
    void MM_File_OpenClick();
    void MM_File_SaveClick();
    void MM_File_SaveAsClick();
    void MM_Help_ContentClick();
    void MM_Help_ViewLogClick();

signals:
    // The window was shown for the first time (hides the splash).
    void FirstShown();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    QAction *addAction(QMenu *menu, const char *name, void (TMainForm::*handler)());
    void applyReadConfig();
    TPortChoice currentPortChoice() const;
    void updatePortTip();

    std::unique_ptr<TRS485CommThread> F485CommThread;
    TDefDeviceWorkFrame *FDefDeviceWorkFrame = nullptr;
    QString m_portOverride;
    bool m_shownOnce = false;

    QMenu *m_mmFile = nullptr;
    QMenu *m_mmSetting = nullptr;
    QMenu *m_mmLanguage = nullptr;
    QMenu *m_mmHelp = nullptr;
    QActionGroup *m_languageGroup = nullptr;
    QToolBar *m_toolBar = nullptr;
    QList<std::pair<QAction *, QString>> m_actionKeys;      // menu entry, caption key
    QList<std::pair<QAction *, QString>> m_languageActions; // entry, abbreviation

    TStatusPanel *m_panels[3] = {};
    QTimer *m_monTimer = nullptr;
    QTimer *m_comUnlinkTimer = nullptr;
    QTimer *m_devUnlinkTimer = nullptr;
};
