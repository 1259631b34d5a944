/*
 * Checks how TCallTableItem turns a user code and a room address into an 11-byte pack and reads
 * one back. Packing right-aligns the code in an eight-byte field padded with spaces, adds two
 * address bytes and closes with 0xFF. GetPack throws TextError for any code or address the fields
 * cannot hold. Unpacking trims the padding and needs only ten bytes; with fewer it returns false
 * and leaves the item as it was. Clone must give a separate object that later setters on the
 * original do not reach.
 */
#include "protocol/CallTableItem.h"
#include "util/Errors.h"

#include <QTest>

class TestCallTableItem : public QObject {
    Q_OBJECT
private slots:
    void packs_data();
    void packs();
    void unpacks_data();
    void unpacks();
    void refusesWhatTheFieldsCannotHold_data();
    void refusesWhatTheFieldsCannotHold();
    void shortPackLeavesItemUnchanged();
    void cloneIsIndependentCopy();
};

void TestCallTableItem::packs_data()
{
    QTest::addColumn<QByteArray>("userCode");
    QTest::addColumn<QByteArray>("roomAddr");
    QTest::addColumn<QByteArray>("pack");
    // The code "12" becomes six 0x20 bytes then 0x31 0x32. The address follows as 0x30 and then
    // 0x30 plus its value, here 0x30 0x35, and 0xFF ends the 11 bytes.
    QTest::newRow("code 12 to address 5")
        << QByteArray("12") << QByteArray("5") << QByteArray::fromHex("20202020202031323035FF");
    QTest::newRow("two-digit address text")
        << QByteArray("7") << QByteArray("05") << QByteArray::fromHex("20202020202020373035FF");
    // Address 32 is written as 0x30 plus 32, so the second address byte is 0x50; it is not folded
    // to zero.
    QTest::newRow("address 32 keeps its value")
        << QByteArray("1234") << QByteArray("32") << QByteArray::fromHex("20202020313233343050FF");
    // Exactly eight characters leave no padding; a ninth makes GetPack throw, as the refusal rows
    // show.
    QTest::newRow("eight characters fill the field")
        << QByteArray("12345678") << QByteArray("1")
        << QByteArray::fromHex("31323334353637383031FF");
    QTest::newRow("address 1") << QByteArray("1") << QByteArray("01")
                               << QByteArray::fromHex("20202020202020313031FF");
}

void TestCallTableItem::packs()
{
    QFETCH(QByteArray, userCode);
    QFETCH(QByteArray, roomAddr);
    QFETCH(QByteArray, pack);
    const TCallTableItem item(userCode, roomAddr);
    // Compared as spaced hex so that a failure shows which byte differs.
    QCOMPARE(item.GetPack().toHex(' '), pack.toHex(' '));
}

void TestCallTableItem::unpacks_data()
{
    QTest::addColumn<QByteArray>("pack");
    QTest::addColumn<QByteArray>("userCode");
    QTest::addColumn<QByteArray>("roomAddr");
    QTest::newRow("packed example")
        << QByteArray::fromHex("20202020202031323035FF") << QByteArray("12") << QByteArray("05");
    // Only the tenth byte carries the address: 0x4A less 0x30 is 26. The ninth and eleventh bytes
    // may hold anything.
    QTest::newRow("bytes 9 and 11 not examined") << QByteArray::fromHex("3132333435363738FF4A00")
                                                 << QByteArray("12345678") << QByteArray("26");
    QTest::newRow("trailing padding trimmed")
        << QByteArray::fromHex("20203132002020203050FF") << QByteArray("12") << QByteArray("32");
    // No closing 0xFF is needed, since ten bytes already cover the code and the address.
    QTest::newRow("ten bytes are enough")
        << QByteArray::fromHex("20202020202020393039") << QByteArray("9") << QByteArray("09");
}

void TestCallTableItem::unpacks()
{
    QFETCH(QByteArray, pack);
    QFETCH(QByteArray, userCode);
    QFETCH(QByteArray, roomAddr);
    TCallTableItem item;
    // After a successful SetPack the address reads back as two-digit text, so a pack made from "5"
    // returns "05".
    QVERIFY(item.SetPack(pack));
    QCOMPARE(item.UserCode(), userCode);
    QCOMPARE(item.RoomAddr(), roomAddr);
}

// A code longer than 8 bytes would shift the address out of its place; an
// address outside the flats would call nobody.
void TestCallTableItem::refusesWhatTheFieldsCannotHold_data()
{
    QTest::addColumn<QByteArray>("userCode");
    QTest::addColumn<QByteArray>("roomAddr");
    QTest::newRow("empty address") << QByteArray("12") << QByteArray();
    QTest::newRow("letters") << QByteArray("12") << QByteArray("A1");
    QTest::newRow("sign") << QByteArray("12") << QByteArray("-1");
    QTest::newRow("space") << QByteArray("12") << QByteArray(" 5");
    // Both 0 and 33 are refused. 207 is refused too, although 0x30 plus 207 would still fit in a
    // byte as 0xFF.
    QTest::newRow("address 0") << QByteArray("12") << QByteArray("00");
    QTest::newRow("address 33") << QByteArray("12") << QByteArray("33");
    QTest::newRow("address 207") << QByteArray("12") << QByteArray("207");
    QTest::newRow("code of 9") << QByteArray("123456789") << QByteArray("01");
    QTest::newRow("code of 15") << QByteArray("123456789012345") << QByteArray("01");
    QTest::newRow("empty code") << QByteArray() << QByteArray("01");
}

void TestCallTableItem::refusesWhatTheFieldsCannotHold()
{
    QFETCH(QByteArray, userCode);
    QFETCH(QByteArray, roomAddr);
    const TCallTableItem item(userCode, roomAddr);
    // Construction itself accepts the values; the check happens only when GetPack runs, and it
    // throws TextError.
    QVERIFY_THROWS_EXCEPTION(TextError, item.GetPack());
}

void TestCallTableItem::shortPackLeavesItemUnchanged()
{
    TCallTableItem item("3", "04");
    // Nine bytes are one short of the ten that SetPack needs, so it returns false and the values
    // from the constructor must remain.
    QVERIFY(!item.SetPack(QByteArray::fromHex("202020202020203130")));
    QCOMPARE(item.UserCode(), QByteArray("3"));
    QCOMPARE(item.RoomAddr(), QByteArray("04"));
}

void TestCallTableItem::cloneIsIndependentCopy()
{
    TCallTableItem item("21", "07");
    // The copy is checked to exist and to compare equal before the original is changed.
    const auto copy = item.Clone();
    QVERIFY(copy);
    QCOMPARE(*copy, item);
    // Changing the original after cloning must not show up in the copy, as it would if the two
    // shared state.
    item.SetUserCode("22");
    QCOMPARE(copy->UserCode(), QByteArray("21"));
    QCOMPARE(copy->RoomAddr(), QByteArray("07"));
}

QTEST_GUILESS_MAIN(TestCallTableItem)
#include "tst_calltableitem.moc"
