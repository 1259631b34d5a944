#pragma once
#include "ui/workspace/WorkPage.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TDefDeviceWorkFrame;

// The Information page: the identity and voltages of the linked door station,
// its card summary, the link indicator, and the installer tags ("Project
// Name", "Block Name") with their two buttons.
class TInfoPage : public TWorkPage {
    Q_OBJECT
public:
    explicit TInfoPage(TDefDeviceWorkFrame *frame);

    void ApplyLanguage() override;

    // "Please connect device" / "Device connected"; changes the controls only
    // on a change.
    void SetLinkIndicator(bool linked);
    // Every identity and voltage field shows "Unknown".
    void ClearDevInfo();
    // The model's identity, voltages and card summary.
    void ShowDeviceInfo();
    void ShowAccessSummary();
    // The model's tags into their edits.
    void ShowTags();
    void ShowProjectName();
    void ShowDeviceName();

    // "Download Tags" takes both edits into the model and sends them;
    // "Clear Tags" empties edits and model (the device learns of it with the
    // next download).
    void Btn_DownloadTagsClick();
    void Btn_ClearTagsClick();

    QLabel *Label_PDevLink() const { return m_devLink; }
    QLabel *Label_PDevUnLink() const { return m_devUnLink; }
    QLineEdit *Edit_ProjectName() const { return m_editProjectName; }
    QLineEdit *Edit_DeviceName() const { return m_editDeviceName; }
    QPushButton *Btn_DownloadTags() const { return m_btnDownloadTags; }
    QPushButton *Btn_ClearTags() const { return m_btnClearTags; }

private:
    QWidget *buildDeviceGroup();
    QWidget *buildTagGroup();
    QLabel *addValueRow(QGridLayout *grid, int row, int column, const char *captionName,
                        const char *valueName);
    // Gives the left captions of both groups one width, so the fields line up.
    void alignCaptions();

    TDefDeviceWorkFrame *m_frame;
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
    QList<QLabel *> m_alignedCaptions;
};
