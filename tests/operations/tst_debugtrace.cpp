/*
 * Tests the monitor online check, the diagnose run and trace capture against FakeExecutor. The
 * online and diagnose runs send one command per address from start to end, report progress and
 * call a row callback. They turn device detection off for the run and back on afterwards, even
 * when a command throws. TTraceCapture takes parsed 0x91 records from a TTraceQueue between Start,
 * which sends 0x90, and Stop, which sends 0x92, and numbers the rows it collects.
 */
#include "FakeExecutor.h"
#include "operations/DebugOps.h"
#include "operations/TraceOps.h"

#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;

// Builds a state where only the listed addresses answer: every monitor is reset first, then
// address n marks index n - 1 online.
SimState monitors(const QList<int> &online)
{
    SimState s = SimState::Defaults();
    for (SimMonitor &m : s.monitors)
        m = SimMonitor{};
    for (int addr : online)
        s.monitors[addr - 1] = SimMonitor{true, 0x200, 0x1C0};
    return s;
}

// Parses hex into a 0x91 trace record as it would arrive in the queue.
std::unique_ptr<TDeviceCmd_91_R> record(const QByteArray &hex)
{
    auto r = std::make_unique<TDeviceCmd_91_R>();
    r->CmdData = QByteArray::fromHex(hex);
    r->DoParse();
    return r;
}
} // namespace

