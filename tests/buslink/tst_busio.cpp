// Reading frames from the port with the bus's timing, fed with crafted byte
// streams through a pseudo terminal; waiting, waking and a vanishing port.
#include "TestPty.h"

#include "buslink/BusIo.h"
#include "buslink/My485Comm.h"
#include "buslink/TickSource.h"
#include "protocol/Frame.h"
#include "sim/SimWire.h"
#include "util/Ticks.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

namespace {

struct Chunk {
    int delayMs; // ticks before writing
    QByteArray bytes;
};
using Stream = QList<Chunk>;

// Plays a stream to a reader whose bus waits run on a manual clock, from a thread
// of its own: it moves the clock by each chunk's delay once the reader has taken in
// everything written so far and waits, then writes the chunk. So the reader sees
// exactly the gaps of the stream however slowly either thread runs. The reader
// sets `done` when its read has ended; the player then stops.
class StreamPlayer {
public:
    StreamPlayer(const TestPty &pty, TManualTicks &ticks, Stream stream, uint32_t firstWait,
                 uint32_t frameLimit)
        : m_thread([this, &pty, &ticks, stream, firstWait, frameLimit] {
              const uint32_t start = ticks.Now();
              std::optional<uint32_t> first; // when the first byte was written
              for (const Chunk &c : stream) {
                  if (c.delayMs > 0) {
                      const uint32_t now = ticks.Now();
                      // Waiting for the gap after the bytes just written, or for the first.
                      const uint32_t left =
                          first ? std::min(TBusIo::ByteGapMs + 1, *first + frameLimit + 1 - now)
                                : firstWait + 1 - (now - start);
                      if (!AwaitReader(ticks, left)) {
                          return;
                      }
                      ticks.Advance(uint32_t(c.delayMs));
                  }
                  if (!AwaitReader(ticks, std::nullopt)) {
                      return;
                  }
                  if (!first) {
                      first = ticks.Now();
                  }
                  pty.Write(c.bytes);
              }
          })
    {
    }
    ~StreamPlayer()
    {
        done = true;
        m_thread.join();
    }

    std::atomic<bool> done{false};

private:
    // Until the reader blocks for `left` ticks (any, when not given); false once it
    // is done. A reader that never gets there is ended by a day's move of the clock,
    // so that its test fails instead of hanging.
    bool AwaitReader(TManualTicks &ticks, std::optional<uint32_t> left) const
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done && std::chrono::steady_clock::now() < giveUp) {
            const auto blocked = ticks.AwaitBlocked(10);
            if (blocked && (!left || *blocked == *left)) {
                return !done;
            }
            if (blocked) {
                // Still taking in what was written; it blocks again once it has.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (!done) {
            ticks.Advance(24u * 3600u * 1000u);
        }
        return false;
    }

    std::thread m_thread;
};

QByteArray DeviceFrame(quint8 code, const QByteArray &data)
{
    return SimWire::DeviceFrame(code, data);
}

} // namespace

Q_DECLARE_METATYPE(Stream)

class TestBusIo : public QObject {
    Q_OBJECT
private slots:
    void readFrame_data();
    void readFrame();
    void bytesAfterAFrameStayForTheNextRead();
    void nothingArrivesWithinTheFirstWait();
    void wakeEndsOnlyAWakeableWait();
    void vanishingPortEndsTheWait();
};

void TestBusIo::readFrame_data()
{
    QTest::addColumn<Stream>("stream");
    QTest::addColumn<int>("frameLimit");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("valid");

    const QByteArray ack = DeviceFrame(0xB0, "0");
    const QByteArray reply = DeviceFrame(0x37, "0KSV50     ");
    QTest::newRow("acknowledgement at once") << Stream{{0, ack}} << 500 << ack << ack << true;
    QTest::newRow("stray ready byte")
        << Stream{{0, "\x0B"}} << 500 << QByteArray() << QByteArray("\x0B") << false;

    const QByteArray stuffed = DeviceFrame(0x31, QByteArray("0\x02\x03", 3));
    QVERIFY(stuffed.contains(QByteArray("\x02\x02", 2)));
    QTest::newRow("doubled markers in the data")
        << Stream{{0, stuffed}} << 500 << PackFrame(0x31, QByteArray("0\x02\x03", 3)) << stuffed
        << true;

    QTest::newRow("gap of 30 ms inside a frame")
        << Stream{{0, reply.left(5)}, {30, reply.mid(5)}} << 500 << reply << reply << true;
    QTest::newRow("gap of 90 ms ends the frame") << Stream{{0, reply.left(5)}, {90, reply.mid(5)}}
                                                 << 500 << reply.left(5) << reply.left(5) << false;

    // A length field that is no digit-pair is given up after 7 bytes.
    const QByteArray badLength = QByteArray::fromHex("0231202030313233343503");
    QTest::newRow("broken length field")
        << Stream{{0, badLength}} << 500 << badLength.left(7) << badLength.left(7) << false;

    // Bytes trickling in without end stop at the frame limit (L = 200 announced).
    Stream trickle{{0, QByteArray::fromHex("02313230")}};
    for (int i = 0; i < 12; ++i) {
        trickle.append({25, QByteArray(1, '5')});
    }
    QTest::newRow("frame limit") << trickle << 100 << QByteArray() << QByteArray() << false;
}

