// The installer tags ("Project Name", "Block Name") of the Information page.
#include "i18n/StringTable.h"
#include "operations/DownloadOps.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/OperationGuard.h"
#include "ui/workspace/WorkspaceHost.h"
#include "util/DialogSeam.h"

#include <QLineEdit>

void TDefDeviceWorkFrame::Btn_DownloadTagsClick()
{
    // A line edit keeps no half-typed value apart from its text, so both edits
    // are committed as they stand. Without a linked device nothing else happens:
    // the model keeps its tags.
    if (TOperationScope::Busy() || !m_host || !m_host->DeviceLinked())
        return;
    ICmdExecutor *executor = m_host->CmdExecutor();
    if (!executor)
        return;
    {
        TOperationScope operation;
        // The model takes the typed tags before sending; after a failure it
        // keeps them, like the screen does.
        FDevice.SetProjectName(m_editProjectName->text());
        FDevice.SetDeviceName(m_editDeviceName->text());
        // A failed project name raises the download error, so the block name
        // is then not sent.
        DownloadProjectName(*executor, FDevice);
        DownloadDeviceName(*executor, FDevice);
        m_editDeviceName->setText(FDevice.DeviceName());
    }
    ShowInfo(LangText(QStringLiteral("APP_DownloadSucc")));
}

void TDefDeviceWorkFrame::Btn_ClearTagsClick()
{
    // Only the screen and the model; the device learns of it with the next
    // "Download Tags".
    m_editProjectName->clear();
    m_editDeviceName->clear();
    FDevice.SetProjectName(QString());
    FDevice.SetDeviceName(QString());
}
