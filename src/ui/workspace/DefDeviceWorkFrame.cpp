/*
 * Hosts the device workspace: a tab widget of the seven work pages built here, all over one device
 * model (FDevice), plus a bottom bar with the Upload button, a progress bar and a status tip.
 * Show* methods copy the model to the pages and Collect* methods copy the pages back. Saving and
 * printing collect every page first, while new, load and upload fill the model and then show it.
 * FDataChanged tracks unsaved edits, and DataChangedChanged is emitted only when that flag
 * actually flips. Device work runs through RunDeviceAction on m_link, and its progress reports
 * drive the bar and tip through ReportProgress.
 */
#include "ui/workspace/DefDeviceWorkFrame.h"

#include "i18n/StringTable.h"
#include "operations/Progress.h"
#include "operations/UploadOps.h"
#include "reports/ConfigReport.h"
#include "ui/common/DeviceAction.h"
#include "ui/common/OperationGuard.h"
#include "ui/workspace/AccessFilePage.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/AdvParamPage.h"
#include "ui/workspace/DebugPage.h"
#include "ui/workspace/InfoPage.h"
#include "ui/workspace/ParamPage.h"
#include "ui/workspace/RoomTablePage.h"
#include "ui/workspace/TracePage.h"
#include "util/AppPath.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

TDefDeviceWorkFrame::TDefDeviceWorkFrame(QWidget *owner, IDeviceLink *link)
    : TBaseFrame(owner), m_link(link)
{
    FDevice.SetModel(QString());
    buildPages();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->setSpacing(8);
    layout->addWidget(m_workPage, 1);
    layout->addWidget(buildBottomBar());

    m_infoPage->ShowTags();
    // The Parameter page starts from the factory values, which count as unchanged.
    m_paramPage->Btn_ResetParamsClick();
    // The label file is optional. If it is missing, Load leaves the table empty, and
    // GetCustomLabel then returns every text unchanged.
    FCusLabelList.Load(AppFilePath(QStringLiteral("CusLabel.ini")));
    // Set last, so nothing done during construction leaves the frame marked as changed. It is
    // assigned directly, so no DataChangedChanged is emitted.
    FDataChanged = false;
}

TDefDeviceWorkFrame::~TDefDeviceWorkFrame() = default;

void TDefDeviceWorkFrame::buildPages()
{
    m_workPage = new QTabWidget(this);
    m_workPage->setObjectName(QStringLiteral("WorkPage"));
    m_workPage->setDocumentMode(false);
    m_infoPage = new TInfoPage(this);
    m_pages[PageInfo] = m_infoPage;
    m_paramPage = new TParamPage(this);
    m_pages[PageParam] = m_paramPage;
    m_advParamPage = new TAdvParamPage(this);
    m_pages[PageAdvParam] = m_advParamPage;
    m_pages[PageAccess] = m_accessPage = new TAccessPage(this);
    m_roomTablePage = new TRoomTablePage(this);
    m_pages[PageRoomTable] = m_roomTablePage;
    m_pages[PageDebug] = new TDebugPage(this);
    m_pages[PageTrace] = m_tracePage = new TTracePage(this);
    // Tabs are added in m_pages order, so a tab index equals its TWorkPageIndex. setTabText(i,
    // ...) in ApplyLanguage and the index comparisons in WorkPageChange rely on this.
    for (TWorkPage *page : m_pages)
        m_workPage->addTab(page, page->TabCaption());
    m_workPage->setCurrentIndex(PageInfo);
    // A tab widget has no "changing" signal: a refused change (by mouse or
    // keyboard alike) is undone at once, without announcing it again.
    connect(m_workPage, &QTabWidget::currentChanged, this, [this](int index) {
        // m_shownPage holds the last accepted tab. A change is refused only when leaving the Trace
        // page while a trace is running and it could not be stopped.
        if (!WorkPageChanging(m_shownPage, index)) {
            // Blocking signals keeps the restore from re-entering this handler and asking
            // WorkPageChanging again.
            const QSignalBlocker block(m_workPage);
            m_workPage->setCurrentIndex(m_shownPage);
            return;
        }
        m_shownPage = index;
        RunUserAction([&] { WorkPageChange(index); });
    });
}

