// The simulated door station at byte level: polls, acknowledgements, framing,
// timing, faults and the bus trace.
#include "SimTestUtil.h"
#include "sim/Ksv50Simulator.h"
#include "sim/SimControl.h"

#include <QtTest>

using namespace SimTest;

Q_DECLARE_METATYPE(SimTest::Item)

namespace {

// Start time in milliseconds passed as `now` to the simulator; every time in these tests is an
// offset from it.
constexpr qint64 T0 = 1000;

// Takes the frame by value, so the caller's copy is left untouched and the changed copy is
// returned.
QByteArray Replace(QByteArray frame, int pos, char byte)
{
    frame[pos] = byte;
    return frame;
}

QByteArray Corrupt(const QByteArray &frame, int pos)
{
    // Adds one to the byte. Converting back to char wraps, so the byte differs from the original
    // for every value.
    return Replace(frame, pos, char(frame[pos] + 1));
}

// Each control line must answer exactly "ok". On a mismatch the failure is recorded and the
// remaining lines are not applied.
void Control(Ksv50Simulator &sim, const QStringList &lines, qint64 now = T0)
{
    for (const QString &line : lines)
        QCOMPARE(SimControl::Apply(sim, line, now), QString("ok"));
}

// The PC frame these tests send as a device-type query. Unaltered, it earns an acknowledgement and
// a 0x37 reply naming the model.
QByteArray DeviceTypeQuery()
{
    return QByteArray::fromHex("02373031 30CA03");
}

} // namespace

// Each private slot is a test. QtTest runs exchange once per row that exchange_data adds.
class TestSimulatorCore : public QObject {
    Q_OBJECT
private slots:
    void exchange_data();
    void exchange();
    void replyTiming();
    void heldReplyWaitsForItsRelease();
    void backOnTheBusAfterOffline();
    void frameInPieces();
    void interruptedFrameIsDropped();
    void markersInRepliesAreDoubled();
    void refusedCardCommand();
    void traceRecordsUntilStopped();
    void injectedTraceRecord();
};

