// The communication log and the trace queue: line format, fetch semantics, the
// log's bound, and who owns fetched trace records.
#include "buslink/CommLog.h"
#include "buslink/TraceQueue.h"
#include "protocol/Frame.h"

#include <QTest>

#include <thread>

// Checks that the communication log turns raw bus bytes into "<tick>:   <uppercase hex>" lines,
// hides both unlock codes wherever a frame carries them, and hands out each queued line once,
// within a bound and across threads. Masking cases pack helper data blocks into frames. The
// expected text for each case stars chosen byte positions of the plain hex. The trace queue checks
// cover fetching in insertion order, emptying on fetch, and clearing.
class TestCommLog : public QObject {
    Q_OBJECT
private slots:
    void lineFormat_data();
    void lineFormat();
    void unlockCodesAreMasked_data();
    void unlockCodesAreMasked();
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

    // The tick is written in decimal without padding, then a colon and three spaces before the
    // hex.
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

namespace {
// Data of the advanced parameters sent (35 bytes) with both unlock codes.
QByteArray advParamsData(const QByteArray &code1, const QByteArray &code2)
{
    // The data is 12 + 5 + 1 + 4 + 8 + 1 + 4 = 35 bytes, with the first code at data offset 18 and
    // the second at 31.
    return QByteArray("100003800000") + "01234" + "3" + code1 + "22232222" + "0" + code2;
}
// Data of the reply to their query (43 bytes).
QByteArray advReplyData(const QByteArray &code1, const QByteArray &code2)
{
    // The data is 12 + 1 + 1 + 4 + 8 + 1 + 4 + 12 = 43 bytes, with the codes at data offsets 14
    // and 27.
    return QByteArray("100003800000") + "1" + "1" + code1 + "22232222" + "0" + code2 +
           "000100020003";
}
// The hex text of bytes with the given positions shown as "**".
QString starred(const QByteArray &bytes, std::initializer_list<std::pair<int, int>> ranges)
{
    QStringList pairs;
    for (char c : bytes)
        pairs << QString::fromLatin1(QByteArray(1, c).toHex().toUpper());
    // Each range overwrites count consecutive hex pairs from index first, so the indexes are byte
    // positions in the whole frame, not in the data.
    for (const auto &[first, count] : ranges)
        for (int i = first; i < first + count; ++i)
            pairs[i] = QStringLiteral("**");
    return pairs.join(QString());
}
} // namespace

void TestCommLog::unlockCodesAreMasked_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("hex");
    QVERIFY(advParamsData("Zq9!", "Kx7#").size() == 35);
    QVERIFY(advReplyData("Zq9!", "Kx7#").size() == 43);

    const QByteArray sent = PackFrame(0x40, advParamsData("Zq9!", "Kx7#"));
    // With four bytes in front of the data, the codes land at 18 + 4 = 22 and 31 + 4 = 35.
    QTest::newRow("advanced parameters sent") << sent << starred(sent, {{22, 4}, {35, 4}});
    const QByteArray reply = PackStuffedFrame(0x39, advReplyData("Zq9!", "Kx7#"));
    // The same four-byte prefix puts the codes at 14 + 4 = 18 and 27 + 4 = 31.
    QTest::newRow("reply to the query") << reply << starred(reply, {{18, 4}, {31, 4}});
    // A marker byte in a code arrives doubled: both copies are hidden, and the
    // bytes after it keep their places.
    const QByteArray stuffed = PackStuffedFrame(0x39, advReplyData("1\x03"
                                                                   "12",
                                                                   "\x02"
                                                                   "ab"
                                                                   "\x03"));
    // The doubled 0x03 makes the first code five bytes long (18 to 22) and pushes the second code
    // to 32. The second code's two doubled markers make it six bytes long.
    QTest::newRow("doubled markers inside the codes")
        << stuffed << starred(stuffed, {{18, 5}, {32, 6}});
    const QByteArray cut = sent.left(30);
    // Thirty bytes hold the first code (22 to 25) but end before the second code at 35, so only
    // the first code is starred.
    QTest::newRow("frame cut short") << cut << starred(cut, {{22, 4}});
    const QByteArray badLength = QByteArray("\x02\x40\x30\xFF") + advParamsData("Zq9!", "Kx7#");
    // When the length field cannot be read, every byte from offset 22 to the end is expected
    // starred.
    QTest::newRow("unreadable length: everything from the first code on")
        << badLength << starred(badLength, {{22, badLength.size() - 22}});
    const QByteArray query = PackFrame(0x39, "1");
    QTest::newRow("the query itself") << query << QString::fromLatin1(query.toHex().toUpper());
    const QByteArray other = PackFrame(0x30, advParamsData("Zq9!", "Kx7#"));
    // The same data under another command code stays plain, so masking depends on the code and not
    // on the data alone.
    QTest::newRow("another command") << other << QString::fromLatin1(other.toHex().toUpper());
    const QByteArray afterAck = QByteArray::fromHex("0B") + sent;
    // The leading 0x0B shifts both codes by one, to 23 and 36.
    QTest::newRow("a stray byte before the frame")
        << afterAck << starred(afterAck, {{23, 4}, {36, 4}});
}

void TestCommLog::unlockCodesAreMasked()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, hex);
    QCOMPARE(TCommLog::FormatLine(bytes, 9), QStringLiteral("9:   ") + hex);
}

void TestCommLog::emptyDataIsNotLogged()
{
    TCommLog log;
    // An empty byte array adds no line at all, not even a bare time stamp.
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
    // Five lines into a bound of three drop the lines of ticks 1 and 2. Fetch then resets the drop
    // count to 0.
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
    // The reader fetches while the writer runs. Joining and fetching once more shows no line is
    // left, and the per-index check shows none came twice or out of order.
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
    // The count is three, not four. Fetch returns the records in the order added and leaves the
    // queue empty.
    QCOMPARE(taken.size(), size_t(3));
    QCOMPARE(taken[0]->TransCode, QString("0"));
    QCOMPARE(taken[2]->TransCode, QString("2"));
    QVERIFY(queue.Fetch().empty());

    queue.Add(std::make_unique<TDeviceCmd_91_R>());
    // Clear discards a queued record without handing it out.
    queue.Clear();
    QVERIFY(queue.Fetch().empty());
}

QTEST_GUILESS_MAIN(TestCommLog)
#include "tst_commlog.moc"
