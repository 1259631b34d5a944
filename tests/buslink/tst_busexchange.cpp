// Exchanges with crafted bus traffic on a bare pseudo terminal, on a clock the
// test moves: late replies to earlier requests, frames that stand between a poll
// and its ready byte, replies that cannot be decoded; and a trace sent back to
// back by the simulated door station, which must still be stoppable.
#include "TestPty.h"

#include "buslink/RS485CommThread.h"
#include "protocol/CallTableCmds.h"
#include "protocol/CardCmds.h"
#include "protocol/DiagCmds.h"
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"
#include "protocol/NameListCmds.h"
#include "sim/SimWire.h"
#include "sim/SimulatorHost.h"

#include <QTest>

#include <functional>
#include <future>

namespace {

using CmdFactory = std::function<std::shared_ptr<TBaseDeviceCmd>()>;

const QByteArray PcAck = QByteArray::fromHex("02B13031304403");
const QByteArray Poll("\x0A");
const QByteArray Ready("\x0B");
constexpr int ReadMs = 5000; // only a failing test waits this long

// The communication thread on the pty's slave, on a clock that moves only when
// the test advances it: no bus wait of the thread can end by itself.
class Link {
public:
    explicit Link(const QString &port) { thread.SetPortName(port); }
    ~Link()
    {
        // Lets every wait end, also those of a failed test.
        ticks.Advance(24u * 3600u * 1000u);
        thread.Stop();
        thread.wait();
    }
    QStringList logged()
    {
        QStringList out;
        for (const QString &line : log.Fetch()) {
            out.append(line.section(QStringLiteral(":   "), 1));
        }
        return out;
    }
    // Runs cmd on a thread of its own; the call ends by the time the Link goes.
    std::shared_future<TCmdExecuteResult> execute(std::shared_ptr<TBaseDeviceCmd> cmd)
    {
        calls.push_back(std::async(std::launch::async, [this, cmd] {
                            return thread.ExecuteCmd(*cmd);
                        }).share());
        return calls.back();
    }

    TManualTicks ticks;
    TCommLog log;
    TTraceQueue trace;
    TRS485CommThread thread{log, trace, ticks};
    std::vector<std::shared_future<TCmdExecuteResult>> calls;
};

// Plays the door station on the master side of the pty.
class Station {
public:
    Station() { link.thread.start(); }
    // The next bytes the PC sends are exactly these.
    bool expect(const QByteArray &bytes)
    {
        if (m_pending.size() < bytes.size()) {
            m_pending += pty.Read(ReadMs, bytes.size() - m_pending.size());
        }
        const QByteArray got = m_pending.left(bytes.size());
        m_pending.remove(0, got.size());
        if (got != bytes) {
            qWarning() << "expected" << bytes.toHex(' ') << "got" << got.toHex(' ');
        }
        return got == bytes;
    }
    // Answers the first link check and the model query.
    bool bringUp()
    {
        if (!expect(Poll)) {
            return false;
        }
        pty.Write(Ready);
        TDeviceCmd_37_S query;
        query.DoPacking();
        if (!expect(PackFrame(query))) {
            return false;
        }
        pty.Write(SimWire::AckFrame() + SimWire::DeviceFrame(0x37, "0KSV50     "));
        return expect(PcAck) &&
               QTest::qWaitFor([this] { return link.thread.DeviceType() == "KSV50"; });
    }

    // Nothing more comes within a short look.
    bool silent() { return m_pending.isEmpty() && pty.Read(100).isEmpty(); }

    TestPty pty;
    Link link{pty.Path()};

private:
    QByteArray m_pending;
};

template <class Cmd, class Fill> CmdFactory Make(Fill fill)
{
    return [fill] {
        auto cmd = std::make_shared<Cmd>();
        cmd->WantReturnData = true;
        fill(*cmd);
        cmd->DoPacking();
        return std::shared_ptr<TBaseDeviceCmd>(cmd);
    };
}

QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes) {
        out.append(char(b));
    }
    return out;
}

} // namespace

Q_DECLARE_METATYPE(CmdFactory)

class TestBusExchange : public QObject {
    Q_OBJECT
private slots:
    void lateReplyToAnotherRequestIsDropped_data();
    void lateReplyToAnotherRequestIsDropped();
    void frameBeforeTheReadyByte_data();
    void frameBeforeTheReadyByte();
    void undecodableReplyIsLogged();
    void traceBackToBackCanBeStopped();
};