// Columns: control lines applied at T0, the bytes received at T0, and every item the station sends
// by T0 + 10000.
void TestSimulatorCore::exchange_data()
{
    QTest::addColumn<QStringList>("control");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<Item>>("expected");

    // The reply for the default model; row "another model" shows the model control line changes
    // only the name in it.
    const Item typeReply = Frame(0x37, "0KSV50     ");
    const QByteArray query = DeviceTypeQuery();
    // A single 0x0A byte is a poll, answered by the one-byte Ready item.
    QTest::newRow("poll") << QStringList{} << QByteArray("\x0A") << QList<Item>{Ready()};
    // With "silent on" polls get no answer, but the next row shows that frames are still
    // acknowledged and answered.
    QTest::newRow("polls ignored")
        << QStringList{"silent on"} << QByteArray("\x0A") << QList<Item>{};
    QTest::newRow("silent still serves frames")
        << QStringList{"silent on"} << QByteArray("\x0A") + query << QList<Item>{Ack(), typeReply};
    // While offline, neither the poll nor the frame gets any answer.
    QTest::newRow("offline") << QStringList{"offline 5"} << QByteArray("\x0A") + query
                             << QList<Item>{};
    QTest::newRow("device-type query") << QStringList{} << query << QList<Item>{Ack(), typeReply};
    // A poll and a frame in one chunk are parsed in order, so Ready comes before the
    // acknowledgement.
    QTest::newRow("poll and query in one chunk")
        << QStringList{} << QByteArray("\x0A") + query << QList<Item>{Ready(), Ack(), typeReply};
    QTest::newRow("another model")
        << QStringList{"model KSV40"} << query << QList<Item>{Ack(), Frame(0x37, "0KSV40     ")};
    // A frame altered at index 5 (the row names this the checksum), or at index 6 in the next row,
    // is dropped without an acknowledgement.
    QTest::newRow("bad checksum") << QStringList{} << Corrupt(query, 5) << QList<Item>{};
    QTest::newRow("wrong end mark") << QStringList{} << Corrupt(query, 6) << QList<Item>{};
    // 0x3A is not an ASCII digit, so the length pair at index 3 is refused. The poll appended
    // after the broken frame is still answered, so the parser resynchronises within the same
    // chunk.
    QTest::newRow("length not digit pairs, then a poll")
        << QStringList{} << Replace(query, 3, 0x3A) + "\x0A" << QList<Item>{Ready()};
    // Acknowledgement frames from either side (0xB1 and 0xB0) are consumed without an
    // acknowledgement of their own.
    QTest::newRow("PC acknowledgement") << QStringList{} << PcFrame(0xB1, "0") << QList<Item>{};
    QTest::newRow("device acknowledgement") << QStringList{} << PcFrame(0xB0, "0") << QList<Item>{};
    // An unknown code is acknowledged but gets no reply frame.
    QTest::newRow("unknown code acknowledged")
        << QStringList{} << PcFrame(0x55, "0") << QList<Item>{Ack()};
    QTest::newRow("command without reply")
        << QStringList{} << PcFrame(0x38, "0") << QList<Item>{Ack()};
    // A frame with no data bytes is still well formed and acknowledged.
    QTest::newRow("frame without data")
        << QStringList{} << QByteArray::fromHex("029330 30F503") << QList<Item>{Ack()};
    // "unack 1" swallows the first frame completely; only the second query gets its
    // acknowledgement and reply.
    QTest::newRow("first frame lost")
        << QStringList{"unack 1"} << query + query << QList<Item>{Ack(), typeReply};
    // The acknowledgement goes out with a failing checksum, and no 0x37 reply follows it.
    QTest::newRow("acknowledgement corrupted, command not executed")
        << QStringList{"badsum ack 1"} << query << QList<Item>{Item{false, 0xB0, "0", false}};
    // Only the reply carries the failing checksum; its data is unchanged.
    QTest::newRow("reply corrupted") << QStringList{"badsum reply 1"} << query
                                     << QList<Item>{Ack(), Item{false, 0x37, "0KSV50     ", false}};
    // "noreply 1" drops the first reply only: two acknowledgements but a single reply.
    QTest::newRow("reply dropped, next one sent")
        << QStringList{"noreply 1"} << query + query << QList<Item>{Ack(), Ack(), typeReply};
}

// A fresh simulator for each row. Output is collected once at T0 + 10000, after every reply is
// due, so timing plays no part here.
void TestSimulatorCore::exchange()
{
    QFETCH(QStringList, control);
    QFETCH(QByteArray, input);
    QFETCH(QList<Item>, expected);
    Ksv50Simulator sim;
    Control(sim, control);
    sim.receive(input, T0);
    QCOMPARE(Split(sim.takeOutput(T0 + 10000)), expected);
}

// With latency 50 and delay 3000, the acknowledgement is out at T0 while the reply is due at T0 +
// 3000 + 50 = T0 + 3050, and not a millisecond earlier.
void TestSimulatorCore::replyTiming()
{
    Ksv50Simulator sim;
    Control(sim, {"latency 50", "delay 3000"});
    sim.receive(DeviceTypeQuery(), T0);
    QCOMPARE(Split(sim.takeOutput(T0)), QList<Item>{Ack()});
    QCOMPARE(sim.nextEventMs(), T0 + 3050);
    QVERIFY(sim.takeOutput(T0 + 3049).isEmpty());
    QCOMPARE(Split(sim.takeOutput(T0 + 3050)).size(), 1);
    // The delay was for one reply only.
    sim.receive(DeviceTypeQuery(), T0 + 4000);
    QCOMPARE(Split(sim.takeOutput(T0 + 4000)), QList<Item>{Ack()});
    QCOMPARE(Split(sim.takeOutput(T0 + 4050)).size(), 1);
    // -1 means nothing is pending.
    QCOMPARE(sim.nextEventMs(), qint64(-1));
}

