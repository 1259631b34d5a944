/*
 * Checks the name-list commands of the device protocol: packing of the record write (0x33) and the
 * read request (0x36), parsing of the presence bitmap reply (0x34) and the record reply (0x36),
 * and the helpers that build and split an entry's "[room]owner" text. Write tests fill a command
 * object, call DoPacking and compare CmdData byte for byte. Reply tests run raw data through
 * ParseReply and read the decoded fields back. Rules shared across cases: address 32 goes out as
 * address 0, entry text stops at 20 characters, and replies decode in the current code page, which
 * one test switches and then restores.
 */
#include "ReplyParsing.h"
#include "protocol/NameListCmds.h"

#include <QtTest>

class TestNameListCmds : public QObject {
    Q_OBJECT
private slots:
    void writeRecord_data();
    void writeRecord();
    void entryText_data();
    void entryText();
    void splitEntry_data();
    void splitEntry();
    void readRequest_data();
    void readRequest();
    void presenceBitmap_data();
    void presenceBitmap();
    void readRecord_data();
    void readRecord();
    void shortRepliesRejected_data();
    void shortRepliesRejected();
    void writeRefusesWhatTheRecordCannotHold_data();
    void writeRefusesWhatTheRecordCannotHold();
    void repliesDecodeInTheCurrentCodePage();
};

// Rows give the frame type, address and text put into the command, and the exact CmdData expected.
// The address byte is 0x30 plus the address, with 32 folded to 0: address 31 gives 0x30 + 31 =
// 0x4F, and address 5 gives '5'. Map records pad the map type with '#' to 10 bytes before the map
// string, so "AB" gets eight '#'.
void TestNameListCmds::writeRecord_data()
{
    QTest::addColumn<char>("frameType");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("text"); // the record's text field
    QTest::addColumn<QByteArray>("mapStr");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("project name AB")
        << '0' << 0 << QByteArray("AB") << QByteArray() << Hex("30304142");
    QTest::newRow("device name") << '1' << 0 << QByteArray("Door 1") << QByteArray()
                                 << QByteArray("01Door 1");
    QTest::newRow("entry for address 32 sent as 0")
        << '3' << 32 << QByteArray("[101]SMITH") << QByteArray() << QByteArray("030[101]SMITH");
    QTest::newRow("entry address 0 is the same")
        << '3' << 0 << QByteArray("[1]A") << QByteArray() << QByteArray("030[1]A");
    QTest::newRow("entry address 31")
        << '3' << 31 << QByteArray("[9]B") << QByteArray() << QByteArray("03\x4F[9]B");
    QTest::newRow("entry text cut at 20")
        << '3' << 5 << QByteArray("[101]ABCDEFGHIJKLMNOPQRSTUVWXYZ") << QByteArray()
        << QByteArray("035[101]ABCDEFGHIJKLMNO");
    QTest::newRow("map type padded with #")
        << '2' << 0 << QByteArray("AB") << QByteArray("xyz") << QByteArray("02AB########xyz");
    QTest::newRow("map type of 10 kept")
        << '2' << 0 << QByteArray("0123456789") << QByteArray("m") << QByteArray("020123456789m");
    QTest::newRow("other type sends the entry")
        << '7' << 2 << QByteArray("[2]C") << QByteArray() << QByteArray("072[2]C");
}

void TestNameListCmds::writeRecord()
{
    QFETCH(char, frameType);
    QFETCH(int, addr);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, mapStr);
    QFETCH(QByteArray, data);
    // Every text field holds something different, so a wrong choice shows.
    TDeviceCmd_33_S cmd;
    cmd.FrameType = quint8(frameType);
    cmd.NameListAddr = quint8(addr);
    cmd.ProjectName = frameType == '0' ? text : QByteArray("PROJ");
    cmd.DeviceName = frameType == '1' ? text : QByteArray("DEV");
    cmd.MapType = frameType == '2' ? text : QByteArray("MT");
    cmd.MapStr = frameType == '2' ? mapStr : QByteArray("MS");
    // Frame type '7' is none of the named kinds, yet its expected data carries NameStr, so entry
    // text is what any other type sends.
    cmd.NameStr = (frameType == '3' || frameType == '7') ? text : QByteArray("[0]N");
    cmd.DoPacking();
    QCOMPARE(cmd.CmdData, data);
    // Besides the payload, the second byte of the packed frame must hold the command code 0x33.
    QCOMPARE(PackFrame(cmd).mid(1, 1), QByteArray("\x33"));
}

