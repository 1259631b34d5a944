/*
 * Tests the safety backup that card operations write before wiping a door station's cards.
 * Restore, editor download and clear each run against a FakeExecutor holding 40 cards and both
 * master cards. The expected sequence has two 0xC0 commands, 0xC1 pages that read the cards into a
 * file named from the serial and a fixed time, and only then 0xC2. The tests check that order, the
 * file's content, and that a failed backup sends no 0xC2. They also check that a failure after the
 * backup names the file so RestoreCardsFromFile can return the cards, and cover pruning and name
 * sanitising. Every plan points at a backups folder in one temporary directory, which init empties
 * before each test.
 */
#include "FakeExecutor.h"
#include "model/DeviceData.h"
#include "operations/CardOps.h"
#include "operations/SafetyBackup.h"
#include "util/Errors.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;

// Fixed time returned by each plan's Now, so expected backup names can be written out literally.
const QDateTime Noon(QDate(2026, 12, 13), QTime(15, 30, 12));

// Flattens an error chain into one string. Each wrapper adds its prefix and recurses on its stored
// cause, until a KeyedError gives its key plus suffix or a TextError its text. A normal return
// gives an empty string.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const TSafetyBackupError &e) {
        return QStringLiteral("no backup: ") + errorOf([&] { std::rethrow_exception(e.Cause()); });
    } catch (const TBackedUpError &e) {
        return QStringLiteral("backed up: ") + errorOf([&] { std::rethrow_exception(e.Cause()); });
    } catch (const TCardsIncompleteError &e) {
        return QStringLiteral("incomplete %1/%2: ").arg(e.Written()).arg(e.Total()) +
               errorOf([&] { std::rethrow_exception(e.Cause()); });
    } catch (const KeyedError &e) {
        return e.key() + e.suffix();
    } catch (const TextError &e) {
        return e.text();
    }
    return {};
}

QString cardNo(int n)
{
    // Pads to eight digits, so 1000 becomes 00001000; this is the form a saved list holds, and
    // master card 2222 reads back as 00002222.
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// Cards numbered first, first+1 and so on, with two-digit user codes cycling from 00 to 32.
TCardList cardList(int count, int first = 1000)
{
    TCardList list;
    for (int i = 0; i < count; ++i)
        list.Add(TCardItem(cardNo(first + i), QStringLiteral("%1").arg(i % 33, 2, 10, QChar('0'))));
    return list;
}

// 40 cards 5000.. with user codes i % 33, and both master cards set.
void storeCards(SimState &state, int count = 40)
{
    // Slots are filled from index 0, so the first count slots are used and the rest keep their
    // state.
    for (int i = 0; i < count; ++i)
        state.cardSlots[i] = SimCardSlot{SimCardSlot::Used, uint32_t(5000 + i), i % 33};
    state.masterAdd = 11111111;
    state.masterDel = 2222;
}

// The cards as the device holds them, in slot order.
TCardList deviceCards(const SimState &state)
{
    TCardList list;
    for (const SimCardSlot &slot : state.cardSlots) {
        if (slot.use == SimCardSlot::Used)
            list.Add(TCardItem(cardNo(int(slot.card)),
                               QStringLiteral("%1").arg(slot.userCode, 2, 10, QChar('0'))));
    }
    return list;
}

// Builds an expected code list from the head codes followed by pages copies of c1; codes({0xC0,
// 0xC0}, 3) gives C0 C0 C1 C1 C1.
QList<quint8> codes(std::initializer_list<quint8> head, int pages, quint8 c1 = 0xC1)
{
    QList<quint8> list(head);
    for (int i = 0; i < pages; ++i)
        list << c1;
    return list;
}

enum Operation { Restore, EditorDownload, Clear };

// Restore and editor download both send 16 cards starting at 1000, while clear sends none. The
// returned backup path is empty when no backup was written, as planOff expects.
QString runOperation(int operation, FakeExecutor &fake, TProgress &progress,
                     const TSafetyBackupPlan &plan, const TCancelFlag *cancel = nullptr)
{
    switch (operation) {
    case Restore:
        return RestoreCardsWithBackup(fake, cardList(16), progress, plan, cancel);
    case EditorDownload:
        return DownloadCardsToDeviceWithBackup(fake, cardList(16), progress, plan, cancel);
    default:
        return ClearCardsWithBackup(fake, progress, plan, cancel);
    }
}

// Entry names in the folder, hidden ones included, sorted by name and without . and ..; a folder
// that does not exist gives an empty list.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name);
}