// A held reply has no due time, so nextEventMs is -1 even though a reply is outstanding.
void TestSimulatorCore::heldReplyWaitsForItsRelease()
{
    Ksv50Simulator sim;
    sim.faults().heldReplies = 1;
    sim.receive(DeviceTypeQuery(), T0);
    QCOMPARE(Split(sim.takeOutput(T0 + 10000)), QList<Item>{Ack()});
    QCOMPARE(sim.nextEventMs(), qint64(-1));
    // Only the next reply was held: the second query is answered as usual.
    sim.receive(DeviceTypeQuery(), T0 + 20000);
    // The held reply is not counted in repliesSent until it is released.
    const QList<Item> second = Split(sim.takeOutput(T0 + 30000));
    QCOMPARE(second.size(), 2);
    QCOMPARE(sim.stats().repliesSent, 1);
    // The released reply has the same content as the second one, since both answer the same query.
    sim.releaseHeldReplies(T0 + 40000);
    QCOMPARE(Split(sim.takeOutput(T0 + 40000)), QList<Item>{second[1]});
    QCOMPARE(sim.stats().repliesSent, 2);
    QVERIFY(sim.takeOutput(T0 + 50000).isEmpty());
}

// The query is received at T0 and "offline 1" is applied at T0 as well.
void TestSimulatorCore::backOnTheBusAfterOffline()
{
    Ksv50Simulator sim;
    sim.receive(DeviceTypeQuery(), T0);
    Control(sim, {"offline 1"}); // the pending acknowledgement and reply are lost too
    QVERIFY(sim.takeOutput(T0 + 10).isEmpty());
    // A poll at T0 + 999 is ignored and one at T0 + 1000 is answered, so "offline 1" ends 1000 ms
    // after it was applied.
    sim.receive("\x0A", T0 + 999);
    QVERIFY(sim.takeOutput(T0 + 999).isEmpty());
    sim.receive("\x0A", T0 + 1000);
    QCOMPARE(Split(sim.takeOutput(T0 + 1000)), QList<Item>{Ready()});
}

// One byte per millisecond, each gap well under the frame gap, so the bytes join into one frame.
void TestSimulatorCore::frameInPieces()
{
    Ksv50Simulator sim;
    const QByteArray query = DeviceTypeQuery();
    for (int i = 0; i < query.size(); ++i) {
        // Output is checked empty before each byte, so nothing is sent for a partial frame.
        QVERIFY(sim.takeOutput(T0 + i).isEmpty());
        sim.receive(query.mid(i, 1), T0 + i);
    }
    QCOMPARE(Split(sim.takeOutput(T0 + 1000)), (QList<Item>{Ack(), Frame(0x37, "0KSV50     ")}));
}

void TestSimulatorCore::interruptedFrameIsDropped()
{
    Ksv50Simulator sim;
    const QByteArray query = DeviceTypeQuery();
    // Four bytes now, the rest FrameGapMs + 1 later: the gap is exceeded, the start is counted as
    // one bad frame, and the tail alone is no frame either.
    sim.receive(query.left(4), T0);
    // The rest comes after the frame gap: it no longer completes a frame.
    sim.receive(query.mid(4), T0 + Ksv50Simulator::FrameGapMs + 1);
    QVERIFY(sim.takeOutput(T0 + 1000).isEmpty());
    QCOMPARE(sim.stats().badFrames, 1);
    // The parser is back in a clean state: a whole query afterwards gets both its acknowledgement
    // and its reply.
    sim.receive(query, T0 + 2000);
    QCOMPARE(Split(sim.takeOutput(T0 + 3000)).size(), 2);
}

// Bytes equal to the frame markers 02 and 03 are sent doubled inside a reply, and Split restores
// them to single bytes.
void TestSimulatorCore::markersInRepliesAreDoubled()
{
    Ksv50Simulator sim;
    sim.state().standbyRaw = 384; // bytes 03 00
    sim.state().workRaw = 0x102;  // bytes 02 02
    sim.receive(PcFrame(0x31, "0"), T0);
    const QByteArray out = sim.takeOutput(T0 + 100);
    // The acknowledgement is 7 bytes long, so the reply starts at offset 7.
    const QByteArray reply = out.mid(7); // after the acknowledgement
    // The last 10 bytes are 8 doubled data bytes, the checksum and the end mark. The checksum is
    // the Sum of everything before it as sent, doubled bytes included.
    QCOMPARE(reply.right(10).toHex(),
             QByteArray("0303000202020231") +
                 QByteArray::number(Sum(reply.left(reply.size() - 2)), 16) + "03");
    const QList<Item> items = Split(out);
    QCOMPARE(items.size(), 2);
    QVERIFY(items[1].checksumOk);
    // After undoubling, the last five data bytes are 03 00 02 02 31, matching the two raw values
    // set above.
    QCOMPARE(items[1].data.size(), 59);
    QCOMPARE(items[1].data.right(5).toHex(), QByteArray("0300020231"));
}