// A reply that states what it answers is taken only for the request it answers;
// any other is acknowledged, logged and dropped, and the wait goes on.
void TestBusExchange::lateReplyToAnotherRequestIsDropped_data()
{
    QTest::addColumn<CmdFactory>("request");
    QTest::addColumn<QByteArray>("late");
    QTest::addColumn<QByteArray>("right"); // empty: none comes, the wait times out

    const auto online = Make<TDeviceCmd_95_S>([](auto &c) { c.DAddr = 2; });
    QTest::newRow("0x95, reply for monitor 1 while asking 2")
        << online << Bytes({'0', 0x31, '0'}) << Bytes({'0', 0x32, '1'});
    QTest::newRow("0x95, only the late reply comes")
        << online << Bytes({'0', 0x31, '0'}) << QByteArray();
    QTest::newRow("0x97, voltages of monitor 3 while asking 4")
        << Make<TDeviceCmd_97_S>([](auto &c) { c.DAddr = 4; })
        << Bytes({'0', 0x33, 0x04, 0x00, 0x03, 0x40}) << Bytes({'0', 0x34, 0x80, 0x80, 0x80, 0x80});
    QTest::newRow("0x36, name-list entry of another address") << Make<TDeviceCmd_36_S>([](auto &c) {
        c.FrameType = '3';
        c.NameListAddr = 5;
    }) << QByteArray("03\x34[1]A") << QByteArray("03\x35[2]B");
    QTest::newRow("0x36, an entry while asking the device name")
        << Make<TDeviceCmd_36_S>([](auto &c) {
               c.FrameType = '1';
               c.NameListAddr = 161;
           })
        << QByteArray("03\x35[2]B") << QByteArray("01DOOR");
    QTest::newRow("0x83, call-table page 0 while asking page 7")
        << Make<TDeviceCmd_83_S>([](auto &c) { c.StartPos = 7; }) << QByteArray("0\x30\x30\x30")
        << QByteArray("0\x30\x37\x30");
    QTest::newRow("0xC1, card page 2 while asking page 3")
        << Make<TDeviceCmd_C1_S>([](auto &c) { c.FrameNo = 3; }) << QByteArray("00\x32")
        << QByteArray("00\x33");
}

