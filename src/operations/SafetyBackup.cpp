/*
 * Takes the safety backup of a door station's card memory and manages the files it leaves behind.
 * writeBackup checks the folder, resolves the serial, reads the card list and only then picks a
 * file name that no file in the folder has yet. File names come from SafeSerialForFileName and
 * SafetyBackupFileName. SafetyBackupsOf parses those names back with a matching pattern and orders
 * them by time and counter, and PruneSafetyBackups relies on that order. WriteSafetyBackup wraps
 * every std::exception failure except a stop in TSafetyBackupError, and SafetyBackupFileOf
 * recovers a backup path from the two error types that carry one.
 */
#include "operations/SafetyBackup.h"

#include "model/DeviceData.h"
#include "operations/CardOps.h"
#include "operations/CardsIncomplete.h"
#include "operations/UploadOps.h"
#include "util/Errors.h"
#include "util/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {
// Longest stretch of the cleaned serial kept before the hash suffix, so a long or unusual serial
// gives at most 40 + 1 + 8 characters.
constexpr int MaxSerialChars = 40;
// Every field has a fixed width, so comparing two stamps as strings gives their order in time;
// SafetyBackupsOf sorts on this.
const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss");

bool isNameSafe(QChar c)
{
    // Plain ASCII ranges only, so accented letters, other scripts, '-', '.' and spaces all count
    // as unsafe and become '_'.
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Backups of one door station: its prefix, the time and, for a second backup
// within the same second, a counter.
QRegularExpression backupPattern(const QString &serial)
{
    // Capture 1 is the stamp and capture 2 the optional counter of one to six digits. The serial
    // goes through the same cleaning as when the name was made, so a name only matches the serial
    // it was written for.
    return QRegularExpression(QStringLiteral("^KSV50-%1-(\\d{8}-\\d{6})(?:-(\\d{1,6}))?\\.acd$")
                                  .arg(QRegularExpression::escape(SafeSerialForFileName(serial))));
}

// A name no file has yet: two backups within one second must not replace
// each other, since the second may already hold a cleared memory.
QString unusedName(const QString &folder, const QString &serial, const QDateTime &when)
{
    const QDir dir(folder);
    const QString first = SafetyBackupFileName(serial, when);
    QString name = first;
    // Starts from the plain name and, while a file of that name exists, inserts "-2", "-3" and so
    // on before the four-character ".acd". For example, X.acd and X-2.acd both existing give
    // X-3.acd. The name is rebuilt from first on each pass, so counters never pile up.
    for (int n = 2; QFileInfo::exists(dir.filePath(name)); ++n) {
        name = first;
        name.insert(name.size() - 4, QStringLiteral("-%1").arg(n));
    }
    return dir.absoluteFilePath(name);
}

QString writeBackup(ICmdExecutor &executor, TProgress &progress, const TSafetyBackupPlan &plan,
                    const TCancelFlag *cancel)
{
    // Refused before any device traffic.
    if (plan.Folder.isEmpty())
        throw TextError(QStringLiteral("No folder is set for the safety backup."));
    // The folder first: a long read is never wasted on a folder that cannot be made.
    if (!QDir().mkpath(plan.Folder) || !QFileInfo(plan.Folder).isDir())
        throw TextError(
            FileErrorText(plan.Folder, QStringLiteral("The folder cannot be created.")));
    // A serial from the plan costs no extra command; otherwise the identity read comes before the
    // card read.
    QString serial = plan.Serial;
    if (serial.isEmpty()) {
        TDevice_KSV50 identity;
        ReadDeviceIdentity(executor, identity);
        serial = identity.Serial();
    }
    QString mcardAdd, mcardDel;
    const std::optional<TCardList> cards =
        ReadDeviceCardList(executor, progress, mcardAdd, mcardDel, cancel);
    // A card read that yields no list is reported with the APP_NotSupportAccess message, and no
    // file is written.
    if (!cards)
        throw KeyedError(QStringLiteral("APP_NotSupportAccess"));
    // The injected clock lets callers fix the stamp; the time is taken after the long read, so it
    // is the time of writing.
    const QDateTime when = plan.Now ? plan.Now() : QDateTime::currentDateTime();
    const QString fileName = unusedName(plan.Folder, serial, when);
    TDevice_KSV50::SaveCardList(*cards, mcardAdd, mcardDel, fileName);
    // Pruning runs only after the new file is written, so the new file counts toward Keep and a
    // failed write prunes nothing.
    PruneSafetyBackups(plan.Folder, serial, plan.Keep);
    return fileName;
}
} // namespace

