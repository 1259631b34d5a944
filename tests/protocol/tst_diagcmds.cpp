/*
 * Checks the diagnostic commands: the online (95) and voltage (97) requests and replies, the
 * online map (96) and the trace record (91). Requests put the device address in one byte as 0x30
 * plus the address; 32 is folded to 0, and anything outside 0 to 207 makes DoPacking throw
 * EncodeError. Replies are decoded with ParseReply and Decodes. For the trace record, the test
 * also checks that the reply is stamped with the time it was parsed.
 */
#include "ReplyParsing.h"
#include "protocol/DiagCmds.h"

#include <QtTest>

class TestDiagCmds : public QObject {
    Q_OBJECT
private slots:
    void monitorRequests_data();
    void monitorRequests();
    void onlineReply_data();
    void onlineReply();
    void onlineMap();
    void voltages_data();
    void voltages();
    void traceRecord_data();
    void traceRecord();
    void traceRecordTimeStamp();
};

void TestDiagCmds::monitorRequests_data()
{
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("data"); // empty: refused
    // Address 32 is sent with the same bytes as address 0, so the two cannot be told apart in the
    // request.
    QTest::newRow("address 32 sent as 0") << 32 << Hex("3030");
    QTest::newRow("address 5") << 5 << Hex("3035");
    QTest::newRow("address 31") << 31 << Hex("304F");
    QTest::newRow("address 0") << 0 << Hex("3030");
    // 0x30 plus 207 is 0xFF, the largest byte value; 208 would overflow it.
    QTest::newRow("highest that fits") << 207 << Hex("30FF");
    QTest::newRow("past the byte") << 208 << QByteArray();
    QTest::newRow("negative") << -1 << QByteArray();
}

void TestDiagCmds::monitorRequests()
{
    QFETCH(int, addr);
    QFETCH(QByteArray, data);
    TDeviceCmd_95_S online;
    TDeviceCmd_97_S voltages;
    // Both requests follow the same address rule, so each row checks both of them.
    online.DAddr = addr;
    voltages.DAddr = addr;
    if (data.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EncodeError, online.DoPacking());
        QVERIFY_THROWS_EXCEPTION(EncodeError, voltages.DoPacking());
        return;
    }
    online.DoPacking();
    voltages.DoPacking();
    QCOMPARE(online.CmdData.toHex(' '), data.toHex(' '));
    QCOMPARE(voltages.CmdData.toHex(' '), data.toHex(' '));
}

void TestDiagCmds::onlineReply_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("addr");
    QTest::addColumn<bool>("online");
    // Reply layout: version, address byte, state byte. A state of '0' means online and any other
    // byte means offline.
    QTest::newRow("online") << QByteArray("050") << true << 5 << true;
    QTest::newRow("offline") << QByteArray("051") << true << 5 << false;
    QTest::newRow("any other byte offline") << QByteArray("0O\x80") << true << 31 << false;
    // Address byte 0x30 decodes as 0, not 32, so the fold made on sending is not undone.
    QTest::newRow("address 32 as 0") << QByteArray("000") << true << 0 << true;
    QTest::newRow("no state byte") << QByteArray("05") << false << 0 << false;
}

void TestDiagCmds::onlineReply()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, decoded);
    QFETCH(int, addr);
    QFETCH(bool, online);
    const auto reply = ParseReply<TDeviceCmd_95_R>(0x95, data);
    QCOMPARE(bool(reply), decoded);
    if (!reply)
        return;
    QCOMPARE(reply->DAddr, addr);
    QCOMPARE(reply->Online, online);
}

void TestDiagCmds::onlineMap()
{
    QByteArray map;
    // Every third entry is '1', a pattern that shows whether bytes were shifted or reordered.
    for (int i = 0; i < 32; ++i)
        map.append(i % 3 ? '0' : '1');
    // Bytes after the 32 map entries are ignored, while 31 entries are too few and the reply
    // fails.
    const auto reply = ParseReply<TDeviceCmd_96_R>(0x96, "0" + map + "XY");
    QVERIFY(reply);
    QCOMPARE(reply->Onlines, map);
    QVERIFY(!Decodes(0x96, "0" + map.left(31)));
}

