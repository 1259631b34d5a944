// ksv50-sim as a program: port path first, control on stdin, state file kept.
#include "SimTestUtil.h"
#include "sim/SimStateFile.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

using namespace SimTest;

namespace {

// Builds the simulator path from the KSV_BIN_DIR environment variable; when that is unset the path
// becomes "/ksv50-sim", and initTestCase stops the run with a "not built" message.
QString Program()
{
    return qEnvironmentVariable("KSV_BIN_DIR") + "/ksv50-sim";
}

// Writes the bytes, then gathers input until at least count bytes have come or 3 s pass. readAll
// can take more than count, and a timeout gives fewer, so a plain comparison catches both cases.
// Buffered bytes are checked before waiting, so data already read is not missed.
QByteArray Exchange(QSerialPort &port, const QByteArray &bytes, int count)
{
    port.write(bytes);
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < count && timer.elapsed() < 3000) {
        if (port.bytesAvailable() || port.waitForReadyRead(20))
            got += port.readAll();
    }
    return got;
}

// Waits up to 5 s for a whole line on the program's stdout and returns it without the newline, or
// an empty array if none came.
QByteArray ReadLine(QProcess &process)
{
    QElapsedTimer timer;
    timer.start();
    while (!process.canReadLine() && timer.elapsed() < 5000)
        process.waitForReadyRead(50);
    return process.readLine().trimmed();
}

} // namespace

class TestSimProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void servesAndKeepsItsState();
    void needsOnePort();
};

void TestSimProgram::initTestCase()
{
    QVERIFY2(QFile::exists(Program()), qPrintable(Program() + " is not built"));
}

// Two runs share one state file: the first run holds a card, and the second must report it after a
// restart, so the state has to be saved on exit and loaded on start.
void TestSimProgram::servesAndKeepsItsState()
{
    QTemporaryDir dir;
    const QString stateFile = dir.filePath("door.json");
    for (int run = 0; run < 2; ++run) {
        QProcess sim;
        sim.start(Program(), {"--pty", "--state", stateFile});
        QVERIFY(sim.waitForStarted());
        // The program's first stdout line is the pseudo-terminal path it serves on.
        const QString path = QString::fromLocal8Bit(ReadLine(sim));
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QSerialPort pc;
        pc.setPortName(path);
        QVERIFY(pc.open(QIODevice::ReadWrite));
        QCOMPARE(Exchange(pc, "\x0A", 1), QByteArray("\x0B"));
        if (run == 0) {
            // Hold a card to the reader; the second run finds it in the state file.
            sim.write("card 12345678\n");
            QCOMPARE(ReadLine(sim), QByteArray("ok"));
        }
        // Waits for 7 + 11 bytes, which Split must divide into exactly the acknowledgement and one
        // 0xC8 reply.
        const QList<Item> items = Split(Exchange(pc, PcFrame(0xC8, "0"), 7 + 11));
        QCOMPARE(items, (QList<Item>{Ack(), Frame(0xC8, QByteArray::fromHex("3042648 6A8"))}));
        sim.write("status\n");
        QVERIFY(ReadLine(sim).startsWith("model KSV50 cards 0 scanned 12345678"));
        // The program must end normally with code 0 after terminate; by then the state file must
        // hold the scanned card.
        sim.terminate();
        QVERIFY(sim.waitForFinished(5000));
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        const auto saved = SimStateFile::Load(stateFile);
        QVERIFY(saved.has_value());
        QCOMPARE(saved->lastScanned, 12345678u);
    }
}

void TestSimProgram::needsOnePort()
{
    QProcess sim;
    // Given both a pty and a port path, the program must exit within 5 s with code 2.
    sim.start(Program(), {"--pty", "--port", "/dev/null"});
    QVERIFY(sim.waitForFinished(5000));
    QCOMPARE(sim.exitCode(), 2);
}

QTEST_GUILESS_MAIN(TestSimProgram)
#include "tst_simprogram.moc"
