// The communication thread and ExecuteCmd against the simulated door station on a
// pseudo terminal, and against crafted bus traffic on a bare one.
#include "TestPty.h"

#include "buslink/RS485CommThread.h"
#include "protocol/DiagCmds.h"
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"
#include "sim/SimWire.h"
#include "sim/SimulatorHost.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <functional>
#include <future>
#include <limits>

namespace {

constexpr uint32_t Day = 24u * 3600u * 1000u;

// A communication thread with its own log and trace queue, watching a port.
class Link : public QObject {
public:
    // With manual ticks the thread's link checks, tries and time-outs fall due
    // only when the test advances them.
    explicit Link(const QString &port, bool detectDev = true, TManualTicks *manual = nullptr)
        : ticks(manual), thread(log, trace, manual ? *manual : SystemTicks())
    {
        thread.SetPortName(port);
        thread.SetDetectDev(detectDev);
        connect(
            &thread, &TRS485CommThread::WM_NewDevice, this,
            [this](std::shared_ptr<TDeviceCmd_37_R> reply) { newDevices.append(reply); },
            Qt::QueuedConnection);
    }
    ~Link() override
    {
        if (ticks) {
            ticks->Advance(Day); // ends every wait, also of a failed test
        }
        thread.Stop();
        thread.wait();
    }
    bool linkedTo(const QString &model) const
    {
        const TLinkState s = thread.LinkState();
        return s.Connected && s.DeviceLinked && s.DeviceType == model;
    }
    // Log lines since the last look, without their time stamps.
    QStringList bytesLogged()
    {
        QStringList out;
        for (const QString &line : log.Fetch()) {
            out.append(line.section(QStringLiteral(":   "), 1));
        }
        return out;
    }

    TManualTicks *ticks;
    TCommLog log;
    TTraceQueue trace;
    TRS485CommThread thread;
    QList<std::shared_ptr<TDeviceCmd_37_R>> newDevices;
};

template <class Cmd>
TCmdExecuteResult Execute(TRS485CommThread &thread, bool wantReturn, int timeOut = 2000)
{
    Cmd cmd;
    cmd.WantReturnData = wantReturn;
    cmd.TimeOutLen = timeOut;
    cmd.DoPacking();
    return thread.ExecuteCmd(cmd);
}

// ExecuteCmd on a thread of its own while the test moves the link's manual clock.
// A call still running when this goes (after a failed check) is ended by moving
// the clock a day on, so that the failure is reported instead of hanging the test.
class PendingCall {
public:
    PendingCall(TManualTicks &ticks, std::function<TCmdExecuteResult()> call)
        : m_ticks(ticks), m_call(std::async(std::launch::async, std::move(call)))
    {
    }
    ~PendingCall()
    {
        if (m_call.valid() && !Ended(0)) {
            m_ticks.Advance(Day);
        }
    }
    // Whether the call returned within realMs of real time.
    bool Ended(int realMs)
    {
        return m_call.wait_for(std::chrono::milliseconds(realMs)) == std::future_status::ready;
    }
    TCmdExecuteResult Result() { return m_call.get(); }

private:
    TManualTicks &m_ticks;
    std::future<TCmdExecuteResult> m_call;
};

template <class Cmd> PendingCall Place(Link &link, bool wantReturn, int timeOut)
{
    return PendingCall(*link.ticks, [&link, wantReturn, timeOut] {
        return Execute<Cmd>(link.thread, wantReturn, timeOut);
    });
}

// A command that needs no move of the clock: the door station answers it.
template <class Cmd> TCmdExecuteResult Answered(Link &link, bool wantReturn, int timeOut = 2000)
{
    PendingCall call = Place<Cmd>(link, wantReturn, timeOut);
    if (!call.Ended(30000)) {
        link.ticks->Advance(Day); // ends it timed out: the test's checks fail
    }
    return call.Result();
}

int Executed(SimulatorHost &host, quint8 code)
{
    return host.stats().executed.value(code);
}

qint64 ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000;
}

const QByteArray PcAck = QByteArray::fromHex("02B13031304403");
constexpr uint32_t NextLinkCheck = TRS485CommThread::LinkCheckIntervalMs + 1;
// Off the bus until told otherwise.
constexpr qint64 Forever = std::numeric_limits<qint64>::max();

QString Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex().toUpper());
}

} // namespace

