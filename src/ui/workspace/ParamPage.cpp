/*
 * Builds the Parameter page from the BasicParamSettings list and moves its nine values between the
 * on-screen controls and a TDevice_KSV50 record. spinFields and listFields pair each control with
 * its setting's getter, setter and factory value, so showing, collecting and resetting are each
 * one loop over the same pairs. Those helpers read the control pointers that buildGroup fills in,
 * so they are usable only after the constructor has built the group. Every edit in a control marks
 * the owning frame's device data as changed, and the download goes through RunParamDownload with
 * the page's collect and confirm steps.
 */
#include "ui/workspace/ParamPage.h"

#include "model/ParamSettings.h"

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
    Control *control = nullptr;
    // Called as (device.*get)() and (device.*set)(value), so one loop body serves every setting
    // whatever its accessor.
    Getter get = nullptr;
    Setter set = nullptr;
    int restore = 0;
};

// Takes settings 0 to 4 in order, so BasicParamSettings must start with the five timings, in the
// same order in which buildGroup hands out the spin slots; any other order would pair a control
// with another setting's accessors.
std::array<Field<TParamSpin>, 5> spinFields(const TParamPage &p)
{
    const QList<TParamSetting> &s = BasicParamSettings();
    TParamSpin *controls[] = {p.Edit_MonTime(), p.Edit_CameraSwitchTime(), p.Edit_WaitTime(),
                              p.Edit_TalkTime(), p.Edit_UnlockTime()};
    std::array<Field<TParamSpin>, 5> fields;
    for (int i = 0; i < 5; ++i)
        fields[i] = {controls[i], s[i].Get, s[i].Set, s[i].Restore};
    return fields;
}

// s[5 + i] skips the five timings, so the settings list must hold at least nine entries, with the
// four lists at positions 5 to 8.
std::array<Field<TOptionList>, 4> listFields(const TParamPage &p)
{
    const QList<TParamSetting> &s = BasicParamSettings();
    TOptionList *controls[] = {p.CB_MonSpeak(), p.CB_MonUnlock(), p.CB_UnlockRelay(),
                               p.CB_RingNum()};
    std::array<Field<TOptionList>, 4> fields;
    for (int i = 0; i < 4; ++i)
        fields[i] = {controls[i], s[5 + i].Get, s[5 + i].Set, s[5 + i].Restore};
    return fields;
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

    // One lambda serves all nine controls: any value change, typed or chosen, marks the frame's
    // device data as changed.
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

    // The controls in the order of the settings: five timings, four lists.
    TParamGrid rows(grid, Captions());
    TParamSpin **spins[] = {&m_monTime, &m_cameraSwitchTime, &m_waitTime, &m_talkTime,
                            &m_unlockTime};
    TOptionList **lists[] = {&m_monSpeak, &m_monUnlock, &m_unlockRelay, &m_ringNum};
    int spin = 0, list = 0;
    // Each setting takes the next free spin or list slot by its kind, so with the timings first
    // the slots fill as m_monTime to m_unlockTime, then m_monSpeak to m_ringNum.
    for (const TParamSetting &setting : BasicParamSettings()) {
        QWidget *control = nullptr;
        if (setting.IsList())
            control = *lists[list++] =
                new TOptionList(setting.Control, setting.OptionKeys, setting.Base, group);
        else
            control = *spins[spin++] =
                new TParamSpin(setting.Control, setting.Minimum, setting.Maximum, group);
        rows.AddRow(setting.Caption, control, setting.Note);
    }
    // Kept for ApplyLanguage, which realigns and renames them, and for the check of held controls
    // before a download.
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
    // Reset runs inside RunUserAction, while the download handler is called directly.
    connect(m_btnReset, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ResetParamsClick(); }); });
    return b.Box;
}

void TParamPage::ApplyLanguage()
{
    // The base class updates the captions first; then the lists redo their option texts, and the
    // caption column is realigned to the new text widths.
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
    // Committing runs as its own pass, so every spin has its final value before any setter touches
    // the record.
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
        // Spin edits take the factory number and lists the factory position; each control is
        // released only after its factory value is on screen.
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
    // When the user declines, nothing is collected and false stops the send; otherwise the shown
    // values go into the frame's device record first.
    if (!ConfirmHeldControls(m_captionLabels))
        return false;
    CollectBasicParams(m_frame->Device());
    return true;
}

void TParamPage::Btn_ParameterDownloadClick()
{
    // The device reference is taken once and shared by the collect step and the send step, so
    // DownloadParams sends the record those steps filled.
    TDevice_KSV50 &device = m_frame->Device();
    RunParamDownload(
        m_frame->Link(), [&] { CollectBasicParams(device); }, [&] { return confirmHeldValues(); },
        [&](ICmdExecutor &executor) {
            DownloadParams(executor, device);
            return LangText(QStringLiteral("APP_DownloadSucc"));
        });
}
