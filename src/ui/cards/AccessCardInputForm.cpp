/*
 * Builds a dialog with a card-number edit and a two-digit user-code list, and attaches a
 * TCardScanner that writes each scanned number into the edit. showEvent queues FormActivate, which
 * has the scanner empty the reader and start its timer. Leaving the edit trims its text to the
 * last eight characters. OK pauses scanning, checks the number against the rules and the two
 * master cards, and sends it through RunDeviceAction. Only on success does it keep the scanner
 * stopped, report and accept. Any thrown error leaves Btn_OKClick with the pause ended, so polling
 * resumes.
 */
#include "ui/cards/AccessCardInputForm.h"

#include "i18n/StringTable.h"
#include "operations/CardDialogOps.h"
#include "operations/CardRules.h"
#include "ui/cards/CardScanner.h"
#include "ui/common/DeviceAction.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// The list holds codes 0 through 32, 33 entries in all, and the selected text is what gets sent.
constexpr int kMaxUserCode = 32;
constexpr int kCardNoLength = 8;
} // namespace

TAccessCardInputForm::TAccessCardInputForm(QWidget *owner, IDeviceLink *link,
                                           const QString &mcardAdd, const QString &mcardDel)
    : TBaseBoxForm(owner), m_link(link), m_mcardAdd(mcardAdd), m_mcardDel(mcardDel)
{
    setObjectName(QStringLiteral("AccessCardInputForm"));
    RemoveDefaultButton();
    auto *grid = new QGridLayout(clientArea());
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);

    m_labelCardNo = new QLabel(clientArea());
    m_labelCardNo->setObjectName(QStringLiteral("Label_CardNo"));
    m_cardNo = new QLineEdit(clientArea());
    m_cardNo->setObjectName(QStringLiteral("Edit_CardNo"));
    m_cardNo->setMinimumWidth(160);
    // The filter lets the form see the edit's focus-out without subclassing QLineEdit.
    m_cardNo->installEventFilter(this);
    m_labelCardNo->setBuddy(m_cardNo);

    m_labelUserCode = new QLabel(clientArea());
    m_labelUserCode->setObjectName(QStringLiteral("Label_UserCode"));
    m_userCode = new QComboBox(clientArea());
    m_userCode->setObjectName(QStringLiteral("CB_UserCode"));
    for (int i = 0; i <= kMaxUserCode; ++i)
        m_userCode->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
    m_userCode->setCurrentIndex(0);
    m_labelUserCode->setBuddy(m_userCode);

    grid->addWidget(m_labelCardNo, 0, 0);
    grid->addWidget(m_cardNo, 0, 1);
    grid->addWidget(m_labelUserCode, 1, 0);
    grid->addWidget(m_userCode, 1, 1, Qt::AlignLeft);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);
    setTabOrder(m_cardNo, m_userCode);
    setTabOrder(m_userCode, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());
    m_cardNo->setFocus(); // the first field, not OK, has the focus when shown

    // The scanner and its timer are parented to this form and live as long as it does. Each
    // handed-over number replaces the typed text and puts the focus back in the field.
    m_scanner = new TCardScanner(this, link, [this](const QString &cardNo) {
        m_cardNo->setText(cardNo);
        m_cardNo->setFocus();
    });
    setDesignClientSize(QSize(300, 110));
}

QTimer *TAccessCardInputForm::ScanTimer() const
{
    return m_scanner->ScanTimer();
}

void TAccessCardInputForm::ApplyLanguage()
{
    TBaseBoxForm::ApplyLanguage();
    m_labelCardNo->setText(LangText(QStringLiteral("Label_CardNo")));
    m_labelUserCode->setText(LangText(QStringLiteral("Label_UserCode")));
    // Screen readers announce each field by its caption.
    for (QLabel *label : {m_labelCardNo, m_labelUserCode})
        label->buddy()->setAccessibleName(label->text());
    setWindowTitle(LangText(QStringLiteral("Title_InputCard")));
}

void TAccessCardInputForm::showEvent(QShowEvent *event)
{
    TBaseBoxForm::showEvent(event);
    // Once the window stands: the reset may wait for the device.
    QMetaObject::invokeMethod(this, &TAccessCardInputForm::FormActivate, Qt::QueuedConnection);
}

void TAccessCardInputForm::FormActivate()
{
    // The queued call can run after the dialog has been hidden again; then the scanner is not
    // started.
    if (isVisible())
        m_scanner->FormActivate();
}

void TAccessCardInputForm::ScanTimerTimer()
{
    m_scanner->ScanTimerTimer();
}

bool TAccessCardInputForm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the field for another control; not the window losing activation.
    if (watched == m_cardNo && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Losing focus to window deactivation or a popup leaves the text alone; only moving to
        // another control trims it.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit_CardNoExit();
    }
    return TBaseBoxForm::eventFilter(watched, event);
}

void TAccessCardInputForm::Edit_CardNoExit()
{
    const QString text = m_cardNo->text().trimmed();
    // Example: "1234567890" becomes "34567890". Shorter text is not written back, so its
    // surrounding blanks stay in the edit; validation and sending trim on their own.
    if (text.size() > kCardNoLength)
        m_cardNo->setText(text.right(kCardNoLength));
}

void TAccessCardInputForm::ValidateCardNo() const
{
    // An empty key means the number broke none of the rules.
    const QString key = EntryCardNoErrorKey(m_cardNo->text().trimmed(), m_mcardAdd, m_mcardDel);
    if (!key.isEmpty())
        throw KeyedError(key);
}

bool TAccessCardInputForm::AddDeviceCard(const QString &cardNo, const QString &userCode)
{
    // Checked before any device action, so without a link or executor nothing is sent and the
    // error leaves Btn_OKClick.
    if (!m_link || !m_link->CmdExecutor())
        throw KeyedError(QStringLiteral("APP_DeviceOnlineError"));
    return RunDeviceAction(m_link, TLinkCheck::None, [&](ICmdExecutor &executor) {
        SendDeviceCard(executor, cardNo, userCode);
        return QString();
    });
}

void TAccessCardInputForm::Btn_OKClick()
{
    // Pausing first means no poll tick runs during validation or sending. A throw from
    // ValidateCardNo or AddDeviceCard unwinds the pause and restarts the timer.
    TScanPause pause(*m_scanner);
    ValidateCardNo();
    // A failure has shown its box; the dialog stays open and polls again.
    if (!AddDeviceCard(m_cardNo->text().trimmed(), m_userCode->currentText()))
        return;
    // Reached only after the card was sent, so the timer stays off as the dialog closes.
    pause.KeepStopped();
    ShowInfo(LangText(QStringLiteral("APP_CardAddToDevice")));
    accept();
}
