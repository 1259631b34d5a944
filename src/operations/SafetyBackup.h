#pragma once
// The safety backup taken before the door station's cards are wiped: the
// whole card memory read and written as a normal card file, named after the
// door station's serial number and the time, in a folder the caller chooses,
// where the newest backups of each door station are kept.
#include "buslink/CmdExecutor.h"
#include "operations/CancelFlag.h"
#include "operations/Progress.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

constexpr int SafetyBackupsKept = 20;

// How the destructive card sequences take their safety backup.
struct TSafetyBackupPlan {
    bool Enabled = true; // off: no backup and no extra read
    QString Folder;      // created when missing
    // The door station's serial number as the workspace knows it; empty: it
    // is read from the door station (0x31) first.
    QString Serial;
    // The clock of the file name; empty: the current local time.
    std::function<QDateTime()> Now;
    int Keep = SafetyBackupsKept;
};

// The serial number as it may stand in a file name: letters and digits stay;
// anything else makes it "<letters and digits, others as _>_<8 hex digits of
// a hash of the serial>", so that two serials never share a name. At most 40
// characters before the hash; an empty serial is "unknown".
QString SafeSerialForFileName(const QString &serial);

// "KSV50-<safe serial>-yyyyMMdd-HHmmss.acd".
QString SafetyBackupFileName(const QString &serial, const QDateTime &when);

// The backups of one door station in the folder, oldest first (by the time in
// their names). Files of other door stations and other files are not listed.
QStringList SafetyBackupsOf(const QString &folder, const QString &serial);

// Deletes the oldest backups of that door station until `keep` remain. Other
// files are never touched. A file that cannot be deleted is left.
void PruneSafetyBackups(const QString &folder, const QString &serial, int keep);

// Reads the serial number when the plan has none, then the whole card memory
// (0xC0 and the 0xC1 pages, shown on the bar), writes it with the master cards
// to a new card file in the plan's folder and prunes older backups of that
// door station. Returns the file's full path. Any failure raises
// TSafetyBackupError; a stop request between pages raises TStoppedError.
QString WriteSafetyBackup(ICmdExecutor &executor, TProgress &progress,
                          const TSafetyBackupPlan &plan, const TCancelFlag *cancel = nullptr);

// The safety backup could not be made; nothing was wiped.
class TSafetyBackupError : public TAppError {
public:
    explicit TSafetyBackupError(std::exception_ptr cause) : m_cause(std::move(cause)) {}
    std::exception_ptr Cause() const { return m_cause; }
    QString CauseText() const;
    QString text() const override;
    const char *what() const noexcept override { return "safety backup failed"; }

private:
    std::exception_ptr m_cause;
};

// A failure after the safety backup was written, while or after the cards
// were wiped (the clear failed or went unanswered): the cause as it was, and
// the backup that holds the device's previous cards.
class TBackedUpError : public TAppError {
public:
    TBackedUpError(std::exception_ptr cause, QString backupFile)
        : m_cause(std::move(cause)), m_backupFile(std::move(backupFile))
    {
    }
    std::exception_ptr Cause() const { return m_cause; }
    const QString &BackupFile() const { return m_backupFile; }
    QString text() const override;
    const char *what() const noexcept override { return "failed after the safety backup"; }

private:
    std::exception_ptr m_cause;
    QString m_backupFile;
};

// The safety backup an error names (TBackedUpError, TCardsIncompleteError);
// empty when it names none. The window offers to restore from it.
QString SafetyBackupFileOf(const std::exception &error);
