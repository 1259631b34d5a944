#pragma once
#include "model/CardList.h"
#include "operations/SafetyBackup.h"
#include "ui/cards/CardViewForm.h"
#include "ui/workspace/WorkPage.h"
#include "util/DialogSeam.h"

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTabWidget;
class TAccessFilePage;
class TDefDeviceWorkFrame;

// The Access Control page: its pager holds "Device Operation", whose buttons
// act directly on the door station's card memory, and "File Operation", the
// card list editor.
class TAccessPage : public TWorkPage {
    Q_OBJECT
public:
    enum TSubPage { SubPageDevice = 0, SubPageFile = 1 };

    explicit TAccessPage(TDefDeviceWorkFrame *frame);

    void ApplyLanguage() override;

    // The Device Operation buttons; each checks the link first and ends at
    // its first error with one error box.
    void Btn_BackupAccessClick();
    void Btn_RestoreAccessClick();
    void Btn_SettingManangerCardClick();
    void Btn_AddAccessClick();
    void Btn_DeleteAccessClick();
    void Btn_ViewCardClick();
    void Btn_ClearCardClick();

    // The card view over a card list in one of its modes; true when it ended
    // with OK (in the Download mode: the user confirmed the restore). A note,
    // when given, stands above the buttons.
    bool ShowCardView(TCardViewMode mode, const TCardList &cards, const QString &mcardAdd,
                      const QString &mcardDel, const QString &note = {});

    // The safety backup taken before the device's cards are wiped, as the
    // settings say; and the sentence that tells where it goes (empty when off).
    static TSafetyBackupPlan SafetyBackupPlan();
    static QString SafetyBackupNote();
    // Runs a wipe of the device's cards (clear, restore, the card editor's
    // download) as one device action with the bar; when it fails after the
    // safety backup was written, offers to put the saved cards back.
    using TCardWipe =
        std::function<void(ICmdExecutor &, TProgress &, const TSafetyBackupPlan &plan)>;
    void RunCardWipe(const TCardWipe &wipe, const char *successKey);

    // The workspace has just switched to this page.
    void PageShown();

    QTabWidget *AccessPager() const { return m_pager; }
    QWidget *AccessPager_Device() const { return m_devicePage; }
    TAccessFilePage *AccessPager_File() const { return m_filePage; }
    QPushButton *Btn_BackupAccess() const { return m_buttons[0]; }
    QPushButton *Btn_RestoreAccess() const { return m_buttons[1]; }
    QPushButton *Btn_SettingManangerCard() const { return m_buttons[2]; }
    QPushButton *Btn_AddAccess() const { return m_buttons[3]; }
    QPushButton *Btn_DeleteAccess() const { return m_buttons[4]; }
    QPushButton *Btn_ViewCard() const { return m_buttons[5]; }
    QPushButton *Btn_ClearCard() const { return m_buttons[6]; }

    // The open and save dialogs' request for card files (*.acd).
    static FileRequest AccessFileRequest();
    // The link check and the support check (0xC0) as one device action;
    // false after its error box.
    bool CheckAccessSupport();
    // The whole card memory with the bar; nothing after an error box or when
    // the device does not support access control.
    std::optional<TCardList> ReadDeviceCards(QString &mcardAdd, QString &mcardDel);

private:
    QWidget *buildDevicePage();
    void showDeviceCards(TCardViewMode mode);
    void OfferSafetyRestore(const QString &failure, const QString &backupFile);
    // Leaving the card list editor asks to save its changes first; returns
    // false (and the sub-page stays) when the user cancels.
    bool AccessPagerChanging(int from, int to);
    void AccessPagerChange(int index);

    TDefDeviceWorkFrame *m_frame;
    QTabWidget *m_pager = nullptr;
    QWidget *m_devicePage = nullptr;
    TAccessFilePage *m_filePage = nullptr;
    int m_shownSubPage = SubPageDevice;
    QPushButton *m_buttons[7] = {};
    QLabel *m_notes[7] = {};
};
