/*
 * Polls the card reader for a dialog with a timer that runs on the interface thread. FormActivate
 * empties the reader once and starts the timer. Each tick stops the timer through a TScanPause,
 * polls once, and hands any card number to the dialog's callback. TScanPause stops the timer and
 * sets m_busy. Its destructor clears m_busy and restarts the timer unless KeepStopped was called,
 * so every tick and OK press resumes polling however it ends.
 */
#include "ui/cards/CardScanner.h"

#include "i18n/StringTable.h"
#include "operations/CardScan.h"
#include "ui/common/DeviceAction.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QTimer>

TCardScanner::TCardScanner(QObject *form, IDeviceLink *link, THandOver handOver)
    : QObject(form), m_link(link), m_handOver(std::move(handOver))
{
    setObjectName(QStringLiteral("CardScanner"));
    // Parented to the form, not to the scanner, so the dialog owns the timer.
    m_timer = new QTimer(form);
    m_timer->setObjectName(QStringLiteral("ScanTimer"));
    m_timer->setInterval(ScanTimerInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { ScanTimerTimer(); });
}

void TCardScanner::FormActivate()
{
    if (m_timer->isActive() || m_busy)
        return;
    // m_busy during the reset makes a tick or a repeated FormActivate that arrives meanwhile
    // return at once.
    m_busy = true;
    ResetScan();
    m_busy = false;
    m_timer->start();
}

void TCardScanner::ResetScan()
{
    RunDeviceAction(m_link, TLinkCheck::Quiet, [](ICmdExecutor &executor) {
        // The leading :: calls the free ResetScan, not this member.
        if (!::ResetScan(executor))
            throw KeyedError(QStringLiteral("APP_CommError"));
        return QString();
    });
}

void TCardScanner::ScanTimerTimer()
{
    // m_busy is also set for the length of an OK press, so a tick that slips in then does nothing.
    if (m_busy || !m_link || !m_link->DeviceLinked())
        return;
    ICmdExecutor *executor = m_link->CmdExecutor();
    if (!executor)
        return;
    // Off for the length of the poll, and on again however the tick ends.
    TScanPause pause(*this);
    RunUserAction([&] {
        // The window keeps painting while the poll waits; input is dropped.
        TPaintingExecutor painting(*executor);
        const std::optional<TScannedCard> card = PollScannedCard(painting);
        if (!card)
            return;
        // A failed reset is reported, but the card number is still handed over.
        if (!card->ResetOk)
            ShowError(LangText(QStringLiteral("APP_CommError")));
        m_handOver(card->CardNo);
    });
}

TScanPause::TScanPause(TCardScanner &scanner) : m_scanner(scanner)
{
    m_scanner.m_timer->stop();
    m_scanner.m_busy = true;
}

TScanPause::~TScanPause()
{
    m_scanner.m_busy = false;
    if (m_restart)
        m_scanner.m_timer->start();
}