// The station starts with one card in slot 0.
void TestSimulatorCore::refusedCardCommand()
{
    Ksv50Simulator sim;
    sim.state().cardSlots[0] = SimCardSlot{SimCardSlot::Used, 12345678, 5};
    // After this control line, the first 0xC2 command is answered "00" and leaves the card stored.
    // The next one is answered "01" and clears the slot, so the control line covered one command
    // only.
    Control(sim, {"succ C2 30 1"});
    sim.receive(PcFrame(0xC2, "0"), T0);
    QCOMPARE(Split(sim.takeOutput(T0 + 100)), (QList<Item>{Ack(), Frame(0xC2, "00")}));
    QCOMPARE(sim.state().cardCount(), 1);
    sim.receive(PcFrame(0xC2, "0"), T0 + 200);
    QCOMPARE(Split(sim.takeOutput(T0 + 300)), (QList<Item>{Ack(), Frame(0xC2, "01")}));
    QCOMPARE(sim.state().cardCount(), 0);
}

void TestSimulatorCore::traceRecordsUntilStopped()
{
    Ksv50Simulator sim;
    // A trace interval of 100 ms with monitor 1 online and monitor 2 offline.
    sim.state().traceIntervalMs = 100;
    sim.state().monitors[0] = SimMonitor{true, 600, 560};
    sim.state().monitors[1].online = false;
    // 0x90 starts the trace: only the acknowledgement at T0, with the first record due at T0 +
    // 100.
    sim.receive(PcFrame(0x90, "0"), T0);
    QCOMPARE(Split(sim.takeOutput(T0)), QList<Item>{Ack()});
    QCOMPARE(sim.nextEventMs(), T0 + 100);
    // Monitor 1 is asked and answers (raw 600: 04 58); monitor 2 does not answer.
    const QList<Item> expected{
        Frame(0x91, QByteArray::fromHex("3030000150")),
        Frame(0x91, QByteArray::fromHex("303001005104") + "X"),
        Frame(0x91, QByteArray::fromHex("3031000250")),
    };
    // Records fall due at T0 + 100, + 200 and + 300, so exactly three are out by T0 + 350.
    QCOMPARE(Split(sim.takeOutput(T0 + 350)), expected);
    // 0x92 stops the trace: up to T0 + 1000 only its acknowledgement comes, and nothing is
    // scheduled afterwards.
    sim.receive(PcFrame(0x92, "0"), T0 + 350);
    QCOMPARE(Split(sim.takeOutput(T0 + 1000)), QList<Item>{Ack()});
    QCOMPARE(sim.nextEventMs(), qint64(-1));
    QVERIFY(!sim.tracing());
}

void TestSimulatorCore::injectedTraceRecord()
{
    Ksv50Simulator sim;
    // Injecting a record is refused while no trace is running.
    QVERIFY(SimControl::Apply(sim, "trace-record 02 00 31 4142", T0).startsWith("error"));
    sim.receive(PcFrame(0x90, "0"), T0);
    // Drains the acknowledgement of 0x90, so `out` holds only the injected record.
    sim.takeOutput(T0);
    QCOMPARE(SimControl::Apply(sim, "trace-record 02 00 31 4142", T0), QString("ok"));
    const QByteArray out = sim.takeOutput(T0);
    // The source address 02 goes out doubled.
    QVERIFY(out.contains(QByteArray::fromHex("30300202003141 42")));
    // The injected record is sent at once, as a 0x91 frame whose data Split has undoubled.
    QCOMPARE(Split(out), QList<Item>{Frame(0x91, QByteArray::fromHex("303002003141 42"))});
}

QTEST_GUILESS_MAIN(TestSimulatorCore)
#include "tst_simulatorcore.moc"
