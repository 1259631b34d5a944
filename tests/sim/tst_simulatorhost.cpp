// The simulator served on a pseudo-terminal, reached the way the program
// reaches a real adapter: through QSerialPort at 9615 baud.
#include "SimTestUtil.h"
#include "sim/SimulatorHost.h"
#include "sim/WirePacer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSerialPort>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using namespace SimTest;

namespace {

// The same device-type query as in the core tests: 7 bytes, answered by a 7-byte acknowledgement
// and a 17-byte reply.
QByteArray DeviceTypeQuery()
{
    return QByteArray::fromHex("02373031 30CA03");
}

// Reads until `count` bytes arrived or `timeoutMs` passed.
QByteArray ReadBytes(QSerialPort &port, int count, int timeoutMs)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (got.size() < count && timer.elapsed() < timeoutMs) {
        if (port.bytesAvailable() || port.waitForReadyRead(20))
            got += port.readAll();
    }
    return got;
}

// Opens first and then sets the line parameters on the open port. The && chain stops at the first
// step that fails and returns false.
bool OpenPc(QSerialPort &port, const QString &path)
{
    port.setPortName(path);
    return port.open(QIODevice::ReadWrite) && port.setBaudRate(9615) &&
           port.setDataBits(QSerialPort::Data8) && port.setParity(QSerialPort::NoParity) &&
           port.setStopBits(QSerialPort::OneStop);
}

// The master side of a pseudo-terminal, standing in for the PC at the far end
// of a serial cable; its slave is the "serial device" the host serves.
struct Cable {
    // Opened when a Cable is constructed; a negative value means no pseudo-terminal could be
    // opened.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ~Cable() { ::close(master); }
    // Grants and unlocks the slave before reading its path. Any failure yields an empty name,
    // which the test checks for.
    QString device() const
    {
        char path[256] = {};
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
            ::ptsname_r(master, path, sizeof path) != 0)
            return {};
        return QString::fromLocal8Bit(path);
    }
    // Writes everything as the PC would, returns empty on a short write, then reads in 20 ms polls
    // until `count` bytes arrived or 2 s passed.
    QByteArray exchange(const QByteArray &bytes, int count)
    {
        if (::write(master, bytes.constData(), bytes.size()) != bytes.size())
            return {};
        QByteArray got;
        QElapsedTimer timer;
        timer.start();
        pollfd in{master, POLLIN, 0};
        while (got.size() < count && timer.elapsed() < 2000) {
            char buf[256];
            if (::poll(&in, 1, 20) > 0) {
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0)
                    got.append(buf, n);
            }
        }
        return got;
    }
};

} // namespace

// Each slot starts its own host. The first two reach the simulator through QSerialPort on the pty
// it creates; the serial tests drive a pty master directly.
class TestSimulatorHost : public QObject {
    Q_OBJECT
private slots:
    void servesOnPseudoTerminal();
    void controlReachesRunningSimulator();
    void pacedModeSpendsWireTime();
    void pacerReleasesBytesAtLinePace();
    void servesOnSerialDevice();
    void missingSerialDeviceIsReported();
};

void TestSimulatorHost::servesOnPseudoTerminal()
{
    SimulatorHost host;
    QString error;
    // startPty creates the pseudo-terminal and publishes its slave path as portName().
    QVERIFY2(host.startPty(&error), qPrintable(error));
    QVERIFY(QFileInfo::exists(host.portName()));
    QSerialPort pc;
    QVERIFY2(OpenPc(pc, host.portName()), qPrintable(pc.errorString()));

    pc.write("\x0A");
    // A poll is answered by the single Ready byte.
    QCOMPARE(ReadBytes(pc, 1, 1000), QByteArray("\x0B"));
    pc.write(DeviceTypeQuery());
    const QByteArray answer = ReadBytes(pc, 7 + 17, 2000);
    QCOMPARE(Split(answer), (QList<Item>{Ack(), Frame(0x37, "0KSV50     ")}));
    pc.write(PcFrame(0xB1, "0"));
    // The host handles input asynchronously, so QTRY_COMPARE keeps running the event loop until
    // the PC acknowledgement is counted or the timeout passes.
    QTRY_COMPARE(host.stats().pcAcks, 1);

    // The PC may close and reopen the port; the simulator keeps serving.
    pc.close();
    QVERIFY(OpenPc(pc, host.portName()));
    pc.write("\x0A");
    QCOMPARE(ReadBytes(pc, 1, 1000), QByteArray("\x0B"));

    // Stopping clears the port name as well as the running flag.
    host.stop();
    QVERIFY(!host.running());
    QVERIFY(host.portName().isEmpty());
}

