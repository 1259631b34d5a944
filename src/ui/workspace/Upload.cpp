// Upload from the device, the new-device check and the progress bar.
#include "i18n/StringTable.h"
#include "operations/UploadOps.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/OperationGuard.h"
#include "ui/workspace/WorkspaceHost.h"
#include "util/DialogSeam.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>

// A negative step advances the bar by one and any other value sets it directly, so callers can
// either count steps or report absolute positions. The bar is shown on the first step if it was
// hidden.
void TDefDeviceWorkFrame::StepProgress(int step)
{
    if (step < 0)
        m_progressBar->setValue(m_progressBar->value() + 1);
    else
        m_progressBar->setValue(step);
    if (m_progressBar->isHidden())
        m_progressBar->show();
    // repaint draws the bar now rather than when the event loop next runs, because the upload runs
    // on this thread between reports.
    m_progressBar->repaint();
    PumpPaintOnly();
}

void TDefDeviceWorkFrame::ReportProgress(const TProgressReport &report)
{
    // A finished report hides the bar and clears the tip; its other fields are not looked at.
    if (report.Step == ProgressDone) {
        m_progressBar->hide();
        m_uploadTip->clear();
        return;
    }
    // The range is only changed by a positive maximum that differs from the current one, so
    // reports without a maximum keep the range set before.
    if (report.Maximum > 0 && m_progressBar->maximum() != report.Maximum)
        m_progressBar->setMaximum(report.Maximum);
    if (!report.StatusKey.isEmpty())
        m_uploadTip->setText(report.StatusText());
    // A status-only report updates the tip text but leaves the bar where it is.
    if (report.Step == ProgressStatus) {
        m_uploadTip->repaint();
        return;
    }
    StepProgress(report.Step);
}

void TDefDeviceWorkFrame::Btn_UploadClick()
{
    // Ignored while another operation scope is alive or when no device is linked on the host.
    if (TOperationScope::Busy() || !m_host || !m_host->DeviceLinked())
        return;
    TOperationScope operation;
    m_uploadTip->setVisible(true);
    // The guard hides the bar and clears the tip however UploadAll returns, including by an
    // exception passing through.
    const auto restore = qScopeGuard([this] {
        m_progressBar->hide();
        m_uploadTip->clear();
    });
    UploadAll();
}

void TDefDeviceWorkFrame::UploadAll()
{
    ICmdExecutor *executor = m_host ? m_host->CmdExecutor() : nullptr;
    if (!executor)
        return;
    // The serial as it stood before this upload is kept in FSaveSerialNo.
    FSaveSerialNo = FDevice.Serial();
    TProgress progress([this](const TProgressReport &r) { ReportProgress(r); });
    // Each completed step shows what arrived, so a later failure leaves the
    // earlier values on screen as well as in the model.
    ::UploadAll(*executor, FDevice, progress, [this](TUploadStep step) {
        switch (step) {
        case TUploadStep::DeviceProperty:
            ShowDeviceInfo();
            ShowBasicParams();
            MarkDataChanged();
            break;
        case TUploadStep::AdvParams:
            ShowAdvParams();
            MarkDataChanged();
            break;
        // Card info, the name list and the call table only refresh their views; unlike the other
        // steps they do not call MarkDataChanged.
        case TUploadStep::CardInfo:
            ShowAccessSummary();
            break;
        case TUploadStep::ProjectName:
            m_editProjectName->setText(FDevice.ProjectName());
            MarkDataChanged();
            break;
        case TUploadStep::DeviceName:
            m_editDeviceName->setText(FDevice.DeviceName());
            MarkDataChanged();
            break;
        case TUploadStep::NameList:
            ShowNameList();
            break;
        case TUploadStep::CallTable:
            ShowCallTable();
            break;
        }
    });
    // Reached only when ::UploadAll returns, so the success message follows the last step.
    m_progressBar->hide();
    ShowInfo(LangText(QStringLiteral("APP_UploadSucc")));
}

void TDefDeviceWorkFrame::CheckNewDevice()
{
    ICmdExecutor *executor = m_host ? m_host->CmdExecutor() : nullptr;
    if (!executor || TOperationScope::Busy())
        return;
    const QString oldSerial = FDevice.Serial();
    {
        TOperationScope operation;
        ReadDeviceIdentity(*executor, FDevice);
        ShowDeviceInfo();
    }
    if (FDevice.Serial() != oldSerial &&
        AskConfirm(LangText(QStringLiteral("APP_ReadNewDevice")))) {
        Btn_UploadClick();
        return;
    }
    // Same serial, or the user declined the full upload: only the card info is read again and
    // shown.
    TOperationScope operation;
    UploadCardInfo(*executor, FDevice);
    ShowAccessSummary();
}
