/*
 * Runs the checked card sequences (reading the device's list, restore, the editor's download,
 * adding, deleting, clearing and setting master cards) against a FakeExecutor. Its State holds the
 * device's cards and master cards, and FailAt, FailCode and ReplyData shape the replies. Each test
 * checks which command codes go out and in what order, the bytes and timeout of each command, what
 * the device holds afterwards, the progress reports and the error that comes out. errorOf turns
 * errors into strings and also spells out the counts and cause of an incomplete write. Stop
 * requests through TCancelFlag are looked at between commands.
 */
#include "FakeExecutor.h"
#include "operations/CardOps.h"
#include "operations/CardRules.h"
#include "operations/CardsIncomplete.h"
#include "sim/SimWire.h"
#include "util/Errors.h"

#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;

// An incomplete write becomes "incomplete written/total (n unsure): " plus its cause, as in
// "incomplete 0/16 (15 unsure): APP_DownloadFail". The cause is flattened by rethrowing the stored
// exception into this same function, and the unsure part appears only when it is nonzero.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const TCardsIncompleteError &e) {
        const QString unsure =
            e.Unsure() ? QStringLiteral(" (%1 unsure)").arg(e.Unsure()) : QString();
        return QStringLiteral("incomplete %1/%2%3: ").arg(e.Written()).arg(e.Total()).arg(unsure) +
               errorOf([&] { std::rethrow_exception(e.Cause()); });
    } catch (const KeyedError &e) {
        return e.key() + e.suffix();
    } catch (const TextError &e) {
        return e.text();
    }
    return {};
}

// Eight-digit, zero-padded card number: 5000 gives "00005000".
QString cardNo(int n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// Cards numbered upward from first (00001000 by default) with user codes cycling 00 to 32 and no
// owner, so every entry is valid and distinct.
TCardList cardList(int count, int first = 1000)
{
    TCardList list;
    for (int i = 0; i < count; ++i)
        list.Add(TCardItem(cardNo(first + i), QStringLiteral("%1").arg(i % 33, 2, 10, QChar('0'))));
    return list;
}

// Fills slots 0 to count-1 with cards from 5000 up. These are apart from cardList's numbers from
// 1000, so cards left over from before a restore show up in the count.
void storeCards(SimState &state, int count)
{
    for (int i = 0; i < count; ++i)
        state.cardSlots[i] = SimCardSlot{SimCardSlot::Used, uint32_t(5000 + i), i % 33};
}

// A C0 reply announcing a card count that the pages do not hold.
QByteArray c0Reply(int cardCount)
{
    // "01", the count through SimWire::DigitPairs, then two card fields holding the empty-slot
    // mark 16777215.
    return QByteArray("01") + SimWire::DigitPairs(cardCount, 2) + SimWire::CardBytes(16777215) +
           SimWire::CardBytes(16777215);
}

struct ProgressLog {
    QList<TProgressReport> reports;
    TProgress progress{[this](const TProgressReport &r) { reports.append(r); }};
    // Reports with Step -1 move one step forward; the others set a position (Step >= 0) or end the
    // progress (ProgressDone).
    int advances() const
    {
        int n = 0;
        for (const TProgressReport &r : reports)
            n += r.Step == -1;
        return n;
    }
};
} // namespace

