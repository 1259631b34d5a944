#pragma once
#include "model/CardList.h"
#include "ui/common/BaseBoxForm.h"

class ICmdExecutor;
class IDeviceLink;
class QLabel;
class QTableView;
class TDataSetModel;
class TMySimpleADODataset;

// How the card view is used: to view the cards read from the device, to pick
// cards and delete them from the device, or to show the cards of a backup
// file before they replace the device's cards (OK confirms the restore).
enum class TCardViewMode { View, Delete, Download };

// The card view dialog: a card list with the two master cards. In the Delete
// mode the user ticks cards (each tick is stored at once) and deletes them
// from the device, one 0xC3 per card from the bottom of the table up; while
// no door station is linked the rows are removed without sending anything.
// The opener's card list is never changed.
class TCardViewForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TCardViewForm(QWidget *owner, IDeviceLink *link);
    ~TCardViewForm() override;

    void ApplyLanguage() override;

    // Shows the list (one row per card, in list order, none selected) and its
    // count; the count stays as shown while cards are deleted.
    void SetCardList(const TCardList &cards);
    const TCardList &CardList() const { return FCardList; }
    // Whether the dialog offers selection and deletion: without it the
    // Selected column and the Delete, Select All and Unselect All buttons are
    // hidden.
    void SetDeleted(bool deleted);
    bool Deleted() const { return FDeleted; }
    // The master cards shown above the list.
    void SetMasterCards(const QString &mcardAdd, const QString &mcardDel);
    // Deleted and the buttons for a mode: View and Delete show OK captioned
    // "Close" in Cancel's place with Cancel hidden; Download keeps OK and
    // Cancel and ends with OK when the user confirms the restore.
    void SetMode(TCardViewMode mode);
    // A sentence under the list (e.g. where the device's cards are saved
    // before a restore); hidden when empty.
    void SetNote(const QString &note);
    QLabel *Label_CardViewNote() const { return m_note; }

    TMySimpleADODataset *Query_Access() const { return m_table; }
    QTableView *Grid_Access() const { return m_grid; }
    QLabel *Label_MCardAdd() const { return m_mcardAdd; }
    QLabel *Label_MCardDel() const { return m_mcardDel; }
    QLabel *Label_CardCount() const { return m_cardCount; }
    QPushButton *Btn_Delete() const { return m_btnDelete; }
    QPushButton *Btn_SelAll() const { return m_btnSelAll; }
    QPushButton *Btn_UnSelAll() const { return m_btnUnSelAll; }

    void Btn_SelAllClick() { SelectAll(true); }
    void Btn_UnSelAllClick() { SelectAll(false); }
    void Btn_DeleteClick();

protected:
    void Btn_OKClick() override;
    void showEvent(QShowEvent *event) override;

private:
    void BuildTable();
    QLayout *BuildMasterCards();
    QLayout *BuildButtonRow();
    void SelectAll(bool selected);
    // Deletes the selected rows bottom-up; true when a row was deleted.
    bool DeleteSelectedRows(ICmdExecutor *executor);
    void DeleteCardFromDevice(ICmdExecutor *executor, const QString &cardNo);

    IDeviceLink *m_link;
    TCardList FCardList;
    bool FDeleted = true;
    bool m_okIsClose = false;
    TMySimpleADODataset *m_table = nullptr;
    TDataSetModel *m_model = nullptr;
    QTableView *m_grid;
    QLabel *m_labelMasterAdd;
    QLabel *m_labelMasterDel;
    QLabel *m_note = nullptr;
    QLabel *m_mcardAdd;
    QLabel *m_mcardDel;
    QLabel *m_labelTotal;
    QLabel *m_cardCount;
    QPushButton *m_btnDelete;
    QPushButton *m_btnSelAll;
    QPushButton *m_btnUnSelAll;
};