void TestSimulatorHost::controlReachesRunningSimulator()
{
    SimulatorHost host;
    QVERIFY(host.startPty());
    QSerialPort pc;
    QVERIFY(OpenPc(pc, host.portName()));
    // Control lines go to the simulator while it serves; "silent on" makes the poll go unanswered
    // for the 200 ms read.
    QCOMPARE(host.control("silent on"), QString("ok"));
    pc.write("\x0A");
    QCOMPARE(ReadBytes(pc, 1, 200), QByteArray());
    QCOMPARE(host.control("silent off"), QString("ok"));
    // A card number must have 8 digits: "00001234" sets lastScanned to 1234, while "1234" is
    // refused.
    QCOMPARE(host.control("card 00001234"), QString("ok"));
    QCOMPARE(host.state().lastScanned, 1234u);
    QVERIFY(host.control("card 1234").startsWith("error"));
    pc.write(PcFrame(0xC8, "0"));
    // A 7-byte acknowledgement and an 11-byte reply.
    const QList<Item> items = Split(ReadBytes(pc, 7 + 11, 2000));
    QCOMPARE(items, (QList<Item>{Ack(), Frame(0xC8, QByteArray::fromHex("3030304264"))}));
}

void TestSimulatorHost::pacedModeSpendsWireTime()
{
    SimulatorHost host;
    // Paced mode must be set before starting the host.
    host.setPaced(true);
    QVERIFY(host.startPty());
    QSerialPort pc;
    QVERIFY(OpenPc(pc, host.portName()));
    QElapsedTimer timer;
    timer.start();
    pc.write(DeviceTypeQuery());
    const QByteArray answer = ReadBytes(pc, 7 + 17, 2000);
    const qint64 elapsedUs = timer.nsecsElapsed() / 1000;
    QCOMPARE(Split(answer).size(), 2);
    // 7 bytes in and 24 bytes out cannot take less than their time on the line.
    QVERIFY2(elapsedUs >= 31 * WirePacer::ByteUs, qPrintable(QString::number(elapsedUs)));
}

void TestSimulatorHost::pacerReleasesBytesAtLinePace()
{
    // The pacer is built with 1000; in this test each byte is released 1000 µs after the previous
    // one.
    WirePacer pacer(1000);
    pacer.setEnabled(true);
    // "ab" pushed at 0: "a" is due at 1000 and "b" at 2000.
    pacer.pushIn("ab", 0);
    QCOMPARE(pacer.takeIn(999), QByteArray());
    QCOMPARE(pacer.takeIn(1000), QByteArray("a"));
    // The line is half duplex: the reply queues behind the bytes still coming in.
    pacer.pushOut("xy", 1000);
    // Output waits behind "b", so "x" is due at 3000 and "y" at 4000; the earliest due byte is "b"
    // at 2000.
    QCOMPARE(pacer.nextDueUs(), qint64(2000));
    QCOMPARE(pacer.takeIn(2000), QByteArray("b"));
    QCOMPARE(pacer.takeOut(3999), QByteArray("x"));
    QCOMPARE(pacer.takeOut(4000), QByteArray("y"));
    QCOMPARE(pacer.nextDueUs(), qint64(-1));
    // An idle line starts again from now.
    pacer.pushOut("z", 10000);
    // The line was idle since 4000, so "z" is timed from its push at 10000 and is due at 11000.
    QCOMPARE(pacer.takeOut(11000), QByteArray("z"));
    // Once disabled, bytes pass straight through.
    pacer.setEnabled(false);
    pacer.pushOut("q", 20000);
    QCOMPARE(pacer.takeOut(20000), QByteArray("q"));
}

// Here the host serves an existing device path (the pty slave), and the test plays the PC on the
// master side.
void TestSimulatorHost::servesOnSerialDevice()
{
    Cable cable;
    const QString device = cable.device();
    QVERIFY(!device.isEmpty());
    SimulatorHost host;
    QString error;
    QVERIFY2(host.startSerial(device, &error), qPrintable(error));
    QCOMPARE(host.portName(), device);
    QCOMPARE(cable.exchange("\x0A", 1), QByteArray("\x0B"));
    QCOMPARE(Split(cable.exchange(DeviceTypeQuery(), 7 + 17)),
             (QList<Item>{Ack(), Frame(0x37, "0KSV50     ")}));
    host.stop();
    QVERIFY(!host.running());
}

// A device that cannot be opened fails the start, leaves the host stopped and names the path in
// the error.
void TestSimulatorHost::missingSerialDeviceIsReported()
{
    SimulatorHost host;
    QString error;
    QVERIFY(!host.startSerial("/dev/ksv-no-such-device", &error));
    QVERIFY(error.contains("ksv-no-such-device"));
    QVERIFY(!host.running());
}

QTEST_GUILESS_MAIN(TestSimulatorHost)
#include "tst_simulatorhost.moc"