QWidget *TDefDeviceWorkFrame::buildBottomBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("BottomBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    m_btnUpload = new QPushButton(bar);
    m_btnUpload->setObjectName(QStringLiteral("Btn_Upload"));
    m_btnUpload->setMinimumSize(110, 30);
    connect(m_btnUpload, &QPushButton::clicked, this, [this] { Btn_UploadClick(); });

    m_progressBar = new QProgressBar(bar);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(260);
    m_progressBar->hide();

    m_uploadTip = new QLabel(bar);
    m_uploadTip->setObjectName(QStringLiteral("Label_UploadTip"));
    m_uploadTip->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    row->addWidget(m_btnUpload);
    row->addWidget(m_uploadTip, 1);
    row->addWidget(m_progressBar);
    return bar;
}

TWorkPage *TDefDeviceWorkFrame::Page(TWorkPageIndex index) const
{
    // An index outside 0..WorkPageCount-1 gives nullptr rather than a read past m_pages.
    return index >= 0 && index < WorkPageCount ? m_pages[index] : nullptr;
}

void TDefDeviceWorkFrame::ApplyLanguage()
{
    TBaseFrame::ApplyLanguage();
    for (int i = 0; i < WorkPageCount; ++i) {
        m_pages[i]->ApplyLanguage();
        m_workPage->setTabText(i, m_pages[i]->TabCaption());
    }
    m_btnUpload->setText(LangText(QStringLiteral("Btn_Upload")));
    m_btnUpload->setToolTip(LangText(QStringLiteral("Btn_UploadHint")));
}

void TDefDeviceWorkFrame::MarkDataChanged()
{
    setDataChanged(true);
}

void TDefDeviceWorkFrame::setDataChanged(bool changed)
{
    // Repeated marks, such as several upload steps in a row, emit DataChangedChanged only once.
    if (FDataChanged == changed)
        return;
    FDataChanged = changed;
    emit DataChangedChanged(changed);
}

QString TDefDeviceWorkFrame::GetCustomLabel(const QString &text) const
{
    return FCusLabelList.Lookup(text);
}

void TDefDeviceWorkFrame::NewDevice()
{
    FDevice.Init();
    showDocument();
}

void TDefDeviceWorkFrame::LoadFromFile()
{
    FileRequest r;
    r.caption = QStringLiteral("Open");
    r.filter = QStringLiteral("Device File(*.ddx);;All File(*)");
    r.defaultSuffix = QStringLiteral("ddx");
    const QString name = AskOpenFileName(r);
    if (name.isEmpty())
        return;
    // The device info is shown before the rest of the document. showDocument then clears the
    // changed flag, because a freshly loaded file counts as saved.
    FDevice.LoadFromFile(name);
    ShowDeviceInfo();
    showDocument();
}

void TDefDeviceWorkFrame::showDocument()
{
    ShowBasicParams();
    ShowAdvParams();
    ShowNameList();
    ShowCallTable();
    emit DeviceFileChanged(FDevice.DeviceFile());
    setDataChanged(false);
}

void TDefDeviceWorkFrame::Save()
{
    // A document with no file goes through SaveAs, which throws SilentAbort if the dialog is
    // cancelled.
    if (FDevice.DeviceFile().isEmpty()) {
        SaveAs();
        return;
    }
    // Every page is collected before writing, so unsaved edits on any page reach the file.
    CollectScreenData();
    FDevice.SaveToFile(FDevice.DeviceFile());
    setDataChanged(false);
}

void TDefDeviceWorkFrame::SaveAs()
{
    FileRequest r;
    r.caption = QStringLiteral("Save");
    r.filter = QStringLiteral("Device File(*.ddx)");
    r.defaultSuffix = QStringLiteral("ddx");
    const QString name = AskSaveFileName(r);
    if (name.isEmpty())
        throw SilentAbort();
    CollectScreenData();
    FDevice.SaveToFile(name);
    emit DeviceFileChanged(FDevice.DeviceFile());
    setDataChanged(false);
}

