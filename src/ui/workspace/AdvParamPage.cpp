/*
 * Builds the Advance page: a pager with "Part 1" (option lists plus a tone volume) and "Part 2"
 * (unlock codes, input mode, room table mode, and read-only address, language and counters), with
 * download and reset buttons below. ShowAdvParams fills the controls from the device model, and
 * CollectAdvParams writes them back. Text edits are written back only when the user changed them.
 * The download runs RunParamDownload: it collects, refuses codes of the wrong length, confirms
 * held values, then sends. Every editable control marks the frame's data as changed.
 */
#include "ui/workspace/AdvParamPage.h"

#include "model/ParamSettings.h"

#include "i18n/StringTable.h"
#include "model/DeviceData.h"
#include "operations/DownloadOps.h"
#include "protocol/Encoding.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/ParamControls.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The option lists of "Part 1", in screen order (the tone volume, a number,
// follows the tone).
const TParamSetting &listSpec(int i)
{
    // Built once, on first use, from the list-type entries of AdvParamSettings, in their order. i
    // must be below their count; ListCount is the bound used everywhere.
    static const QList<const TParamSetting *> lists = [] {
        QList<const TParamSetting *> l;
        for (const TParamSetting &setting : AdvParamSettings())
            if (setting.IsList())
                l << &setting;
        return l;
    }();
    return *lists.at(i);
}

// The tone volume row is inserted right after list 4, the fifth list.
constexpr int ToneListIndex = 4;
// The value that the reset button gives the tone volume.
constexpr int ToneVolumeRestore = 8;
// These lengths cap the edits and are also the exact byte counts the download requires.
constexpr int UnlockCodeLength = 4;
constexpr int InputModeLength = 8;

QGridLayout *partGrid(QWidget *part)
{
    // Caption widths are aligned across both parts later; here the third column takes the spare
    // width.
    auto *grid = new QGridLayout(part);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(2, 1);
    return grid;
}

// Bytes as the edit shows them; the model keeps them unless the user edits.
void showText(QLineEdit *edit, const QByteArray &bytes)
{
    // Converts the device's bytes through the ANSI code page for display.
    edit->setText(AnsiToStr(bytes));
}

// set is the device setter that receives the converted text.
void collectText(const QLineEdit *edit, TDevice_KSV50 &device,
                 void (TDevice_KSV50::*set)(const QByteArray &))
{
    // Untouched, the device's own bytes stay (even those this code page
    // cannot show); typed text is printable ASCII (the edits' validator).
    if (edit->isModified())
        (device.*set)(StrToAnsi(edit->text()));
}
} // namespace

TAdvParamPage::TAdvParamPage(TDefDeviceWorkFrame *frame)
    : TWorkPage("Page_AdvParam", "Label_PageAdvParam", "Advance"), m_frame(frame)
{
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(16, 12, 16, 16);
    pageLayout->setSpacing(12);
    m_pager = new QTabWidget(this);
    m_pager->setObjectName(QStringLiteral("AdvParamPager"));
    // The sub-page captions are not translated.
    m_pager->addTab(buildPart1(), QStringLiteral("Part 1"));
    m_pager->addTab(buildPart2(), QStringLiteral("Part 2"));
    pageLayout->addWidget(m_pager);
    pageLayout->addWidget(buildButtons());
    pageLayout->addStretch(1);

    // Any edit marks the frame's data as changed, whichever control it comes from.
    const auto mark = [this] { m_frame->MarkDataChanged(); };
    for (TOptionList *list : m_lists)
        connect(list, &QComboBox::currentIndexChanged, this, mark);
    connect(m_roomTableMode, &QComboBox::currentIndexChanged, this, mark);
    connect(m_toneVolume, &QSpinBox::valueChanged, this, mark);
    for (QLineEdit *edit : {m_unlockCode1, m_unlockCode2, m_inputMode})
        connect(edit, &QLineEdit::textChanged, this, mark);
}

QWidget *TAdvParamPage::buildPart1()
{
    auto *part = new QWidget;
    part->setObjectName(QStringLiteral("AdvParamPager_Part1"));
    TParamGrid rows(partGrid(part), Captions());
    for (int i = 0; i < ListCount; ++i) {
        const TParamSetting &s = listSpec(i);
        // Each list takes its object name, option keys and base from its setting.
        m_lists[i] = new TOptionList(s.Control, s.OptionKeys, s.Base, part);
        rows.AddRow(s.Caption, m_lists[i], s.Note);
        if (i == ToneListIndex) {
            // The spin allows volumes from 1 to 15.
            m_toneVolume = new TParamSpin("Edit_ToneVolume", 1, 15, part);
            rows.AddRow("Label_PToneVolume", m_toneVolume, "Label_FToneVolume");
        }
    }
    // Captions from both parts are gathered in m_captionLabels for alignment, accessible names and
    // the held-values check.
    m_captionLabels << rows.Captions();
    return part;
}

QLineEdit *TAdvParamPage::readOnlyEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Read-only edits show values the device reports but cannot be given back.
    edit->setReadOnly(true);
    edit->setMinimumWidth(160);
    return edit;
}

