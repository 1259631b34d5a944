#pragma once
#include "ui/common/BaseBoxForm.h"

class IDeviceLink;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;
class TCardScanner;

// The card input dialog: adds one user card directly to the door station.
// The number is typed or taken from the door station's reader (a card held to
// it while the dialog is open). OK checks the number, sends it with the chosen
// user code (0xC7) and closes; a refused number or a failed command keeps the
// dialog open. Enter presses no button: a card is only sent by OK itself.
class TAccessCardInputForm : public TBaseBoxForm {
    Q_OBJECT
public:
    // mcardAdd / mcardDel: the master cards of the workspace's device data
    // (the last upload or new-device check), which a user card must not equal.
    TAccessCardInputForm(QWidget *owner, IDeviceLink *link, const QString &mcardAdd,
                         const QString &mcardDel);

    void ApplyLanguage() override;

    QLineEdit *Edit_CardNo() const { return m_cardNo; }
    QComboBox *CB_UserCode() const { return m_userCode; }
    QTimer *ScanTimer() const;

    void FormActivate();
    void ScanTimerTimer();
    // Leaving the card number field: a text longer than 8 characters (blanks
    // around it removed) keeps its last 8.
    void Edit_CardNoExit();
    // Raises the message of the first rule the card number breaks.
    void ValidateCardNo() const;

protected:
    void Btn_OKClick() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool AddDeviceCard(const QString &cardNo, const QString &userCode);

    IDeviceLink *m_link;
    QString m_mcardAdd;
    QString m_mcardDel;
    QLabel *m_labelCardNo;
    QLabel *m_labelUserCode;
    QLineEdit *m_cardNo;
    QComboBox *m_userCode;
    TCardScanner *m_scanner;
};
