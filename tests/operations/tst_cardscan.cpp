// The card reader's buffer: emptying it (0xC9) and one poll (0xC8) that
// empties it again after a hit.
#include "FakeExecutor.h"
#include "operations/CardScan.h"
#include "sim/SimWire.h"

#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;
}

// Drives ResetScan and PollScannedCard against FakeExecutor, whose State.lastScanned holds the
// number the reader reports and whose FailCode and ReplyData decide each command's outcome and
// reply.
class TestCardScan : public QObject {
    Q_OBJECT
private slots:
    void resetScan_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("ok");
        // An empty reply column leaves ReplyData unset, so the fake answers with its default,
        // which counts as success; the answer "00" counts as a refusal.
        QTest::newRow("done") << QByteArray() << int(Outcome::Normal) << true;
        QTest::newRow("answered 0") << QByteArray("00") << int(Outcome::Normal) << false;
        QTest::newRow("timed out") << QByteArray() << int(Outcome::TimeOut) << false;
        QTest::newRow("no reply object") << QByteArray() << int(Outcome::NoReplyObject) << false;
        QTest::newRow("wrong class") << QByteArray() << int(Outcome::WrongReply) << false;
    }
    void resetScan()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QFETCH(bool, ok);
        FakeExecutor fake;
        fake.State.lastScanned = 4242;
        if (!reply.isEmpty())
            fake.ReplyData[0xC9] = reply;
        // FailCode is set on every row, Normal included, so each row states the outcome of 0xC9
        // explicitly.
        fake.FailCode[0xC9] = Outcome(outcome);
        QCOMPARE(ResetScan(fake), ok);
        // Exactly one reset is sent whatever the outcome: a failure shows only in the return value
        // and is not retried.
        QCOMPARE(fake.Codes(), QList<quint8>{0xC9});
        QCOMPARE(fake.Sent.at(0).TimeOut, 10000);
        // The reset carries "0" as its data and waits up to 10000 ms.
        QCOMPARE(fake.Sent.at(0).Data, QByteArray("0"));
    }

    // A hit empties the buffer at once; nothing and failures send no reset.
    void poll_data()
    {
        QTest::addColumn<quint32>("scanned");
        QTest::addColumn<int>("pollOutcome");
        QTest::addColumn<QByteArray>("resetReply");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<bool>("resetOk");
        QTest::addColumn<QList<quint8>>("codes");
        const QList<quint8> pollOnly{0xC8};
        const QList<quint8> pollAndReset{0xC8, 0xC9};
        // A hit is formatted as eight zero-padded digits, so 0 becomes "00000000".
        QTest::newRow("card") << 12345678u << int(Outcome::Normal) << QByteArray() << "12345678"
                              << true << pollAndReset;
        QTest::newRow("card 0") << 0u << int(Outcome::Normal) << QByteArray() << "00000000" << true
                                << pollAndReset;
        // A refused reset still returns the card, with ResetOk false so the caller can tell the
        // buffer was not emptied.
        QTest::newRow("reset refused") << 16777214u << int(Outcome::Normal) << QByteArray("00")
                                       << "16777214" << false << pollAndReset;
        // 16777215 reads as no card: nothing is returned and no reset follows.
        QTest::newRow("no card") << 16777215u << int(Outcome::Normal) << QByteArray() << QString()
                                 << true << pollOnly;
        // A failed poll also yields no card and sends no reset, whatever number the buffer holds.
        QTest::newRow("poll timed out")
            << 12345678u << int(Outcome::TimeOut) << QByteArray() << QString() << true << pollOnly;
        QTest::newRow("poll undecodable") << 12345678u << int(Outcome::NoReplyObject)
                                          << QByteArray() << QString() << true << pollOnly;
        QTest::newRow("poll wrong class") << 12345678u << int(Outcome::WrongReply) << QByteArray()
                                          << QString() << true << pollOnly;
    }
    void poll()
    {
        QFETCH(quint32, scanned);
        QFETCH(int, pollOutcome);
        QFETCH(QByteArray, resetReply);
        QFETCH(QString, cardNo);
        QFETCH(bool, resetOk);
        QFETCH(QList<quint8>, codes);
        FakeExecutor fake;
        fake.State.lastScanned = scanned;
        fake.FailCode[0xC8] = Outcome(pollOutcome);
        if (!resetReply.isEmpty())
            fake.ReplyData[0xC9] = resetReply;
        // The poll waits 500 ms for its reply; the follow-up reset, when sent, uses the longer
        // 10000 ms timeout checked below.
        const std::optional<TScannedCard> card = PollScannedCard(fake);
        QCOMPARE(card.has_value(), !cardNo.isEmpty());
        if (card) {
            QCOMPARE(card->CardNo, cardNo);
            QCOMPARE(card->ResetOk, resetOk);
        }
        QCOMPARE(fake.Codes(), codes);
        QCOMPARE(fake.Sent.at(0).TimeOut, 500);
        QVERIFY(fake.Sent.at(0).WantReturn);
        if (codes.size() > 1)
            QCOMPARE(fake.Sent.at(1).TimeOut, 10000);
    }

    // The same card is not taken twice: the second poll finds the buffer empty.
    void secondPollAfterHitFindsNothing()
    {
        FakeExecutor fake;
        fake.State.lastScanned = 1;
        QVERIFY(PollScannedCard(fake).has_value());
        // The reset after the first hit empties the fake's buffer, so the second poll returns
        // nothing and sends no reset of its own.
        QVERIFY(!PollScannedCard(fake).has_value());
        QCOMPARE(fake.Codes(), (QList<quint8>{0xC8, 0xC9, 0xC8}));
    }
};

QTEST_GUILESS_MAIN(TestCardScan)
#include "tst_cardscan.moc"
