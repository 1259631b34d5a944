/*
 * Checks the call-table commands by their data bytes: 0x82 page writes, 0x83 read requests and
 * pages, and 0x84 count replies. Send commands are filled in, packed with DoPacking and compared
 * with the expected bytes as spaced hex. Replies go through ParseReply, which packs a frame and
 * runs the frame parser, so a reply that does not decode arrives as a null pointer. Refused pages
 * must throw EncodeError or TextError and leave CmdData empty.
 */
#include "ReplyParsing.h"
#include "protocol/CallTableCmds.h"
#include "util/Errors.h"

#include <QtTest>

namespace {
using ItemList = QList<QPair<QByteArray, QByteArray>>; // user code, room address

// Copies a page's items in order as user code and room address pairs.
ItemList ItemsOf(const TDeviceCmd_83_R &page)
{
    ItemList items;
    for (int i = 0; i < page.ItemCount(); ++i)
        items.append({page.GetItem(i).UserCode(), page.GetItem(i).RoomAddr()});
    return items;
}
} // namespace

class TestCallTableCmds : public QObject {
    Q_OBJECT
private slots:
    void writePage_data();
    void writePage();
    void writePageRefused_data();
    void writePageRefused();
    void readRequest_data();
    void readRequest();
    void readPage_data();
    void readPage();
    void tableCount_data();
    void tableCount();
};

void TestCallTableCmds::writePage_data()
{
    QTest::addColumn<int>("startPos");
    QTest::addColumn<ItemList>("items");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("one item") << 1 << ItemList{{"12", "5"}}
                              << Hex("30303131") + Hex("20202020202031323035FF");
    // A page without items packs only its four header bytes.
    QTest::newRow("no items") << 8 << ItemList{} << Hex("30303830");
    // Each item takes 11 bytes after the 4 header bytes, so two items make 26 bytes.
    QTest::newRow("two items from 15")
        << 15 << ItemList{{"1", "01"}, {"12345678", "32"}}
        << Hex("30304532") + Hex("20202020202020313031FF") + Hex("31323334353637383050FF");
}

void TestCallTableCmds::writePage()
{
    QFETCH(int, startPos);
    QFETCH(ItemList, items);
    QFETCH(QByteArray, data);
    TDeviceCmd_82_S cmd;
    cmd.StartPos = startPos;
    for (const auto &[code, addr] : items)
        cmd.AddItem(code, addr);
    cmd.DoPacking();
    QCOMPARE(cmd.CmdData.toHex(' '), data.toHex(' '));
}

void TestCallTableCmds::writePageRefused_data()
{
    QTest::addColumn<int>("startPos");
    QTest::addColumn<int>("itemCount");
    QTest::addColumn<QByteArray>("roomAddr");
    QTest::addColumn<bool>("refused");
    // A page holds at most 7 items, the start must lie between 0 and 9999, and the room address
    // must be a number.
    QTest::newRow("full page") << 1 << 7 << QByteArray("5") << false;
    QTest::newRow("eight items") << 1 << 8 << QByteArray("5") << true;
    QTest::newRow("start of 9999") << 9999 << 1 << QByteArray("5") << false;
    QTest::newRow("start past 9999") << 10000 << 1 << QByteArray("5") << true;
    QTest::newRow("negative start") << -1 << 1 << QByteArray("5") << true;
    QTest::newRow("room address not a number") << 1 << 1 << QByteArray("x") << true;
}

void TestCallTableCmds::writePageRefused()
{
    QFETCH(int, startPos);
    QFETCH(int, itemCount);
    QFETCH(QByteArray, roomAddr);
    QFETCH(bool, refused);
    TDeviceCmd_82_S cmd;
    cmd.StartPos = startPos;
    for (int i = 0; i < itemCount; ++i)
        cmd.AddItem(QByteArray::number(i), roomAddr);
    bool threw = false;
    try {
        cmd.DoPacking();
    } catch (const EncodeError &) {
        threw = true;
    } catch (const TextError &) {
        threw = true;
    }
    // Either exception counts as a refusal. A refused page leaves no data behind, while an
    // accepted one has 4 + 11 per item: a full page of 7 gives 81 bytes.
    QCOMPARE(threw, refused);
    if (refused)
        QVERIFY(cmd.CmdData.isEmpty());
    else
        QCOMPARE(cmd.CmdData.size(), 4 + 11 * itemCount);
}