void TestBusExchange::lateReplyToAnotherRequestIsDropped()
{
    QFETCH(CmdFactory, request);
    QFETCH(QByteArray, late);
    QFETCH(QByteArray, right);

    Station bus;
    QVERIFY(bus.bringUp());
    const std::shared_ptr<TBaseDeviceCmd> cmd = request();
    bus.link.logged();
    auto result = bus.link.execute(cmd);
    QVERIFY(bus.expect(Poll));
    bus.pty.Write(Ready);
    QVERIFY(bus.expect(PackFrame(*cmd)));
    bus.pty.Write(SimWire::AckFrame());
    bus.pty.Write(SimWire::DeviceFrame(cmd->CmdCode, late));
    QVERIFY(bus.expect(PcAck)); // acknowledged like every valid frame
    if (right.isEmpty()) {
        // Still waiting: only the end of its reply wait ends it.
        QCOMPARE(result.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        bus.link.ticks.Advance(uint32_t(cmd->TimeOutLen));
    } else {
        bus.pty.Write(SimWire::DeviceFrame(cmd->CmdCode, right));
        QVERIFY(bus.expect(PcAck));
    }
    QCOMPARE(result.wait_for(std::chrono::milliseconds(ReadMs)), std::future_status::ready);
    const TCmdExecuteResult &r = result.get();
    QCOMPARE(r.ExecuteSucc, !right.isEmpty());
    QCOMPARE(r.ExecuteTimeOut, right.isEmpty());
    if (!right.isEmpty()) {
        QVERIFY(r.ReturnCmd);
        QCOMPARE(r.ReturnCmd->CmdData, right);
    }
    const QStringList log = bus.link.logged();
    QCOMPARE(log.filter(QStringLiteral("answers another request")).size(), 1);
    QVERIFY(log.contains(
        QString::fromLatin1(SimWire::DeviceFrame(cmd->CmdCode, late).toHex().toUpper())));
}

// A frame waiting in the receive buffer (a late reply) when a poll goes out is
// read whole, acknowledged and dropped; the ready byte after it still counts.
void TestBusExchange::frameBeforeTheReadyByte_data()
{
    QTest::addColumn<bool>("beforeCommand"); // else a link check
    QTest::newRow("link check") << false;
    QTest::newRow("poll before a command") << true;
}

void TestBusExchange::frameBeforeTheReadyByte()
{
    QFETCH(bool, beforeCommand);

    Station bus;
    QVERIFY(bus.bringUp());
    bus.link.logged();
    // Address 1's late answer; it carries 0x0B as data, too.
    const QByteArray lateFrame = SimWire::DeviceFrame(0x95, Bytes({'0', 0x31, 0x0B}));
    auto cmd = Make<TDeviceCmd_31_S>([](auto &) {})();
    std::shared_future<TCmdExecuteResult> result;
    if (beforeCommand) {
        result = bus.link.execute(cmd);
    } else {
        bus.link.ticks.Advance(TRS485CommThread::LinkCheckIntervalMs + 1);
    }
    QVERIFY(bus.expect(Poll));
    bus.pty.Write(lateFrame + Ready);
    QVERIFY(bus.expect(PcAck));
    if (beforeCommand) {
        // Sent once, right after that one poll.
        QVERIFY(bus.expect(PackFrame(*cmd)));
        bus.pty.Write(SimWire::AckFrame() + SimWire::DeviceFrame(0x31, QByteArray(54, '0')));
        QVERIFY(bus.expect(PcAck));
        QCOMPARE(result.wait_for(std::chrono::milliseconds(ReadMs)), std::future_status::ready);
        const TCmdExecuteResult &r = result.get();
        QVERIFY(r.ExecuteSucc);
        QVERIFY(dynamic_cast<TDeviceCmd_31_R *>(r.ReturnCmd.get()));
    } else {
        QStringList log;
        QTRY_VERIFY((log += bus.link.logged()).contains(QStringLiteral("0B")));
    }
    // No second poll and no second send.
    QVERIFY(bus.silent());
    QVERIFY(bus.link.thread.DeviceLinked());
}

// A reply whose data its class cannot decode: a success without a reply object,
// and one line in the log telling why.
void TestBusExchange::undecodableReplyIsLogged()
{
    Station bus;
    QVERIFY(bus.bringUp());
    auto cmd = Make<TDeviceCmd_97_S>([](auto &c) { c.DAddr = 4; })();
    bus.link.logged();
    auto result = bus.link.execute(cmd);
    QVERIFY(bus.expect(Poll));
    bus.pty.Write(Ready);
    QVERIFY(bus.expect(PackFrame(*cmd)));
    bus.pty.Write(SimWire::AckFrame() + SimWire::DeviceFrame(0x97, Bytes({'0', 0x34})));
    QVERIFY(bus.expect(PcAck));
    QCOMPARE(result.wait_for(std::chrono::milliseconds(ReadMs)), std::future_status::ready);
    const TCmdExecuteResult &r = result.get();
    QVERIFY(r.ExecuteSucc);
    QVERIFY(!r.ReturnCmd);
    const QStringList why = bus.link.logged().filter(QStringLiteral("reply 97 not decoded: "));
    QCOMPARE(why.size(), 1);
    QVERIFY2(why[0].size() > QStringLiteral("reply 97 not decoded: ").size(), qPrintable(why[0]));
}

// Trace records back to back at line speed: the stop command still gets through
// between two records, once, and the records before it are all queued.
void TestBusExchange::traceBackToBackCanBeStopped()
{
    SimulatorHost host;
    host.setPaced(true);
    host.access([](Ksv50Simulator &sim, qint64) { sim.state().traceIntervalMs = 0; });
    QVERIFY(host.startPty());
    Link link(host.portName());
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.thread.DeviceType() == "KSV50", ReadMs);

    link.thread.SetTracing(true);
    auto start = Make<TDeviceCmd_90_S>([](auto &c) { c.WantReturnData = false; })();
    QVERIFY(link.execute(start).get().ExecuteSucc);
    TTraceQueue::TRecords records;
    auto fetched = [&] {
        for (auto &record : link.trace.Fetch()) {
            records.push_back(std::move(record));
        }
        return records.size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(fetched() >= 20, ReadMs);

    auto stop = Make<TDeviceCmd_92_S>([](auto &c) {
        c.WantReturnData = false;
        c.TimeOutLen = 500;
    })();
    auto result = link.execute(stop);
    QCOMPARE(result.wait_for(std::chrono::milliseconds(ReadMs)), std::future_status::ready);
    const TCmdExecuteResult &r = result.get();
    QVERIFY(r.ExecuteSucc);
    QCOMPARE(host.stats().executed.value(0x92), 1);
    QVERIFY(!host.stats().executed.contains(0x95)); // nothing misread as a command
    link.thread.SetTracing(false);

    // Every record on the line up to the stop reached the queue, none was misread.
    fetched();
    const int sent = host.stats().traceRecordsSent;
    QVERIFY2(int(records.size()) == sent,
             qPrintable(QStringLiteral("%1 of %2").arg(records.size()).arg(sent)));
    QCOMPARE(host.stats().badFrames, 0);
    QVERIFY(!link.logged().contains(QStringLiteral("02"))); // no record read as stray bytes
}

QTEST_GUILESS_MAIN(TestBusExchange)
#include "tst_busexchange.moc"