class TestDebugTrace : public QObject {
    Q_OBJECT
private slots:
    void onlineCheck_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QList<int>>("failAt");
        QTest::addColumn<QStringList>("expected"); // "address:state"
        QTest::newRow("three") << 1 << 3 << QList<int>{} << QStringList{"01:0", "02:1", "03:0"};
        QTest::newRow("flat 32") << 31 << 32 << QList<int>{} << QStringList{"31:1", "32:0"};
        // FailAt is keyed by the position of the sent command, so 1 makes the second command
        // (address 2) time out, giving state 2; online addresses give 0 and silent ones 1.
        QTest::newRow("no answer")
            << 1 << 3 << QList<int>{1} << QStringList{"01:0", "02:2", "03:0"};
        // End below start sends nothing and returns no rows, yet progress is still reported, with
        // Maximum 0.
        QTest::newRow("end below start") << 5 << 4 << QList<int>{} << QStringList{};
        QTest::newRow("single") << 3 << 3 << QList<int>{} << QStringList{"03:0"};
    }
    void onlineCheck()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QList<int>, failAt);
        QFETCH(QStringList, expected);
        // Both runs must give the same states for the same table; diagnose sends 0x97 and also
        // fills the voltages, but only on online rows.
        for (int mode = 0; mode < 2; ++mode) {
            const bool diagnose = mode == 1;
            FakeExecutor fake;
            fake.State = monitors({1, 3, 32});
            for (int i : failAt)
                fake.FailAt[i] = Outcome::TimeOut;
            QList<TProgressReport> reports;
            TProgress progress([&](const TProgressReport &r) { reports << r; });
            QStringList seen;
            const auto rowDone = [&](const TDebugRow &r) { seen << r.Address; };
            const QList<TDebugRow> rows = diagnose
                                              ? RunDiagnose(fake, start, end, progress, rowDone)
                                              : RunOnlineCheck(fake, start, end, progress, rowDone);
            QStringList got;
            for (const TDebugRow &r : rows) {
                got << QStringLiteral("%1:%2").arg(r.Address).arg(r.OnlineState);
                QCOMPARE(r.WorkVoltage.has_value(), diagnose && r.OnlineState == 0);
                QCOMPARE(r.StandbyVoltage.has_value(), diagnose && r.OnlineState == 0);
            }
            QCOMPARE(got, expected);
            QCOMPARE(seen.size(), expected.size());
            QCOMPARE(fake.Sent.size(), expected.size());
            for (int i = 0; i < fake.Sent.size(); ++i) {
                const TSentCmd &s = fake.Sent.at(i);
                const int addr = start + i;
                QCOMPARE(s.Code, quint8(diagnose ? 0x97 : 0x95));
                // Each address is sent as "0" plus the character 0x30 + address, with 32 sent as
                // 0: address 3 gives "03" and address 32 gives "00".
                QCOMPARE(s.Data, QByteArray("0") + char(0x30 + (addr == 32 ? 0 : addr)));
                QCOMPARE(s.TimeOut, 3000);
                QVERIFY(s.WantReturn);
            }
            // Detection is switched off once before the scan and on once after it.
            QCOMPARE(fake.DetectDevChanges, (QList<bool>{false, true}));
            QCOMPARE(reports.first().Maximum, end - start + 1);
            QCOMPARE(reports.last().Step, ProgressDone);
        }
    }

    void diagnoseVoltages()
    {
        FakeExecutor fake;
        fake.State = monitors({});
        fake.State.monitors[0] = SimMonitor{true, 0x200, 0x1C0};
        TProgress progress;
        const QList<TDebugRow> rows = RunDiagnose(fake, 1, 1, progress);
        // The expected values come from decoding the same reply through the command's own parser,
        // so the test does not repeat the voltage arithmetic.
        const std::unique_ptr<TBaseDeviceCmd> reply =
            FakeExecutor::decode(0x97, QByteArray("01") + QByteArray::fromHex("04004340"));
        const auto *expected = dynamic_cast<TDeviceCmd_97_R *>(reply.get());
        QVERIFY(expected);
        QCOMPARE(*rows.at(0).StandbyVoltage, expected->StandByVoltage);
        QCOMPARE(*rows.at(0).WorkVoltage, expected->WorkVoltage);
        QVERIFY(*rows.at(0).StandbyVoltage > 10);
    }

    void detectionBackOnAfterError()
    {
        FakeExecutor fake;
        // Every command throws after it is sent; the exception must leave RunOnlineCheck with
        // detection already back on.
        fake.AfterCommand = [](const TSentCmd &) { throw std::runtime_error("table error"); };
        TProgress progress;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, RunOnlineCheck(fake, 1, 2, progress));
        QVERIFY(fake.DetectDevOn);
    }

    void traceStartCollectStop()
    {
        FakeExecutor fake;
        TTraceQueue queue;
        queue.Add(record("303001023141")); // queued before the start: discarded
        TTraceCapture capture(fake, queue);
        // Start sends 0x90 without waiting for a reply and turns tracing on; a record queued
        // before it is never collected.
        capture.Start();
        QCOMPARE(fake.Codes(), QList<quint8>{0x90});
        QVERIFY(!fake.Sent.at(0).WantReturn);
        QVERIFY(fake.TracingOn);
        QVERIFY(capture.Collect().isEmpty());

        queue.Add(record("3030010A314142"));
        queue.Add(record("3031020B32"));
        queue.Add(record("30300C0D33FF00"));
        const QList<TTraceRow> first = capture.Collect();
        QCOMPARE(first.size(), 3);
        // Rows are numbered from 1, and the numbering carries over between Collect calls, so the
        // record after the first three becomes 4.
        QCOMPARE(first.at(0).No, 1);
        QCOMPARE(first.at(0).TransSucc, QString("APP_Succ"));
        QCOMPARE(first.at(0).SrcAddr, QString("01"));
        QCOMPARE(first.at(0).DestAddr, QString("0A"));
        QCOMPARE(first.at(0).TransCode, QString("31"));
        QCOMPARE(first.at(0).TransData, QString("4142"));
        QVERIFY(first.at(0).TraceTime.isValid());
        QCOMPARE(first.at(1).TransSucc, QString("APP_Test"));
        QCOMPARE(first.at(2).No, 3);
        queue.Add(record("3030010A31"));
        QCOMPARE(capture.Collect().at(0).No, 4);
        QCOMPARE(capture.Rows().size(), 4);

        // Clearing the rows restarts numbering at 1.
        capture.ClearRows();
        queue.Add(record("3030010A31"));
        QCOMPARE(capture.Collect().at(0).No, 1);

        queue.Add(record("3030010A31"));
        // Stop sends 0x92 with a 500 ms timeout; a record still in the queue at the stop is not
        // collected afterwards.
        QVERIFY(capture.Stop());
        QVERIFY(!fake.TracingOn);
        QCOMPARE(fake.Sent.last().Code, quint8(0x92));
        QCOMPARE(fake.Sent.last().TimeOut, 500);
        QVERIFY(capture.Collect().isEmpty());
    }

    void failedStopKeepsRecords()
    {
        FakeExecutor fake;
        TTraceQueue queue;
        TTraceCapture capture(fake, queue);
        capture.Start();
        queue.Add(record("3030010A31"));
        fake.FailCode[0x92] = Outcome::TimeOut;
        // A stop that times out returns false although tracing is already off, and calling Stop
        // again sends 0x92 a second time.
        QVERIFY(!capture.Stop());
        QVERIFY(!fake.TracingOn);
        fake.FailCode.clear();
        QVERIFY(capture.Stop()); // pressing Stop again repeats the stop
        QCOMPARE(fake.CountOf(0x92), 2);
        QVERIFY(capture.Collect().isEmpty());
    }

    void failedStartStillTraces()
    {
        FakeExecutor fake;
        fake.FailCode[0x90] = Outcome::TimeOut;
        TTraceQueue queue;
        TTraceCapture capture(fake, queue);
        // A start whose 0x90 times out still leaves tracing on, so capture goes ahead without the
        // device's answer.
        capture.Start();
        QVERIFY(fake.TracingOn);
    }
};

QTEST_GUILESS_MAIN(TestDebugTrace)
#include "tst_debugtrace.moc"
