#include "ui/workspace/ParamPage.h"

#include "i18n/StringTable.h"
#include "model/DeviceData.h"
#include "operations/DownloadOps.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/ParamControls.h"
#include "util/UserAction.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {
using Getter = int (TDevice_KSV50::*)() const;
using Setter = void (TDevice_KSV50::*)(int);

// One setting of the record, its control and its factory value (a number
// for spin edits, a position for lists).
template <class Control> struct Field {
    Control *control;
    Getter get;
    Setter set;
    int restore;
};

std::array<Field<TParamSpin>, 5> spinFields(const TParamPage &p)
{
    using D = TDevice_KSV50;
    return {{
        {p.Edit_MonTime(), &D::MonTime, &D::SetMonTime, 30},
        {p.Edit_CameraSwitchTime(), &D::CamSwitchTime, &D::SetCamSwitchTime, 40},
        {p.Edit_WaitTime(), &D::WaitTime, &D::SetWaitTime, 30},
        {p.Edit_TalkTime(), &D::TalkTime, &D::SetTalkTime, 90},
        {p.Edit_UnlockTime(), &D::UnLockTime, &D::SetUnLockTime, 5},
    }};
}

std::array<Field<TOptionList>, 4> listFields(const TParamPage &p)
{
    using D = TDevice_KSV50;
    return {{
        {p.CB_MonSpeak(), &D::MonSpeak, &D::SetMonSpeak, 1},
        {p.CB_MonUnlock(), &D::MonUnLock, &D::SetMonUnLock, 1},
        {p.CB_UnlockRelay(), &D::UnLockRelay, &D::SetUnLockRelay, 0},
        {p.CB_RingNum(), &D::RingNum, &D::SetRingNum, 0},
    }};
}

} // namespace

TParamPage::TParamPage(TDefDeviceWorkFrame *frame)
    : TWorkPage("Page_Param", "Label_PageParam", "Parameter"), m_frame(frame)
{
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    pageLayout->setSpacing(14);
    pageLayout->addWidget(buildGroup());
    pageLayout->addWidget(buildButtons());
    pageLayout->addStretch(1);

    const auto mark = [this] { m_frame->MarkDataChanged(); };
    for (const auto &f : spinFields(*this))
        connect(f.control, &QSpinBox::valueChanged, this, mark);
    for (const auto &f : listFields(*this))
        connect(f.control, &QComboBox::currentIndexChanged, this, mark);
}

QGroupBox *TParamPage::buildGroup()
{
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GB_DevParam"));
    Captions().Add(group, QStringLiteral("Label_GBDevParam"));
    auto *grid = new QGridLayout(group);
    grid->setContentsMargins(16, 14, 16, 16);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(2, 1);

    m_monTime = new TParamSpin("Edit_MonTime", 6, 600, group);
    m_cameraSwitchTime = new TParamSpin("Edit_CameraSwitchTime", 6, 600, group);
    m_waitTime = new TParamSpin("Edit_WaitTime", 10, 600, group);
    m_talkTime = new TParamSpin("Edit_TalkTime", 10, 600, group);
    m_unlockTime = new TParamSpin("Edit_UnlockTime", 1, 99, group);
    m_monSpeak = new TOptionList("CB_MonSpeak", {"Label_Disabled", "Label_Enabled"}, 0, group);
    m_monUnlock = new TOptionList(
        "CB_MonUnlock",
        {"Label_Disable", "Label_Enable", "Label_EnableAndClose", "Label_EnableAndCloseIn5s"}, 0,
        group);
    m_unlockRelay =
        new TOptionList("CB_UnlockRelay", {"Label_NormallyOpen", "Label_NormallyClose"}, 0, group);
    // The device counts rings from one.
    m_ringNum = new TOptionList(
        "CB_RingNum", {"Label_RingOnce", "Label_RingTwice", "Label_RingThrice", "Label_CycleRing"},
        1, group);

    TParamGrid rows(grid, Captions());
    rows.AddRow("Label_PMonitorTiming", m_monTime, "Label_FMonitorTiming");
    rows.AddRow("Label_PCameraSwitchTiming", m_cameraSwitchTime, "Label_FCameraSwitchTiming");
    rows.AddRow("Label_PWaitTiming", m_waitTime, "Label_FWaitTiming");
    rows.AddRow("Label_PTalkTiming", m_talkTime, "Label_FTalkTiming");
    rows.AddRow("Label_PUnLockTiming", m_unlockTime, "Label_FUnLockTiming");
    rows.AddRow("Label_PMonSpeak", m_monSpeak, "Label_FMonSpeak");
    rows.AddRow("Label_PMonUnlock", m_monUnlock, "Label_FMonUnlock");
    rows.AddRow("Label_PUnLockRelay", m_unlockRelay, "Label_FUnLockRelay");
    rows.AddRow("Label_PRingNumbers", m_ringNum, "Label_FRingNumbers");
    m_captionLabels = rows.Captions();
    return group;
}

QWidget *TParamPage::buildButtons()
{
    const TParamButtons b = BuildParamButtons(
        this, Captions(), "Btn_ParameterDownload", "Btn_ParameterDownload", "Label_PDownLoadParam",
        "Btn_ResetParams", "Btn_ResetParams", "Label_PRestoreToDefault");
    m_btnDownload = b.Download;
    m_btnReset = b.Reset;
    connect(m_btnDownload, &QPushButton::clicked, this, [this] { Btn_ParameterDownloadClick(); });
    connect(m_btnReset, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ResetParamsClick(); }); });
    return b.Box;
}

void TParamPage::ApplyLanguage()
{
    TWorkPage::ApplyLanguage();
    for (const auto &f : listFields(*this))
        f.control->ApplyLanguage();
    TParamGrid::AlignCaptions(m_captionLabels);
    SyncAccessibleNames(m_captionLabels);
}

void TParamPage::ShowBasicParams(const TDevice_KSV50 &device)
{
    for (const auto &f : spinFields(*this))
        f.control->ShowValue((device.*f.get)());
    for (const auto &f : listFields(*this))
        f.control->ShowValue((device.*f.get)());
}

void TParamPage::CollectBasicParams(TDevice_KSV50 &device)
{
    for (const auto &f : spinFields(*this))
        f.control->Commit();
    for (const auto &f : spinFields(*this))
        (device.*f.set)(f.control->Collected((device.*f.get)()));
    for (const auto &f : listFields(*this))
        (device.*f.set)(f.control->Collected((device.*f.get)()));
}

void TParamPage::Btn_ResetParamsClick()
{
    for (const auto &f : spinFields(*this)) {
        f.control->setValue(f.restore);
        f.control->Release();
    }
    for (const auto &f : listFields(*this)) {
        f.control->SetPosition(f.restore);
        f.control->Release();
    }
}

bool TParamPage::confirmHeldValues()
{
    if (!ConfirmHeldControls(m_captionLabels))
        return false;
    CollectBasicParams(m_frame->Device());
    return true;
}

void TParamPage::Btn_ParameterDownloadClick()
{
    TDevice_KSV50 &device = m_frame->Device();
    RunParamDownload(
        m_frame->Link(), [&] { CollectBasicParams(device); }, [&] { return confirmHeldValues(); },
        [&](ICmdExecutor &executor) {
            DownloadParams(executor, device);
            return LangText(QStringLiteral("APP_DownloadSucc"));
        });
}