class TestCommThread : public QObject {
    Q_OBJECT
private slots:
    void findsTheDeviceAndAsksItsModelOnce();
    void executesCommands_data();
    void executesCommands();
    void deviceThatDropsOffIsAskedAgainWhenItReturns();
    void unacknowledgedTypeQueryIsRepeatedWithoutLinkChecks();
    void noPollsWhileTracing();
    void traceRecordsQueuedOnlyWhileTracing();
    void incomingFrames_data();
    void incomingFrames();
    void unacknowledgedTries_data();
    void unacknowledgedTries();
    void abandonedCommandNeverReachesTheNextOne_data();
    void abandonedCommandNeverReachesTheNextOne();
    void commandsExpireWithoutALink_data();
    void commandsExpireWithoutALink();
    void portVanishesAndIsReopened();
};

void TestCommThread::findsTheDeviceAndAsksItsModelOnce()
{
    SimulatorHost host;
    QVERIFY(host.startPty());
    TManualTicks ticks;
    Link link(host.portName(), true, &ticks);
    link.thread.start();

    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);
    QTRY_COMPARE(link.newDevices.size(), 1);
    QCOMPARE(link.newDevices[0]->Modal, QString("KSV50"));
    QVERIFY(link.thread.IsRunning());
    QVERIFY(link.thread.PortError().isEmpty());

    // Later link checks find it again but do not ask again.
    QStringList lines;
    for (int check = 1; check <= 2; ++check) {
        QVERIFY(ticks.AdvanceToBlockedEnd()); // asleep until the next link check
        QTRY_VERIFY((lines += link.log.Fetch()).filter(QRegularExpression(":   0B$")).size() >
                    check);
    }
    QCOMPARE(Executed(host, 0x37), 1);
    QCOMPARE(link.newDevices.size(), 1);
    QVERIFY(link.linkedTo("KSV50"));

    // Every logged line is "<tick>:   <hex>"; the link checks show as 0A / 0B.
    lines += link.log.Fetch();
    static const QRegularExpression format(QStringLiteral("^\\d+:   ([0-9A-F]{2})+$"));
    for (const QString &line : lines) {
        QVERIFY2(format.match(line).hasMatch(), qPrintable(line));
    }
    QVERIFY(lines.filter(QRegularExpression(":   0A$")).size() >= 2);
    QVERIFY(lines.filter(QRegularExpression(":   0B$")).size() >= 2);
    QVERIFY(lines.contains(QRegularExpression(":   02373031304[0-9A-F]03$")) ||
            lines.filter(QStringLiteral(":   0237303130CA03")).size() == 1);
}

void TestCommThread::executesCommands_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("wantReturn");
    QTest::addColumn<bool>("replyObject");

    QTest::newRow("read identity, reply wanted") << 0x31 << true << true;
    QTest::newRow("read model, reply not wanted") << 0x37 << false << false;
    QTest::newRow("write basic parameters, acknowledged only") << 0x30 << false << false;
}

void TestCommThread::executesCommands()
{
    QFETCH(int, which);
    QFETCH(bool, wantReturn);
    QFETCH(bool, replyObject);

    SimulatorHost host;
    QVERIFY(host.startPty());
    TManualTicks ticks; // the exchange runs without a move of the clock: no time-out can cut it
    Link link(host.portName(), true, &ticks);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);

    std::unique_ptr<TBaseDeviceCmd> cmd;
    if (which == 0x31) {
        cmd = std::make_unique<TDeviceCmd_31_S>();
    } else if (which == 0x37) {
        cmd = std::make_unique<TDeviceCmd_37_S>();
    } else {
        auto write = std::make_unique<TDeviceCmd_30_S>();
        write->ParamVer = '1';
        write->MonTime = 30;
        cmd = std::move(write);
    }
    cmd->WantReturnData = wantReturn;
    cmd->DoPacking();
    PendingCall call(ticks, [&] { return link.thread.ExecuteCmd(*cmd); });
    QVERIFY(call.Ended(30000));
    const TCmdExecuteResult r = call.Result();
    QVERIFY(r.ExecuteSucc);
    QVERIFY(!r.ExecuteTimeOut);
    QVERIFY(r.ErrorStr.isEmpty());
    QCOMPARE(bool(r.ReturnCmd), replyObject);
    if (which == 0x31) {
        auto *reply = dynamic_cast<TDeviceCmd_31_R *>(r.ReturnCmd.get());
        QVERIFY(reply);
        QCOMPARE(reply->Modal, QString("KSV50"));
    }
    QCOMPARE(Executed(host, quint8(which)), which == 0x37 ? 2 : 1);
    QCOMPARE(link.thread.CommandSlot().Snapshot().CacheState, ccsNone);

    // The command went out right after a poll answered ready.
    const QStringList sent = link.bytesLogged();
    const int frameLine =
        int(sent.lastIndexOf(QString::fromLatin1(PackFrame(*cmd).toHex().toUpper())));
    QVERIFY(frameLine >= 2);
    QCOMPARE(sent[frameLine - 2], QString("0A"));
    QCOMPARE(sent[frameLine - 1], QString("0B"));
}

