// The simulator's state file and its run-time control commands.
#include "sim/Ksv50Simulator.h"
#include "sim/SimControl.h"
#include "sim/SimStateFile.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using SimCheck = std::function<bool(Ksv50Simulator &)>;
// Registers the check type so it can serve as a QTest data column.
Q_DECLARE_METATYPE(SimCheck)

namespace {

// A state that differs from the factory state in every part.
SimState Changed()
{
    SimState s = SimState::Defaults();
    s.model = "KSV50B";
    s.serial = "9988776655";
    s.paramVer31 = '0';
    s.standbyRaw = 1023;
    s.monTime = 600;
    s.ringNum = 4;
    s.toneVolume = 15;
    s.unlockCode2 = "0000";
    s.succCallCount = 77;
    s.clock = SimClock{true, 2026, 12, 13, 23, 59, 6};
    // The project name holds a non-ASCII byte and the map text holds NUL and 0xFF bytes; both must
    // come back from the JSON file unchanged.
    s.projectName = QByteArray("Caf\xE9", 4);
    s.mapText = QByteArray("\x00\xFF\x02", 3);
    // Clears every name entry before setting the first.
    s.names.fill({});
    s.names[0] = "[320]LAST";
    s.callTable = {{"7", 7}, {"12345678", 32}};
    s.monitors[31] = SimMonitor{true, 1, 2};
    s.monitors[0].online = false;
    s.accessSupport = false;
    s.cardSlots[0] = SimCardSlot{SimCardSlot::Deleted, 0, 0};
    s.cardSlots[999] = SimCardSlot{SimCardSlot::Used, 16777214, 0};
    s.masterAdd = 0;
    s.lastScanned = 12345678;
    s.traceIntervalMs = 50;
    return s;
}

} // namespace

class TestSimState : public QObject {
    Q_OBJECT
private slots:
    void fileRoundTrip();
    void partialFileKeepsFactoryValues();
    void unusableFiles_data();
    void unusableFiles();
    void control_data();
    void control();
};

void TestSimState::fileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.json");
    const SimState original = Changed();
    // Without this guard, a Changed() equal to the defaults would let the round trip pass without
    // testing anything.
    QVERIFY(!(original == SimState::Defaults()));
    QVERIFY(SimStateFile::Save(original, path));
    const auto loaded = SimStateFile::Load(path);
    QVERIFY(loaded.has_value());
    QVERIFY(*loaded == original);
}

void TestSimState::partialFileKeepsFactoryValues()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("partial.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"model": "KSV51", "cards": [{"slot": 3, "card": "00000042", "userCode": "7"},
                   {"slot": 4, "card": "16777215", "userCode": "7"}]})");
    file.close();
    const auto loaded = SimStateFile::Load(file.fileName());
    QVERIFY(loaded.has_value());
    SimState expected = SimState::Defaults();
    expected.model = "KSV51";
    // The user code "7" is stored as the number 7. The card 16777215 in slot 4 is not taken, so
    // that slot keeps its default.
    expected.cardSlots[3] = SimCardSlot{SimCardSlot::Used, 42, 7}; // slot 4 is no valid card
    QVERIFY(*loaded == expected);
}

void TestSimState::unusableFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");
    // The missing case never creates the file; each case must yield no state and a non-empty error
    // message.
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("not JSON") << QByteArray("{model: ") << true;
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << true;
}

void TestSimState::unusableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QTemporaryDir dir;
    const QString path = dir.filePath("state.json");
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString error;
    QVERIFY(!SimStateFile::Load(path, &error).has_value());
    QVERIFY(!error.isEmpty());
}

