#pragma once
#include "util/Errors.h"

#include <exception>

// A card list write that ended after the device's cards were cleared, by a
// failure or on request: the device now holds only the cards written so far.
// The text gives the cause, says so in plain words with the numbers, and how
// to mend it.
class TCardsIncompleteError : public TAppError {
public:
    // cause: the error that ended the write (a TStoppedError when stopped on
    // request), kept whole so that its text follows the current language.
    // unsure: cards of a last command that went out but was never answered;
    // the device may hold them as well.
    TCardsIncompleteError(std::exception_ptr cause, int written, int total, int unsure = 0);

    std::exception_ptr Cause() const { return m_cause; }
    bool Stopped() const; // ended on request, not by a failure
    int Written() const { return m_written; }
    int Total() const { return m_total; }
    int Unsure() const { return m_unsure; }

    // The card file the cards came from, named in the advice to restore again.
    void SetSourceFile(const QString &fileName) { m_sourceFile = fileName; }
    // Where the device's previous cards were saved before they were cleared;
    // empty while there is no such copy.
    void SetBackupFile(const QString &fileName) { m_backupFile = fileName; }
    const QString &BackupFile() const { return m_backupFile; }

    QString CauseText() const;
    QString text() const override;
    const char *what() const noexcept override { return "card memory incomplete"; }

private:
    std::exception_ptr m_cause;
    int m_written = 0;
    int m_total = 0;
    int m_unsure = 0;
    QString m_sourceFile;
    QString m_backupFile;
};
