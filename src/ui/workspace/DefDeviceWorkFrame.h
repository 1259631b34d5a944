#pragma once
#include "model/DeviceData.h"
#include "ui/shell/BaseFrame.h"
#include "ui/workspace/CustomLabels.h"

class IWorkspaceHost;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
struct TProgressReport;

// Puts a text on a label, button or group box.
void SetCaption(QWidget *widget, const QString &text);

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

// The configuration workspace: the tabbed work area of the main window. It owns
// the device record, shows it on its pages, runs the file commands of the File
// menu, reacts to a newly linked door station and drives the progress bar of
// every long device operation.
class TDefDeviceWorkFrame : public TBaseFrame {
    Q_OBJECT
public:
    TDefDeviceWorkFrame(QWidget *owner, IWorkspaceHost *host);
    ~TDefDeviceWorkFrame() override;

    TDevice_KSV50 &Device() { return FDevice; }
    const TDevice_KSV50 &Device() const { return FDevice; }
    bool DataChanged() const { return FDataChanged; }
    QString SaveSerialNo() const { return FSaveSerialNo; }

    void ApplyLanguage() override;

    // File commands of the main window. Save and SaveAs end the action
    // silently (SilentAbort) when the save dialog is cancelled.
    void NewDevice();
    void LoadFromFile();
    void Save();
    void SaveAs();
    // Asks about a changed card list; Cancel ends the action silently.
    void QuerySaveAccessFile();
    // Stops the card scan of the Access Control page (on closing).
    void StopCardScan();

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
    // The installer tags of the Information page: "Download Tags" takes both
    // edits into the model and sends them; "Clear Tags" empties edits and model.
    void Btn_DownloadTagsClick();
    void Btn_ClearTagsClick();

    // The title for the current device file: "<ApplicationTitle> - <path or UnNamed>".
    QString TitleText() const;

    QTabWidget *WorkPage() const { return m_workPage; }
    QWidget *Page(TWorkPageIndex index) const;
    QPushButton *Btn_Upload() const { return m_btnUpload; }
    QLabel *Label_UploadTip() const { return m_uploadTip; }
    QProgressBar *ProgressBar() const { return m_progressBar; }
    QLabel *Label_PDevLink() const { return m_devLink; }
    QLabel *Label_PDevUnLink() const { return m_devUnLink; }
    QLineEdit *Edit_ProjectName() const { return m_editProjectName; }
    QLineEdit *Edit_DeviceName() const { return m_editDeviceName; }
    QPushButton *Btn_DownloadTags() const { return m_btnDownloadTags; }
    QPushButton *Btn_ClearTags() const { return m_btnClearTags; }

signals:
    // The change flag switched.
    void DataChangedChanged(bool changed);
    // ClearDevInfo ran.
    void DevInfoCleared();

private:
    void buildPages();
    QWidget *buildInfoPage();
    QWidget *buildBottomBar();
    // Gives the left captions of both groups one width, so the fields line up.
    void alignInfoCaptions();
    QLabel *addValueRow(class QGridLayout *grid, int row, int column, const char *captionName,
                        const char *valueName);

    // Registers the string-table key whose text ApplyLanguage puts on a control.
    void keyCaption(QWidget *widget, const QString &key);

    void MarkDataChanged();
    void setDataChanged(bool changed);
    void setTitle(const QString &title);
    QString GetCustomLabel(const QString &text) const;

    // Model -> screen and screen -> model transfers shared by the pages.
    void ShowBasicParams();
    void ShowAdvParams();
    void ShowNameList();
    void ShowCallTable();
    void CollectScreenData();
    void ShowAccessSummary();
    void showDocument();

    void UploadAll();
    void WorkPageChange(int index);

    IWorkspaceHost *m_host;
    QList<std::pair<QWidget *, QString>> m_captionKeys;
    TDevice_KSV50 FDevice;
    bool FDataChanged = false;
    QString FSaveSerialNo;
    TCustomLabels FCusLabelList;

    QTabWidget *m_workPage = nullptr;
    QWidget *m_pages[WorkPageCount] = {};
    QPushButton *m_btnUpload = nullptr;
    QLabel *m_uploadTip = nullptr;
    QProgressBar *m_progressBar = nullptr;

    int m_linkIndicatorState = -1; // -1 not yet shown, 0 unlinked, 1 linked
    QLabel *m_imageOnline = nullptr;
    QLabel *m_devLink = nullptr;
    QLabel *m_devUnLink = nullptr;
    QLineEdit *m_editProjectName = nullptr;
    QLineEdit *m_editDeviceName = nullptr;
    QPushButton *m_btnDownloadTags = nullptr;
    QPushButton *m_btnClearTags = nullptr;
    QLabel *m_model = nullptr;
    QLabel *m_hardVersion = nullptr;
    QLabel *m_softVersion = nullptr;
    QLabel *m_serialNo = nullptr;
    QLabel *m_workVoltage = nullptr;
    QLabel *m_standbyVoltage = nullptr;
    QLabel *m_accessControl = nullptr;
    QLabel *m_accessCardNumber = nullptr;
};
