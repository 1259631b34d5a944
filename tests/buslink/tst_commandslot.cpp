// The command slot between ExecuteCmd and the communication thread: send rules,
// tries, expiry, and that nothing of an abandoned command reaches the next one.
#include "buslink/CommandCache.h"
#include "util/Ticks.h"

#include <QTest>

#include <future>
#include <thread>

namespace {
const QByteArray Frame = QByteArray::fromHex("02313031309303");
}

class TestCommandSlot : public QObject {
    Q_OBJECT
private slots:
    void placeFillsTheSlot();
    void sendRules_data();
    void sendRules();
    void unsentExpiry_data();
    void unsentExpiry();
    void replyWait_data();
    void replyWait();
    void staleThreadSideCallsLeaveTheNextCommandAlone();
    void waitEndReturnsOnTheThreadsResult_data();
    void waitEndReturnsOnTheThreadsResult();
    void waitEndGivesUpAtItsLimit();
    void dueTimes_data();
    void dueTimes();
};

void TestCommandSlot::placeFillsTheSlot()
{
    TCommandSlot slot;
    const quint64 a = slot.Place(Frame, 700, true, 1234);
    TCommandCache c = slot.Snapshot();
    QCOMPARE(c.CacheState, ccsPlaced);
    QCOMPARE(c.CommandStr, Frame);
    QCOMPARE(c.CommandTimeout, 700);
    QVERIFY(c.WantReturn);
    QCOMPARE(c.TryCount, 0);
    QCOMPARE(c.PlaceTick, 1234u);
    QVERIFY(c.ResultStr.isEmpty());

    // A new placement replaces everything, under a new number.
    slot.BeginSend();
    slot.SetReturn(a, "reply");
    const quint64 b = slot.Place(Frame, 0, false, 99);
    QVERIFY(b != a);
    c = slot.Snapshot();
    QCOMPARE(c.CacheState, ccsPlaced);
    QCOMPARE(c.TryCount, 0);
    QVERIFY(c.ResultStr.isEmpty());
    QCOMPARE(c.CommandTimeout, 0);
}

// Tries: at most three, at least 100 ms apart; only a placed command is sent.
void TestCommandSlot::sendRules_data()
{
    QTest::addColumn<int>("failedTries");
    QTest::addColumn<int>("msAfterLastTry");
    QTest::addColumn<bool>("canSend");

    QTest::newRow("fresh command") << 0 << 0 << true;
    QTest::newRow("second try too early") << 1 << 99 << false;
    QTest::newRow("second try after 100 ms") << 1 << 100 << true;
    QTest::newRow("third try after 150 ms") << 2 << 150 << true;
    QTest::newRow("no fourth try") << 3 << 5000 << false;
}

void TestCommandSlot::sendRules()
{
    QFETCH(int, failedTries);
    QFETCH(int, msAfterLastTry);
    QFETCH(bool, canSend);

    TCommandSlot slot;
    uint32_t now = 0xFFFFFF00u; // the tick wraps during the test
    const quint64 seq = slot.Place(Frame, 5000, false, now);
    for (int i = 0; i < failedTries; ++i) {
        QVERIFY(slot.CanSend(now));
        const auto job = slot.BeginSend();
        QVERIFY(job);
        QCOMPARE(job->Seq, seq);
        QVERIFY(!slot.CanSend(now)); // being sent
        slot.SendNotAcked(seq, now);
        now += 100;
    }
    now = now - 100 + static_cast<uint32_t>(msAfterLastTry);
    if (failedTries == 0) {
        now = 0xFFFFFF00u;
    }
    QCOMPARE(slot.CanSend(now), canSend);
    QCOMPARE(slot.Snapshot().TryCount, failedTries);
}

// A command that is never sent, or runs out of tries, ends timed out.
void TestCommandSlot::unsentExpiry_data()
{
    QTest::addColumn<int>("timeout");
    QTest::addColumn<int>("failedTries");
    QTest::addColumn<int>("msSincePlaced");
    QTest::addColumn<bool>("expired");

    QTest::newRow("within its time") << 500 << 0 << 500 << false;
    QTest::newRow("more than its time") << 500 << 0 << 501 << true;
    QTest::newRow("three unacknowledged tries") << 5000 << 3 << 400 << true;
    QTest::newRow("two unacknowledged tries") << 5000 << 2 << 400 << false;
    QTest::newRow("zero time-out expires at once") << 0 << 0 << 1 << true;
}

void TestCommandSlot::unsentExpiry()
{
    QFETCH(int, timeout);
    QFETCH(int, failedTries);
    QFETCH(int, msSincePlaced);
    QFETCH(bool, expired);

    TCommandSlot slot;
    const uint32_t placed = 0xFFFFFFF0u;
    const quint64 seq = slot.Place(Frame, timeout, true, placed);
    for (int i = 0; i < failedTries; ++i) {
        slot.BeginSend();
        slot.SendNotAcked(seq, placed);
    }
    slot.ExpireUnsent(placed + static_cast<uint32_t>(msSincePlaced));
    const TCommandCache c = slot.Snapshot();
    QCOMPARE(c.CacheState, expired ? ccsTimeOut : ccsPlaced);
    QVERIFY(c.ResultStr.isEmpty());
}

// The thread's wait for a reply: kept until it elapses; never for the last try.
void TestCommandSlot::replyWait_data()
{
    QTest::addColumn<int>("tryNumber");
    QTest::addColumn<bool>("elapsed");
    QTest::addColumn<bool>("keep");

    QTest::newRow("first try, waiting") << 1 << false << true;
    QTest::newRow("first try, elapsed") << 1 << true << false;
    QTest::newRow("second try, waiting") << 2 << false << true;
    QTest::newRow("acknowledged on the third try") << 3 << false << false;
}

