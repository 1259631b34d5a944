/*
 * Tests the information commands. These are the requests 0x31, 0x37, 0x38 and 0x39 that carry only
 * a parameter version, the packing of 0x30 basic parameters, 0x40 advanced parameters with the
 * clock and the 0x32 serial, and the parsing of the 0x31 identity, 0x37 model and 0x39 advanced
 * replies. Reply31 and Reply39 build reply data in its exact byte layout, and Parsed runs a
 * reply's DoParse on that data directly. shortRepliesRejected and modelText instead go through
 * PackFrame and ParseFrame, where a reply that fails to decode yields no object. Packing tests set
 * fields, call DoPacking, and then compare CmdData byte for byte or expect EncodeError.
 */
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"

#include <QtTest>

namespace {

// Turns a hex literal into raw bytes; QByteArray::fromHex skips the spaces between pairs.
QByteArray Hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// Identity reply: times 30/40/30/60 s, unlock 1 s, options 1/0/2, versions,
// model "KSV50", serial 01 02 345678; voltages and ring number appended by
// the caller.
QByteArray Reply31(char ver)
{
    // Layout by offset: 0 version; 1-8 four times as two digit pairs each (3060 is 30, 3070 is 40,
    // 3090 is 60); 9 unlock time as one pair; 10-12 three option digits; 13-27 hardware version;
    // 28-35 software version; 36-45 model; 46-47 serial parts; 48-53 serial digits.
    QByteArray d(1, ver);
    d += Hex("3060 3070 3060 3090 31");
    d += "102";
    // The tab and the padding must be trimmed away, which leaves "HW V1.0".
    d += " HW V1.0\t      "; // 15
    d += "V2.03   ";         // 8
    d += "KSV50     ";       // 10
    // Each serial part byte is 0x30 plus a value printed as two decimal digits, so 0x31 and 0x32
    // read as "01" and "02".
    d += Hex("3132");
    d += "345678";
    // Guards the offsets that other tests rely on, such as replacing bytes 46 to 53.
    Q_ASSERT(d.size() == 54);
    return d;
}

QByteArray Reply39(char addr, const QByteArray &counters = "012300990007")
{
    // Layout: the version, eleven option digits, the address byte at offset 12, the language at
    // 13, unlock code 1 at 14-17, the input mode at 18-25, the room table mode at 26, unlock code
    // 2 at 27-30, and three four-digit counters at 31-42. That is 43 bytes in all, so 42 bytes is
    // one short.
    QByteArray d("0");
    for (int v : {1, 0, 1, 0, 3, 8, 1, 0, 1, 0, 1})
        d.append(char(0x30 + v));
    d.append(addr);
    d.append('2');
    d += "1234";
    d += "22232222";
    d.append('1');
    d += "5678";
    d += counters;
    return d;
}

template <class T> T Parsed(const QByteArray &data)
{
    // Fills CmdData and calls DoParse without packing a frame or going through ParseFrame.
    T reply;
    reply.CmdData = data;
    reply.DoParse();
    return reply;
}

} // namespace

class TestInfoCmds : public QObject {
    Q_OBJECT
private slots:
    void paramVerOnlyRequests()
    {
        // Each request's data is only its ParamVer byte, which is '0' unless set. A second
        // DoPacking rebuilds the data from the changed field.
        TDeviceCmd_31_S s31;
        TDeviceCmd_37_S s37;
        TDeviceCmd_38_S s38;
        TDeviceCmd_39_S s39;
        for (TBaseDeviceCmd *cmd :
             std::initializer_list<TBaseDeviceCmd *>{&s31, &s37, &s38, &s39}) {
            cmd->DoPacking();
            QCOMPARE(cmd->CmdData, QByteArray("0"));
            cmd->ParamVer = '1';
            cmd->DoPacking();
            QCOMPARE(cmd->CmdData, QByteArray("1"));
        }
        QCOMPARE(int(s38.CmdCode), 0x38);
    }

