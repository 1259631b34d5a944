/*
 * Builds the Access Control page as a tab pager with two sub-pages. The first is a device sub-page
 * whose rows of buttons and notes are generated from a static descriptor table. The second is the
 * card file editor. Each button press runs its member function through RunUserAction. A tab change
 * is first vetted by AccessPagerChanging: leaving the file editor for the device sub-page asks to
 * save, and a refusal puts the old tab back. m_shownSubPage holds the last sub-page that was
 * accepted. ApplyLanguage sets the tab texts and copies each note's text into its button's
 * accessible description.
 */
#include "ui/workspace/AccessPage.h"

#include "i18n/StringTable.h"
#include "ui/workspace/AccessFilePage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/ParamControls.h"
#include "util/UserAction.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// One row of the device sub-page. click is a member function pointer that the button's handler
// calls on this page.
struct TDeviceButton {
    const char *name;   // also the caption's key
    const char *design; // the design caption
    const char *note;   // the description label's name and key
    void (TAccessPage::*click)();
};

// In the order they stand on the sub-page.
const TDeviceButton kDeviceButtons[] = {
    {"Btn_BackupAccess", "Backup to File", "Label_FBackupToFile",
     &TAccessPage::Btn_BackupAccessClick},
    {"Btn_RestoreAccess", "Restore From File", "Label_FRestoreFromFile",
     &TAccessPage::Btn_RestoreAccessClick},
    {"Btn_SettingManangerCard", "Setup Master Card", "Label_FSetMasterCard",
     &TAccessPage::Btn_SettingManangerCardClick},
    {"Btn_AddAccess", "Add Card", "Label_FAddCard", &TAccessPage::Btn_AddAccessClick},
    {"Btn_DeleteAccess", "Delete Card", "Label_FDeleteCard", &TAccessPage::Btn_DeleteAccessClick},
    {"Btn_ViewCard", "View Card", "Label_FViewCard", &TAccessPage::Btn_ViewCardClick},
    {"Btn_ClearCard", "Clear Card", "Label_ClearCard", &TAccessPage::Btn_ClearCardClick},
};
} // namespace

TAccessPage::TAccessPage(TDefDeviceWorkFrame *frame)
    : TWorkPage("Page_Access", "Label_PageAccess", "Access Control"), m_frame(frame)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    m_pager = new QTabWidget(this);
    m_pager->setObjectName(QStringLiteral("AccessPager"));
    m_pager->addTab(buildDevicePage(), QStringLiteral("Device Operation"));
    m_filePage = new TAccessFilePage(frame, this);
    m_pager->addTab(m_filePage, QStringLiteral("File Operation"));
    layout->addWidget(m_pager);
    // A tab widget has no "changing" signal: a refused change is undone at
    // once, without announcing it again.
    connect(m_pager, &QTabWidget::currentChanged, this, [this](int index) {
        // currentChanged has already moved the pager, so m_shownSubPage is still the old sub-page.
        // For example, going from File (1) to Device (0) passes from=1, to=0, which asks to save.
        if (!AccessPagerChanging(m_shownSubPage, index)) {
            // Without the blocker, setting the old index back would emit currentChanged again and
            // re-enter this lambda.
            const QSignalBlocker block(m_pager);
            m_pager->setCurrentIndex(m_shownSubPage);
            return;
        }
        // Recorded before the action runs, so a later refusal snaps back to this sub-page.
        m_shownSubPage = index;
        RunUserAction([&] { AccessPagerChange(index); });
    });
}

bool TAccessPage::AccessPagerChanging(int from, int to)
{
    // Only the move from the file editor to the device sub-page is guarded; every other pair of
    // tabs passes at once.
    if (from != SubPageFile || to != SubPageDevice)
        return true;
    // The save question runs as a user action, and its result is the answer: a cancel keeps the
    // editor shown.
    return RunUserAction([this] { m_filePage->QuerySaveAccessFile(); });
}

void TAccessPage::AccessPagerChange(int index)
{
    // Entering the file sub-page lets the editor refresh itself.
    if (index == SubPageFile)
        m_filePage->SubPageShown();
}

void TAccessPage::PageShown()
{
    // Returning to this page does not emit currentChanged, so the editor is told here when it is
    // the visible sub-page.
    if (m_pager->currentIndex() == SubPageFile)
        m_filePage->SubPageShown();
}

QWidget *TAccessPage::buildDevicePage()
{
    m_devicePage = new QWidget;
    m_devicePage->setObjectName(QStringLiteral("AccessPager_Device"));
    auto *outer = new QVBoxLayout(m_devicePage);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->setSpacing(16);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(1, 1);
    // Button i goes in grid row i, column 0, with its note in column 1. Index i in m_buttons and
    // m_notes matches kDeviceButtons order, which the header's accessors rely on (0 backup … 6
    // clear).
    for (int i = 0; i < int(std::size(kDeviceButtons)); ++i) {
        const TDeviceButton &d = kDeviceButtons[i];
        auto *button = new QPushButton(QString::fromLatin1(d.design), m_devicePage);
        button->setObjectName(QString::fromLatin1(d.name));
        button->setMinimumSize(170, 30);
        // Registered by object name so that language changes replace the design caption.
        Captions().AddByName(button);
        QLabel *note = NoteLabel(d.note, m_devicePage);
        Captions().AddByName(note);
        grid->addWidget(button, i, 0);
        grid->addWidget(note, i, 1);
        // The member pointer is captured by value; the loop's reference d does not outlive the
        // loop.
        connect(button, &QPushButton::clicked, this,
                [this, click = d.click] { RunUserAction([this, click] { (this->*click)(); }); });
        m_buttons[i] = button;
        m_notes[i] = note;
    }
    outer->addLayout(grid);
    // A bold, word-wrapped note sits below the grid, and a stretch keeps the rows at the top.
    auto *note = new QLabel(m_devicePage);
    note->setObjectName(QStringLiteral("Label_FAccessOperationNote"));
    note->setWordWrap(true);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    Captions().AddByName(note);
    outer->addWidget(note);
    outer->addStretch(1);
    return m_devicePage;
}

void TAccessPage::ApplyLanguage()
{
    // The loop below copies the notes' texts as they stand, so it runs after this call.
    TWorkPage::ApplyLanguage();
    // The tab texts are set here rather than through the caption registry.
    m_pager->setTabText(SubPageDevice, LangText(QStringLiteral("Label_AccessPager_Device")));
    m_pager->setTabText(SubPageFile, LangText(QStringLiteral("Label_AccessPager_File")));
    // A screen reader reads each button's description with it.
    for (int i = 0; i < int(std::size(m_buttons)); ++i)
        m_buttons[i]->setAccessibleDescription(m_notes[i]->text());
    m_filePage->ApplyLanguage();
}