void TestCommThread::deviceThatDropsOffIsAskedAgainWhenItReturns()
{
    SimulatorHost host;
    QVERIFY(host.startPty());
    TManualTicks ticks;
    Link link(host.portName(), true, &ticks);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);
    QTRY_COMPARE(link.newDevices.size(), 1);

    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().offlineUntilMs = Forever; });
    link.bytesLogged();
    // On to the next link check, then past the answer wait of each of its polls.
    QVERIFY(ticks.AdvanceToBlockedEnd());
    for (int poll = 0; poll < TRS485CommThread::LinkCheckPolls; ++poll) {
        QVERIFY(ticks.AdvanceToBlockedEnd());
    }
    QTRY_VERIFY(!link.thread.DeviceLinked());
    // One link check of five unanswered polls was enough.
    QVERIFY(ticks.AwaitBlocked()); // asleep until the next check: the log is complete
    const QStringList sinceOffline = link.bytesLogged();
    const qsizetype lastReady = sinceOffline.lastIndexOf(QStringLiteral("0B"));
    QCOMPARE(sinceOffline.mid(lastReady + 1), QStringList(5, QStringLiteral("0A")));
    QVERIFY(link.thread.Connected());

    // Back on the bus: linked again at the next check and asked for its model again.
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().offlineUntilMs = 0; });
    QVERIFY(ticks.AdvanceToBlockedEnd());
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);
    QTRY_COMPARE(link.newDevices.size(), 2);
    QCOMPARE(Executed(host, 0x37), 2);
}

// A door station that answers polls but loses every frame: the type query is
// repeated in every pass, and since each query counts as a link check the link
// stays up without polls until a query is acknowledged.
void TestCommThread::unacknowledgedTypeQueryIsRepeatedWithoutLinkChecks()
{
    SimulatorHost host;
    QVERIFY(host.startPty());
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().unackedFrames = 1000; });
    TManualTicks ticks;
    Link link(host.portName(), true, &ticks);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.thread.DeviceLinked(), 10000);

    // Each query waits for its acknowledgement until the clock passes that wait.
    const QString query = QStringLiteral("0237303130CA03");
    QStringList sent;
    for (int queries = 1; queries <= 3; ++queries) {
        QTRY_VERIFY((sent += link.bytesLogged()).count(query) >= queries);
        QVERIFY(ticks.AdvanceToBlockedEnd());
    }
    QTRY_VERIFY((sent += link.bytesLogged()).count(query) >= 4);
    sent.removeFirst(); // the answered poll that found the device: "0A", "0B"
    sent.removeFirst();
    QVERIFY2(sent.count(query) >= 3, qPrintable(sent.join(' ')));
    QCOMPARE(sent.count(query), sent.size()); // nothing but queries: no polls
    QVERIFY(link.thread.DeviceLinked());
    QVERIFY(link.thread.DeviceType().isEmpty());
    QVERIFY(link.newDevices.isEmpty());

    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().unackedFrames = 0; });
    QVERIFY(ticks.AdvanceToBlockedEnd()); // the lost query's acknowledgement wait
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);
    QTRY_COMPARE(link.newDevices.size(), 1);
}

void TestCommThread::noPollsWhileTracing()
{
    SimulatorHost host;
    QVERIFY(host.startPty());
    TManualTicks ticks;
    Link link(host.portName(), true, &ticks);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);

    // The clock stands still, so no link check is under way.
    link.thread.SetTracing(true);
    const SimStats before = host.stats();
    link.bytesLogged();
    // Even a silent device stays linked: nobody checks.
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().offlineUntilMs = Forever; });
    for (int interval = 0; interval < 3; ++interval) {
        ticks.Advance(NextLinkCheck);
        QVERIFY(ticks.AwaitBlocked()); // looked at the time and went back to sleep
    }
    const SimStats after = host.stats();
    QCOMPARE(after.pollsAnswered + after.pollsIgnored, before.pollsAnswered + before.pollsIgnored);
    QVERIFY(!link.bytesLogged().contains(QStringLiteral("0A")));
    QVERIFY(link.thread.DeviceLinked());

    link.thread.SetTracing(false);
    QStringList logged;
    QTRY_VERIFY((logged += link.bytesLogged()).contains(QStringLiteral("0A")));
}

