// The Information page: installer tags and the identity of the linked device.
#include "ui/shell/StatusPictures.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/DeviceInfoText.h"
#include "util/UserAction.h"

#include "i18n/StringTable.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kTagMaxLength = 20;

QPixmap indicatorPicture(bool linked, qreal dpr)
{
    QPixmap pm = StatusPicturePixmap(linked ? PicDeviceLinked : PicDeviceUnlinked, 2 * dpr);
    pm.setDevicePixelRatio(dpr);
    return pm;
}
} // namespace

QLabel *TDefDeviceWorkFrame::addValueRow(QGridLayout *grid, int row, int column,
                                         const char *captionName, const char *valueName)
{
    auto *caption = new QLabel;
    caption->setObjectName(QString::fromLatin1(captionName));
    caption->setProperty("role", QStringLiteral("caption"));
    keyCaption(caption, caption->objectName());
    auto *value = new QLabel;
    value->setObjectName(QString::fromLatin1(valueName));
    value->setProperty("role", QStringLiteral("value"));
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(170);
    grid->addWidget(caption, row, column);
    grid->addWidget(value, row, column + 1);
    return value;
}

QWidget *TDefDeviceWorkFrame::buildInfoPage()
{
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    pageLayout->setSpacing(14);

    // Device information with the link indicator on top.
    auto *devGroup = new QGroupBox(page);
    devGroup->setObjectName(QStringLiteral("GB_DeviceInfo"));
    keyCaption(devGroup, QStringLiteral("Label_GBDeviceInfo"));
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
    keyCaption(m_devLink, m_devLink->objectName());
    m_devUnLink = new QLabel(devGroup);
    m_devUnLink->setObjectName(QStringLiteral("Label_PDevUnLink"));
    m_devUnLink->setProperty("role", QStringLiteral("unlinked"));
    keyCaption(m_devUnLink, m_devUnLink->objectName());
    linkRow->addWidget(m_imageOnline);
    linkRow->addWidget(m_devLink);
    linkRow->addWidget(m_devUnLink);
    linkRow->addStretch(1);
    devLayout->addLayout(linkRow);

    auto *line = new QFrame(devGroup);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    devLayout->addWidget(line);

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
    pageLayout->addWidget(devGroup);

    // Installer's information tags.
    auto *tagGroup = new QGroupBox(page);
    tagGroup->setObjectName(QStringLiteral("GB_InstallInfo"));
    keyCaption(tagGroup, QStringLiteral("Label_GBInstallInfo"));
    auto *tagGrid = new QGridLayout(tagGroup);
    tagGrid->setContentsMargins(16, 14, 16, 16);
    tagGrid->setHorizontalSpacing(12);
    tagGrid->setVerticalSpacing(10);
    const auto addTag = [&](int row, const char *captionName, const char *editName) {
        auto *caption = new QLabel(tagGroup);
        caption->setObjectName(QString::fromLatin1(captionName));
        caption->setProperty("role", QStringLiteral("caption"));
        keyCaption(caption, caption->objectName());
        auto *edit = new QLineEdit(tagGroup);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(kTagMaxLength);
        edit->setMinimumWidth(260);
        connect(edit, &QLineEdit::textChanged, this, [this] { MarkDataChanged(); });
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
        keyCaption(b, b->objectName());
        tagGrid->addWidget(b, row, 3);
        return b;
    };
    m_btnDownloadTags = addButton(0, "Btn_DownloadTags");
    connect(m_btnDownloadTags, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_DownloadTagsClick(); }); });
    m_btnClearTags = addButton(1, "Btn_ClearTags");
    connect(m_btnClearTags, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ClearTagsClick(); }); });
    tagGrid->setColumnStretch(2, 1);
    pageLayout->addWidget(tagGroup);
    pageLayout->addStretch(1);

    SetLinkIndicator(false);
    return page;
}

void TDefDeviceWorkFrame::alignInfoCaptions()
{
    QList<QLabel *> captions;
    for (const char *name : {"Label_PModel", "Label_PHardVersion", "Label_PSoftVersion",
                             "Label_PSerialNo", "Label_PProjectName", "Label_PBlockName"})
        if (auto *l = findChild<QLabel *>(QString::fromLatin1(name)))
            captions << l;
    int width = 0;
    for (QLabel *l : captions) {
        l->setMinimumWidth(0);
        width = qMax(width, l->sizeHint().width());
    }
    for (QLabel *l : captions)
        l->setMinimumWidth(width);
}

void TDefDeviceWorkFrame::SetLinkIndicator(bool linked)
{
    // Called on every supervision tick: change the controls only on a change.
    const int state = linked ? 1 : 0;
    if (m_linkIndicatorState == state)
        return;
    m_linkIndicatorState = state;
    m_devLink->setVisible(linked);
    m_devUnLink->setVisible(!linked);
    m_imageOnline->setPixmap(indicatorPicture(linked, devicePixelRatioF()));
}

void TDefDeviceWorkFrame::ClearDevInfo()
{
    const QString unknown = LangText(QStringLiteral("APP_Unknown"));
    for (QLabel *l : {m_model, m_hardVersion, m_softVersion, m_serialNo, m_workVoltage,
                      m_standbyVoltage, m_accessControl, m_accessCardNumber})
        l->setText(unknown);
    emit DevInfoCleared();
}

void TDefDeviceWorkFrame::ShowAccessSummary()
{
    const bool access = FDevice.HaveAccess();
    m_accessControl->setText(
        LangText(access ? QStringLiteral("APP_Support") : QStringLiteral("APP_NotSupport")));
    m_accessCardNumber->setText(access ? QString::number(FDevice.CardCount())
                                       : QStringLiteral("0"));
}

void TDefDeviceWorkFrame::ShowDeviceInfo()
{
    const QString unknown = LangText(QStringLiteral("APP_Unknown"));
    m_model->setText(GetCustomLabel(FDevice.Model()));
    m_hardVersion->setText(GetCustomLabel(FDevice.HDVersion()));
    m_softVersion->setText(GetCustomLabel(FDevice.SoftVersion()));
    m_serialNo->setText(FDevice.Serial());
    m_workVoltage->setText(FormatVoltageText(FDevice.WorkVoltage(), unknown));
    m_standbyVoltage->setText(FormatVoltageText(FDevice.StandbyVoltage(), unknown));
    ShowAccessSummary();
}
