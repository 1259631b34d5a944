/*
 * Builds the Information page and fills it from the device record that the work frame owns. One
 * group holds the link indicator above a grid of caption and value pairs in two column pairs. A
 * second group holds the two installer tag edits and their buttons. Each caption is registered
 * with Captions() so that ApplyLanguage can re-text it. The left captions of both groups are then
 * given one width. Every Show method reads the frame's Device() when it is called, and the tag
 * buttons write the edits back into that record.
 */
#include "ui/workspace/InfoPage.h"

#include "i18n/StringTable.h"
#include "operations/DownloadOps.h"
#include "ui/common/DeviceAction.h"
#include "ui/common/StatusPictures.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/DeviceInfoText.h"
#include "util/UserAction.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The longest tag the edits accept; setMaxLength cuts off longer typing or pasting.
constexpr int kTagMaxLength = 20;

QPixmap indicatorPicture(bool linked, qreal dpr)
{
    // The requested pixmap scales with the screen's device pixel ratio; giving the result that
    // ratio makes Qt paint it at its logical size, not its pixel size.
    QPixmap pm = StatusPicturePixmap(linked ? PicDeviceLinked : PicDeviceUnlinked, 2 * dpr);
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QLabel *captionLabel(QWidget *parent, const char *name)
{
    auto *caption = new QLabel(parent);
    caption->setObjectName(QString::fromLatin1(name));
    caption->setProperty("role", QStringLiteral("caption"));
    return caption;
}
} // namespace

TInfoPage::TInfoPage(TDefDeviceWorkFrame *frame)
    : TWorkPage("Page_Info", "Label_PageInfo", "Information"), m_frame(frame)
{
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    pageLayout->setSpacing(14);
    pageLayout->addWidget(buildDeviceGroup());
    pageLayout->addWidget(buildTagGroup());
    pageLayout->addStretch(1);
    // m_linkIndicatorState starts at -1, so this first call always applies. Without it both link
    // labels would stay visible and the image would stay empty.
    SetLinkIndicator(false);
}