void TestSimState::control_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<SimCheck>("check");

    // Matches the time control() passes to Apply, so an offline period ends 5000 ms after it.
    const qint64 now = 5000;
    QTest::newRow("hold a card") << "card 12345678"
                                 << "ok" << SimCheck([](Ksv50Simulator &s) {
                                        return s.state().lastScanned == 12345678;
                                    });
    QTest::newRow("take it away") << "card none"
                                  << "ok" << SimCheck([](Ksv50Simulator &s) {
                                         // "card none" stores 16777215, the number that means no
                                         // card.
                                         return s.state().lastScanned == 16777215;
                                     });
    QTest::newRow("empty-slot number is no card")
        << "card 16777215"
        << "error" << SimCheck([](Ksv50Simulator &s) { return s.state().lastScanned == 16777215; });
    QTest::newRow("offline") << "offline 5"
                             << "ok" << SimCheck([now](Ksv50Simulator &s) {
                                    // "offline 5" counts seconds: 5000 + 5 × 1000 = 10000 ms.
                                    return s.faults().offlineUntilMs == now + 5000;
                                });
    QTest::newRow("negative offline")
        << "offline -5"
        << "error" << SimCheck([](Ksv50Simulator &s) { return s.faults().offlineUntilMs == 0; });
    QTest::newRow("bad replies") << "badsum reply 3"
                                 << "ok" << SimCheck([](Ksv50Simulator &s) {
                                        // "reply" corrupts only the reply checksums, never the
                                        // acknowledgements.
                                        return s.faults().badReplyChecksums == 3 &&
                                               s.faults().badAckChecksums == 0;
                                    });
    QTest::newRow("latency out of range")
        << "latency 9999999"
        << "error" << SimCheck([](Ksv50Simulator &s) { return s.faults().replyLatencyMs == 2; });
    QTest::newRow("success code twice") << "succ C4 30 2"
                                        << "ok" << SimCheck([](Ksv50Simulator &s) {
                                               const auto f = s.faults().forcedCodes.value(0xC4);
                                               // "30" is the success code in hex, stored as the
                                               // character '0', with 2 uses left.
                                               return f.code == '0' && f.remaining == 2;
                                           });
    QTest::newRow("success code only for card commands")
        << "succ 31 30"
        << "error" << SimCheck([](Ksv50Simulator &s) { return s.faults().forcedCodes.isEmpty(); });
    QTest::newRow("model text") << "model KSV40 X"
                                << "ok" << SimCheck([](Ksv50Simulator &s) {
                                       // The model takes the rest of the line, spaces included.
                                       return s.state().model == "KSV40 X";
                                   });
    QTest::newRow("monitor with readings")
        << "monitor 32 on 700 650"
        << "ok" << SimCheck([](Ksv50Simulator &s) {
               // Monitor addresses are 1-based: monitor 32 is entry 31.
               const SimMonitor &m = s.state().monitors[31];
               return m.online && m.standbyRaw == 700 && m.workRaw == 650;
           });
    QTest::newRow("monitor off keeps readings") << "monitor 1 off"
                                                << "ok" << SimCheck([](Ksv50Simulator &s) {
                                                       const SimMonitor &m = s.state().monitors[0];
                                                       // Turning a monitor off keeps its readings; 600 is
                                                       // monitor 1's standby reading in the default state.
                                                       return !m.online && m.standbyRaw == 600;
                                                   });
    QTest::newRow("monitor 33") << "monitor 33 on"
                                << "error" << SimCheck([](Ksv50Simulator &s) {
                                       // Address 33 is rejected, and monitor 32 stays offline.
                                       return !s.state().monitors[31].online;
                                   });
    QTest::newRow("status") << "status"
                            << "model KSV50 cards 0"
                            << SimCheck([](Ksv50Simulator &) { return true; });
    QTest::newRow("unknown") << "fly away"
                             << "error" << SimCheck([](Ksv50Simulator &) { return true; });
}

void TestSimState::control()
{
    QFETCH(QString, line);
    QFETCH(QString, answer);
    QFETCH(SimCheck, check);
    Ksv50Simulator sim;
    // Starts every row with no card scanned, so the card rows begin from the same value.
    sim.state().lastScanned = 16777215;
    // Answers are compared by prefix, so "status" only needs to begin with the model and card
    // count.
    QVERIFY2(SimControl::Apply(sim, line, 5000).startsWith(answer), qPrintable(line));
    QVERIFY(check(sim));
}

QTEST_GUILESS_MAIN(TestSimState)
#include "tst_simstate.moc"