// The joined text is "[room]owner" cut to 20 characters. "[1]" plus 17 letters is exactly 20 and
// stays whole, while "[101]" plus 22 letters keeps only the first 15 letters.
void TestNameListCmds::entryText_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("text");
    QTest::newRow("room and owner") << "101"
                                    << "SMITH"
                                    << "[101]SMITH";
    QTest::newRow("exactly 20") << "1"
                                << "ABCDEFGHIJKLMNOPQ"
                                << "[1]ABCDEFGHIJKLMNOPQ";
    QTest::newRow("cut at 20") << "101"
                               << "ABCDEFGHIJKLMNOPQRSTUV"
                               << "[101]ABCDEFGHIJKLMNO";
}

void TestNameListCmds::entryText()
{
    QFETCH(QString, room);
    QFETCH(QString, owner);
    QFETCH(QString, text);
    QCOMPARE(NameListEntryText(room, owner), text);
}

// The room is whatever lies between the first character and the first ']', and the owner is
// whatever follows that ']'. The first character is dropped without being checked. With no ']' the
// whole text is the owner, and a ']' in first place gives an empty room.
void TestNameListCmds::splitEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("owner");
    QTest::newRow("room and owner") << "[101]SMITH"
                                    << "101"
                                    << "SMITH";
    QTest::newRow("no bracket: all owner") << "SMITH"
                                           << ""
                                           << "SMITH";
    QTest::newRow("empty room") << "[]X"
                                << ""
                                << "X";
    QTest::newRow("split at the first ]") << "[1]]A"
                                          << "1"
                                          << "]A";
    QTest::newRow("first character dropped whatever it is") << "ab]cd"
                                                            << "b"
                                                            << "cd";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("] in first place: no room") << "]Name"
                                               << ""
                                               << "Name";
}

void TestNameListCmds::splitEntry()
{
    QFETCH(QString, text);
    QFETCH(QString, room);
    QFETCH(QString, owner);
    // Both outputs start non-empty, so each row proves the split overwrites them, including with
    // empty strings.
    QString r = "stale";
    QString o = "stale";
    SplitNameListEntry(text, r, o);
    QCOMPARE(r, room);
    QCOMPARE(o, owner);
}

// The request is a leading '0', the frame type and the address byte. For name records NameTagAddr
// comes out as 0xD1. Here addresses wrap in the byte instead of being refused: 0xF0 + 0x30 = 0x120
// keeps 0x20, while 32 is still folded to 0 and sent as 0x30.
void TestNameListCmds::readRequest_data()
{
    QTest::addColumn<char>("frameType");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("device name") << '1' << int(NameTagAddr) << Hex("3031D1");
    QTest::newRow("project name") << '0' << int(NameTagAddr) << Hex("3030D1");
    QTest::newRow("entry 5") << '3' << 5 << Hex("303335");
    QTest::newRow("entry 32 sent as 0") << '3' << 32 << Hex("303330");
    QTest::newRow("address byte wraps") << '3' << 0xF0 << Hex("303320");
}

void TestNameListCmds::readRequest()
{
    QFETCH(char, frameType);
    QFETCH(int, addr);
    QFETCH(QByteArray, data);
    TDeviceCmd_36_S cmd;
    cmd.FrameType = quint8(frameType);
    cmd.NameListAddr = quint8(addr);
    cmd.DoPacking();
    QCOMPARE(cmd.CmdData.toHex(' '), data.toHex(' '));
}

