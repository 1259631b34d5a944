// The serial port wrapper over a pseudo terminal: names, opening, purge on open,
// a vanished device, and a closed port doing nothing.
#include "TestPty.h"

#include "buslink/My485Comm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Qt Test runs each private slot below as a test case, and a slot ending in _data supplies the
// rows that its matching test reads with QFETCH.
class TestMy485Comm : public QObject {
    Q_OBJECT
private slots:
    void systemLocation_data();
    void systemLocation();
    void portNumberAndName_data();
    void portNumberAndName();
    void opensAtTheBusRate();
    void openingAnOpenPortIsRefused();
    void bytesFromBeforeTheOpenAreGone();
    void readsAndWrites();
    void vanishedDeviceClosesThePort();
    void closedPortDoesNothing();
    void openFailureKeepsTheReason_data();
    void openFailureKeepsTheReason();
};

void TestMy485Comm::systemLocation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");

    // COMn maps to the on-board UART numbered n-1, so COM12 becomes /dev/ttyS11.
    QTest::newRow("COM1 is the first on-board UART") << "COM1"
                                                     << "/dev/ttyS0";
    QTest::newRow("two-digit port number") << "COM12"
                                           << "/dev/ttyS11";
    QTest::newRow("lower case") << "com3"
                                << "/dev/ttyS2";
    // A name that is already a path under /dev is returned unchanged.
    QTest::newRow("device path as given") << "/dev/ttyUSB0"
                                          << "/dev/ttyUSB0";
    QTest::newRow("pseudo terminal path") << "/dev/pts/7"
                                          << "/dev/pts/7";
    // A name with no slash and no COM number gets /dev/ put in front of it.
    QTest::newRow("bare device name") << "ttyUSB1"
                                      << "/dev/ttyUSB1";
    // COM0 does not count as a port number, so it falls to the bare-name rule and becomes
    // /dev/COM0 rather than a ttyS device.
    QTest::newRow("COM0 is no port number") << "COM0"
                                            << "/dev/COM0";
}

void TestMy485Comm::systemLocation()
{
    QFETCH(QString, name);
    QFETCH(QString, location);
    QCOMPARE(TMy485Comm::SystemLocation(name), location);
}

void TestMy485Comm::portNumberAndName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");

    // The number is read without regard to case, and anything that is not COMn with n above zero
    // gives 0.
    QTest::newRow("COM10") << "COM10" << 10;
    QTest::newRow("com2") << "com2" << 2;
    QTest::newRow("a path has no number") << "/dev/ttyUSB0" << 0;
}

void TestMy485Comm::portNumberAndName()
{
    QFETCH(QString, name);
    QFETCH(int, number);

    TMy485Comm comm;
    comm.SetPortName(name);
    // PortName returns the name exactly as it was set, so "com2" stays lower case here.
    QCOMPARE(comm.ComPort(), number);
    QCOMPARE(comm.PortName(), name);

    // The reverse direction is checked only for real port numbers: SetComPort(2) builds the
    // upper-case "COM2", which differs from the "com2" row, so the check uses its own object.
    if (number > 0) {
        TMy485Comm byNumber;
        byNumber.SetComPort(number);
        QCOMPARE(byNumber.PortName(), QStringLiteral("COM%1").arg(number));
    }
}

void TestMy485Comm::opensAtTheBusRate()
{
    TestPty pty;
    QVERIFY(pty.IsOpen());
    TMy485Comm comm;
    // 9615 is the default rate before any port name is set, and Open keeps it. The checks that
    // follow fix the frame at eight data bits, no parity and one stop bit.
    QCOMPARE(comm.Baud(), 9615u);
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    QVERIFY(comm.Opened());
    QVERIFY(comm.OpenErrorText().isEmpty());
    QCOMPARE(comm.Port().dataBits(), QSerialPort::Data8);
    QCOMPARE(comm.Port().parity(), QSerialPort::NoParity);
    QCOMPARE(comm.Port().stopBits(), QSerialPort::OneStop);
    comm.Close();
    QVERIFY(!comm.Opened());
    // Close on a port that is already closed has no effect and must not reopen anything.
    comm.Close(); // closing a closed port does nothing
    QVERIFY(!comm.Opened());
}

void TestMy485Comm::openingAnOpenPortIsRefused()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    // A second Open fails and leaves the first open in place. The byte read afterwards proves that
    // the original handle still receives data.
    QVERIFY(!comm.Open());
    QVERIFY(comm.Opened());
    // Still the same working port.
    pty.Write("\x0B");
    // QTRY_VERIFY keeps running the event loop until the condition holds or the default timeout
    // runs out, so bytes arriving late are still seen.
    QTRY_VERIFY(comm.CharReady());
    QCOMPARE(comm.ReadChar(), std::optional<quint8>(0x0B));
}

