// Scanning into the card list editor: while "Scan From Device" is ticked the
// door station's reader is polled, but a card is taken only while the File
// Operation sub-page is shown; entering the sub-page empties the reader's
// buffer, so a card held to it meanwhile is never taken.
#include "ui/workspace/AccessFilePage.h"

#include "i18n/StringTable.h"
#include "operations/CardScan.h"
#include "ui/common/DeviceAction.h"
#include "ui/common/OperationGuard.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DialogSeam.h"
#include "util/Errors.h"
#include "util/UserAction.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

namespace {
bool deviceLinked(IDeviceLink *link)
{
    return link && link->DeviceLinked();
}
} // namespace

bool TAccessFilePage::SubPageVisible() const
{
    return m_frame->WorkPage()->currentIndex() == PageAccess &&
           m_access->AccessPager()->currentIndex() == TAccessPage::SubPageFile;
}

bool TAccessFilePage::ResetCardScan()
{
    bool reset = false;
    RunDeviceAction(m_frame->Link(), TLinkCheck::None, [&reset](ICmdExecutor &executor) {
        if (!ResetScan(executor))
            throw KeyedError(QStringLiteral("APP_CommError"));
        reset = true;
        return QString();
    });
    return reset;
}

void TAccessFilePage::Chk_ScanFromDeviceClick()
{
    if (!deviceLinked(m_frame->Link())) {
        m_scan->setChecked(false);
        return;
    }
    if (!m_scan->isChecked()) {
        m_scanTimer->stop();
        return;
    }
    if (ResetCardScan())
        m_scanTimer->start();
    else
        m_scan->setChecked(false);
}

// A buffer that could not be emptied might still hold a card scanned while
// the sub-page was hidden: scanning stops until the box is ticked again.
void TAccessFilePage::SubPageShown()
{
    if (!m_scan->isChecked() || !deviceLinked(m_frame->Link()) || !SubPageVisible())
        return;
    if (!ResetCardScan()) {
        m_scanTimer->stop();
        m_scan->setChecked(false);
    }
}

void TAccessFilePage::ScanTimerTimer()
{
    IDeviceLink *link = m_frame->Link();
    if (TOperationScope::Busy() || !deviceLinked(link) || !SubPageVisible())
        return;
    // Not while a question or file dialog of the editor waits for an answer:
    // the table must not change under it.
    if (QApplication::activeModalWidget())
        return;
    ICmdExecutor *executor = link->CmdExecutor();
    if (!executor)
        return;
    // Off for the length of the poll and the card's handling.
    m_scanTimer->stop();
    const auto restart = qScopeGuard([this] {
        if (m_scan->isChecked())
            m_scanTimer->start();
    });
    RunUserAction([&] {
        std::optional<TScannedCard> card;
        {
            // The window keeps painting while the poll waits; input is dropped.
            TPaintingExecutor painting(*executor);
            card = PollScannedCard(painting);
        }
        if (!card)
            return;
        if (!card->ResetOk)
            ShowError(LangText(QStringLiteral("APP_CommError")));
        m_quickCardNo->setText(card->CardNo);
        QuickScanInput();
    });
}