void TestCommThread::traceRecordsQueuedOnlyWhileTracing()
{
    SimulatorHost host;
    QVERIFY(host.startPty());
    TManualTicks ticks;
    Link link(host.portName(), true, &ticks);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);

    // The door station traces; the PC does not listen yet.
    QVERIFY(Answered<TDeviceCmd_90_S>(link, false).ExecuteSucc);
    QTRY_VERIFY(host.stats().traceRecordsSent >= 2);
    QVERIFY(link.trace.Fetch().empty());
    const int acksBefore = host.stats().pcAcks;

    link.thread.SetTracing(true);
    TTraceQueue::TRecords records;
    auto fetched = [&] {
        for (auto &record : link.trace.Fetch()) {
            records.push_back(std::move(record));
        }
        return records.size();
    };
    QTRY_VERIFY(fetched() >= 2);
    for (const auto &record : records) {
        QCOMPARE(record->CmdCode, quint8(0x91));
    }
    // Trace records are never acknowledged.
    QCOMPARE(host.stats().pcAcks, acksBefore);

    link.thread.SetTracing(false);
    QVERIFY(Answered<TDeviceCmd_92_S>(link, false).ExecuteSucc);
    link.trace.Clear();
    QTest::qWait(300);
    QVERIFY(link.trace.Fetch().empty());
}

// What the thread does with bus traffic nobody waits for.
void TestCommThread::incomingFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("acknowledged");

    QTest::newRow("reply with an unexpected code")
        << SimWire::DeviceFrame(0x31, QByteArray(54, '0')) << true;
    QTest::newRow("model reply nobody asked for")
        << SimWire::DeviceFrame(0x37, "0KSV50     ") << true;
    QTest::newRow("device acknowledgement outside a send") << SimWire::AckFrame() << false;
    QTest::newRow("trace record while not tracing")
        << SimWire::DeviceFrame(0x91, QByteArray::fromHex("30303132333435")) << false;
    QTest::newRow("wrong checksum") << SimWire::DeviceFrame(0x31, "01", true) << false;
    QTest::newRow("stray ready byte") << QByteArray("\x0B") << false;
}

void TestCommThread::incomingFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, acknowledged);

    TestPty pty;
    Link link(pty.Path(), false); // no link checks: the line carries only what the test sends
    link.thread.start();
    QTRY_VERIFY(link.thread.Connected());

    pty.Write(bytes);
    // Logged as received, in one line, then the acknowledgement if one was sent.
    QStringList logged;
    QTRY_VERIFY_WITH_TIMEOUT(!(logged += link.bytesLogged()).isEmpty(), 10000);
    if (acknowledged) {
        QCOMPARE(pty.Read(10000, PcAck.size()), PcAck);
        QTRY_VERIFY((logged += link.bytesLogged()).size() >= 2);
    }
    QCOMPARE(pty.Read(300), QByteArray()); // nothing (more) is sent
    logged += link.bytesLogged();
    QCOMPARE(logged.value(0), Hex(bytes));
    QCOMPARE(logged.size(), acknowledged ? 2 : 1);

    // Dropped: no new device, no trace record, nothing in the slot.
    QTest::qWait(50);
    QVERIFY(link.newDevices.isEmpty());
    QVERIFY(link.thread.DeviceType().isEmpty());
    QVERIFY(link.trace.Fetch().empty());
    QCOMPARE(link.thread.CommandSlot().Snapshot().CacheState, ccsNone);
}

void TestCommThread::unacknowledgedTries_data()
{
    QTest::addColumn<int>("lostFrames");
    QTest::addColumn<bool>("wantReturn");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("never acknowledged") << 3 << true << false;
    QTest::newRow("acknowledged on the second try") << 1 << true << true;
    QTest::newRow("acknowledged on the third try, reply wanted") << 2 << true << false;
    QTest::newRow("acknowledged on the third try, no reply wanted") << 2 << false << true;
}