class TestCardOps : public QObject {
    Q_OBJECT
private slots:
    void notLinkedSendsNothing_data()
    {
        QTest::addColumn<int>("operation");
        // One row per entry of ops below, in the same order.
        for (int i = 0; i < 6; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void notLinkedSendsNothing()
    {
        QFETCH(int, operation);
        FakeExecutor fake;
        fake.Link.DeviceLinked = false;
        TProgress progress;
        QString a, d;
        const std::function<void()> ops[] = {
            [&] { BackupCards(fake, progress, a, d); },
            [&] { RestoreCards(fake, cardList(3), progress); },
            [&] { AddDeviceCard(fake, "00000001", "01"); },
            [&] { DeleteCards(fake, {"00000001"}); },
            [&] { ClearCards(fake); },
            [&] { SetMasterCards(fake, "00000001", "00000002"); },
        };
        // Each operation refuses with the same key before any command is sent.
        QCOMPARE(errorOf(ops[operation]), QString("APP_DeviceOnlineError"));
        QVERIFY(fake.Sent.isEmpty());
    }

    void noAccessSupport()
    {
        FakeExecutor fake;
        fake.State.accessSupport = false;
        QCOMPARE(errorOf([&] { CheckAccessSupport(fake); }), QString("APP_NotSupportAccess"));
        QCOMPARE(errorOf([&] { ClearCards(fake); }), QString("APP_NotSupportAccess"));
        TProgress progress;
        QString a = "x", d = "y";
        // Without access support, clearing fails too, and reading the list gives no value and
        // leaves the master-card outputs untouched.
        QVERIFY(!ReadDeviceCardList(fake, progress, a, d).has_value());
        QCOMPARE(a, QString("x"));
        // Each of the three calls sends only the 0xC0 check.
        QCOMPARE(fake.Codes(), (QList<quint8>{0xC0, 0xC0, 0xC0}));
    }

    // Pages are read until the announced count is reached.
    void readCardList_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("pages");
        // A page holds up to 15 cards, so 16 cards need 2 pages and 1000 need 67; no cards means
        // no page at all.
        QTest::newRow("no cards") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("fifteen") << 15 << 1;
        QTest::newRow("sixteen") << 16 << 2;
        QTest::newRow("full memory") << 1000 << 67;
    }
    void readCardList()
    {
        QFETCH(int, stored);
        QFETCH(int, pages);
        FakeExecutor fake;
        storeCards(fake.State, stored);
        fake.State.masterAdd = 11111111;
        ProgressLog log;
        QString mAdd, mDel;
        const std::optional<TCardList> list = ReadDeviceCardList(fake, log.progress, mAdd, mDel);
        QVERIFY(list.has_value());
        QCOMPARE(fake.CountOf(0xC1), pages);
        for (int p = 0; p < pages; ++p) {
            // Index 0 is the 0xC0 read, so the pages start at 1.
            const TSentCmd &s = fake.Sent.at(1 + p);
            // The page index is sent as one byte counted from '0': page 0 is '0' and page 1 is
            // '1'.
            QCOMPARE(s.Data, QByteArray("0") + char(0x30 + p));
            QCOMPARE(s.TimeOut, 10000);
        }
        QCOMPARE(list->Count(), stored);
        for (int i = 0; i < stored; ++i) {
            // Each card is keyed by its own number.
            QCOMPARE(list->Strings(i), cardNo(5000 + i));
            QCOMPARE(list->Objects(i).CardNo(), cardNo(5000 + i));
            QCOMPARE(list->Objects(i).UserCode(),
                     QStringLiteral("%1").arg(i % 33, 2, 10, QChar('0')));
            // The device keeps no owners, so every owner comes back empty.
            QCOMPARE(list->Objects(i).CardOwner(), QString());
        }
        // Master cards come back as eight digits; an unset one reads as 00000000.
        QCOMPARE(mAdd, QString("11111111"));
        QCOMPARE(mDel, QString("00000000"));
        // The maximum is the card count, with one advance per card and ProgressDone as the last
        // report.
        QCOMPARE(log.reports.first().Maximum, stored);
        QCOMPARE(log.advances(), stored);
        QCOMPARE(log.reports.last().Step, ProgressDone);
    }

    void readCardListStopsAtPage66()
    {
        FakeExecutor fake;
        storeCards(fake.State, 3);
        // The C0 reply claims 20 cards while only 3 are stored, so the announced count is never
        // reached.
        fake.ReplyData[0xC0] = c0Reply(20);
        TProgress progress;
        QString a, d;
        const std::optional<TCardList> list = ReadDeviceCardList(fake, progress, a, d);
        // Reading stops after page index 66, which is 67 pages, and keeps the 3 cards it found.
        QCOMPARE(fake.CountOf(0xC1), 67);
        QCOMPARE(list->Count(), 3);
    }

    void readCardListPageFailure_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::newRow("timed out") << int(Outcome::TimeOut);
        QTest::newRow("undecodable") << int(Outcome::NoReplyObject);
        QTest::newRow("wrong class") << int(Outcome::WrongReply);
    }
    void readCardListPageFailure()
    {
        QFETCH(int, outcome);
        FakeExecutor fake;
        // 40 cards need 3 pages.
        storeCards(fake.State, 40);
        fake.FailAt[2] = Outcome(outcome); // the second page
        ProgressLog log;
        QString a, d;
        QCOMPARE(errorOf([&] { ReadDeviceCardList(fake, log.progress, a, d); }),
                 QString("APP_UploadFail"));
        // Nothing follows the failed page, yet the progress is still closed with ProgressDone.
        QCOMPARE(fake.Sent.size(), 3);
        QCOMPARE(log.reports.last().Step, ProgressDone);
    }