// The five bitmap bytes use only their low seven bits, so entry n sits at bit n % 7 of byte n / 7.
// For example, 0x40 in the last byte is bit 6 of byte 4, which is entry 4 * 7 + 6 = 34. Bit 0 of
// the first byte is entry 0, which stands for address 32, and 0x80 in every byte sets nothing.
void TestNameListCmds::presenceBitmap_data()
{
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<QList<int>>("present");
    QTest::newRow("only address 1") << Hex("0200000000") << QList<int>{1};
    QTest::newRow("entry 0 is address 32") << Hex("0100000000") << QList<int>{0};
    QTest::newRow("7 bits per byte") << Hex("4001000000") << QList<int>{6, 7};
    QTest::newRow("last entry") << Hex("0000000040") << QList<int>{34};
    QTest::newRow("high bits unused") << Hex("8080808080") << QList<int>{};
    QTest::newRow("address 31") << Hex("0000000008") << QList<int>{31};
}

void TestNameListCmds::presenceBitmap()
{
    QFETCH(QByteArray, bitmap);
    QFETCH(QList<int>, present);
    // The reply data is the version byte '1' followed by the bitmap, and ParamVer must come back
    // as that '1'.
    const auto reply = ParseReply<TDeviceCmd_34_R>(0x34, "1" + bitmap);
    QVERIFY(reply);
    QCOMPARE(reply->ParamVer, '1');
    // Probing from -1 to 36 makes entries outside 0..34 read as unset instead of reaching past the
    // bitmap.
    for (int n = -1; n <= 36; ++n)
        QVERIFY2(reply->IsFrameSet(n) == present.contains(n), qPrintable(QString::number(n)));
}

// A record is decoded by its second byte. Project and device names take the rest as text, and
// entries take an address byte and then text. A 45-byte map record (two header bytes, a 10-byte
// map type and a 33-byte map string) is read, while 44 bytes leave it unread. Fields the record
// does not fill keep their defaults: ten '0' bytes for the map type and 34 bytes of 0xFF for the
// map string.
void TestNameListCmds::readRecord_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("nameStr");
    QTest::addColumn<QByteArray>("mapType");
    QTest::addColumn<QByteArray>("mapStr");
    const QByteArray noMapType(10, '0');
    const QByteArray noMapStr(34, char(0xFF));
    // Names come back untrimmed, keeping leading and trailing spaces.
    QTest::newRow("project name not trimmed") << QByteArray("00 AB  ") << 0 << " AB  "
                                              << ""
                                              << "" << noMapType << noMapStr;
    QTest::newRow("empty project name") << QByteArray("00") << 0 << ""
                                        << ""
                                        << "" << noMapType << noMapStr;
    // Under the default code page the byte 0xFC decodes as the Latin-1 character of the same
    // value.
    QTest::newRow("device name, 8-bit text")
        << QByteArray("01T\xFCr") << 0 << "" << QString::fromLatin1("T\xFCr") << "" << noMapType
        << noMapStr;
    QTest::newRow("entry 5") << QByteArray("035[101]SMITH") << 5 << ""
                             << ""
                             << "[101]SMITH" << noMapType << noMapStr;
    // The address byte '0' decodes to 0, not 32, so reading does not undo the folding that writing
    // does.
    QTest::newRow("entry of address 32") << QByteArray("030[1]A") << 0 << ""
                                         << ""
                                         << "[1]A" << noMapType << noMapStr;
    QTest::newRow("entry without text") << QByteArray("034") << 4 << ""
                                        << ""
                                        << "" << noMapType << noMapStr;
    QTest::newRow("map of 45 bytes") << "02MAPTYPE123" + QByteArray(33, 'm') << 0 << ""
                                     << ""
                                     << "" << QByteArray("MAPTYPE123") << QByteArray(33, 'm');
    QTest::newRow("map of 44 bytes ignored") << "02MAPTYPE123" + QByteArray(32, 'm') << 0 << ""
                                             << ""
                                             << "" << noMapType << noMapStr;
    QTest::newRow("unknown type") << QByteArray("09xyz") << 0 << ""
                                  << ""
                                  << "" << noMapType << noMapStr;
}

