#include "ui/workspace/DefDeviceWorkFrame.h"

#include "app/Startup.h"
#include "i18n/StringTable.h"
#include "ui/workspace/WorkspaceHost.h"
#include "util/AppPath.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
struct PageDesign {
    const char *name;
    const char *captionKey; // nullptr: the caption stays the design's
    const char *designCaption;
};

constexpr PageDesign kPages[WorkPageCount] = {
    {"Page_Info", "Label_PageInfo", "Information"},
    {"Page_Param", "Label_PageParam", "Parameter"},
    {"Page_AdvParam", "Label_PageAdvParam", "Advance"},
    {"Page_Access", "Label_PageAccess", "Access Control"},
    {"Page_RoomTable", nullptr, "Room Table"},
    {"Page_Debug", "Label_PageDebug", "Debug"},
    {"Page_Trace", "Label_PageTrace", "Trace"},
};
} // namespace

TDefDeviceWorkFrame::TDefDeviceWorkFrame(QWidget *owner, IWorkspaceHost *host)
    : TBaseFrame(owner), m_host(host)
{
    FDevice.SetModel(QString());
    buildPages();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->setSpacing(8);
    layout->addWidget(m_workPage, 1);
    layout->addWidget(buildBottomBar());

    ShowBasicParams();
    FCusLabelList.Load(AppPath() + QStringLiteral("CusLabel.ini"));
    FDataChanged = false;
}

TDefDeviceWorkFrame::~TDefDeviceWorkFrame() = default;

void TDefDeviceWorkFrame::buildPages()
{
    m_workPage = new QTabWidget(this);
    m_workPage->setObjectName(QStringLiteral("WorkPage"));
    m_workPage->setDocumentMode(false);
    for (int i = 0; i < WorkPageCount; ++i) {
        QWidget *page = i == PageInfo ? buildInfoPage() : new QWidget;
        page->setObjectName(QString::fromLatin1(kPages[i].name));
        m_pages[i] = page;
        m_workPage->addTab(page, QString::fromLatin1(kPages[i].designCaption));
    }
    m_workPage->setCurrentIndex(PageInfo);
    connect(m_workPage, &QTabWidget::currentChanged, this,
            [this](int index) { RunUserAction([&] { WorkPageChange(index); }); });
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
    connect(m_btnUpload, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_UploadClick(); }); });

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

void SetCaption(QWidget *widget, const QString &text)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        label->setText(text);
    else if (auto *button = qobject_cast<QAbstractButton *>(widget))
        button->setText(text);
    else if (auto *group = qobject_cast<QGroupBox *>(widget))
        group->setTitle(text);
}

void TDefDeviceWorkFrame::keyCaption(QWidget *widget, const QString &key)
{
    m_captionKeys.append({widget, key});
}

QWidget *TDefDeviceWorkFrame::Page(TWorkPageIndex index) const
{
    return index >= 0 && index < WorkPageCount ? m_pages[index] : nullptr;
}

void TDefDeviceWorkFrame::ApplyLanguage()
{
    TBaseFrame::ApplyLanguage();
    for (int i = 0; i < WorkPageCount; ++i)
        if (kPages[i].captionKey)
            m_workPage->setTabText(i, LangText(QString::fromLatin1(kPages[i].captionKey)));

    for (const auto &[widget, key] : m_captionKeys)
        SetCaption(widget, LangText(key));

    alignInfoCaptions();

    m_btnUpload->setText(LangText(QStringLiteral("Btn_Upload")));
    m_btnUpload->setToolTip(LangText(QStringLiteral("Btn_UploadHint")));

    if (!FDevice.Model().isEmpty())
        ShowDeviceInfo();
    else
        ClearDevInfo();
}

QString TDefDeviceWorkFrame::TitleText() const
{
    return ApplicationTitleText(FDevice.DeviceFile());
}

void TDefDeviceWorkFrame::setTitle(const QString &title)
{
    if (m_host)
        m_host->SetTitle(title);
}

void TDefDeviceWorkFrame::MarkDataChanged()
{
    setDataChanged(true);
}

void TDefDeviceWorkFrame::setDataChanged(bool changed)
{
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
    FDevice.LoadFromFile(name);
    ShowDeviceInfo();
    showDocument();
}

// After New and Open: every page from the model, the title, no unsaved change.
void TDefDeviceWorkFrame::showDocument()
{
    ShowBasicParams();
    ShowAdvParams();
    ShowNameList();
    ShowCallTable();
    setTitle(TitleText());
    setDataChanged(false);
}

void TDefDeviceWorkFrame::Save()
{
    if (FDevice.DeviceFile().isEmpty()) {
        SaveAs();
        return;
    }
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
    setTitle(TitleText());
    setDataChanged(false);
}

void TDefDeviceWorkFrame::QuerySaveAccessFile()
{
    // The card list editor of the Access Control page asks here once it holds
    // a changed card list; until then there is nothing to save.
}

void TDefDeviceWorkFrame::StopCardScan()
{
    // The card scan of the Access Control page is stopped here once that page
    // scans; nothing runs before.
}

void TDefDeviceWorkFrame::WorkPageChange(int index)
{
    m_btnUpload->setVisible(index != PageDebug && index != PageTrace && index != PageAccess);
}

void TDefDeviceWorkFrame::ShowBasicParams()
{
    // The Parameter page's controls join here; the tags live on the Information page.
    m_editProjectName->setText(FDevice.ProjectName());
    m_editDeviceName->setText(FDevice.DeviceName());
}

void TDefDeviceWorkFrame::ShowAdvParams() {}

void TDefDeviceWorkFrame::ShowNameList() {}

void TDefDeviceWorkFrame::ShowCallTable() {}

void TDefDeviceWorkFrame::CollectScreenData()
{
    // Collects the Parameter, Advance and Room Table pages into the model; the
    // tag edits are taken only by "Download Tags" and "Clear Tags".
}