    // Restore: the list is checked, the memory cleared, then written 15 cards
    // per command.
    void restore_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<QList<int>>("batches");
        QTest::newRow("empty file clears") << 0 << QList<int>{};
        QTest::newRow("one") << 1 << QList<int>{1};
        QTest::newRow("fifteen") << 15 << QList<int>{15};
        QTest::newRow("sixteen") << 16 << QList<int>{15, 1};
        // 66 full batches of 15 plus one of 10 make 1000.
        QList<int> full(66, 15);
        full << 10;
        QTest::newRow("thousand") << 1000 << full;
    }
    void restore()
    {
        QFETCH(int, cards);
        QFETCH(QList<int>, batches);
        FakeExecutor fake;
        // These 30 older cards must be gone after the clear.
        storeCards(fake.State, 30);
        ProgressLog log;
        const TCardList list = cardList(cards);
        RestoreCards(fake, list, log.progress);
        // The support check, the clear, then one 0xC4 per batch; an empty list still clears.
        QList<quint8> expected{0xC0, 0xC2};
        for (int i = 0; i < batches.size(); ++i)
            expected << 0xC4;
        QCOMPARE(fake.Codes(), expected);
        QCOMPARE(fake.Sent.at(1).TimeOut, 10000);
        for (int i = 0; i < batches.size(); ++i) {
            const TSentCmd &s = fake.Sent.at(2 + i);
            // The second byte holds the batch size as '0' plus the count, and each card takes 6
            // bytes, so a batch of 15 is 92 bytes.
            QCOMPARE(s.Data.at(1) - 0x30, batches.at(i));
            QCOMPARE(s.Data.size(), 2 + 6 * batches.at(i));
            QCOMPARE(s.TimeOut, 10000);
            QVERIFY(s.WantReturn);
        }
        // Only the restored cards remain: the count equals the list and every number is found.
        QCOMPARE(fake.State.cardCount(), cards);
        for (int i = 0; i < cards; ++i)
            QVERIFY(fake.State.findCard(uint32_t(1000 + i)) >= 0);
        // One step per batch plus three: 16 cards give 2 + 3 = 5, and an empty list gives 3.
        const int maximum = int((cards + 14) / 15) + 3;
        QCOMPARE(log.reports.first().Maximum, maximum);
        QList<int> positions;
        for (const TProgressReport &r : log.reports) {
            if (r.Step >= 0)
                positions << r.Step;
        }
        // Positions 2 and 3 are set directly; the rest of the way goes by single advances, one
        // plus one per batch.
        QCOMPARE(positions, (QList<int>{2, 3}));
        QCOMPARE(log.advances(), 1 + batches.size());
        QCOMPARE(log.reports.last().Step, ProgressDone);
    }

    // A list that breaks a rule is refused before anything reaches the device.
    void restoreRefusesBadList_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty card number") << ""
                                           << "01"
                                           << "APP_InputCardNo";
        QTest::newRow("letters") << "0000000X"
                                 << "01"
                                 << "APP_CardNoMustBeNumber";
        QTest::newRow("empty slot mark") << "16777215"
                                         << "01"
                                         << "APP_CardNoRangeError";
        QTest::newRow("user code 40") << "00000099"
                                      << "40"
                                      << "User code \"40\"";
        // cardList(20) already holds 00001000.
        QTest::newRow("repeat") << "00001000"
                                << "01"
                                << "APP_AlreadyExistsCardNo";
        // 4711 and 4712 are the device's master cards below. The added card is the 21st in the
        // list, hence "card 21".
        QTest::newRow("master card for adding") << "00004711"
                                                << "01"
                                                << "APP_UserManageCardSameError (card 21";
        QTest::newRow("master card for deleting") << "00004712"
                                                  << "01"
                                                  << "APP_UserManageCardSameError (card 21";
    }
    void restoreRefusesBadList()
    {
        QFETCH(QString, card);
        QFETCH(QString, userCode);
        QFETCH(QString, error);
        FakeExecutor fake;
        storeCards(fake.State, 5);
        fake.State.masterAdd = 4711;
        fake.State.masterDel = 4712;
        TCardList list = cardList(20);
        list.Add(TCardItem(card, userCode));
        TProgress progress;
        // Only the start of the message is checked.
        QVERIFY(errorOf([&] { RestoreCards(fake, list, progress); }).startsWith(error));
        // At most the read of the master cards, never 0xC2.
        QVERIFY(fake.Codes().isEmpty() || fake.Codes() == QList<quint8>{0xC0});
        // The five stored cards are untouched.
        QCOMPARE(fake.State.cardCount(), 5);
    }

    void restoreRefusesMoreThan1000()
    {
        FakeExecutor fake;
        TProgress progress;
        // Only the key before the first blank is compared. Nothing is sent, not even the support
        // check.
        QCOMPARE(errorOf([&] { RestoreCards(fake, cardList(1001), progress); }).section(' ', 0, 0),
                 QString("APP_CardCountError"));
        QVERIFY(fake.Sent.isEmpty());
    }

    void restoreFailures_data()
    {
        QTest::addColumn<int>("failIndex");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QByteArray>("c4Reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("sent");
        // 0 0xC0, 1 0xC2, 2-3 0xC4
        QTest::newRow("clear timed out")
            << 1 << int(Outcome::TimeOut) << QByteArray() << "APP_ClearAccessDataFail" << 2;
        QTest::newRow("clear wrong class")
            << 1 << int(Outcome::WrongReply) << QByteArray() << "APP_ClearAccessDataFail" << 2;
        // After the clear every failure says how many cards the device holds.
        // An unanswered batch may have reached the device all the same.
        QTest::newRow("batch timed out") << 2 << int(Outcome::TimeOut) << QByteArray()
                                         << "incomplete 0/16 (15 unsure): APP_DownloadFail" << 3;
        // The second batch (one card) fails without a reply object: the first 15 count as written
        // and none as unsure.
        QTest::newRow("batch undecodable") << 3 << int(Outcome::NoReplyObject) << QByteArray()
                                           << "incomplete 15/16: APP_DownloadFail" << 4;
        // With failIndex -1 every command works, and the reply code decides: "00" gives Code:30,
        // with no card counted as written.
        QTest::newRow("batch answered 0")
            << -1 << 0 << QByteArray("00") << "incomplete 0/16: APP_DownloadFail Code:30" << 3;
        // The code is the second byte in hex, here A5.
        QTest::newRow("batch answered 0xA5")
            << -1 << 0 << QByteArray("0\xA5") << "incomplete 0/16: APP_DownloadFail Code:A5" << 3;
    }
    void restoreFailures()
    {
        QFETCH(int, failIndex);
        QFETCH(int, outcome);
        QFETCH(QByteArray, c4Reply);
        QFETCH(QString, error);
        QFETCH(int, sent);
        FakeExecutor fake;
        if (failIndex >= 0)
            fake.FailAt[failIndex] = Outcome(outcome);
        if (!c4Reply.isEmpty())
            fake.ReplyData[0xC4] = c4Reply;
        TProgress progress;
        QCOMPARE(errorOf([&] { RestoreCards(fake, cardList(16), progress); }), error);
        QCOMPARE(fake.Sent.size(), sent);
    }

    // The editor's download: no support check, nothing at all for an empty
    // table, and a bad list is refused before the device is cleared.
    void downloadToDevice_data()
    {
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("bad");
        QTest::addColumn<QList<quint8>>("codes");
        // An empty table sends nothing at all.
        QTest::newRow("empty table") << 0 << false << QList<quint8>{};
        // The device lacks access support, yet nothing fails, and 0xC0 is still sent to read the
        // master cards.
        QTest::newRow("sixteen") << 16 << false << QList<quint8>{0xC0, 0xC2, 0xC4, 0xC4};
        // A bad user code is refused before any command.
        QTest::newRow("bad card") << 16 << true << QList<quint8>{};
        // A master card in the list is refused after the master-card read and before the clear.
        QTest::newRow("master card") << 16 << false << QList<quint8>{0xC0};
    }
    void downloadToDevice()
    {
        QFETCH(int, cards);
        QFETCH(bool, bad);
        QFETCH(QList<quint8>, codes);
        FakeExecutor fake;
        fake.State.accessSupport = false;
        storeCards(fake.State, 4);
        TCardList list = cardList(cards);
        // The eighth card gets user code 99.
        if (bad)
            list.Objects(7).SetUserCode("99");
        const bool master = QByteArray(QTest::currentDataTag()) == "master card";
        if (master)
            fake.State.masterDel = 1009; // the list's tenth card
        TProgress progress;
        const QString error = errorOf([&] { DownloadCardsToDevice(fake, list, progress); });
        QCOMPARE(error.isEmpty(), !bad && !master);
        if (master)
            QCOMPARE(error, QString("APP_UserManageCardSameError (card 10: \"00001009\")"));
        QCOMPARE(fake.Codes(), codes);
        // The four older cards stay unless the clear went out.
        QCOMPARE(fake.State.cardCount(), codes.contains(0xC2) ? cards : 4);
    }

    // The message of a write that ended after the clear: the cause, the cards
    // written, and how to mend it; a backup copy is named once there is one.
    void incompleteCardsText()
    {
        FakeExecutor fake;
        // The commands are 0xC0, 0xC2, 0xC4, 0xC4, so the second batch times out after the first
        // 15 cards were written.
        fake.FailAt[3] = Outcome::TimeOut;
        TProgress progress;
        try {
            RestoreCards(fake, cardList(40), progress);
            QFAIL("the failed write was not reported");
        } catch (TCardsIncompleteError &e) {
            // This is a failure, not a stop request.
            QVERIFY(!e.Stopped());
            QStringList lines = e.text().split('\n');
            QCOMPARE(lines.size(), 4);
            // The first line is the cause itself.
            QCOMPARE(lines.at(0), e.CauseText());
            QVERIFY2(lines.at(1).contains("only 15 of the 40 cards"), qPrintable(lines.at(1)));
            // The unanswered second batch may be on the device too.
            QVERIFY2(lines.at(2).contains("The 15 cards of the last command may have been"),
                     qPrintable(lines.at(2)));
            QVERIFY(lines.at(3).contains("restored from the card file again"));
            // Naming the source and a backup file adds a line for the backup and names the source
            // in the advice.
            e.SetSourceFile("/cards/all.acd");
            e.SetBackupFile("/cards/before.acd");
            lines = e.text().split('\n');
            QCOMPARE(lines.size(), 5);
            QVERIFY(lines.at(3).contains("/cards/before.acd"));
            QVERIFY(lines.at(4).contains("restored from /cards/all.acd again"));
        }
    }

    // A stop request is looked at between commands: the command on the wire
    // finishes, then the sequence stops and says what the device holds.
    void stopRequest_data()
    {
        QTest::addColumn<int>("operation");   // 0 restore, 1 editor download, 2 clear, 3 delete
        QTest::addColumn<int>("raisedAfter"); // commands sent when the flag goes up
        QTest::addColumn<int>("c4Sent");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("cardsLeft"); // 50 stored before
        const QString unchanged =
            "Stopped on request before anything was changed: the device's cards are unchanged.";
        QTest::newRow("restore, before anything") << 0 << 0 << 0 << unchanged << 50;
        QTest::newRow("restore, during the support check") << 0 << 1 << 0 << unchanged << 50;
        // After C0 and C2 the clear has run, so the device is left empty and the stop reports 0 of
        // 1000 written.
        QTest::newRow("restore, during the clear")
            << 0 << 2 << 0 << "incomplete 0/1000: Stopped on request after 0 of 1000 cards." << 0;
        // 17 commands are C0, C2 and 15 batches, so 15 × 15 = 225 cards were written.
        QTest::newRow("restore, during the 15th batch")
            << 0 << 17 << 15 << "incomplete 225/1000: Stopped on request after 225 of 1000 cards."
            << 225;
        // 2 + 67 commands complete the whole write, so no stop is reported.
        QTest::newRow("restore, during the last batch") << 0 << 69 << 67 << QString() << 1000;
        QTest::newRow("editor download, during the master-card read")
            << 1 << 1 << 0 << unchanged << 50;
        QTest::newRow("editor download, during the clear")
            << 1 << 2 << 0 << "incomplete 0/1000: Stopped on request after 0 of 1000 cards." << 0;
        QTest::newRow("clear, during the support check") << 2 << 1 << 0 << unchanged << 50;
        // The clear was the last command anyway, so there is nothing left to stop.
        QTest::newRow("clear, during the clear") << 2 << 2 << 0 << QString() << 0;
        QTest::newRow("delete, during the support check") << 3 << 1 << 0 << unchanged << 50;
        // After C0 and the first delete, only 00005000 is gone.
        QTest::newRow("delete, during the first")
            << 3 << 2 << 0
            << "Stopped on request: 1 of the 3 cards given were deleted (00005000); the others "
               "were not."
            << 49;
        QTest::newRow("delete, during the last") << 3 << 4 << 0 << QString() << 47;
    }
    void stopRequest()
    {
        QFETCH(int, operation);
        QFETCH(int, raisedAfter);
        QFETCH(int, c4Sent);
        QFETCH(QString, error);
        QFETCH(int, cardsLeft);
        FakeExecutor fake;
        storeCards(fake.State, 50);
        TCancelFlag flag;
        // A count of 0 raises the flag before the sequence starts.
        if (raisedAfter == 0)
            flag.Request();
        // Runs after each command, so the flag goes up only once the command just counted has
        // finished.
        fake.AfterCommand = [&](const TSentCmd &) {
            if (fake.Sent.size() == raisedAfter)
                flag.Request();
        };
        TProgress progress;
        const TCardList cards = cardList(1000);
        const std::function<void()> ops[] = {
            [&] { RestoreCards(fake, cards, progress, &flag); },
            [&] { DownloadCardsToDevice(fake, cards, progress, &flag); },
            [&] { ClearCards(fake, &flag); },
            [&] {
                DeleteCards(fake, {cardNo(5000), cardNo(5001), cardNo(5002)}, &flag);
            },
        };
        QCOMPARE(errorOf(ops[operation]), error);
        QCOMPARE(fake.CountOf(0xC4), c4Sent);
        // Nothing is sent once the flag is up (the support check always goes).
        QCOMPARE(fake.Sent.size(), std::max(raisedAfter, 1));
        // What the device holds matches the message.
        QCOMPARE(fake.State.cardCount(), cardsLeft);
    }

    void clearAnsweredOtherCode()
    {
        FakeExecutor fake;
        // A clear answered "02" gives the key with no code suffix.
        fake.ReplyData[0xC2] = "02";
        QCOMPARE(errorOf([&] { ClearCards(fake); }), QString("APP_ClearAccessDataFail"));
    }

    void addCard()
    {
        FakeExecutor fake;
        AddDeviceCard(fake, "12345678", "00");
        QCOMPARE(fake.Codes(), (QList<quint8>{0xC0, 0xC7}));
        // Pins the exact bytes for card 12345678 with user code 00.
        QCOMPARE(fake.Sent.at(1).Data, QByteArray::fromHex("3031") +
                                           QByteArray::fromHex("426486A8") +
                                           QByteArray::fromHex("30C9"));
        QCOMPARE(fake.Sent.at(1).TimeOut, 2000);
        QCOMPARE(fake.State.cardCount(), 1);
        // User code "00" is stored as 0.
        QCOMPARE(fake.State.cardSlots[0].userCode, 0);
    }

    void addCardRefused_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("userCode");
        QTest::addColumn<QString>("error");
        QTest::newRow("master card") << "22222222"
                                     << "01"
                                     << "APP_UserManageCardSameError";
        QTest::newRow("short") << "1234567"
                               << "01"
                               << "APP_CardNoLengthError";
        // Eight digits, but outside the range.
        QTest::newRow("range") << "99999999"
                               << "01"
                               << "APP_CardNoRangeError";
        QTest::newRow("empty") << ""
                               << "01"
                               << "APP_InputCardNo";
        QTest::newRow("user code 33") << "00000001"
                                      << "33"
                                      << "User code \"33\"";
    }
    void addCardRefused()
    {
        QFETCH(QString, card);
        QFETCH(QString, userCode);
        QFETCH(QString, error);
        FakeExecutor fake;
        // With this master card on the device, adding 22222222 is refused after the 0xC0 read.
        fake.State.masterDel = 22222222;
        QVERIFY(errorOf([&] { AddDeviceCard(fake, card, userCode); }).startsWith(error));
        // Every refusal comes after only the 0xC0 read; no 0xC7 is sent.
        QCOMPARE(fake.Codes(), QList<quint8>{0xC0});
    }

    void addCardAnsweredOtherCode()
    {
        FakeExecutor fake;
        fake.ReplyData[0xC7] = "02";
        // An add answered with a code other than 1 names that code.
        QCOMPARE(errorOf([&] { AddDeviceCard(fake, "00000001", "01"); }),
                 QString("APP_DownloadFail Code:32"));
    }

    void deleteCards()
    {
        FakeExecutor fake;
        storeCards(fake.State, 3);
        // One 0xC3 per card, in the given order, so the first command names 5002.
        DeleteCards(fake, {cardNo(5002), cardNo(5000)});
        QCOMPARE(fake.Codes(), (QList<quint8>{0xC0, 0xC3, 0xC3}));
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("01") + SimWire::CardBytes(5002));
        QCOMPARE(fake.State.cardCount(), 1);
        QVERIFY(fake.State.findCard(5001) >= 0);
    }

    void deleteFailures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");
        QTest::newRow("answered 0") << QByteArray("00") << 0 << "APP_DownloadFail Code:30";
        QTest::newRow("wrong class")
            << QByteArray() << int(Outcome::WrongReply) << "APP_DownloadFail";
        QTest::newRow("timed out") << QByteArray() << int(Outcome::TimeOut) << "APP_DownloadFail";
    }
    void deleteFailures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QFETCH(QString, error);
        FakeExecutor fake;
        storeCards(fake.State, 3);
        if (!reply.isEmpty())
            fake.ReplyData[0xC3] = reply;
        else
            fake.FailAt[1] = Outcome(outcome);
        QCOMPARE(errorOf([&] { DeleteCards(fake, {cardNo(5000), cardNo(5001)}); }), error);
        // The first failure stops the deletes, and the second card is not tried.
        QCOMPARE(fake.Sent.size(), 2);
    }

    void deleteChecksEveryNumberFirst()
    {
        FakeExecutor fake;
        QVERIFY(errorOf([&] {
                    // The bad second number stops the whole call before the support check and
                    // before the first card.
                    DeleteCards(fake, {cardNo(1), "12"});
                }).startsWith("APP_CardNoLengthError"));
        QVERIFY(fake.Sent.isEmpty());
    }

    void masterCards()
    {
        FakeExecutor fake;
        SetMasterCards(fake, "00000001", "16777214");
        QCOMPARE(fake.Codes(), (QList<quint8>{0xC0, 0xC5, 0xC6}));
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("0") + SimWire::CardBytes(1));
        // Pins the exact bytes for 16777214.
        QCOMPARE(fake.Sent.at(2).Data, QByteArray::fromHex("3046A7A244"));
        QCOMPARE(fake.State.masterAdd, 1u);
        QCOMPARE(fake.State.masterDel, 16777214u);
    }

    void masterFirstFailureSkipsSecond()
    {
        FakeExecutor fake;
        fake.ReplyData[0xC5] = "00";
        // A refused 0xC5 stops the sequence before 0xC6.
        QCOMPARE(errorOf([&] { SetMasterCards(fake, "00000001", "00000002"); }),
                 QString("APP_DownloadFail Code:30"));
        QCOMPARE(fake.Codes(), (QList<quint8>{0xC0, 0xC5}));
    }

    void downloadEmptyListSendsNothing()
    {
        FakeExecutor fake;
        int advances = 0;
        TProgress progress([&](const TProgressReport &r) { advances += r.Step == -1; });
        // Nothing is sent, yet one advance is still reported.
        DownloadCardList(fake, TCardList(), progress);
        QVERIFY(fake.Sent.isEmpty());
        QCOMPARE(advances, 1);
    }
};

QTEST_GUILESS_MAIN(TestCardOps)
#include "tst_cardops.moc"
