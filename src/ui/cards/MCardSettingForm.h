#pragma once
#include "ui/common/BaseBoxForm.h"

class IDeviceLink;
class QLabel;
class QLineEdit;
class QTimer;
class TCardScanner;

// The master card dialog: shows and sets the door station's two master cards.
// The opener fills both fields with the device's current master cards. A card
// held to the reader fills the focused field (and moves on from "Card For
// Add" to "Card For Delete"). OK checks both numbers before anything is sent,
// then sets the card for adding (0xC5) and the card for deleting (0xC6).
// Enter presses no button.
class TMCardSettingForm : public TBaseBoxForm {
    Q_OBJECT
public:
    TMCardSettingForm(QWidget *owner, IDeviceLink *link);

    void ApplyLanguage() override;

    QLineEdit *Edit_CardAdd() const { return m_cardAdd; }
    QLineEdit *Edit_CardDel() const { return m_cardDel; }
    QTimer *ScanTimer() const;

    void FormActivate();
    void ScanTimerTimer();
    // Raises the message of the first rule the text breaks.
    static void ValidateCardNo(const QString &text);

protected:
    void Btn_OKClick() override;
    void showEvent(QShowEvent *event) override;

private:
    void HandOver(const QString &cardNo);

    IDeviceLink *m_link;
    QLabel *m_labelAdd;
    QLabel *m_labelDel;
    QLineEdit *m_cardAdd;
    QLineEdit *m_cardDel;
    TCardScanner *m_scanner;
};
