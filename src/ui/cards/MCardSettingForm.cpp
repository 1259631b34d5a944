/*
 * Builds the master card dialog's two card fields on the base OK/Cancel dialog and attaches a card
 * scanner whose reads go to HandOver. Showing the window queues FormActivate, which starts the
 * scanner, and each scan timer tick is passed on to the scanner. OK pauses scanning, trims and
 * checks both numbers, then sends the add card and the delete card through RunDeviceAction. The
 * dialog closes only when both commands ran without an error.
 */
#include "ui/cards/MCardSettingForm.h"

#include "i18n/StringTable.h"
#include "operations/CardDialogOps.h"
#include "operations/CardRules.h"
#include "ui/cards/CardScanner.h"
#include "ui/common/DeviceAction.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

TMCardSettingForm::TMCardSettingForm(QWidget *owner, IDeviceLink *link)
    : TBaseBoxForm(owner), m_link(link)
{
    setObjectName(QStringLiteral("MCardSettingForm"));
    RemoveDefaultButton();
    auto *grid = new QGridLayout(clientArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    m_labelAdd = new QLabel(clientArea());
    m_labelAdd->setObjectName(QStringLiteral("Label_MCardAdd"));
    m_cardAdd = new QLineEdit(clientArea());
    m_cardAdd->setObjectName(QStringLiteral("Edit_CardAdd"));
    m_cardAdd->setMinimumWidth(160);
    m_labelAdd->setBuddy(m_cardAdd);
    m_labelDel = new QLabel(clientArea());
    m_labelDel->setObjectName(QStringLiteral("Label_MCardDelete"));
    m_cardDel = new QLineEdit(clientArea());
    m_cardDel->setObjectName(QStringLiteral("Edit_CardDel"));
    m_labelDel->setBuddy(m_cardDel);

    grid->addWidget(m_labelAdd, 0, 0);
    grid->addWidget(m_cardAdd, 0, 1);
    grid->addWidget(m_labelDel, 1, 0);
    grid->addWidget(m_cardDel, 1, 1);
    // Row 2 and column 1 take all spare space, so the two rows stay at the top and the fields
    // widen with the window.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    // Tab runs through the add field, the delete field, OK and then Cancel.
    setTabOrder(m_cardAdd, m_cardDel);
    setTabOrder(m_cardDel, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());
    m_cardAdd->setFocus(); // the first field, not OK, has the focus when shown

    // Each card the scanner reads is passed to HandOver, so the field holding the focus decides
    // where the number lands.
    m_scanner = new TCardScanner(this, link, [this](const QString &cardNo) { HandOver(cardNo); });
    // Replaces the 396 by 225 design size set by the base constructor; the panel's minimum becomes
    // 300 by 110.
    setDesignClientSize(QSize(300, 110));
}

QTimer *TMCardSettingForm::ScanTimer() const
{
    return m_scanner->ScanTimer();
}

void TMCardSettingForm::ApplyLanguage()
{
    // The base runs first so the OK and Cancel texts are refreshed as well.
    TBaseBoxForm::ApplyLanguage();
    m_labelAdd->setText(LangText(QStringLiteral("Label_MCardAdd")));
    m_labelDel->setText(LangText(QStringLiteral("Label_MCardDelete")));
    // Screen readers announce each field by its caption.
    for (QLabel *label : {m_labelAdd, m_labelDel})
        label->buddy()->setAccessibleName(label->text());
    setWindowTitle(LangText(QStringLiteral("Title_MCardSetting")));
}

void TMCardSettingForm::showEvent(QShowEvent *event)
{
    TBaseBoxForm::showEvent(event);
    // Once the window stands: the reset may wait for the device.
    QMetaObject::invokeMethod(this, &TMCardSettingForm::FormActivate, Qt::QueuedConnection);
}

void TMCardSettingForm::FormActivate()
{
    // The queued call can arrive after the window was hidden again; the scanner is then not
    // started.
    if (isVisible())
        m_scanner->FormActivate();
}

void TMCardSettingForm::ScanTimerTimer()
{
    m_scanner->ScanTimerTimer();
}

// The field that has the focus takes the card; with neither focused the card
// is dropped (the reader's buffer has been emptied already).
void TMCardSettingForm::HandOver(const QString &cardNo)
{
    // focusWidget is the child of this window that last took the focus, so a card is routed
    // correctly even while the window itself is inactive.
    QWidget *focused = focusWidget();
    if (focused == m_cardAdd) {
        m_cardAdd->setText(cardNo);
        m_cardDel->setFocus();
    } else if (focused == m_cardDel) {
        // The delete field keeps the focus, so a further card overwrites it.
        m_cardDel->setText(cardNo);
    }
}

void TMCardSettingForm::ValidateCardNo(const QString &text)
{
    // An empty key means the trimmed text breaks no rule; any other key becomes the thrown error,
    // which ends Btn_OKClick before anything is sent.
    const QString key = EntryCardNoErrorKey(text.trimmed());
    if (!key.isEmpty())
        throw KeyedError(key);
}

void TMCardSettingForm::Btn_OKClick()
{
    // Holds the scanner paused for the whole click; KeepStopped is called only after both commands
    // succeeded.
    TScanPause pause(*m_scanner);
    const QString add = m_cardAdd->text().trimmed();
    const QString del = m_cardDel->text().trimmed();
    // Both numbers are checked before the link, so a bad number is reported even with no device.
    ValidateCardNo(add);
    ValidateCardNo(del);
    // Errors thrown here leave through the RunUserAction wrapper that the base places around
    // Btn_OKClick.
    if (!m_link || !m_link->CmdExecutor())
        throw KeyedError(QStringLiteral("APP_DeviceOnlineError"));
    // When the first command succeeds and the second fails, the master card
    // for adding stays changed in the device.
    const bool done = RunDeviceAction(m_link, TLinkCheck::None, [&](ICmdExecutor &executor) {
        // The add card is sent before the delete card; with TLinkCheck::None, RunDeviceAction only
        // requires an executor, which the test above has already found.
        SendMasterCardAdd(executor, add);
        SendMasterCardDel(executor, del);
        // An empty text makes RunDeviceAction show no box; the success message is shown below
        // instead.
        return QString();
    });
    // False when another operation is running or a command threw (its error is already shown); the
    // dialog then stays open with both fields as typed.
    if (!done)
        return;
    pause.KeepStopped();
    ShowInfo(LangText(QStringLiteral("APP_ManageCardAddSucc")));
    // Closes the dialog with the Accepted result.
    accept();
}