void TestCallTableCmds::readRequest_data()
{
    QTest::addColumn<int>("startPos");
    QTest::addColumn<QByteArray>("data");
    // A read request is always three bytes, whatever the start.
    QTest::newRow("offset 0") << 0 << Hex("303030");
    QTest::newRow("offset 7") << 7 << Hex("303037");
    QTest::newRow("offset 14") << 14 << Hex("303044");
    QTest::newRow("offset 1001") << 1001 << Hex("304031");
}

void TestCallTableCmds::readRequest()
{
    QFETCH(int, startPos);
    QFETCH(QByteArray, data);
    TDeviceCmd_83_S cmd;
    cmd.StartPos = startPos;
    cmd.DoPacking();
    QCOMPARE(cmd.CmdData.toHex(' '), data.toHex(' '));
}

void TestCallTableCmds::readPage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("startPos");
    QTest::addColumn<ItemList>("items");
    const QByteArray item12 = Hex("20202020202031323035FF");
    const QByteArray item7 = Hex("20202020202020373050FF");
    QTest::newRow("empty page") << Hex("30303730") << true << 7 << ItemList{};
    // A count below zero still decodes, as a page with no items.
    QTest::newRow("count below zero") << Hex("3030302F") << true << 0 << ItemList{};
    QTest::newRow("two items") << Hex("30303032") + item12 + item7 << true << 0
                               << ItemList{{"12", "05"}, {"7", "32"}};
    // Only as many items as the count declares are read, and the rest of the data is ignored.
    QTest::newRow("bytes after the items ignored")
        << Hex("30305131") + item12 + item7 << true << 21 << ItemList{{"12", "05"}};
    // A page whose declared items do not all fit yields no object at all.
    QTest::newRow("second item cut short")
        << Hex("30303032") + item12 + item7.left(10) << false << 0 << ItemList{};
    QTest::newRow("no count byte") << Hex("303030") << false << 0 << ItemList{};
    QTest::newRow("start not digit pairs") << Hex("30303A30") << false << 0 << ItemList{};
}

void TestCallTableCmds::readPage()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, decoded);
    QFETCH(int, startPos);
    QFETCH(ItemList, items);
    // Null both when the frame gives no object and when the object is of another class.
    const auto reply = ParseReply<TDeviceCmd_83_R>(0x83, data);
    QCOMPARE(bool(reply), decoded);
    if (!reply)
        return;
    QCOMPARE(reply->StartPos, startPos);
    QCOMPARE(ItemsOf(*reply), items);
}

void TestCallTableCmds::tableCount_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("count"); // -1: rejected
    QTest::newRow("15 entries") << Hex("303045") << 15;
    QTest::newRow("none") << Hex("303030") << 0;
    // 9999 is the largest count accepted.
    QTest::newRow("largest") << Hex("30C9C9") << 9999;
    QTest::newRow("too short") << Hex("3030") << -1;
    QTest::newRow("not digit pairs") << Hex("3030FF") << -1;
}

void TestCallTableCmds::tableCount()
{
    QFETCH(QByteArray, data);
    QFETCH(int, count);
    const auto reply = ParseReply<TDeviceCmd_84_R>(0x84, data);
    // A reply must exist exactly for the rows marked with a count of zero or more.
    QCOMPARE(bool(reply), count >= 0);
    if (reply)
        QCOMPARE(reply->TableCount, count);
}

QTEST_GUILESS_MAIN(TestCallTableCmds)
#include "tst_calltablecmds.moc"