void TestCommandSlot::replyWait()
{
    QFETCH(int, tryNumber);
    QFETCH(bool, elapsed);
    QFETCH(bool, keep);

    TCommandSlot slot;
    const quint64 seq = slot.Place(Frame, 1000, true, 0);
    for (int i = 1; i < tryNumber; ++i) {
        slot.BeginSend();
        slot.SendNotAcked(seq, 0);
    }
    QVERIFY(slot.BeginSend());
    QCOMPARE(slot.KeepAwaiting(seq, elapsed), keep);
    QCOMPARE(slot.Snapshot().CacheState, keep ? ccsSending : ccsTimeOut);
}

// Once ExecuteCmd has given up, the thread's late reply, late expiry or late
// "not acknowledged" for that command must not touch the command placed next.
void TestCommandSlot::staleThreadSideCallsLeaveTheNextCommandAlone()
{
    TCommandSlot slot;
    const quint64 old = slot.Place(Frame, 100, true, GetTickCount32());
    QVERIFY(slot.BeginSend());
    // The caller gives up at once (limit 0) while the command is being sent.
    const auto given = slot.WaitEnd(old, 0);
    QCOMPARE(given.State, ccsSending);
    QCOMPARE(slot.Snapshot().CacheState, ccsNone);
    // The thread stops awaiting a command its caller gave up on.
    QVERIFY(!slot.KeepAwaiting(old, false));

    const quint64 next = slot.Place(Frame, 1000, true, GetTickCount32());
    slot.SetReturn(old, "late reply");
    slot.SendNotAcked(old, 0);
    QVERIFY(!slot.KeepAwaiting(old, true));
    TCommandCache c = slot.Snapshot();
    QCOMPARE(c.Seq, next);
    QCOMPARE(c.CacheState, ccsPlaced);
    QVERIFY(c.ResultStr.isEmpty());

    // The next command's own exchange works as usual.
    QVERIFY(slot.BeginSend());
    slot.SetReturn(next, "its reply");
    const auto out = slot.WaitEnd(next, 1000);
    QCOMPARE(out.State, ccsReturn);
    QCOMPARE(out.ResultStr, QByteArray("its reply"));
}

void TestCommandSlot::waitEndReturnsOnTheThreadsResult_data()
{
    QTest::addColumn<bool>("replied");
    QTest::newRow("reply stored") << true;
    QTest::newRow("timed out") << false;
}

void TestCommandSlot::waitEndReturnsOnTheThreadsResult()
{
    QFETCH(bool, replied);
    TManualTicks ticks; // stands still: only the thread can end the wait
    TCommandSlot slot(ticks);
    const quint64 seq = slot.Place(Frame, 5000, true, ticks.Now());
    bool taken = false;
    std::thread thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        taken = slot.BeginSend().has_value();
        if (replied) {
            slot.SetReturn(seq, "reply");
        } else {
            slot.KeepAwaiting(seq, true);
        }
    });
    const auto out = slot.WaitEnd(seq, 5000);
    thread.join();
    QVERIFY(taken);
    QCOMPARE(out.State, replied ? ccsReturn : ccsTimeOut);
    QCOMPARE(out.ResultStr, replied ? QByteArray("reply") : QByteArray());
    QCOMPARE(slot.Snapshot().CacheState, ccsNone);
}

// The caller's limit counts from the placement, on the slot's clock: not over
// at the limit, over one tick later.
void TestCommandSlot::waitEndGivesUpAtItsLimit()
{
    TManualTicks ticks;
    TCommandSlot slot(ticks);
    const quint64 seq = slot.Place(Frame, 100, true, ticks.Now());
    auto waiting = std::async(std::launch::async, [&] { return slot.WaitEnd(seq, 150); });
    ticks.Advance(150);
    QCOMPARE(waiting.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    ticks.Advance(1);
    QCOMPARE(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const auto out = waiting.get();
    QCOMPARE(out.State, ccsPlaced);
    QCOMPARE(slot.Snapshot().CacheState, ccsNone);
}

// When the thread must look at the slot again.
void TestCommandSlot::dueTimes_data()
{
    QTest::addColumn<int>("failedTries");
    QTest::addColumn<int>("msSincePlaced");
    QTest::addColumn<bool>("canSendAtAll");
    QTest::addColumn<int>("due");

    QTest::newRow("fresh, sendable") << 0 << 0 << true << 0;
    QTest::newRow("fresh, not sendable: its expiry") << 0 << 200 << false << 301;
    QTest::newRow("retry gap") << 1 << 30 << true << 100;
    QTest::newRow("expiry before retry") << 1 << 450 << true << 51;
}

void TestCommandSlot::dueTimes()
{
    QFETCH(int, failedTries);
    QFETCH(int, msSincePlaced);
    QFETCH(bool, canSendAtAll);
    QFETCH(int, due);

    TCommandSlot slot;
    const uint32_t placed = 1000;
    const quint64 seq = slot.Place(Frame, 500, false, placed);
    const uint32_t now = placed + static_cast<uint32_t>(msSincePlaced);
    for (int i = 0; i < failedTries; ++i) {
        slot.BeginSend();
        slot.SendNotAcked(seq, now);
    }
    const auto got = slot.MsUntilDue(now, canSendAtAll);
    QVERIFY(got);
    QCOMPARE(int(*got), due);

    TCommandSlot empty;
    QVERIFY(!empty.MsUntilDue(now, true));
}

QTEST_GUILESS_MAIN(TestCommandSlot)
#include "tst_commandslot.moc"