void TDefDeviceWorkFrame::ShowBasicParams()
{
    m_paramPage->ShowBasicParams(FDevice);
    // The info page's tags are refreshed together with the basic parameters.
    m_infoPage->ShowTags();
}

void TDefDeviceWorkFrame::ShowAdvParams()
{
    m_advParamPage->ShowAdvParams(FDevice);
}

void TDefDeviceWorkFrame::CollectBasicParams()
{
    m_paramPage->CollectBasicParams(FDevice);
}

void TDefDeviceWorkFrame::CollectAdvParams()
{
    m_advParamPage->CollectAdvParams(FDevice);
}

void TDefDeviceWorkFrame::ShowNameList()
{
    m_roomTablePage->ShowNameList(FDevice);
}

void TDefDeviceWorkFrame::ShowCallTable()
{
    m_roomTablePage->ShowCallTable(FDevice);
}

void TDefDeviceWorkFrame::CollectNameList()
{
    m_roomTablePage->CollectNameList(FDevice);
}

void TDefDeviceWorkFrame::CollectCallTable()
{
    m_roomTablePage->CollectCallTable(FDevice);
}

void TDefDeviceWorkFrame::CollectScreenData()
{
    // Collects basic parameters, advanced parameters, name list and call table, in that order,
    // into the same model.
    CollectBasicParams();
    CollectAdvParams();
    CollectNameList();
    CollectCallTable();
}

bool TDefDeviceWorkFrame::WorkPageChanging(int from, int to)
{
    // Every change is allowed except leaving the Trace page while its Stop button is enabled. In
    // that case the trace is stopped first, and the change goes ahead only if Btn_StopTraceClick
    // returns true. stopped stays false if that call does not complete.
    if (from != PageTrace || to == PageTrace || !m_tracePage->Btn_StopTrace()->isEnabled())
        return true;
    bool stopped = false;
    RunUserAction([&] { stopped = m_tracePage->Btn_StopTraceClick(); });
    return stopped;
}

void TDefDeviceWorkFrame::PrintConfiguration()
{
    // The report is built from freshly collected screens, so it includes unsaved edits.
    CollectScreenData();
    ShowReport(ReportPartsRequest(ConfigurationReport(FDevice)));
}

void TDefDeviceWorkFrame::WorkPageChange(int index)
{
    // Upload is hidden on the Debug, Trace and Access pages. Only the Access page is told it has
    // been shown.
    m_btnUpload->setVisible(index != PageDebug && index != PageTrace && index != PageAccess);
    if (index == PageAccess)
        m_accessPage->PageShown();
}

void TDefDeviceWorkFrame::QuerySaveAccessFile()
{
    m_accessPage->AccessPager_File()->QuerySaveAccessFile();
}

void TDefDeviceWorkFrame::StopCardScan()
{
    TAccessFilePage *editor = m_accessPage->AccessPager_File();
    // Stopping the timer and unticking the box together ends scanning and leaves the check box
    // matching it.
    editor->ScanTimer()->stop();
    editor->Chk_ScanFromDevice()->setChecked(false);
}

void TDefDeviceWorkFrame::SetLinkIndicator(bool linked)
{
    m_infoPage->SetLinkIndicator(linked);
}

void TDefDeviceWorkFrame::ClearDevInfo()
{
    m_infoPage->ClearDevInfo();
    emit DevInfoCleared();
}

void TDefDeviceWorkFrame::ShowDeviceInfo()
{
    m_infoPage->ShowDeviceInfo();
}