QLabel *TInfoPage::addValueRow(QGridLayout *grid, int row, int column, const char *captionName,
                               const char *valueName)
{
    // Made without a parent; the label and the value are reparented to the group box once the grid
    // is added to devLayout.
    QLabel *caption = captionLabel(nullptr, captionName);
    Captions().AddByName(caption);
    auto *value = new QLabel;
    value->setObjectName(QString::fromLatin1(valueName));
    value->setProperty("role", QStringLiteral("value"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(170);
    grid->addWidget(caption, row, column);
    grid->addWidget(value, row, column + 1);
    // Only the left column pair joins the shared alignment, so it lines up with the tag captions;
    // the right pair (column 3) sizes itself.
    if (column == 0)
        m_alignedCaptions << caption;
    return value;
}

// Device information with the link indicator on top.
QWidget *TInfoPage::buildDeviceGroup()
{
    auto *devGroup = new QGroupBox(this);
    devGroup->setObjectName(QStringLiteral("GB_DeviceInfo"));
    Captions().Add(devGroup, QStringLiteral("Label_GBDeviceInfo"));
    auto *devLayout = new QVBoxLayout(devGroup);
    devLayout->setContentsMargins(16, 14, 16, 16);
    devLayout->setSpacing(12);

    auto *linkRow = new QHBoxLayout;
    linkRow->setSpacing(10);
    m_imageOnline = new QLabel(devGroup);
    m_imageOnline->setObjectName(QStringLiteral("Image_DeviceOnline"));
    m_imageOnline->setFixedSize(32, 32);
    m_devLink = new QLabel(devGroup);
    m_devLink->setObjectName(QStringLiteral("Label_PDevLink"));
    m_devLink->setProperty("role", QStringLiteral("linked"));
    Captions().AddByName(m_devLink);
    m_devUnLink = new QLabel(devGroup);
    m_devUnLink->setObjectName(QStringLiteral("Label_PDevUnLink"));
    m_devUnLink->setProperty("role", QStringLiteral("unlinked"));
    Captions().AddByName(m_devUnLink);
    linkRow->addWidget(m_imageOnline);
    linkRow->addWidget(m_devLink);
    linkRow->addWidget(m_devUnLink);
    linkRow->addStretch(1);
    devLayout->addLayout(linkRow);

    auto *line = new QFrame(devGroup);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    devLayout->addWidget(line);

    // Columns 0 and 1 hold the left pairs, column 2 is a gap of at least 24 pixels, and columns 3
    // and 4 hold the right pairs. Only the value columns stretch.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    m_model = addValueRow(grid, 0, 0, "Label_PModel", "Label_Model");
    m_hardVersion = addValueRow(grid, 1, 0, "Label_PHardVersion", "Label_HardVersion");
    m_softVersion = addValueRow(grid, 2, 0, "Label_PSoftVersion", "Label_SoftVersion");
    m_serialNo = addValueRow(grid, 3, 0, "Label_PSerialNo", "Label_SerialNo");
    m_workVoltage = addValueRow(grid, 0, 3, "Label_PWorkVoltage", "Label_WorkVoltage");
    m_standbyVoltage = addValueRow(grid, 1, 3, "Label_PStandByVoltage", "Label_StandByVoltage");
    m_accessControl = addValueRow(grid, 2, 3, "Label_PAccessControl", "Label_AccessControl");
    m_accessCardNumber =
        addValueRow(grid, 3, 3, "Label_PAccessCardNumber", "Label_AccessCardNumber");
    grid->setColumnMinimumWidth(2, 24);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    devLayout->addLayout(grid);
    return devGroup;
}

// The installer's information tags.
QWidget *TInfoPage::buildTagGroup()
{
    auto *tagGroup = new QGroupBox(this);
    tagGroup->setObjectName(QStringLiteral("GB_InstallInfo"));
    Captions().Add(tagGroup, QStringLiteral("Label_GBInstallInfo"));
    auto *tagGrid = new QGridLayout(tagGroup);
    tagGrid->setContentsMargins(16, 14, 16, 16);
    tagGrid->setHorizontalSpacing(12);
    tagGrid->setVerticalSpacing(10);
    // Each tag caption is the buddy of its edit and joins the shared alignment. Any text change
    // marks the frame's data as changed, and textChanged also fires for setText and clear, so
    // ShowTags and Clear Tags reach it too.
    const auto addTag = [&](int row, const char *captionName, const char *editName) {
        QLabel *caption = captionLabel(tagGroup, captionName);
        Captions().AddByName(caption);
        m_alignedCaptions << caption;
        auto *edit = new QLineEdit(tagGroup);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(kTagMaxLength);
        edit->setMinimumWidth(260);
        caption->setBuddy(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { m_frame->MarkDataChanged(); });
        tagGrid->addWidget(caption, row, 0);
        tagGrid->addWidget(edit, row, 1);
        return edit;
    };
    m_editProjectName = addTag(0, "Label_PProjectName", "Edit_ProjectName");
    m_editDeviceName = addTag(1, "Label_PBlockName", "Edit_DeviceName");
    const auto addButton = [&](int row, const char *name) {
        auto *b = new QPushButton(tagGroup);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumSize(130, 28);
        Captions().AddByName(b);
        tagGrid->addWidget(b, row, 3);
        return b;
    };
    m_btnDownloadTags = addButton(0, "Btn_DownloadTags");
    // Download goes straight to its handler, which runs its own device action; Clear is wrapped in
    // RunUserAction.
    connect(m_btnDownloadTags, &QPushButton::clicked, this, [this] { Btn_DownloadTagsClick(); });
    m_btnClearTags = addButton(1, "Btn_ClearTags");
    connect(m_btnClearTags, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ClearTagsClick(); }); });
    // The stretching empty column 2 pushes the buttons to the far right of the edits.
    tagGrid->setColumnStretch(2, 1);
    // Tab moves row by row (project name, its button, block name, its button) and not down the
    // columns.
    setTabOrder(m_editProjectName, m_btnDownloadTags);
    setTabOrder(m_btnDownloadTags, m_editDeviceName);
    setTabOrder(m_editDeviceName, m_btnClearTags);
    return tagGroup;
}

void TInfoPage::ApplyLanguage()
{
    // alignCaptions measures the captions' size hints, so it runs after the base re-texting and
    // the widths fit the new language.
    TWorkPage::ApplyLanguage();
    alignCaptions();
    // An empty model string means no device identity is loaded, so every field gets the new
    // language's "Unknown". Otherwise the fields are rebuilt so the translated texts follow the
    // language.
    if (!m_frame->Device().Model().isEmpty())
        ShowDeviceInfo();
    else
        ClearDevInfo();
}