QString SafeSerialForFileName(const QString &serial)
{
    // An empty serial still gives a usable name part.
    if (serial.isEmpty())
        return QStringLiteral("unknown");
    QString safe;
    for (QChar c : serial)
        safe += isNameSafe(c) ? c : QChar(u'_');
    // A serial that is already all letters and digits and short enough is used unchanged. '_' is
    // replaced by itself, so it also survives unchanged.
    if (safe == serial && safe.size() <= MaxSerialChars)
        return safe;
    // Replaced or cut serials get a hash of the original text, so "A-1" and "A.1", both "A_1"
    // after cleaning, get different suffixes.
    const QByteArray hash = QCryptographicHash::hash(serial.toUtf8(), QCryptographicHash::Sha1);
    return safe.left(MaxSerialChars) + u'_' + QString::fromLatin1(hash.toHex().left(8));
}

QString SafetyBackupFileName(const QString &serial, const QDateTime &when)
{
    return QStringLiteral("KSV50-%1-%2.acd")
        .arg(SafeSerialForFileName(serial), when.toString(StampFormat));
}

QStringList SafetyBackupsOf(const QString &folder, const QString &serial)
{
    // Counter is 1 for a name without one, so the plain name sorts before its "-2" sibling.
    struct Found {
        QString stamp;
        int counter;
        QString name;
    };
    const QRegularExpression pattern = backupPattern(serial);
    QList<Found> found;
    const QDir dir(folder);
    // Hidden files are included, so a backup whose name makes it hidden is still listed and
    // pruned.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (m.hasMatch())
            found.append(
                {m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), name});
    }
    // Stamps are compared as strings, which is chronological here, and counters are compared as
    // numbers, so "-10" comes after "-9".
    std::sort(found.begin(), found.end(), [](const Found &a, const Found &b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.counter < b.counter;
    });
    QStringList files;
    for (const Found &f : found)
        files << dir.absoluteFilePath(f.name);
    return files;
}

void PruneSafetyBackups(const QString &folder, const QString &serial, int keep)
{
    const QStringList backups = SafetyBackupsOf(folder, serial);
    // A keep below 1 acts as 1, so the newest backup is always left. Example: 23 backups and keep
    // 20 remove indices 0 to 2. A failed remove is ignored and that file simply stays.
    for (qsizetype i = 0; i + std::max(keep, 1) < backups.size(); ++i)
        QFile::remove(backups.at(i));
}

QString WriteSafetyBackup(ICmdExecutor &executor, TProgress &progress,
                          const TSafetyBackupPlan &plan, const TCancelFlag *cancel)
{
    try {
        return writeBackup(executor, progress, plan, cancel);
    } catch (const TStoppedError &) {
        throw;
    } catch (const std::exception &) {
        // The original exception is kept for CauseText; exceptions not derived from std::exception
        // pass through unwrapped.
        throw TSafetyBackupError(std::current_exception());
    }
}

QString TSafetyBackupError::CauseText() const
{
    return ErrorText(m_cause);
}

QString TSafetyBackupError::text() const
{
    return QStringLiteral("The safety backup of the device's cards could not be made, so they "
                          "were not cleared:\n") +
           CauseText();
}

QString TBackedUpError::text() const
{
    // The path is shown with the platform's separators so the user can find the file.
    return ErrorText(m_cause) +
           QStringLiteral("\nThe device's previous cards were saved to %1 and can be restored "
                          "from there.")
               .arg(QDir::toNativeSeparators(m_backupFile));
}

QString SafetyBackupFileOf(const std::exception &error)
{
    // Only these two error types carry a backup path; any other error gives an empty string.
    if (const auto *e = dynamic_cast<const TBackedUpError *>(&error))
        return e->BackupFile();
    if (const auto *e = dynamic_cast<const TCardsIncompleteError *>(&error))
        return e->BackupFile();
    return {};
}
