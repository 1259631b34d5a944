#pragma once
#include "ui/common/DeviceAction.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QToolBar;
class TDefDeviceWorkFrame;
class TDeviceCmd_37_R;
class TLinkStatus;
class TRS485CommThread;
struct TPortChoice;

// The program's only top-level window. It owns the bus thread, the workspace
// and the link status, handles a newly found door station, and offers the
// file, setting and help menus.
class TMainForm : public QMainWindow, public IDeviceLink {
    Q_OBJECT
public:
    // Window client size of the design (below the menu bar).
    static constexpr int DesignClientWidth = 926;
    static constexpr int DesignClientHeight = 608;

    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // IDeviceLink
    bool DeviceLinked() const override;
    ICmdExecutor *CmdExecutor() override;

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

    TLinkStatus *LinkStatus() const { return m_linkStatus; }
    QAction *LanguageAction(const QString &abbr) const;

    // The new-device notification of the bus thread. One that arrives while a
    // device operation runs is kept and handled once the operation has ended.
    void HandleNewDevice(const std::shared_ptr<TDeviceCmd_37_R> &reply);

    void MM_File_NewClick();
    void MM_File_OpenClick();
    void MM_File_SaveClick();
    void MM_File_SaveAsClick();
    // File > Print Configuration...: the preview of the workspace's device sheet.
    void MM_File_PrintConfigClick();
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
    QAction *addAction(QMenu *menu, const char *name, void (TMainForm::*handler)());
    void applyReadConfig();
    TPortChoice currentPortChoice() const;
    // The caption: the application title and the device file shown.
    void updateTitle();
    void handlePendingNewDevice();

    std::unique_ptr<TRS485CommThread> F485CommThread;
    TDefDeviceWorkFrame *FDefDeviceWorkFrame = nullptr;
    TLinkStatus *m_linkStatus = nullptr;
    QString m_portOverride;
    bool m_shownOnce = false;
    std::shared_ptr<TDeviceCmd_37_R> m_pendingNewDevice;

    QMenu *m_mmFile = nullptr;
    QMenu *m_mmSetting = nullptr;
    QMenu *m_mmLanguage = nullptr;
    QMenu *m_mmHelp = nullptr;
    QActionGroup *m_languageGroup = nullptr;
    QToolBar *m_toolBar = nullptr;
    QList<std::pair<QAction *, QString>> m_actionKeys;      // menu entry, caption key
    QList<std::pair<QAction *, QString>> m_languageActions; // entry, abbreviation
};