void TDefDeviceWorkFrame::StepProgress(int step)
{
    // A negative step advances the bar by one; any other value sets it outright. For example,
    // StepProgress(-1) at value 4 gives 5, while StepProgress(7) gives 7.
    if (step < 0)
        m_progressBar->setValue(m_progressBar->value() + 1);
    else
        m_progressBar->setValue(step);
    if (m_progressBar->isHidden())
        m_progressBar->show();
    // Repainting here, followed by PumpPaintOnly, is meant to put the new value on screen before
    // control returns to the running operation.
    m_progressBar->repaint();
    PumpPaintOnly();
}

void TDefDeviceWorkFrame::ReportProgress(const TProgressReport &report)
{
    // ProgressDone ends the display: the bar is hidden and the tip cleared.
    if (report.Step == ProgressDone) {
        m_progressBar->hide();
        m_uploadTip->clear();
        return;
    }
    // The maximum changes only for a positive, different value, so a report with Maximum 0 keeps
    // the earlier range.
    if (report.Maximum > 0 && m_progressBar->maximum() != report.Maximum)
        m_progressBar->setMaximum(report.Maximum);
    if (!report.StatusKey.isEmpty())
        m_uploadTip->setText(report.StatusText());
    // A ProgressStatus report updates only the tip text, without moving the bar.
    if (report.Step == ProgressStatus) {
        m_uploadTip->repaint();
        return;
    }
    StepProgress(report.Step);
}

void TDefDeviceWorkFrame::Btn_UploadClick()
{
    RunDeviceAction(m_link, TLinkCheck::Quiet, [this](ICmdExecutor &executor) {
        m_uploadTip->setVisible(true);
        // The guard hides the bar and clears the tip whether UploadAll returns or throws.
        const auto restore = qScopeGuard([this] {
            m_progressBar->hide();
            m_uploadTip->clear();
        });
        UploadAll(executor);
        return LangText(QStringLiteral("APP_UploadSucc"));
    });
}

void TDefDeviceWorkFrame::UploadAll(ICmdExecutor &executor)
{
    // Records the model's serial as it was before this upload overwrites the model.
    FSaveSerialNo = FDevice.Serial();
    TProgress progress([this](const TProgressReport &r) { ReportProgress(r); });
    // Each completed step shows what arrived, so a later failure leaves the
    // earlier values on screen as well as in the model.
    ::UploadAll(executor, FDevice, progress, [this](TUploadStep step) {
        switch (step) {
        case TUploadStep::DeviceProperty:
            ShowDeviceInfo();
            ShowBasicParams();
            // Device properties, advanced parameters, project name and device name mark the
            // document changed here. Card info, name list and call table only refresh their
            // screens.
            MarkDataChanged();
            break;
        case TUploadStep::AdvParams:
            ShowAdvParams();
            MarkDataChanged();
            break;
        case TUploadStep::CardInfo:
            m_infoPage->ShowAccessSummary();
            break;
        case TUploadStep::ProjectName:
            m_infoPage->ShowProjectName();
            MarkDataChanged();
            break;
        case TUploadStep::DeviceName:
            m_infoPage->ShowDeviceName();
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
}

void TDefDeviceWorkFrame::CheckNewDevice()
{
    const QString oldSerial = FDevice.Serial();
    // This identification runs with TLinkCheck::None, where the upload uses TLinkCheck::Quiet. If
    // it fails, nothing more is done.
    const bool identified = RunDeviceAction(m_link, TLinkCheck::None, [this](ICmdExecutor &ex) {
        ReadDeviceIdentity(ex, FDevice);
        ShowDeviceInfo();
        return QString();
    });
    if (!identified)
        return;
    // If the serial changed and the user agrees, a full upload runs and nothing else. For the same
    // device, or if the user declines, only the card info is read and shown.
    if (FDevice.Serial() != oldSerial &&
        AskConfirm(LangText(QStringLiteral("APP_ReadNewDevice")))) {
        Btn_UploadClick();
        return;
    }
    RunDeviceAction(m_link, TLinkCheck::None, [this](ICmdExecutor &executor) {
        UploadCardInfo(executor, FDevice);
        m_infoPage->ShowAccessSummary();
        return QString();
    });
}