// Creates or truncates path with one byte, so it exists as a plain file. It is used for dummy
// backups and also to put a file where the backup folder should be.
void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

class TestSafetyBackup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The folder is not created here; planOff shows that an operation with the setting off leaves
    // it absent.
    QString folder() const { return m_dir.filePath("backups"); }
    // Enabled keeps its default, which every test except planOff needs to be on.
    TSafetyBackupPlan plan(const QString &serial = "1203000123") const
    {
        TSafetyBackupPlan p;
        p.Folder = folder();
        p.Serial = serial;
        p.Now = [] { return Noon; };
        return p;
    }

private slots:
    // Runs before each test and removes a plain file at the folder path, left by the
    // folder-is-a-file cases, and then the folder with its contents.
    void init()
    {
        QFile::remove(folder());
        QDir(folder()).removeRecursively();
    }

    // The backup is read and written after the checks and before 0xC2, and
    // holds exactly the device's cards and master cards.
    void backupBeforeTheWipe_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QList<quint8>>("expected");
        // The writes after the wipe are 0xC2 and two 0xC4 batches for the 16 cards;
        // failedWipeIsRecoverable shows that the first batch carries 15 cards.
        const QList<quint8> write{0xC2, 0xC4, 0xC4};
        QTest::newRow("restore") << int(Restore) << "1203000123" << codes({0xC0, 0xC0}, 3) + write;
        // An empty serial makes the operation ask the device with 0x31 between the two 0xC0
        // commands; the file still carries the simulator's serial.
        QTest::newRow("restore, serial read from the device")
            << int(Restore) << "" << codes({0xC0, 0x31, 0xC0}, 3) + write;
        QTest::newRow("editor download")
            << int(EditorDownload) << "1203000123" << codes({0xC0, 0xC0}, 3) + write;
        QTest::newRow("clear") << int(Clear) << "1203000123"
                               << codes({0xC0, 0xC0}, 3) + QList<quint8>{0xC2};
    }
    void backupBeforeTheWipe()
    {
        QFETCH(int, operation);
        QFETCH(QString, serial);
        QFETCH(QList<quint8>, expected);
        FakeExecutor fake;
        storeCards(fake.State);
        const TCardList before = deviceCards(fake.State);
        const QString expectedFile =
            QDir(folder()).absoluteFilePath("KSV50-1203000123-20261213-153012.acd");
        bool backupAtClear = false;
        // Records whether the backup file exists at the moment 0xC2 goes out, which shows it was
        // written before the wipe.
        fake.AfterCommand = [&](const TSentCmd &s) {
            if (s.Code == 0xC2)
                backupAtClear = QFileInfo::exists(expectedFile);
        };
        QList<TProgressReport> reports;
        TProgress progress([&](const TProgressReport &r) { reports.append(r); });
        const QString file = runOperation(operation, fake, progress, plan(serial));
        QCOMPARE(fake.Codes(), expected);
        QCOMPARE(file, expectedFile);
        QVERIFY(backupAtClear);
        QString add, del;
        const TCardList saved = TDevice_KSV50::LoadCardList(file, add, del);
        // The file must hold the device's 40 cards, not the 16 being sent.
        QCOMPARE(saved, before);
        QCOMPARE(add, QString("11111111"));
        QCOMPARE(del, QString("00002222"));
        QCOMPARE(filesIn(folder()), QStringList{QFileInfo(file).fileName()});
        // The read shows on the bar: one step per card.
        QCOMPARE(reports.first().Maximum, 40);
        int advances = 0;
        // Only reports on the 40-step bar are counted, so advances from other phases are not mixed
        // in.
        for (const TProgressReport &r : reports)
            advances += r.Maximum == 40 && r.Step == -1;
        QCOMPARE(advances, 40);
    }

    // Setting off: the sequences send what they send without a backup.
    void planOff_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QList<quint8>>("expected");
        QTest::newRow("restore") << int(Restore) << QList<quint8>{0xC0, 0xC2, 0xC4, 0xC4};
        QTest::newRow("editor download")
            << int(EditorDownload) << QList<quint8>{0xC0, 0xC2, 0xC4, 0xC4};
        QTest::newRow("clear") << int(Clear) << QList<quint8>{0xC0, 0xC2};
    }
    void planOff()
    {
        QFETCH(int, operation);
        QFETCH(QList<quint8>, expected);
        FakeExecutor fake;
        storeCards(fake.State);
        TSafetyBackupPlan off = plan();
        off.Enabled = false;
        TProgress progress;
        QCOMPARE(runOperation(operation, fake, progress, off), QString());
        QCOMPARE(fake.Codes(), expected);
        // With the setting off the backup folder is not even created.
        QVERIFY(!QFileInfo::exists(folder()));
    }

    // A failed backup stops the sequence before 0xC2; the device keeps its cards.
    void failedBackupWipesNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("sent");
        // sent is the number of commands recorded before the failure; with a file in the folder's
        // place only one goes out, before any page.
        QTest::newRow("folder is a file") << int(Restore) << "folder is a file"
                                          << "no backup: " << 1;
        // Five commands, two 0xC0 and three pages, so the write fails only after the whole read.
        QTest::newRow("write fails after the read")
            << int(Clear) << "folder replaced after the read"
            << "no backup: " << 5;
        // Index 3 is the second page, after the two 0xC0 commands and the first page, so four
        // commands are sent.
        QTest::newRow("a page fails") << int(Restore) << "second page times out"
                                      << "no backup: APP_UploadFail" << 4;
        QTest::newRow("serial unreadable") << int(Restore) << "0x31 times out"
                                           << "no backup: APP_UploadFail" << 2;
        QTest::newRow("editor download, no access support")
            << int(EditorDownload) << "no access support"
            << "no backup: APP_NotSupportAccess" << 2;
    }
    void failedBackupWipesNothing()
    {
        QFETCH(int, operation);
        QFETCH(QString, fault);
        QFETCH(QString, error);
        QFETCH(int, sent);
        FakeExecutor fake;
        storeCards(fake.State);
        TSafetyBackupPlan p = plan();
        if (fault == "folder is a file") {
            touch(folder());
        } else if (fault == "folder replaced after the read") {
            // After the third and last page, the folder is replaced by a file so that writing the
            // backup fails.
            fake.AfterCommand = [&](const TSentCmd &s) {
                if (s.Code == 0xC1 && fake.CountOf(0xC1) == 3) {
                    QDir(folder()).removeRecursively();
                    touch(folder());
                }
            };
        } else if (fault == "second page times out") {
            fake.FailAt[3] = Outcome::TimeOut;
        } else if (fault == "0x31 times out") {
            // Clearing the serial forces the 0x31 request, which is set to time out.
            p.Serial.clear();
            fake.FailCode[0x31] = Outcome::TimeOut;
        } else {
            fake.State.accessSupport = false;
        }
        const SimState before = fake.State;
        TProgress progress;
        const QString text = errorOf([&] { runOperation(operation, fake, progress, p); });
        QVERIFY2(text.startsWith(error), qPrintable(text));
        // For folder faults, the message must name the folder.
        if (fault.startsWith("folder"))
            QVERIFY2(text.contains(folder()), qPrintable(text));
        QCOMPARE(fake.Sent.size(), sent);
        QCOMPARE(fake.CountOf(0xC2), 0);
        QCOMPARE(deviceCards(fake.State), deviceCards(before));
        // Either the folder path is no longer a directory, or the folder is empty, so no partial
        // backup remains.
        QVERIFY(!QFileInfo(folder()).isDir() || filesIn(folder()).isEmpty());
    }

    // After the backup, a failed wipe names it, and a restore of that file
    // gives the device its cards back.
    void failedWipeIsRecoverable_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("failIndex"); // 0xC0, 0xC0, 3 pages, 0xC2, 0xC4...
        QTest::addColumn<QString>("error");
        // Index 7 is the second 0xC4, coming after C0, C0, three C1, C2 and the first C4, so 15 of
        // the 16 cards had been written.
        QTest::newRow("restore, second batch")
            << int(Restore) << 7 << "incomplete 15/16: APP_DownloadFail";
        // Index 5 is the 0xC2 itself.
        QTest::newRow("editor download, clear unanswered")
            << int(EditorDownload) << 5 << "backed up: APP_ClearAccessDataFail";
        QTest::newRow("clear unanswered")
            << int(Clear) << 5 << "backed up: APP_ClearAccessDataFail";
    }
    void failedWipeIsRecoverable()
    {
        QFETCH(int, operation);
        QFETCH(int, failIndex);
        QFETCH(QString, error);
        FakeExecutor fake;
        storeCards(fake.State);
        const TCardList before = deviceCards(fake.State);
        fake.FailAt[failIndex] = Outcome::TimeOut;
        TProgress progress;
        QString backup;
        QString text;
        try {
            runOperation(operation, fake, progress, plan());
            QFAIL("the failure was not reported");
        } catch (const std::exception &e) {
            // SafetyBackupFileOf takes the backup path from the thrown error; current_exception
            // keeps that error for flattening and for ErrorText.
            backup = SafetyBackupFileOf(e);
            const std::exception_ptr error = std::current_exception();
            text = errorOf([&] { std::rethrow_exception(error); });
            // The message names the backup.
            QVERIFY(ErrorText(error).contains(QDir::toNativeSeparators(backup)));
        }
        QVERIFY2(text.startsWith(error), qPrintable(text));
        QCOMPARE(QFileInfo(backup).fileName(), QString("KSV50-1203000123-20261213-153012.acd"));
        // The device after the failure (a timed-out clear did clear it).
        fake.FailAt.clear();
        fake.State.cardSlots.fill(SimCardSlot{});
        fake.State.cardSlots[0] = SimCardSlot{SimCardSlot::Used, 1000, 0};
        // The result must equal the backed-up list exactly, so the stray card 1000 must not
        // survive the restore.
        RestoreCardsFromFile(fake, backup, progress);
        QCOMPARE(deviceCards(fake.State), before);
        // The master add card comes back from the file as well.
        QCOMPARE(fake.State.masterAdd, 11111111u);
    }

    // A missing file is reported by name, and no command is sent.
    void restoreFromMissingFileSendsNothing()
    {
        FakeExecutor fake;
        storeCards(fake.State);
        TProgress progress;
        QVERIFY(errorOf([&] {
                    RestoreCardsFromFile(fake, m_dir.filePath("gone.acd"), progress);
                }).contains("gone.acd"));
        QVERIFY(fake.Sent.isEmpty());
    }

    // A stop request between the backup's pages changes nothing.
    void stopDuringTheBackup()
    {
        FakeExecutor fake;
        storeCards(fake.State);
        TCancelFlag flag;
        // The stop is requested after the first page, so the read must end before the second page
        // and before any write.
        fake.AfterCommand = [&](const TSentCmd &s) {
            if (s.Code == 0xC1)
                flag.Request();
        };
        TProgress progress;
        QVERIFY(errorOf([&] {
                    ClearCardsWithBackup(fake, progress, plan(), &flag);
                }).startsWith("Stopped on request before anything was changed"));
        QCOMPARE(fake.Codes(), (QList<quint8>{0xC0, 0xC0, 0xC1}));
        // No file is left for the interrupted read.
        QVERIFY(filesIn(folder()).isEmpty());
        QCOMPARE(fake.State.cardCount(), 40);
    }

    // The newest backups of the door station stay; other door stations' and
    // other files are never touched.
    void newestKept_data()
    {
        QTest::addColumn<int>("existing"); // backups of this door station before
        QTest::addColumn<int>("keep");
        // With keep 20 and 30 older files, the new backup and the newest 19 older ones remain;
        // with keep 3 and 5 older files, 2 of them remain.
        QTest::newRow("none before") << 0 << 20;
        QTest::newRow("19 before") << 19 << 20;
        QTest::newRow("20 before") << 20 << 20;
        QTest::newRow("30 before") << 30 << 20;
        QTest::newRow("keep 3") << 5 << 3;
    }
    void newestKept()
    {
        QFETCH(int, existing);
        QFETCH(int, keep);
        QDir().mkpath(folder());
        const QDir dir(folder());
        // Older backups, two in each minute (the second with a counter).
        QStringList older;
        for (int i = 0; i < existing; ++i) {
            // Older files are dated a day earlier and step one minute per pair, so older is oldest
            // first. Odd indices get '-2' before the extension, after the plain name of the same
            // minute.
            const QDateTime when = Noon.addDays(-1).addSecs((i / 2) * 60);
            QString name = SafetyBackupFileName("1203000123", when);
            if (i % 2)
                name.insert(name.size() - 4, "-2");
            older << dir.absoluteFilePath(name);
        }
        // Files are created newest first, so the expected order cannot follow from creation order.
        for (int i = existing - 1; i >= 0; --i)
            touch(older.at(i));
        // Files that must survive: another serial, a serial that is a prefix of this one, a name
        // without a time, a different extension and an unrelated file.
        const QStringList others{SafetyBackupFileName("1203000124", Noon.addDays(-3)),
                                 SafetyBackupFileName("120300012", Noon.addDays(-3)),
                                 "KSV50-1203000123-latest.acd",
                                 "KSV50-1203000123-20200101-000000.acd.bak", "notes.txt"};
        for (const QString &name : others)
            touch(dir.filePath(name));
        FakeExecutor fake;
        storeCards(fake.State);
        TSafetyBackupPlan p = plan();
        p.Keep = keep;
        TProgress progress;
        const QString file = WriteSafetyBackup(fake, progress, p);
        // Keeps the newest keep-1 older files; with 30 existing and keep 20, mid(11) leaves 19,
        // and the new file makes 20.
        QStringList expected = older.mid(std::max(0, existing + 1 - keep));
        expected << file;
        QCOMPARE(SafetyBackupsOf(folder(), "1203000123"), expected);
        for (const QString &name : others)
            QVERIFY2(dir.exists(name), qPrintable(name));
    }

    // Two backups within one second: the second gets a name of its own.
    void sameSecond()
    {
        FakeExecutor fake;
        storeCards(fake.State);
        TProgress progress;
        const QString first = WriteSafetyBackup(fake, progress, plan());
        // Empties the device so the two files can be told apart by card count.
        fake.State.cardSlots.fill(SimCardSlot{});
        const QString second = WriteSafetyBackup(fake, progress, plan());
        QCOMPARE(QFileInfo(second).fileName(), QString("KSV50-1203000123-20261213-153012-2.acd"));
        QString add, del;
        QCOMPARE(TDevice_KSV50::LoadCardList(first, add, del).Count(), 40);
        QCOMPARE(TDevice_KSV50::LoadCardList(second, add, del).Count(), 0);
        // The list is in name order, so the plain name comes before its '-2' sibling.
        QCOMPARE(SafetyBackupsOf(folder(), "1203000123"), (QStringList{first, second}));
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("pattern");
        // A serial that needs no change stays as it is, and an empty one becomes 'unknown'.
        // Otherwise each disallowed character becomes '_', the result is cut to 40 characters, and
        // '_' plus eight hex digits follows. For example, sixty 7s give forty 7s, '_' and the tag.
        QTest::newRow("digits") << "1203000123"
                                << "^KSV50-1203000123-20261213-153012\\.acd$";
        QTest::newRow("letters") << "AB12cd"
                                 << "^KSV50-AB12cd-20261213-153012\\.acd$";
        QTest::newRow("empty") << ""
                               << "^KSV50-unknown-20261213-153012\\.acd$";
        QTest::newRow("path") << "../../etc/x"
                              << "^KSV50-_+etc_x_[0-9a-f]{8}-20261213-153012\\.acd$";
        QTest::newRow("windows path") << "C:\\a*b?"
                                      << "^KSV50-C__a_b__[0-9a-f]{8}-20261213-153012\\.acd$";
        QTest::newRow("blank and control")
            << QString("12 3\x01") << "^KSV50-12_3__[0-9a-f]{8}-20261213-153012\\.acd$";
        QTest::newRow("non-ASCII digits")
            << QString::fromUtf8("١٢٣") << "^KSV50-____[0-9a-f]{8}-20261213-153012\\.acd$";
        QTest::newRow("long") << QString(60, '7')
                              << "^KSV50-7{40}_[0-9a-f]{8}-20261213-153012\\.acd$";
    }
    void fileNames()
    {
        QFETCH(QString, serial);
        QFETCH(QString, pattern);
        // Every row uses the fixed time, so only the serial part of the name varies.
        const QString name = SafetyBackupFileName(serial, Noon);
        QVERIFY2(QRegularExpression(pattern).match(name).hasMatch(), qPrintable(name));
        // Serials that sanitise alike still name different files.
        QVERIFY(SafeSerialForFileName(serial) != SafeSerialForFileName(serial + "/"));
    }
};

// Runs the tests without a GUI application object; the moc include supplies the meta-object code
// for the Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestSafetyBackup)
#include "tst_safetybackup.moc"