void TestMy485Comm::bytesFromBeforeTheOpenAreGone()
{
    TestPty pty;
    pty.Write(QByteArray::fromHex("0B0B0B0202"));
    // This waits until the pty reports all five bytes as pending on the line. Otherwise the purge
    // check below could pass only because the bytes had not arrived yet.
    QTRY_COMPARE(pty.Unread(), 5); // on the line before the port opens
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    // The 50 ms pause gives any bytes left over from before the open time to show up. None may
    // appear, because Open discards what was already queued.
    QTest::qWait(50);
    QVERIFY(!comm.CharReady());
    pty.Write("\x0B");
    QTRY_VERIFY(comm.CharReady());
    QCOMPARE(comm.ReadChar(), std::optional<quint8>(0x0B));
    // Once the buffer is empty, ReadChar returns nullopt instead of blocking.
    QCOMPARE(comm.ReadChar(), std::nullopt);
}

void TestMy485Comm::readsAndWrites()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());

    const QByteArray frame = QByteArray::fromHex("02B13031304403");
    comm.PutString(frame);
    // The test waits up to 1000 ms for the pty side to deliver exactly the bytes that PutString
    // wrote.
    QCOMPARE(pty.Read(1000, frame.size()), frame);

    // Every byte value passes unchanged, one at a time.
    QByteArray all;
    for (int i = 0; i < 256; ++i) {
        all.append(char(i));
    }
    pty.Write(all);
    QByteArray got;
    // The lambda runs on every retry of QTRY_VERIFY and adds to got, which is captured by
    // reference, so bytes that arrive in several bursts build up across retries. Dereferencing
    // ReadChar is only done after CharReady has returned true.
    QTRY_VERIFY([&] {
        while (comm.CharReady()) {
            got.append(char(*comm.ReadChar()));
        }
        return got.size() == all.size();
    }());
    QCOMPARE(got, all);
}

void TestMy485Comm::vanishedDeviceClosesThePort()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    QVERIFY(comm.Open());
    // Closing the master end makes the slave device vanish under the open port.
    pty.CloseMaster();
    // The test waits up to one second for the port to notice the loss and close itself. The two
    // checks after it confirm that the state stays closed.
    QTRY_VERIFY_WITH_TIMEOUT(!comm.CharReady() && !comm.Opened(), 1000);
    QVERIFY(!comm.CharReady());
    QVERIFY(!comm.Opened());
}

void TestMy485Comm::closedPortDoesNothing()
{
    TestPty pty;
    TMy485Comm comm;
    comm.SetPortName(pty.Path());
    // The port was never opened, so CharReady is false, ReadChar gives nullopt, and PutString
    // writes nothing to the line.
    QVERIFY(!comm.CharReady());
    QCOMPARE(comm.ReadChar(), std::nullopt);
    comm.PutString("\x0A");
    QVERIFY(pty.Read(100).isEmpty());
}

void TestMy485Comm::openFailureKeepsTheReason_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reasonPart");

    // Each row expects the error kind, compared as an int, and a fragment of the error text.
    QTest::newRow("missing device") << "missing" << int(TPortOpenError::NotFound) << "No such";
    QTest::newRow("no permission") << "denied" << int(TPortOpenError::PermissionDenied)
                                   << "joining the device's group would not help";
}

void TestMy485Comm::openFailureKeepsTheReason()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QFETCH(QString, reasonPart);

    QTemporaryDir dir;
    // The file name is inside a fresh temporary folder and is never created, so the open reports
    // that it is missing.
    QString path = dir.filePath(QStringLiteral("ttyGone"));
    TestPty pty;
    if (kind == QLatin1String("denied")) {
        // The effective user root ignores permission bits, so a refusal cannot be set up.
        if (::geteuid() == 0) {
            QSKIP("root may open any device");
        }
        // A device the user may not open: the pty slave made unreadable, to
        // its group as well, so joining that group would not help.
        path = pty.Path();
        // Mode 0 removes read and write access for owner, group and others alike.
        QVERIFY(::chmod(path.toLocal8Bit().constData(), 0) == 0);
    }
    TMy485Comm comm;
    comm.SetPortName(path);
    QVERIFY(!comm.Open());
    QVERIFY(!comm.Opened());
    QCOMPARE(int(comm.OpenError()), error);
    // The error text begins with the device path and then gives the reason, as the next check
    // shows.
    QVERIFY2(comm.OpenErrorText().startsWith(path), qPrintable(comm.OpenErrorText()));
    QVERIFY2(comm.OpenErrorText().contains(reasonPart), qPrintable(comm.OpenErrorText()));
    // A retry of the same port keeps the same reason.
    const QString first = comm.OpenErrorText();
    // A second failed Open must produce the same text, not a different or empty one.
    QVERIFY(!comm.Open());
    QCOMPARE(comm.OpenErrorText(), first);
}

QTEST_GUILESS_MAIN(TestMy485Comm)
#include "tst_my485comm.moc"