void TestNameListCmds::readRecord()
{
    QFETCH(QByteArray, data);
    QFETCH(int, addr);
    QFETCH(QString, project);
    QFETCH(QString, device);
    QFETCH(QString, nameStr);
    QFETCH(QByteArray, mapType);
    QFETCH(QByteArray, mapStr);
    const auto reply = ParseReply<TDeviceCmd_36_R>(0x36, data);
    QVERIFY(reply);
    // FrameType is the raw second data byte, checked on every row including the unknown type.
    QCOMPARE(reply->FrameType, quint8(data.at(1)));
    QCOMPARE(int(reply->NameListAddr), addr);
    QCOMPARE(reply->ProjectName, project);
    QCOMPARE(reply->DeviceName, device);
    QCOMPARE(reply->NameStr, nameStr);
    QCOMPARE(reply->MapType, mapType);
    QCOMPARE(reply->MapStr, mapStr);
}

// Writes throw EncodeError when a name exceeds 40 bytes or an entry address exceeds 32, where the
// read request would have wrapped such an address.
void TestNameListCmds::writeRefusesWhatTheRecordCannotHold_data()
{
    QTest::addColumn<char>("frameType");
    QTest::addColumn<int>("addr");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("project name of 41 bytes") << '0' << 0 << QByteArray(41, 'P');
    QTest::newRow("device name of 10000 bytes") << '1' << 0 << QByteArray(10000, 'D');
    QTest::newRow("entry address 33") << '3' << 33 << QByteArray("[1]A");
    QTest::newRow("entry address 161") << '3' << 161 << QByteArray("[1]A");
}

void TestNameListCmds::writeRefusesWhatTheRecordCannotHold()
{
    QFETCH(char, frameType);
    QFETCH(int, addr);
    QFETCH(QByteArray, text);
    TDeviceCmd_33_S cmd;
    cmd.FrameType = quint8(frameType);
    cmd.NameListAddr = quint8(addr);
    // All three text fields get the oversized text, so the refusal happens whichever field the
    // frame type selects.
    cmd.ProjectName = cmd.DeviceName = cmd.NameStr = text;
    QVERIFY_THROWS_EXCEPTION(EncodeError, cmd.DoPacking());
    // 40 bytes still fit: 20 characters of two bytes each.
    cmd.ProjectName = cmd.DeviceName = QByteArray(40, 'x');
    // Address 32 is the highest accepted, so this packing must not throw.
    cmd.NameListAddr = 32;
    cmd.DoPacking();
}

void TestNameListCmds::repliesDecodeInTheCurrentCodePage()
{
    // The reply bytes are text in code page 936 and must decode to the expected characters, so the
    // page is switched before parsing.
    QVERIFY(SetCurrentCodePage(936));
    const auto reply = ParseReply<TDeviceCmd_36_R>(0x36, "01" + Hex("d6d0cec4"));
    // The default page is restored before any check can return early, so later tests decode as
    // usual.
    SetCurrentCodePage(DefaultCodePage);
    QVERIFY(reply);
    QCOMPARE(reply->DeviceName, u"中文"_qs);
}

// Each payload is one byte short. A bitmap reply needs a version byte plus five bitmap bytes, a
// record needs its frame type, and an entry record needs its address byte.
void TestNameListCmds::shortRepliesRejected_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("bitmap of 4 bytes") << 0x34 << Hex("3002000000");
    QTest::newRow("record without frame type") << 0x36 << QByteArray("0");
    QTest::newRow("entry without address") << 0x36 << QByteArray("03");
}

void TestNameListCmds::shortRepliesRejected()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    QVERIFY(!Decodes(quint8(code), data));
}

QTEST_GUILESS_MAIN(TestNameListCmds)
#include "tst_namelistcmds.moc"
