#pragma once
#include "ui/common/BaseBoxForm.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class TMySimpleADODataset;

// The batch card input dialog: asks for a first card number and a count, from
// which the card list editor generates consecutive cards. OK closes only when
// the number obeys the card-number rules and the count fits beside the cards
// already in the editor's table (at most 1000 in all). Enter presses no
// button.
class TBatchCardInputForm : public TBaseBoxForm {
    Q_OBJECT
public:
    explicit TBatchCardInputForm(QWidget *owner);

    void ApplyLanguage() override;

    // The card table of the card list editor (not owned); the dialog reads
    // only its record count. Without one the table counts as empty.
    void SetMastData(const TMySimpleADODataset *table) { FMastData = table; }
    const TMySimpleADODataset *MastData() const { return FMastData; }

    QLineEdit *Edit_CardNo() const { return m_cardNo; }
    QSpinBox *Edit_CardCount() const { return m_cardCount; }
    // Valid after OK: the first card number (trimmed) and the count.
    QString CardNoStart() const;
    int CardCount() const;

    // Raises the message of the first rule the input breaks.
    void ValidateInput() const;

protected:
    void Btn_OKClick() override;

private:
    const TMySimpleADODataset *FMastData = nullptr;
    QLabel *m_labelCardNo;
    QLabel *m_labelCount;
    QLineEdit *m_cardNo;
    QSpinBox *m_cardCount;
};