void TestCommThread::unacknowledgedTries()
{
    QFETCH(int, lostFrames);
    QFETCH(bool, wantReturn);
    QFETCH(bool, succeeds);

    SimulatorHost host;
    QVERIFY(host.startPty());
    TManualTicks ticks;
    Link link(host.portName(), true, &ticks);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);
    host.access([=](Ksv50Simulator &sim, qint64) { sim.faults().unackedFrames = lostFrames; });
    const int framesBefore = host.stats().framesReceived;
    link.log.Fetch();

    const int tries = std::min(lostFrames + 1, 3);
    PendingCall call = Place<TDeviceCmd_31_S>(link, wantReturn, 3000);
    for (int lost = 1; lost <= std::min(lostFrames, 3); ++lost) {
        // The door station lost this try: the thread waits out the acknowledgement,
        // then the gap before the next try.
        QTRY_COMPARE_WITH_TIMEOUT(host.stats().framesReceived - framesBefore, lost, 10000);
        QVERIFY(ticks.AdvanceToBlockedEnd());
        if (lost < 3) {
            QVERIFY(ticks.AdvanceToBlockedEnd());
        }
    }
    QVERIFY(call.Ended(30000));
    const TCmdExecuteResult r = call.Result();
    QCOMPARE(r.ExecuteSucc, succeeds);
    QCOMPARE(r.ExecuteTimeOut, !succeeds);
    QCOMPARE(bool(r.ReturnCmd), succeeds && wantReturn);
    QVERIFY(r.ErrorStr.isEmpty());
    QCOMPARE(host.stats().framesReceived - framesBefore, tries);
    QCOMPARE(Executed(host, 0x31), lostFrames < 3 ? 1 : 0);

    // Each try follows a ready answer to a poll, at least 100 ms after the last.
    const QStringList lines = link.log.Fetch();
    QList<uint> sendTicks;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].section(":   ", 1) == QLatin1String("0231303130C403")) {
            QVERIFY(i >= 2);
            QCOMPARE(lines[i - 2].section(":   ", 1), QString("0A"));
            QCOMPARE(lines[i - 1].section(":   ", 1), QString("0B"));
            sendTicks.append(lines[i].section(':', 0, 0).toUInt());
        }
    }
    QCOMPARE(sendTicks.size(), tries);
    for (qsizetype i = 1; i < sendTicks.size(); ++i) {
        QVERIFY(sendTicks[i] - sendTicks[i - 1] >= 100);
    }
}

// ExecuteCmd gives up on a command that went out late while the thread still
// awaits its reply. Neither that reply nor the end of that wait may be taken for
// the command placed next.
void TestCommThread::abandonedCommandNeverReachesTheNextOne_data()
{
    QTest::addColumn<bool>("lateReply");
    QTest::newRow("late reply") << true;
    QTest::newRow("late expiry") << false;
}

void TestCommThread::abandonedCommandNeverReachesTheNextOne()
{
    QFETCH(bool, lateReply);

    SimulatorHost host;
    QVERIFY(host.startPty());
    TManualTicks ticks;
    Link link(host.portName(), true, &ticks);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);

    // Without link checks the device stays linked while it ignores the polls
    // before the command; it answers them again 3 s after the command was placed.
    link.thread.SetDetectDev(false);
    host.access([](Ksv50Simulator &sim, qint64) { sim.faults().ignorePolls = true; });
    const int ignoredBefore = host.stats().pollsIgnored;
    link.bytesLogged();
    const uint32_t placed = ticks.Now();
    PendingCall first = Place<TDeviceCmd_31_S>(link, true, 4000);
    QTRY_VERIFY_WITH_TIMEOUT(host.stats().pollsIgnored > ignoredBefore, 10000);
    host.access([lateReply](Ksv50Simulator &sim, qint64) {
        sim.faults().ignorePolls = false;
        if (lateReply) {
            sim.faults().heldReplies = 1; // sent once the caller has given up
        } else {
            sim.faults().droppedReplies = 1;
        }
    });
    QVERIFY(ticks.AwaitBlocked()); // for the answer to the ignored poll
    ticks.Advance(3000);
    // Sent at 3 s and acknowledged; the thread awaits its reply until 7 s.
    QStringList logged;
    QTRY_VERIFY_WITH_TIMEOUT((logged += link.bytesLogged()).contains(Hex(SimWire::AckFrame())),
                             10000);
    QCOMPARE(Executed(host, 0x31), 1); // it did go out
    QVERIFY(ticks.AwaitBlocked());     // awaiting the reply
    // The caller gives up once more than 4 + 2 s have passed since placing it.
    ticks.Advance(placed + 6000 - ticks.Now());
    QVERIFY(!first.Ended(100));
    ticks.Advance(1);
    QVERIFY(first.Ended(30000));
    const TCmdExecuteResult gaveUp = first.Result();
    QVERIFY(gaveUp.ExecuteTimeOut);
    QVERIFY(!gaveUp.ReturnCmd);

    // The next command goes out and gets its answer with the clock standing still,
    // before the end of the first one's reply wait.
    PendingCall next = Place<TDeviceCmd_37_S>(link, true, 4000);
    QVERIFY(next.Ended(30000));
    const TCmdExecuteResult nextResult = next.Result();
    QVERIFY(nextResult.ExecuteSucc);
    QVERIFY(dynamic_cast<TDeviceCmd_37_R *>(nextResult.ReturnCmd.get()));
    QCOMPARE(Executed(host, 0x37), 2);

    // The late reply arrives now and is acknowledged and dropped.
    if (lateReply) {
        host.access([](Ksv50Simulator &sim, qint64 now) { sim.releaseHeldReplies(now); });
        QTRY_VERIFY_WITH_TIMEOUT(host.stats().pcAcks >= 3, 10000);
    }
    const TCmdExecuteResult third = Answered<TDeviceCmd_31_S>(link, true, 2000);
    QVERIFY(third.ExecuteSucc);
    QVERIFY(dynamic_cast<TDeviceCmd_31_R *>(third.ReturnCmd.get()));
}