    void basicParams_data()
    {
        QTest::addColumn<QList<int>>("values"); // mon, cam, wait, talk, unlock, 3 options, ring
        QTest::addColumn<QByteArray>("data");
        // The four times take two digit pairs each and the unlock time one pair, while the options
        // and RingNum are single digits. 600 is the digits 06 00, which gives 0x36 0x30.
        QTest::newRow("typical") << QList<int>{30, 40, 30, 60, 1, 0, 0, 0, 1}
                                 << Hex("31 3060 3070 3060 3090 31 30 30 30 31");
        // These are upper bounds that still fit: 9999 in two pairs, 99 in one pair and 9 in a
        // digit.
        QTest::newRow("limits") << QList<int>{600, 6, 9999, 10, 99, 1, 2, 9, 9}
                                << Hex("31 3630 3036 C9C9 3040 C9 31 32 39 39");
    }
    void basicParams()
    {
        QFETCH(QList<int>, values);
        QFETCH(QByteArray, data);
        TDeviceCmd_30_S cmd;
        cmd.ParamVer = '1';
        cmd.MonTime = values[0];
        cmd.CameraSwitchTime = values[1];
        cmd.WaitTime = values[2];
        cmd.TalkTime = values[3];
        cmd.UnlockTime = values[4];
        cmd.MonSpeak = values[5];
        cmd.MonUnLock = values[6];
        cmd.UnlockRelay = values[7];
        cmd.RingNum = values[8];
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData, data);
        QCOMPARE(int(cmd.CmdCode), 0x30);
    }

    // Nothing that does not fit its field is ever packed: no time past its
    // digit pairs, no digit character outside '0'..'9'.
    void basicParamsOutOfRange_data()
    {
        QTest::addColumn<QList<int>>("values"); // as in basicParams
        // Each row puts exactly one field out of range and keeps the typical values elsewhere, so
        // the EncodeError comes from that field.
        QTest::newRow("unlock 100") << QList<int>{30, 40, 30, 60, 100, 0, 0, 0, 1};
        QTest::newRow("talk 10000") << QList<int>{30, 40, 30, 10000, 1, 0, 0, 0, 1};
        QTest::newRow("monitor -1") << QList<int>{-1, 40, 30, 60, 1, 0, 0, 0, 1};
        QTest::newRow("mon speak -46") << QList<int>{30, 40, 30, 60, 1, -46, 0, 0, 1};
        QTest::newRow("mon unlock 10") << QList<int>{30, 40, 30, 60, 1, 0, 10, 0, 1};
        QTest::newRow("relay -1") << QList<int>{30, 40, 30, 60, 1, 0, 0, -1, 1};
        QTest::newRow("ring 12") << QList<int>{30, 40, 30, 60, 1, 0, 0, 0, 12};
    }
    void basicParamsOutOfRange()
    {
        QFETCH(QList<int>, values);
        TDeviceCmd_30_S cmd;
        cmd.MonTime = values[0];
        cmd.CameraSwitchTime = values[1];
        cmd.WaitTime = values[2];
        cmd.TalkTime = values[3];
        cmd.UnlockTime = values[4];
        cmd.MonSpeak = values[5];
        cmd.MonUnLock = values[6];
        cmd.UnlockRelay = values[7];
        cmd.RingNum = values[8];
        QVERIFY_THROWS_EXCEPTION(EncodeError, cmd.DoPacking());
    }

    void identityLayout()
    {
        // The four bytes after the first 54 are the voltages, and the final "3" is the ring
        // number; both are read only because the version is '1'.
        const auto r = Parsed<TDeviceCmd_31_R>(Reply31('1') + Hex("03000240") + "3");
        QCOMPARE(r.ParamVer, '1');
        QCOMPARE(r.MonTime, 30);
        QCOMPARE(r.CameraSwitchTime, 40);
        QCOMPARE(r.WaitTime, 30);
        QCOMPARE(r.TalkTime, 60);
        QCOMPARE(r.UnlockTime, 1);
        // The options '1', '0' and '2' come from offsets 10 to 12.
        QCOMPARE(r.MonSpeak, 1);
        QCOMPARE(r.MonUnLock, 0);
        QCOMPARE(r.UnlockRelay, 2);
        QCOMPARE(r.HDVersion, QString("HW V1.0"));
        QCOMPARE(r.SoftVersion, QString("V2.03"));
        QCOMPARE(r.Modal, QString("KSV50"));
        // The parts 0x31 and 0x32 become "01" and "02", followed by the six text digits.
        QCOMPARE(r.Serial, QString("0102345678"));
        QCOMPARE(r.RingNum, 3);
    }

    void identityVoltages_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<double>("standby");
        QTest::addColumn<double>("work");
        QTest::addColumn<int>("ring");
        // With version '0' both voltages stay at -1 and RingNum at 0, even when the same tail
        // follows.
        QTest::newRow("example") << Reply31('1') + Hex("03000240") + "2" << 15.0875 << 14.20625
                                 << 2;
        QTest::newRow("work above standby")
            << Reply31('1') + Hex("00000000") + "1" << 4.4 << 3.9 << 1;
        // These bytes differ from the example only in their upper bits and give the same voltages.
        QTest::newRow("only the low bits count")
            << Reply31('1') + Hex("FB80FA C0") + "1" << 15.0875 << 14.20625 << 1;
        QTest::newRow("version 0, 54 bytes") << Reply31('0') << -1.0 << -1.0 << 0;
        QTest::newRow("version 0 ignores a tail")
            << Reply31('0') + Hex("03000240") + "5" << -1.0 << -1.0 << 0;
    }
    void identityVoltages()
    {
        QFETCH(QByteArray, data);
        QFETCH(double, standby);
        QFETCH(double, work);
        QFETCH(int, ring);
        const auto r = Parsed<TDeviceCmd_31_R>(data);
        QCOMPARE(r.StandbyVoltage, standby);
        QCOMPARE(r.WorkVoltage, work);
        QCOMPARE(r.RingNum, ring);
        // The serial sits before the voltages and decodes the same in every row.
        QCOMPARE(r.Serial, QString("0102345678"));
    }

    void identitySerial_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // positions 47 to 54
        QTest::addColumn<QString>("serial");
        QTest::newRow("plain") << QByteArray("\x31\x32"
                                             "345678")
                               << "0102345678";
        // 0x3C is 0x30 plus 12 and 0x93 is 0x30 plus 99. So the serial parts are binary values,
        // not the digit pairs used by the time fields.
        QTest::newRow("two-digit parts") << QByteArray("\x3C\x93"
                                                       "000001")
                                         << "1299000001";
        // A non-digit byte in the text, a part byte below 0x30 or a control byte leaves Serial
        // empty rather than partly filled.
        QTest::newRow("space in text") << QByteArray("\x31\x32"
                                                     "34 678")
                                       << "";
        QTest::newRow("part below zero") << QByteArray("\x2F\x32"
                                                       "345678")
                                         << "";
        QTest::newRow("control byte") << QByteArray("\x31\x32"
                                                    "34567\x01")
                                      << "";
    }
    void identitySerial()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, serial);
        QByteArray data = Reply31('0');
        // Offset 46 is the first serial byte, and eight bytes are replaced by eight, so the data
        // stays 54 bytes long.
        data.replace(46, 8, bytes);
        QCOMPARE(Parsed<TDeviceCmd_31_R>(data).Serial, serial);
    }

    // A time that is not a number leaves it and the fields after it in that
    // group unset; serial and voltages are still decoded.
    void identityBadTimeField()
    {
        // Version '1' with the voltages and ring number, so that the groups after the times can be
        // checked.
        QByteArray data = Reply31('1') + Hex("03000240") + "2";
        data[3] = char(0x3A); // CameraSwitchTime's first byte
        const auto r = Parsed<TDeviceCmd_31_R>(data);
        QCOMPARE(r.MonTime, 30);
        // 0x3A gives nibble A, which is not a digit. CameraSwitchTime therefore stays 0, and so do
        // TalkTime and UnlockRelay after it; Modal is empty as well.
        QCOMPARE(r.CameraSwitchTime, 0);
        QCOMPARE(r.TalkTime, 0);
        QCOMPARE(r.UnlockRelay, 0);
        QCOMPARE(r.Modal, QString());
        // Decoding picks up again at the serial and the voltages.
        QCOMPARE(r.Serial, QString("0102345678"));
        QCOMPARE(r.StandbyVoltage, 15.0875);
        QCOMPARE(r.RingNum, 2);
    }

    // Short replies yield no object: nothing is read beyond the data.
    void shortRepliesRejected_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        // Version 0 needs all 54 bytes and version 1 needs 59, so 54 and 58 bytes both fail.
        QTest::newRow("31 version 0, 53 bytes") << 0x31 << Reply31('0').left(53);
        QTest::newRow("31 version 1, 54 bytes") << 0x31 << Reply31('1');
        QTest::newRow("31 version 1, 58 bytes") << 0x31 << Reply31('1') + Hex("03000240");
        // The model field needs ten bytes after the version byte.
        QTest::newRow("37 model cut") << 0x37 << QByteArray("0KSV50    ");
        QTest::newRow("37 version only") << 0x37 << QByteArray("0");
        QTest::newRow("39, 42 bytes") << 0x39 << Reply39('1').left(42);
        // Each counter must be four decimal digits; a space, a letter or a minus sign makes the
        // reply undecodable.
        QTest::newRow("39 counter with a space") << 0x39 << Reply39('1', " 12300990007");
        QTest::newRow("39 counter with a letter") << 0x39 << Reply39('1', "012300A90007");
        QTest::newRow("39 negative counter") << 0x39 << Reply39('1', "01230099-007");
    }
    void shortRepliesRejected()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        // ParseFrame returns null when decoding fails, so no partly filled reply is handed out.
        QVERIFY(!ParseFrame(PackFrame(quint8(code), data)));
    }

    void modelText_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("modal");
        // The model text is the ten bytes after the version, trimmed at both ends; any bytes past
        // them are ignored.
        QTest::newRow("padded") << QByteArray("0KSV50     ") << "KSV50";
        QTest::newRow("full width") << QByteArray("0KSV50-ABCD") << "KSV50-ABCD";
        QTest::newRow("extra bytes ignored") << QByteArray("0KSV50     XYZ") << "KSV50";
        // The explicit length keeps the leading NUL byte in the data.
        QTest::newRow("controls trimmed") << QByteArray("0\0KSV50\r\n  ", 11) << "KSV50";
    }
    void modelText()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, modal);
        const std::unique_ptr<TBaseDeviceCmd> reply = ParseFrame(PackFrame(0x37, data));
        // ParseFrame picks the reply class by code 0x37, and the cast fails if another class was
        // built.
        auto *r = dynamic_cast<TDeviceCmd_37_R *>(reply.get());
        QVERIFY(r);
        QCOMPARE(r->Modal, modal);
        QCOMPARE(r->ParamVer, '0');
    }

    void advancedLayout()
    {
        const auto r = Parsed<TDeviceCmd_39_R>(Reply39('3'));
        QCOMPARE(r.ParamVer, '0');
        QCOMPARE(r.CardMemory, 1);
        QCOMPARE(r.DoorplateMode, 0);
        QCOMPARE(r.DSIMTalking, 1);
        QCOMPARE(r.DSNTTalking, 0);
        QCOMPARE(r.ToneSelect, 3);
        QCOMPARE(r.ToneVoluem, 8);
        QCOMPARE(r.DateMode, 1);
        QCOMPARE(r.TimeMode, 0);
        QCOMPARE(r.NameListDisplayMode, 1);
        QCOMPARE(r.WorkingMode, 0);
        QCOMPARE(r.DisplayMode, 1);
        // The address byte '3' becomes the two-character text "03".
        QCOMPARE(r.MRAddr, QByteArray("03"));
        QCOMPARE(r.Language, 2);
        QCOMPARE(r.Unlockcode1, QByteArray("1234"));
        QCOMPARE(r.InputMode, QByteArray("22232222"));
        QCOMPARE(r.RoomTableMode, 1);
        QCOMPARE(r.Unlockcode2, QByteArray("5678"));
        // The counters "0123", "0099" and "0007" read as 123, 99 and 7.
        QCOMPARE(r.TotalCallCount, 123);
        QCOMPARE(r.SuccCallCount, 99);
        QCOMPARE(r.UnLockCount, 7);
    }

    void advancedAddress_data()
    {
        QTest::addColumn<char>("byte");
        QTest::addColumn<QByteArray>("addr");
        // The address is 0x30 plus a value printed as two digits, so 0x3C gives "12"; the byte '4'
        // on its own maps to "00".
        QTest::newRow("'4' means 00") << '4' << QByteArray("00");
        QTest::newRow("0x32") << char(0x32) << QByteArray("02");
        QTest::newRow("0x30") << char(0x30) << QByteArray("00");
        QTest::newRow("0x33") << char(0x33) << QByteArray("03");
        QTest::newRow("0x3C") << char(0x3C) << QByteArray("12");
        QTest::newRow("0x35") << char(0x35) << QByteArray("05");
    }
    void advancedAddress()
    {
        QFETCH(char, byte);
        QFETCH(QByteArray, addr);
        QCOMPARE(Parsed<TDeviceCmd_39_R>(Reply39(byte)).MRAddr, addr);
    }

    void unlockTextsNotTrimmed()
    {
        QByteArray data = Reply39('1');
        // Offset 14 starts unlock code 1, and its spaces are kept, unlike the model and version
        // texts.
        data.replace(14, 4, " 12 ");
        QCOMPARE(Parsed<TDeviceCmd_39_R>(data).Unlockcode1, QByteArray(" 12 "));
    }

    void advancedParams()
    {
        TDeviceCmd_40_S cmd;
        cmd.ParamVer = '1';
        cmd.CardMemory = 1;
        cmd.DoorplateMode = 0;
        cmd.DSIMTalking = 1;
        cmd.DSNTTalking = 1;
        cmd.ToneSelect = 3;
        cmd.ToneVoluem = 15;
        cmd.DateMode = 0;
        cmd.TimeMode = 1;
        cmd.NameListDisplayMode = 0;
        cmd.WorkingMode = 1;
        cmd.DisplayMode = 0;
        cmd.RoomTableMode = 1;
        cmd.UnlockCode1 = "1234";
        cmd.UnlockCode2 = "5678";
        cmd.InputMode = "22232222";
        cmd.ClockTime = QDateTime(QDate(2012, 3, 4), QTime(9, 5, 59));
        cmd.DoPacking();
        // Layout: the version, then eleven option digits with volume 15 written as '?' (0x30 plus
        // 15). The clock follows as year minus 2000, month, day, hour and minute in digit pairs
        // (0x42 is 12), plus a weekday digit, '0' here for a Sunday. Then come unlock code 1, the
        // input mode, the room table mode and unlock code 2; the seconds are not sent.
        QCOMPARE(cmd.CmdData, QByteArray("1") + "10113?01010" + Hex("42 33 34 39 35") + "0" +
                                  "1234" + "22232222" + "1" + "5678");
        // The size is 1 + 11 + 6 + 4 + 8 + 1 + 4 = 35 bytes.
        QCOMPARE(cmd.CmdData.size(), 35);
        QCOMPARE(int(cmd.CmdCode), 0x40);
    }

    void advancedOptionsOutOfRange_data()
    {
        QTest::addColumn<int>("field"); // index into the option list below
        QTest::addColumn<int>("value");
        QTest::newRow("card memory 10") << 0 << 10;
        QTest::newRow("tone 13") << 1 << 13;
        QTest::newRow("volume 16") << 2 << 16;
        QTest::newRow("display mode -1") << 3 << -1;
        QTest::newRow("room table mode 10") << 4 << 10;
    }
    void advancedOptionsOutOfRange()
    {
        QFETCH(int, field);
        QFETCH(int, value);
        TDeviceCmd_40_S cmd;
        // Valid texts, so that the option set below is the only value out of range.
        cmd.UnlockCode1 = "0000";
        cmd.UnlockCode2 = "0000";
        cmd.InputMode = "22232222";
        // Pointers into cmd let one test body set whichever field the row names.
        int *const options[] = {&cmd.CardMemory, &cmd.ToneSelect, &cmd.ToneVoluem, &cmd.DisplayMode,
                                &cmd.RoomTableMode};
        *options[field] = value;
        QVERIFY_THROWS_EXCEPTION(EncodeError, cmd.DoPacking());
    }

    void clockFields_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QByteArray>("clock"); // positions 13 to 18
        // The weekday digit counts Sunday as 0, so Monday gives '1' and Saturday '6', and 23:59
        // gives 0x53 0x89.
        QTest::newRow("Sunday") << QDateTime(QDate(2012, 3, 4), QTime(9, 5))
                                << Hex("42 33 34 39 35 30");
        QTest::newRow("Monday") << QDateTime(QDate(2012, 3, 5), QTime(0, 0))
                                << Hex("42 33 35 30 30 31");
        QTest::newRow("Saturday, late")
            << QDateTime(QDate(2012, 3, 10), QTime(23, 59)) << Hex("42 33 40 53 89 36");
        QTest::newRow("Thursday, end of 2099")
            << QDateTime(QDate(2099, 12, 31), QTime(12, 30)) << Hex("C9 42 61 42 60 34");
    }
    void clockFields()
    {
        QFETCH(QDateTime, when);
        QFETCH(QByteArray, clock);
        TDeviceCmd_40_S cmd;
        cmd.UnlockCode1 = "0000";
        cmd.UnlockCode2 = "0000";
        cmd.InputMode = "22232222";
        cmd.ClockTime = when;
        cmd.DoPacking();
        // Offset 12 is the first clock byte, after the version and the eleven options.
        QCOMPARE(cmd.CmdData.mid(12, 6), clock);
    }

    void clockDefaultsToNow()
    {
        TDeviceCmd_40_S cmd;
        cmd.UnlockCode1 = "0000";
        cmd.UnlockCode2 = "0000";
        cmd.InputMode = "22232222";
        // The date is read on both sides of DoPacking, so the day check still holds if midnight
        // passes in between.
        const QDate before = QDate::currentDate();
        cmd.DoPacking();
        const QDate after = QDate::currentDate();
        // Offset 14 holds the day, and offset 12 holds the year minus 2000.
        const int day = DigitPairsToInt(cmd.CmdData.mid(14, 1));
        QVERIFY(day == before.day() || day == after.day());
        QCOMPARE(DigitPairsToInt(cmd.CmdData.mid(12, 1)), after.year() - 2000);
    }

    // A text of another length would shift every field after it.
    void advancedTextLengths_data()
    {
        QTest::addColumn<QByteArray>("unlock1");
        QTest::addColumn<QByteArray>("inputMode");
        QTest::addColumn<QByteArray>("unlock2");
        // Unlock codes must be four bytes and the input mode eight bytes; any other length throws
        // EncodeError.
        QTest::newRow("empty unlock code")
            << QByteArray() << QByteArray("22232222") << QByteArray("0000");
        QTest::newRow("long unlock code")
            << QByteArray("12345") << QByteArray("22232222") << QByteArray("0000");
        QTest::newRow("short input mode")
            << QByteArray("1234") << QByteArray("2223") << QByteArray("0000");
        QTest::newRow("short unlock code 2")
            << QByteArray("1234") << QByteArray("22232222") << QByteArray("1");
    }
    void advancedTextLengths()
    {
        QFETCH(QByteArray, unlock1);
        QFETCH(QByteArray, inputMode);
        QFETCH(QByteArray, unlock2);
        TDeviceCmd_40_S cmd;
        cmd.UnlockCode1 = unlock1;
        cmd.UnlockCode2 = unlock2;
        cmd.InputMode = inputMode;
        QVERIFY_THROWS_EXCEPTION(EncodeError, cmd.DoPacking());
    }

    void serialWrite_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("data"); // empty: refused
        QTest::newRow("plain") << "0102345678"
                               << QByteArray("0\x31\x32"
                                             "345678");
        QTest::newRow("two-digit parts") << "1299000001"
                                         << QByteArray("0\x3C\x93"
                                                       "000001");
        // Nine digits, or a space among the digits, is refused with EncodeError.
        QTest::newRow("nine digits") << "010234567" << QByteArray();
        QTest::newRow("not digits") << "01023456 8" << QByteArray();
    }
    void serialWrite()
    {
        QFETCH(QString, serial);
        QFETCH(QByteArray, data);
        TDeviceCmd_32_S cmd;
        cmd.Serial = serial;
        if (data.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(EncodeError, cmd.DoPacking());
            return;
        }
        cmd.DoPacking();
        QCOMPARE(cmd.CmdData, data);
        // The identity reply decodes it back.
        QByteArray reply = Reply31('0');
        // The bytes after the version byte go to offsets 46 to 53 of an identity reply, so the
        // serial makes a full round trip.
        reply.replace(46, 8, data.mid(1));
        QCOMPARE(Parsed<TDeviceCmd_31_R>(reply).Serial, serial);
    }
};

QTEST_GUILESS_MAIN(TestInfoCmds)
#include "tst_infocmds.moc"
