#pragma once
#include "model/DeviceData.h"
#include "ui/common/BaseFrame.h"
#include "ui/workspace/CustomLabels.h"

class IDeviceLink;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TAccessPage;
class TAdvParamPage;
class TInfoPage;
class TParamPage;
class TRoomTablePage;
class TTracePage;
class TWorkPage;
struct TProgressReport;

// Indexes of the pages of WorkPage, in their fixed order.
enum TWorkPageIndex {
    PageInfo = 0,
    PageParam,
    PageAdvParam,
    PageAccess,
    PageRoomTable,
    PageDebug,
    PageTrace,
    WorkPageCount
};

// The configuration workspace: the tabbed work area of the main window. It
// composes the pages, owns the device record and the state they share, runs
// the file commands of the File menu, reacts to a newly linked door station
// and drives the progress bar of every long device operation.
class TDefDeviceWorkFrame : public TBaseFrame {
    Q_OBJECT
public:
    TDefDeviceWorkFrame(QWidget *owner, IDeviceLink *link);
    ~TDefDeviceWorkFrame() override;

    TDevice_KSV50 &Device() { return FDevice; }
    const TDevice_KSV50 &Device() const { return FDevice; }
    IDeviceLink *Link() const { return m_link; }
    bool DataChanged() const { return FDataChanged; }
    QString SaveSerialNo() const { return FSaveSerialNo; }
    // The user or an upload changed the device data.
    void MarkDataChanged();
    QString GetCustomLabel(const QString &text) const;

    void ApplyLanguage() override;

    // File commands of the main window. Save and SaveAs end the action
    // silently (SilentAbort) when the save dialog is cancelled.
    void NewDevice();
    void LoadFromFile();
    // The card list editor's question before File New, File Open and
    // closing: SilentAbort when the user cancels (or cancels its save).
    void QuerySaveAccessFile();
    // Scanning into the card list editor ends (the window closes).
    void StopCardScan();
    void Save();
    void SaveAs();

    // Model to screen: the Parameter page with the two tags, the Advance page.
    void ShowBasicParams();
    void ShowAdvParams();
    // Screen to model (the tags excepted: only their buttons take them).
    void CollectBasicParams();
    void CollectAdvParams();
    // Model -> Room Table page, and back.
    void ShowNameList();
    void ShowCallTable();
    void CollectNameList();
    void CollectCallTable();
    // Everything the pages hold into the model, before a save.
    void CollectScreenData();
    // The preview of the configuration sheet of what the pages hold.
    void PrintConfiguration();

    void CheckNewDevice();
    void ClearDevInfo();
    void ShowDeviceInfo();
    // "Please connect device" / "Device connected".
    void SetLinkIndicator(bool linked);

    // Sets (step >= 0) or advances (step < 0) the progress bar, shows it and
    // lets pending painting run with user input discarded.
    void StepProgress(int step);
    // The progress callback of the device operations.
    void ReportProgress(const TProgressReport &report);

    // The Upload button.
    void Btn_UploadClick();

    QTabWidget *WorkPage() const { return m_workPage; }
    TWorkPage *Page(TWorkPageIndex index) const;
    TInfoPage *InfoPage() const { return m_infoPage; }
    TParamPage *ParamPage() const { return m_paramPage; }
    TAdvParamPage *AdvParamPage() const { return m_advParamPage; }
    TAccessPage *AccessPage() const { return m_accessPage; }
    TRoomTablePage *RoomTablePage() const { return m_roomTablePage; }
    TTracePage *TracePage() const { return m_tracePage; }
    QPushButton *Btn_Upload() const { return m_btnUpload; }
    QLabel *Label_UploadTip() const { return m_uploadTip; }
    QProgressBar *ProgressBar() const { return m_progressBar; }

signals:
    // The change flag switched.
    void DataChangedChanged(bool changed);
    // ClearDevInfo ran.
    void DevInfoCleared();
    // Another device file (or none) is now shown: the title follows it.
    void DeviceFileChanged(const QString &fileName);

private:
    void buildPages();
    QWidget *buildBottomBar();
    void setDataChanged(bool changed);
    // After New and Open: every page from the model, the title, no unsaved change.
    void showDocument();
    void UploadAll(class ICmdExecutor &executor);
    void WorkPageChange(int index);
    // Leaving the Trace page while a trace runs stops it first; returns false
    // (and the page stays) when the stop fails.
    bool WorkPageChanging(int from, int to);

    IDeviceLink *m_link;
    TDevice_KSV50 FDevice;
    bool FDataChanged = false;
    QString FSaveSerialNo;
    TCustomLabels FCusLabelList;

    QTabWidget *m_workPage = nullptr;
    TWorkPage *m_pages[WorkPageCount] = {};
    TInfoPage *m_infoPage = nullptr;
    TParamPage *m_paramPage = nullptr;
    TAdvParamPage *m_advParamPage = nullptr;
    TAccessPage *m_accessPage = nullptr;
    TRoomTablePage *m_roomTablePage = nullptr;
    TTracePage *m_tracePage = nullptr;
    int m_shownPage = PageInfo;
    QPushButton *m_btnUpload = nullptr;
    QLabel *m_uploadTip = nullptr;
    QProgressBar *m_progressBar = nullptr;
};
