/*
 * Holds the cause and the counts of a card write that ended part way, and builds its multi-line
 * message on demand. Stopped tells a stop on request from a failure by the cause's type. text puts
 * the lines in this order: cause, written of total, unsure cards, backup file, restore advice.
 */
#include "operations/CardsIncomplete.h"

#include "operations/CancelFlag.h"

#include <QDir>

TCardsIncompleteError::TCardsIncompleteError(std::exception_ptr cause, int written, int total,
                                             int unsure)
    : m_cause(std::move(cause)), m_written(written), m_total(total), m_unsure(unsure)
{
}

bool TCardsIncompleteError::Stopped() const
{
    try {
        // Rethrows the stored cause so the catch clauses can test its dynamic type; any other type
        // counts as a failure.
        std::rethrow_exception(m_cause);
    } catch (const TStoppedError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString TCardsIncompleteError::CauseText() const
{
    return ErrorText(m_cause);
}

QString TCardsIncompleteError::text() const
{
    QStringList lines{CauseText()};
    // With written 30 and total 100 this reads "only 30 of the 100 cards were written again."
    lines << QStringLiteral("The device's cards are now incomplete: its cards were cleared and "
                            "only %1 of the %2 cards were written again.")
                 .arg(m_written)
                 .arg(m_total);
    // The unsure line appears only for a positive count.
    if (m_unsure > 0)
        lines << QStringLiteral("The %1 cards of the last command may have been written too: "
                                "it went out but its answer never came.")
                     .arg(m_unsure);
    // The backup line is left out until SetBackupFile gave a name.
    if (!m_backupFile.isEmpty())
        lines << QStringLiteral("Its previous cards were saved to %1.")
                     .arg(QDir::toNativeSeparators(m_backupFile));
    // Names the source file when one was set, else refers to the card file in general.
    lines << (m_sourceFile.isEmpty()
                  ? QStringLiteral("The cards can be restored from the card file again.")
                  : QStringLiteral("The cards can be restored from %1 again.")
                        .arg(QDir::toNativeSeparators(m_sourceFile)));
    return lines.join(u'\n');
}