void TInfoPage::alignCaptions()
{
    // Each minimum is cleared, then all are set to the widest hint: captions of 90, 120 and 105
    // pixels all get 120.
    int width = 0;
    for (QLabel *l : std::as_const(m_alignedCaptions)) {
        l->setMinimumWidth(0);
        width = qMax(width, l->sizeHint().width());
    }
    for (QLabel *l : std::as_const(m_alignedCaptions))
        l->setMinimumWidth(width);
}

void TInfoPage::SetLinkIndicator(bool linked)
{
    // Called on every supervision tick: change the controls only on a change.
    const int state = linked ? 1 : 0;
    if (m_linkIndicatorState == state)
        return;
    // The cached state is stored before the widgets change, so a repeat call with the same value
    // returns at the check above.
    m_linkIndicatorState = state;
    m_devLink->setVisible(linked);
    m_devUnLink->setVisible(!linked);
    m_imageOnline->setPixmap(indicatorPicture(linked, devicePixelRatioF()));
}

void TInfoPage::ClearDevInfo()
{
    const QString unknown = LangText(QStringLiteral("APP_Unknown"));
    // All eight value labels, the voltages and the access fields included, get the same translated
    // text.
    for (QLabel *l : {m_model, m_hardVersion, m_softVersion, m_serialNo, m_workVoltage,
                      m_standbyVoltage, m_accessControl, m_accessCardNumber})
        l->setText(unknown);
}

void TInfoPage::ShowAccessSummary()
{
    const TDevice_KSV50 &device = m_frame->Device();
    const bool access = device.HaveAccess();
    m_accessControl->setText(
        LangText(access ? QStringLiteral("APP_Support") : QStringLiteral("APP_NotSupport")));
    // The card count is shown only when access control is supported; otherwise a literal "0" is
    // shown, whatever the record holds.
    m_accessCardNumber->setText(access ? QString::number(device.CardCount()) : QStringLiteral("0"));
}

void TInfoPage::ShowDeviceInfo()
{
    const TDevice_KSV50 &device = m_frame->Device();
    const QString unknown = LangText(QStringLiteral("APP_Unknown"));
    // The model and version strings go through GetCustomLabel before they are shown; the serial
    // number is shown as the record holds it.
    m_model->setText(m_frame->GetCustomLabel(device.Model()));
    m_hardVersion->setText(m_frame->GetCustomLabel(device.HDVersion()));
    m_softVersion->setText(m_frame->GetCustomLabel(device.SoftVersion()));
    m_serialNo->setText(device.Serial());
    // A reading of 0 or below shows as "Unknown", e.g. before any voltage has been read.
    m_workVoltage->setText(FormatVoltageText(device.WorkVoltage(), unknown));
    m_standbyVoltage->setText(FormatVoltageText(device.StandbyVoltage(), unknown));
    ShowAccessSummary();
}

void TInfoPage::ShowTags()
{
    ShowProjectName();
    ShowDeviceName();
}

void TInfoPage::ShowProjectName()
{
    m_editProjectName->setText(m_frame->Device().ProjectName());
}

void TInfoPage::ShowDeviceName()
{
    m_editDeviceName->setText(m_frame->Device().DeviceName());
}

void TInfoPage::Btn_DownloadTagsClick()
{
    // A line edit keeps no half-typed value apart from its text, so both edits
    // are committed as they stand. Without a linked device nothing happens:
    // the model keeps its tags.
    RunDeviceAction(m_frame->Link(), TLinkCheck::Quiet, [this](ICmdExecutor &executor) {
        TDevice_KSV50 &device = m_frame->Device();
        // The model takes the typed tags before sending; after a failure it
        // keeps them, like the screen does.
        device.SetProjectName(m_editProjectName->text());
        device.SetDeviceName(m_editDeviceName->text());
        // A failed project name raises the download error, so the block name
        // is then not sent.
        DownloadProjectName(executor, device);
        DownloadDeviceName(executor, device);
        // The edit is refilled from the model after both downloads, so it shows the block name as
        // the record then holds it.
        ShowDeviceName();
        return LangText(QStringLiteral("APP_DownloadSucc"));
    });
}

void TInfoPage::Btn_ClearTagsClick()
{
    // The edits are cleared before the model; each clear fires textChanged and so marks the data
    // as changed.
    m_editProjectName->clear();
    m_editDeviceName->clear();
    m_frame->Device().SetProjectName(QString());
    m_frame->Device().SetDeviceName(QString());
}