void TestBusIo::readFrame()
{
    QFETCH(Stream, stream);
    QFETCH(int, frameLimit);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, raw);
    QFETCH(bool, valid);

    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    TManualTicks ticks;
    TBusIo io(comm, ticks);

    QByteArray gotFrame;
    QByteArray gotRaw;
    const uint32_t start = ticks.Now();
    {
        StreamPlayer player(pty, ticks, stream, 500, uint32_t(frameLimit));
        io.ReadFrame(500, uint32_t(frameLimit), gotFrame, gotRaw);
        player.done = true;
    }
    const uint32_t took = ticks.Now() - start;
    if (QByteArray(QTest::currentDataTag()) == "frame limit") {
        // Ended by the limit, not by a gap and not by the end of the stream.
        QVERIFY(took >= uint32_t(frameLimit));
        QVERIFY2(gotRaw.size() < 16, gotRaw.toHex()); // the stream needs 300 ms for all 16
        QVERIFY(gotRaw.startsWith(QByteArray::fromHex("02313230")));
        QCOMPARE(gotFrame, gotRaw);
        QVERIFY(!CheckFrame(gotFrame));
        return;
    }
    QCOMPARE(gotFrame.toHex(' '), frame.toHex(' '));
    QCOMPARE(gotRaw.toHex(' '), raw.toHex(' '));
    QCOMPARE(!gotFrame.isEmpty() && CheckFrame(gotFrame), valid);
}

void TestBusIo::bytesAfterAFrameStayForTheNextRead()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    TBusIo io(comm);

    const QByteArray ack = DeviceFrame(0xB0, "0");
    pty.Write(ack + "\x0B" + ack);
    QByteArray frame;
    QByteArray raw;
    io.ReadFrame(200, 500, frame, raw);
    QCOMPARE(frame, ack);
    QCOMPARE(raw, ack);
    io.ReadFrame(200, 500, frame, raw);
    QVERIFY(frame.isEmpty());
    QCOMPARE(raw, QByteArray("\x0B"));
    io.ReadFrame(200, 500, frame, raw);
    QCOMPARE(frame, ack);
}

void TestBusIo::nothingArrivesWithinTheFirstWait()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    TBusIo io(comm);

    QByteArray frame = "old";
    QByteArray raw = "old";
    // Measured on the tick the wait runs on: a real-time clock may read a fraction less.
    const uint32_t start = GetTickCount32();
    io.ReadFrame(60, 500, frame, raw);
    QVERIFY(TickSince(start) >= 60);
    QVERIFY(frame.isEmpty());
    QVERIFY(raw.isEmpty());
}

void TestBusIo::wakeEndsOnlyAWakeableWait()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    TBusIo io(comm);

    for (const bool wakeable : {true, false}) {
        std::thread waker([&io] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            io.Wake();
        });
        QElapsedTimer clock;
        clock.start();
        const uint32_t startTick = GetTickCount32();
        const bool gotInput = io.WaitForInput(wakeable ? 20000 : 300, wakeable);
        const qint64 took = clock.elapsed();
        const uint32_t tookTicks = TickSince(startTick); // the wait's own clock
        waker.join();
        QVERIFY(!gotInput);
        if (wakeable) {
            QVERIFY2(took < 10000, QByteArray::number(took));
        } else {
            QVERIFY2(tookTicks >= 300, QByteArray::number(tookTicks));
            // The wake-up is kept for the next wakeable wait.
            clock.restart();
            QVERIFY(!io.WaitForInput(20000, true));
            QVERIFY(clock.elapsed() < 10000);
        }
    }

    // Input ends any wait.
    std::thread writer([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.Write("\x0B");
    });
    QVERIFY(io.WaitForInput(2000, false));
    writer.join();
}

void TestBusIo::vanishingPortEndsTheWait()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    TBusIo io(comm);

    std::thread unplug([&pty] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        pty.CloseMaster();
    });
    bool lost = false;
    QElapsedTimer clock;
    clock.start();
    try {
        io.WaitForInput(20000, true);
    } catch (const TPortLost &) {
        lost = true;
    }
    unplug.join();
    QVERIFY(lost);
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!comm.Opened());

    // Sending on the lost port reports it too.
    bool sendLost = false;
    try {
        io.Send("\x0A");
    } catch (const TPortLost &) {
        sendLost = true;
    }
    QVERIFY(sendLost);
}

QTEST_GUILESS_MAIN(TestBusIo)
#include "tst_busio.moc"