void TestCommThread::commandsExpireWithoutALink_data()
{
    QTest::addColumn<bool>("threadRuns");
    QTest::addColumn<int>("timeOut");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("below");

    QTest::newRow("port absent: the command's own time-out") << true << 300 << 300 << 302;
    QTest::newRow("no thread at all: time-out plus 2 s") << false << 100 << 2100 << 2102;
}

void TestCommThread::commandsExpireWithoutALink()
{
    QFETCH(bool, threadRuns);
    QFETCH(int, timeOut);
    QFETCH(int, atLeast);
    QFETCH(int, below);

    QTemporaryDir dir;
    TManualTicks ticks;
    Link link(dir.filePath("absent"), true, &ticks);
    if (threadRuns) {
        link.thread.start();
        QTRY_VERIFY(!link.thread.PortError().isEmpty());
        QVERIFY(link.thread.PortError().contains(dir.filePath("absent")));
    }
    PendingCall call = Place<TDeviceCmd_31_S>(link, true, timeOut);
    // Still waiting when atLeast ticks have passed, over before `below`.
    QTRY_COMPARE(link.thread.CommandSlot().Snapshot().CacheState, ccsPlaced);
    ticks.Advance(uint32_t(atLeast));
    QVERIFY(!call.Ended(100));
    ticks.Advance(uint32_t(below - atLeast));
    QVERIFY(call.Ended(30000));
    const TCmdExecuteResult r = call.Result();
    QVERIFY(r.ExecuteTimeOut);
    QVERIFY(!r.ExecuteSucc);
    QVERIFY(!r.ReturnCmd);
    QVERIFY(r.ErrorStr.isEmpty());
    QVERIFY(!link.thread.Connected());
}

void TestCommThread::portVanishesAndIsReopened()
{
    // The thread opens a fixed name; the device behind it goes and comes back.
    QTemporaryDir dir;
    const QString port = dir.filePath("ttyBus");
    SimulatorHost host;
    QVERIFY(host.startPty());
    QVERIFY(QFile::link(host.portName(), port));
    Link link(port);
    link.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);

    host.stop();
    // The name goes with the device: the pseudo terminal's number may soon belong
    // to another program.
    QVERIFY(QFile::remove(port));
    QTRY_VERIFY_WITH_TIMEOUT(!link.thread.Connected(), 10000);
    QTRY_VERIFY(!link.thread.PortError().isEmpty());
    // Absent: the thread retries at a bounded rate instead of spinning.
    const qint64 cpuBefore = ProcessCpuMs();
    QTest::qWait(1000);
    const qint64 cpu = ProcessCpuMs() - cpuBefore;
    QVERIFY2(cpu < 500, QByteArray::number(cpu));

    QVERIFY(host.startPty());
    QVERIFY(QFile::link(host.portName(), port));
    QTRY_VERIFY_WITH_TIMEOUT(link.thread.Connected(), 10000);
    QVERIFY(link.thread.PortError().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(link.linkedTo("KSV50"), 10000);
    QVERIFY(Execute<TDeviceCmd_31_S>(link.thread, true, 20000).ExecuteSucc);
}

QTEST_GUILESS_MAIN(TestCommThread)
#include "tst_commthread.moc"
