#pragma once
#include "model/CardList.h"
#include "ui/common/Captions.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class TAccessPage;
class TDataSetModel;
class TDefDeviceWorkFrame;
class TMySimpleADODataset;

// The File Operation sub-page of the Access Control page: the card list
// editor. A table of card numbers with their user codes that is typed,
// scanned from the door station's reader, opened from and saved to card
// files, extended with the cards of the device or of another file, filled
// with consecutive numbers, and finally written to the device in place of
// its cards.
//
// The table refuses a 1001st row (also while a file is loaded), a card
// number another row has, and a number that breaks the card-number rules;
// only the user's own posts and deletions count as unsaved changes, and the
// appends and the batch fill count when they added rows. A refused file
// leaves the rows and the current file as they were.
class TAccessFilePage : public QWidget {
    Q_OBJECT
public:
    TAccessFilePage(TDefDeviceWorkFrame *frame, TAccessPage *access);
    ~TAccessFilePage() override;

    void ApplyLanguage();

    // An empty, unnamed table; the change flag is left to the caller.
    void ResetAccessFile();
    // When the list has unsaved changes: Yes saves it, No goes on, Cancel
    // (and a save whose file dialog is cancelled) ends the caller's action
    // with SilentAbort.
    void QuerySaveAccessFile();
    // The rows in table order as a card list (a pending row is posted first).
    TCardList TableToCardList();
    void SaveAccessFile(const QString &fileName);

    // 0xC9; "Communication error!" and false when it fails.
    bool ResetCardScan();
    // The sub-page has just become visible: a card scanned meanwhile is
    // dropped from the reader's buffer (while scanning and linked).
    void SubPageShown();
    // Whether the workspace shows this sub-page.
    bool SubPageVisible() const;

    // Button handlers; each is one user action.
    void Btn_NewAccessFileClick();
    void Btn_OpenAccessFileClick();
    void Btn_SaveAccessFileClick();
    void Btn_SaveAsAccessFileClick();
    void Btn_ImportfromdeviceClick();
    void Btn_ImportfromFileClick();
    void Btn_DownloadFileClick();
    void Btn_BatchAddCardClick();
    // The list from a CSV file (UserCode,CardNo,Owner) in place of the
    // table's rows, after the save question; every line is checked first and
    // a bad file changes nothing. The imported list is unnamed and changed.
    void Btn_ImportCsvClick();
    // The table's rows as a CSV file; the list's own file is not affected.
    void Btn_ExportCsvClick();
    void Btn_AccessFileAddClick();
    void Btn_AccessFileDeleteClick();
    void Btn_ClearFileCardClick();
    // Enter in the quick input field: the card number is checked and added.
    void QuickScanInput();
    void Chk_ScanFromDeviceClick();
    void ScanTimerTimer();

    bool AccessFileChange() const { return FAccessFileChange; }
    const QString &CurrAccessFile() const { return FCurrAccessFile; }

    TMySimpleADODataset *Query_Access() const { return m_table; }
    QTableView *Grid_Access() const { return m_grid; }
    TDataSetModel *Source_Access() const { return m_model; }
    QLabel *Label_CurrentAccessFile() const { return m_currentFile; }
    QLabel *Label_CardCount() const { return m_cardCount; }
    QComboBox *CB_QuickUserCode() const { return m_quickUserCode; }
    QLineEdit *Edit_QuickCardNo() const { return m_quickCardNo; }
    QCheckBox *Chk_ScanFromDevice() const { return m_scan; }
    QTimer *ScanTimer() const { return m_scanTimer; }
    QPushButton *Button(const char *objectName) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildFileRow();
    QWidget *buildCardList();
    QLayout *buildQuickInput(QWidget *parent);
    QPushButton *addButton(QWidget *parent, const char *name, const char *design,
                           void (TAccessFilePage::*click)());
    void buildTable();
    void bindTableEvents();
    void connectGrid();
    bool gridKey(int key, Qt::KeyboardModifiers modifiers);

    // Table events.
    void Query_AccessBeforeInsert();
    void Query_AccessCardNoChange();
    void Query_AccessBeforePost();
    void checkCardNo(const QString &cardNo);
    void focusCardNoCell();
    void showCount();
    void followGridRow();

    // Appends the cards not yet in the table, in order, until it holds 1000
    // rows; returns how many were added.
    int mergeCards(const TCardList &cards);
    // Adds one row without the row checks (bulk loads).
    void appendRow(const QString &cardNo, const QString &userCode, const QString &owner);
    // After an append or batch fill: the change flag, the count and the box.
    void finishAppend(int added);
    // Ends the action (TextError naming the card) when a card of a file does
    // not fit the table's columns; checked before any row changes.
    void checkFitsTable(const TCardList &cards) const;
    bool saveWithDialog();
    // The table holds the cards (checked to fit) in their order, without the
    // row checks; a 1001st card ends the loading with the rows so far.
    void replaceRows(const TCardList &cards, const QString &fileLabel);
    // Posts the row being typed; drops an untouched new row.
    void finishTyping();
    void setCurrentFileLabel(const QString &text);

    TDefDeviceWorkFrame *m_frame;
    TAccessPage *m_access;
    TCaptionKeys m_captions;

    QString FCurrAccessFile;
    bool FLoadingAccess = false;
    QString FSaveCardNo;
    bool FAccessFileChange = false;

    TMySimpleADODataset *m_table = nullptr;
    TDataSetModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QGroupBox *m_cardList = nullptr;
    QLabel *m_currentFile = nullptr;
    QLabel *m_cardCount = nullptr;
    QComboBox *m_quickUserCode = nullptr;
    QLineEdit *m_quickCardNo = nullptr;
    QCheckBox *m_scan = nullptr;
    QTimer *m_scanTimer = nullptr;
    QList<QPushButton *> m_buttons;
};
