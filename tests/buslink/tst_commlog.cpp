// The communication log and the trace queue: line format, fetch semantics, the
// log's bound, and who owns fetched trace records.
#include "buslink/CommLog.h"
#include "buslink/TraceQueue.h"

#include <QTest>

#include <thread>

class TestCommLog : public QObject {
    Q_OBJECT
private slots:
    void lineFormat_data();
    void lineFormat();
    void emptyDataIsNotLogged();
    void fetchTakesEachLineOnce();
    void boundDropsTheOldestLines();
    void linesFromAnotherThreadAreNeitherLostNorDoubled();
    void traceQueueFetchAndClear();
};

void TestCommLog::lineFormat_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<uint>("tick");
    QTest::addColumn<QString>("line");

    QTest::newRow("poll byte") << QByteArray("\x0A") << 123456u << "123456:   0A";
    QTest::newRow("PC acknowledgement")
        << QByteArray::fromHex("02B13031304403") << 7u << "7:   02B13031304403";
    QTest::newRow("tick near the wrap")
        << QByteArray::fromHex("0BFF") << 4294967295u << "4294967295:   0BFF";
}

void TestCommLog::lineFormat()
{
    QFETCH(QByteArray, data);
    QFETCH(uint, tick);
    QFETCH(QString, line);

    QCOMPARE(TCommLog::FormatLine(data, tick), line);
    TCommLog log;
    log.AddLine(data, tick);
    QCOMPARE(log.Fetch(), QStringList{line});
}

void TestCommLog::emptyDataIsNotLogged()
{
    TCommLog log;
    log.AddLine({}, 5);
    QVERIFY(log.Fetch().isEmpty());
}

void TestCommLog::fetchTakesEachLineOnce()
{
    TCommLog log;
    log.AddLine("\x0A", 1);
    log.AddLine("\x0B", 2);
    QCOMPARE(log.Size(), 2);
    QCOMPARE(log.Fetch(), (QStringList{"1:   0A", "2:   0B"}));
    QCOMPARE(log.Size(), 0);
    QVERIFY(log.Fetch().isEmpty());
    log.AddLine("\x0A", 3);
    QCOMPARE(log.Fetch(), QStringList{"3:   0A"});
}

void TestCommLog::boundDropsTheOldestLines()
{
    TCommLog log(3);
    for (uint i = 1; i <= 5; ++i) {
        log.AddLine("\x0A", i);
    }
    QCOMPARE(log.Dropped(), 2);
    QCOMPARE(log.Size(), 3);
    QCOMPARE(log.Fetch(), (QStringList{"3:   0A", "4:   0A", "5:   0A"}));
    QCOMPARE(log.Dropped(), 0);
    QVERIFY(TCommLog::MaxLines >= 10000);
}

void TestCommLog::linesFromAnotherThreadAreNeitherLostNorDoubled()
{
    TCommLog log;
    constexpr uint Lines = 5000;
    std::thread writer([&log] {
        for (uint i = 0; i < Lines; ++i) {
            log.AddLine("\x0A", i);
        }
    });
    QStringList all;
    while (all.size() < int(Lines)) {
        all += log.Fetch();
        std::this_thread::yield();
    }
    writer.join();
    all += log.Fetch();
    QCOMPARE(all.size(), int(Lines));
    for (uint i = 0; i < Lines; ++i) {
        QCOMPARE(all[int(i)], TCommLog::FormatLine("\x0A", i));
    }
}

void TestCommLog::traceQueueFetchAndClear()
{
    TTraceQueue queue;
    for (int i = 0; i < 3; ++i) {
        auto record = std::make_unique<TDeviceCmd_91_R>();
        record->TransCode = QString::number(i);
        queue.Add(std::move(record));
    }
    queue.Add(nullptr); // nothing decoded: nothing queued
    TTraceQueue::TRecords taken = queue.Fetch();
    QCOMPARE(taken.size(), size_t(3));
    QCOMPARE(taken[0]->TransCode, QString("0"));
    QCOMPARE(taken[2]->TransCode, QString("2"));
    QVERIFY(queue.Fetch().empty());

    queue.Add(std::make_unique<TDeviceCmd_91_R>());
    queue.Clear();
    QVERIFY(queue.Fetch().empty());
}

QTEST_GUILESS_MAIN(TestCommLog)
#include "tst_commlog.moc"