void TestDiagCmds::voltages_data()
{
    QTest::addColumn<QByteArray>("raw"); // data bytes 3 to 6
    QTest::addColumn<bool>("online");
    QTest::addColumn<double>("standBy");
    QTest::addColumn<double>("work");
    // Every row uses version '0' and address 0x37, that is 7, so only the four raw bytes change
    // the voltages.
    QTest::newRow("typical") << Hex("04000340") << true << 15.26 << 13.16;
    QTest::newRow("offline pattern") << Hex("80808080") << false << 0.0 << 0.0;
    // Setting high bits in all four bytes gives the same voltages as the typical row. Offline is
    // flagged only by the exact pattern in the row above.
    QTest::newRow("unused high bits masked") << Hex("F480C3C0") << true << 15.26 << 13.16;
    // A raw reading of zero is reported as 0.0 and is not adjusted like the other readings.
    QTest::newRow("working 0 not corrected") << Hex("04000000") << true << 15.26 << 0.0;
    // 416 steps give 12.05 V standby, 512 give 15.30 V working.
    QTest::newRow("working above standby") << Hex("03200400") << true << 12.05 << 11.55;
    // The same rule with standby at 0 gives 0-0.5, so working is -0.5.
    QTest::newRow("standby 0 not corrected") << Hex("00000400") << true << 0.0 << -0.5;
}

void TestDiagCmds::voltages()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, online);
    QFETCH(double, standBy);
    QFETCH(double, work);
    const auto reply = ParseReply<TDeviceCmd_97_R>(0x97, "0\x37" + raw);
    QVERIFY(reply);
    QCOMPARE(reply->DAddr, 7);
    QCOMPARE(reply->Online, online);
    // QCOMPARE compares doubles fuzzily, so values computed from the readings can match these
    // literals.
    QCOMPARE(reply->StandByVoltage, standBy);
    QCOMPARE(reply->WorkVoltage, work);
}

void TestDiagCmds::traceRecord_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("succ");
    QTest::addColumn<QString>("src");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("payload");
    // The success value comes from the second byte, not the first. Source, destination and code
    // follow as one byte each, in hex text, and any remaining bytes form the payload.
    QTest::newRow("record") << Hex("3030010A314142") << 0x30 << "01"
                            << "0A"
                            << "31"
                            << "4142";
    QTest::newRow("failed transfer, no payload") << Hex("7031FFC0B4") << 0x31 << "FF"
                                                 << "C0"
                                                 << "B4"
                                                 << "";
    // Records shorter than five bytes still decode, with zero or empty fields.
    QTest::newRow("four bytes") << Hex("3030010A") << 0 << ""
                                << ""
                                << ""
                                << "";
    QTest::newRow("one byte") << Hex("30") << 0 << ""
                              << ""
                              << ""
                              << "";
}

void TestDiagCmds::traceRecord()
{
    QFETCH(QByteArray, data);
    QFETCH(int, succ);
    QFETCH(QString, src);
    QFETCH(QString, dest);
    QFETCH(QString, code);
    QFETCH(QString, payload);
    const auto reply = ParseReply<TDeviceCmd_91_R>(0x91, data);
    QVERIFY(reply);
    QCOMPARE(reply->TransSucc, succ);
    QCOMPARE(reply->SrcAddr, src);
    QCOMPARE(reply->DestAddr, dest);
    QCOMPARE(reply->TransCode, code);
    QCOMPARE(reply->TransData, payload);
    QCOMPARE(reply->ParamVer, '0'); // the record's first byte is not the version
}

void TestDiagCmds::traceRecordTimeStamp()
{
    // The parse time must fall between clock readings taken just before and just after parsing.
    const QTime before = QTime::currentTime();
    const auto reply = ParseReply<TDeviceCmd_91_R>(0x91, Hex("3030010A31"));
    const QTime after = QTime::currentTime();
    QVERIFY(reply);
    QVERIFY(reply->CmdTime.isValid());
    // If midnight passed between the two readings the window is not ordered, so the check is
    // skipped.
    if (after < before)
        QSKIP("midnight passed during the test");
    QVERIFY(reply->CmdTime >= before && reply->CmdTime <= after);
}

QTEST_GUILESS_MAIN(TestDiagCmds)
#include "tst_diagcmds.moc"