QLineEdit *TAdvParamPage::codeEdit(const char *name, int length, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // The cap keeps typing within the length that textProblems later demands.
    edit->setMaxLength(length);
    edit->setMinimumWidth(160);
    // Printable ASCII without spaces: every code page carries it byte for byte.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x21-\\x7E]{0,%1}").arg(length)), edit));
    return edit;
}

// Shows the code while the button is held down or checked.
QToolButton *TAdvParamPage::revealButton(const char *name, QLineEdit *edit, QWidget *parent)
{
    // The code starts masked.
    edit->setEchoMode(QLineEdit::Password);
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCheckable(true);
    // StrongFocus makes the button reachable from the keyboard.
    b->setFocusPolicy(Qt::StrongFocus);
    // Echo mode depends on down and checked together. Releasing a checked button still shows the
    // code; releasing an unchecked one masks it again.
    const auto follow = [b, edit] {
        edit->setEchoMode(b->isDown() || b->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    };
    connect(b, &QToolButton::pressed, edit, follow);
    connect(b, &QToolButton::released, edit, follow);
    connect(b, &QToolButton::toggled, edit, follow);
    return b;
}

QWidget *TAdvParamPage::buildPart2()
{
    auto *part = new QWidget;
    part->setObjectName(QStringLiteral("AdvParamPager_Part2"));
    TParamGrid rows(partGrid(part), Captions());
    m_address = readOnlyEdit("Edit_Address", part);
    rows.AddRow("Label_PAddress", m_address, "Label_FAddress");
    m_language = readOnlyEdit("Edit_Language", part);
    rows.AddRow("Label_PLanguage", m_language, "Label_FLanguage");
    m_unlockCode1 = codeEdit("Edit_UnlockCode1", UnlockCodeLength, part);
    m_showCode1 = revealButton("Btn_ShowUnlockCode1", m_unlockCode1, part);
    rows.AddRow("Label_PUnlockCode1", m_unlockCode1, "Label_FUnlockCode1", m_showCode1);
    m_unlockCode2 = codeEdit("Edit_UnlockCode2", UnlockCodeLength, part);
    m_showCode2 = revealButton("Btn_ShowUnlockCode2", m_unlockCode2, part);
    rows.AddRow("Label_PUnlockCode2", m_unlockCode2, "Label_FUnlockCode2", m_showCode2);
    m_inputMode = codeEdit("Edit_InputMode", InputModeLength, part);
    rows.AddRow("Label_PInputMode", m_inputMode, "Label_FInputMode");
    // Two options with base 0.
    m_roomTableMode = new TOptionList("Edit_RoomTableMode",
                                      {"Label_RoomTableMode1", "Label_RoomTableMode2"}, 0, part);
    rows.AddRow("Label_PRoomTableMode", m_roomTableMode, "Label_FRoomTableMode");
    m_callCount = readOnlyEdit("Edit_CallCount", part);
    rows.AddRow("Label_PCallCount", m_callCount, "Label_FCallCount");
    m_succCallCount = readOnlyEdit("Edit_SuccCallCount", part);
    rows.AddRow("Label_PSuccCallCount", m_succCallCount, "Label_FSuccCallCount");
    m_unlockCount = readOnlyEdit("Edit_UnlockCount", part);
    rows.AddRow("Label_PUnlockCount", m_unlockCount, "Label_FUnlockCount");
    m_captionLabels << rows.Captions();
    return part;
}

QWidget *TAdvParamPage::buildButtons()
{
    // The string table has no captions of their own: those of the Parameter page.
    const TParamButtons b =
        BuildParamButtons(this, Captions(), "Btn_AdvParameterDownload", "Btn_ParameterDownload",
                          "Label_PDownLoadAdvParam", "Btn_ResetAdvParams", "Btn_ResetParams",
                          "Label_PAdvRestoreToDefault");
    m_btnDownload = b.Download;
    m_btnReset = b.Reset;
    connect(m_btnDownload, &QPushButton::clicked, this,
            [this] { Btn_AdvParameterDownloadClick(); });
    // The reset runs as a user action; the download handler is called directly.
    connect(m_btnReset, &QPushButton::clicked, this,
            [this] { RunUserAction([this] { Btn_ResetAdvParamsClick(); }); });
    return b.Box;
}

void TAdvParamPage::ApplyLanguage()
{
    TWorkPage::ApplyLanguage();
    for (TOptionList *list : m_lists)
        list->ApplyLanguage();
    m_roomTableMode->ApplyLanguage();
    // The device's language name is re-read in the new UI language.
    showLanguage();
    m_pager->setTabText(0, LangText(QStringLiteral("Label_AdvPager_Part1")));
    m_pager->setTabText(1, LangText(QStringLiteral("Label_AdvPager_Part2")));
    const std::pair<QToolButton *, const char *> reveals[] = {{m_showCode1, "Label_PUnlockCode1"},
                                                              {m_showCode2, "Label_PUnlockCode2"}};
    for (const auto &[b, codeKey] : reveals) {
        b->setText(LangText(QStringLiteral("Btn_ShowUnlockCode")));
        b->setToolTip(LangText(QStringLiteral("Hint_ShowUnlockCode")));
        // Which code the button shows, for a screen reader.
        b->setAccessibleName(b->text() + QStringLiteral(": ") +
                             LangText(QString::fromLatin1(codeKey)));
    }
    // Runs after the texts change, since caption widths depend on them.
    TParamGrid::AlignCaptions(m_captionLabels);
    SyncAccessibleNames(m_captionLabels);
}

void TAdvParamPage::showLanguage()
{
    // Codes outside 1..13 show language 1; for example, 0 or 20 both show Label_Language1.
    const int code = m_deviceLanguage >= 1 && m_deviceLanguage <= 13 ? m_deviceLanguage : 1;
    m_language->setText(LangText(QStringLiteral("Label_Language%1").arg(code)));
}

void TAdvParamPage::ShowAdvParams(const TDevice_KSV50 &device)
{
    // Each list shows the value returned by its setting's getter.
    for (int i = 0; i < ListCount; ++i)
        m_lists[i]->ShowValue((device.*listSpec(i).Get)());
    m_toneVolume->ShowValue(device.ToneVoluem());
    showText(m_unlockCode1, device.Unlockcode1());
    showText(m_unlockCode2, device.Unlockcode2());
    showText(m_inputMode, device.InputMode());
    m_roomTableMode->ShowValue(device.RoomTableMode());
    m_callCount->setText(QString::number(device.TotalCallCount()));
    m_succCallCount->setText(QString::number(device.SuccCallCount()));
    m_unlockCount->setText(QString::number(device.UnLockCount()));
    m_address->setText(AnsiToStr(device.MRAddr()));
    // The raw code is kept so that ApplyLanguage can redisplay it.
    m_deviceLanguage = device.Language();
    showLanguage();
}

void TAdvParamPage::CollectAdvParams(TDevice_KSV50 &device)
{
    // The spin's pending text is committed before its value is read.
    m_toneVolume->Commit();
    for (int i = 0; i < ListCount; ++i) {
        // Each list gets the device's current value, and the result goes back through the
        // setting's setter.
        const TParamSetting &s = listSpec(i);
        (device.*s.Set)(m_lists[i]->Collected((device.*s.Get)()));
    }
    device.SetToneVoluem(m_toneVolume->Collected(device.ToneVoluem()));
    collectText(m_unlockCode1, device, &TDevice_KSV50::SetUnlockcode1);
    collectText(m_unlockCode2, device, &TDevice_KSV50::SetUnlockcode2);
    collectText(m_inputMode, device, &TDevice_KSV50::SetInputMode);
    device.SetRoomTableMode(m_roomTableMode->Collected(device.RoomTableMode()));
}

// Only the Part 1 lists and the tone volume return to their restore values; the codes, input mode
// and room table mode keep theirs.
void TAdvParamPage::Btn_ResetAdvParamsClick()
{
    for (int i = 0; i < ListCount; ++i) {
        m_lists[i]->SetPosition(listSpec(i).Restore);
        m_lists[i]->Release();
    }
    m_toneVolume->setValue(ToneVolumeRestore);
    m_toneVolume->Release();
}

QStringList TAdvParamPage::textProblems(const TDevice_KSV50 &device) const
{
    // Checks the bytes now in the device model, so an untouched edit is judged by the device's own
    // value. For example, an unlock code of 2 bytes yields one line saying it must have 4
    // characters.
    QStringList problems;
    const auto need = [&](const char *captionKey, const QByteArray &value, int length) {
        if (value.size() != length)
            problems << QStringLiteral("%1 must have %2 characters.")
                            .arg(LangText(QString::fromLatin1(captionKey)))
                            .arg(length);
    };
    need("Label_PUnlockCode1", device.Unlockcode1(), UnlockCodeLength);
    need("Label_PUnlockCode2", device.Unlockcode2(), UnlockCodeLength);
    need("Label_PInputMode", device.InputMode(), InputModeLength);
    return problems;
}

bool TAdvParamPage::confirmHeldValues()
{
    // When the user declines, nothing is collected and the download stops.
    if (!ConfirmHeldControls(m_captionLabels))
        return false;
    // After the confirmation, the controls are collected into the device once more.
    CollectAdvParams(m_frame->Device());
    return true;
}

void TAdvParamPage::Btn_AdvParameterDownloadClick()
{
    TDevice_KSV50 &device = m_frame->Device();
    // Given the link plus three steps: collecting into the device, a check that can refuse, and
    // the send that returns the success text.
    RunParamDownload(
        m_frame->Link(), [&] { CollectAdvParams(device); },
        [&] {
            // Refused before anything is sent: the door station would take a
            // code of another length as a different one.
            const QStringList problems = textProblems(device);
            // All length problems are reported together, one per line, in a single error.
            if (!problems.isEmpty())
                throw TextError(problems.join(u'\n'));
            return confirmHeldValues();
        },
        [&](ICmdExecutor &executor) {
            // The success text is returned to RunParamDownload rather than shown here.
            DownloadAdvParams(executor, device);
            return LangText(QStringLiteral("APP_DownloadSucc"));
        });
}
