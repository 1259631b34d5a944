// What the simulated door station answers to each request and what each
// request does to its state. Expected bytes are written out from the layouts.
#include "SimTestUtil.h"
#include "sim/Ksv50Simulator.h"

#include <QtTest>

#include <functional>

using namespace SimTest;

using StateFn = std::function<void(SimState &)>;
using StateCheck = std::function<bool(const SimState &)>;
// These declarations let the std::function types serve as Qt Test data columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(StateFn)
Q_DECLARE_METATYPE(StateCheck)

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the tables below can space
// their bytes freely.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Sends one request; returns the reply's data, or "ack only" when none came.
QByteArray Exchange(Ksv50Simulator &sim, uint8_t code, const QByteArray &data)
{
    // The request is framed as the PC sends it. All the simulator's output is then split into
    // ready bytes and frames.
    sim.receive(PcFrame(code, data), 0);
    const QList<Item> items = Split(sim.takeOutput(1000));
    // The first item must be the acknowledge frame (code 0xB0, data "0", good checksum). The
    // sentinel texts returned here are compared like reply data in the tables.
    if (items.isEmpty() || !(items[0] == Ack()))
        return "no ack";
    if (items.size() == 1)
        return "ack only";
    // After the acknowledge, exactly one more item is allowed. It must carry the request's code
    // and a good checksum; anything else gives "bad reply".
    if (items.size() != 2 || items[1].code != code || !items[1].checksumOk)
        return "bad reply";
    return items[1].data;
}

// An unused card slot is six 0xFF bytes, so EmptySlots(11) is 66 bytes.
QByteArray EmptySlots(int n)
{
    return QByteArray(6 * n, char(0xFF));
}

// These are the four bytes the tests send and expect for card 12345678. The write checks tie them
// to that number, since masterAdd, masterDel and slot cards read 12345678 after they are sent.
const QByteArray Card12345678 = Hex("42 64 86 A8");
// masterDel and lastScanned hold this same number when nothing is set, as the 0xC6 and 0xC9 checks
// show.
const QByteArray CardEmpty = Hex("46 A7 A2 45"); // 16777215

} // namespace

// Two table-driven tests. replies compares the whole reply of a request, and writes compares the
// reply and then the state the request leaves.
class TestSimCommands : public QObject {
    Q_OBJECT
private slots:
    void replies_data();
    void replies();
    void writes_data();
    void writes();
};

// The setup function changes the simulator's starting state before the request is sent.
void TestSimCommands::replies_data()
{
    QTest::addColumn<StateFn>("setup");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // Rows using none rely on the simulator's starting state. Changing those defaults changes the
    // expected bytes in those rows.
    const StateFn none = [](SimState &) {};
    QTest::newRow("0x31 identity, voltages, ring count")
        << none << 0x31 << QByteArray("0")
        << Hex("31 3060 3060 3060 3090 33 30 30 30") + "KSV50-HW-1.2   " + "V2.05   " +
               "KSV50     " + Hex("3C 33") + "000123" + Hex("03 00 02 40 31");
    // With paramVer31 set to '0', the reply's first byte changes from 31 to 30 and everything
    // after the serial is left out.
    QTest::newRow("0x31 version 0: no voltages")
        << StateFn([](SimState &s) { s.paramVer31 = '0'; }) << 0x31 << QByteArray("0")
        << Hex("30 3060 3060 3060 3090 33 30 30 30") + "KSV50-HW-1.2   " + "V2.05   " +
               "KSV50     " + Hex("3C 33") + "000123";
    // The reply is "0" followed by the model, padded with spaces to ten characters.
    QTest::newRow("0x37 model text")
        << none << 0x37 << QByteArray("0") << QByteArray("0KSV50     ");
    // The three values set here appear in the reply as "3", "0012" and "9999", so the counters are
    // sent as four digits with leading zeros. The "1234" and "5678" in the reply are the starting
    // unlock codes.
    QTest::newRow("0x39 advanced parameters and counters") << StateFn([](SimState &s) {
        s.mrAddr = 3;
        s.totalCallCount = 12;
        s.unlockCount = 9999;
    }) << 0x39 << QByteArray("0")
                                                           << QByteArray("0"
                                                                         "00001800000"
                                                                         "3"
                                                                         "0"
                                                                         "1234"
                                                                         "00000000"
                                                                         "0"
                                                                         "5678"
                                                                         "0012"
                                                                         "0000"
                                                                         "9999");
    QTest::newRow("0x34 entries 1 and 2")
        << none << 0x34 << QByteArray("0") << Hex("30 06 00 00 00 00");
    // All 32 names are emptied first, so only entries 0 and 31 hold text. Entry 0 stands for
    // address 32, and the four bytes after the leading "0" change with which entries hold text.
    QTest::newRow("0x34 entry 0 (address 32) and 31") << StateFn([](SimState &s) {
        s.names.fill({});
        s.names[0] = "[320]A";
        s.names[31] = "[131]B";
    }) << 0x34 << QByteArray("0") << Hex("30 01 00 00 00 08");
    // The second request byte selects the item: 30 for project, 31 for device, 32 for map, and 33
    // plus an entry digit for a name. The reply echoes the selector and appends the text, or
    // nothing when the entry is empty.
    QTest::newRow("0x36 project name")
        << none << 0x36 << Hex("30 30 D1") << QByteArray("00Project");
    QTest::newRow("0x36 device name") << none << 0x36 << Hex("30 31 D1") << QByteArray("01Door 1");
    QTest::newRow("0x36 map") << none << 0x36 << Hex("30 32 D1")
                              << QByteArray("020000000000") + QByteArray(34, char(0xFF));
    QTest::newRow("0x36 entry 1") << none << 0x36 << Hex("30 33 31") << QByteArray("031[101]SMITH");
    QTest::newRow("0x36 entry not present") << none << 0x36 << Hex("30 33 35") << QByteArray("035");
    // The starting call table holds two entries (101 and 102 in the page below), which the reply
    // gives as "02" after the leading "0".
    QTest::newRow("0x84 call-table size") << none << 0x84 << QByteArray("0") << Hex("30 30 32");
    // The reply echoes the offset, then gives the item count. Each item is a user code
    // right-aligned in eight characters, two number bytes and FF; the 0x82 checks pair "      12"
    // with 30 35 FF and entry {"12", 5}.
    QTest::newRow("0x83 page at offset 0")
        << none << 0x83 << Hex("30 30 30")
        << Hex("30 30 30 32") + "     101" + Hex("30 31 FF") + "     102" + Hex("30 32 FF");
    // With nine entries, offset 7 reaches entries 8 and 9, so the page counts 2.
    QTest::newRow("0x83 page at offset 7 of 9")
        << StateFn([](SimState &s) {
               s.callTable.clear();
               for (int i = 1; i <= 9; ++i)
                   s.callTable.append({QByteArray::number(i), i});
           })
        << 0x83 << Hex("30 30 37")
        << Hex("30 30 37 32") + "       8" + Hex("30 38 FF") + "       9" + Hex("30 39 FF");
    // Offset 7 is past the two starting entries, so the echoed page counts 0 items.
    QTest::newRow("0x83 beyond the end") << none << 0x83 << Hex("30 30 37") << Hex("30 30 37 30");
    // The reply echoes the address and adds "0" for online or "1" for offline. By default
    // addresses 1 to 4 are online, matching the map row below with its "0000" and 28 ones.
    QTest::newRow("0x95 online") << none << 0x95 << Hex("30 31") << Hex("30 31 30");
    QTest::newRow("0x95 offline") << none << 0x95 << Hex("30 35") << Hex("30 35 31");
    // Address 32 travels as '0' and is held in monitors[31]. It is offline by default, so setting
    // it online makes the flag "0".
    QTest::newRow("0x95 address 32 sent as 0")
        << StateFn([](SimState &s) { s.monitors[31].online = true; }) << 0x95 << Hex("30 30")
        << Hex("30 30 30");
    QTest::newRow("0x96 online map")
        << none << 0x96 << QByteArray("0") << QByteArray("0") + "0000" + QByteArray(28, '1');
    // Address 1 is online and returns four reading bytes. Address 5 is offline and returns the
    // fixed pattern 80 80 80 80.
    QTest::newRow("0x97 raw readings") << none << 0x97 << Hex("30 31") << Hex("30 31 04 58 04 30");
    QTest::newRow("0x97 offline pattern")
        << none << 0x97 << Hex("30 35") << Hex("30 35 80 80 80 80");
    QTest::newRow("0xC0 empty memory, no master cards")
        << none << 0xC0 << QByteArray("0") << Hex("30 31 30 30") + CardEmpty + CardEmpty;
    // Twelve cards fill every third slot. The reply ends with masterDel, which is card 12345678,
    // and master card 1 appears as 30303031, the same bytes card 1 has in a slot.
    QTest::newRow("0xC0 cards and master cards") << StateFn([](SimState &s) {
        for (int i = 0; i < 12; ++i)
            s.cardSlots[i * 3] = SimCardSlot{SimCardSlot::Used, uint32_t(i), 1};
        s.masterAdd = 1;
        s.masterDel = 12345678;
        s.accessSupport = false;
    }) << 0xC0 << QByteArray("0") << Hex("30 30 30 42 30303031") + Card12345678;
    // Slot 0 is marked deleted, slots 1 to 3 hold cards with user codes 5, 0 and 32, and slot 998
    // holds the last card.
    const StateFn twoSlots = [](SimState &s) {
        s.cardSlots[0] = SimCardSlot{SimCardSlot::Deleted, 0, 0};
        s.cardSlots[1] = SimCardSlot{SimCardSlot::Used, 12345678, 5};
        s.cardSlots[2] = SimCardSlot{SimCardSlot::Used, 1, 0};
        s.cardSlots[3] = SimCardSlot{SimCardSlot::Used, 2, 32};
        s.cardSlots[998] = SimCardSlot{SimCardSlot::Used, 16777214, 10};
    };
    // A page has 15 six-byte entries, here 4 plus 11 empty ones. A deleted slot reads as CardEmpty
    // plus FF FE, while a never-used slot reads as six FF bytes.
    QTest::newRow("0xC1 page 0 with a hole")
        << twoSlots << 0xC1 << Hex("30 30")
        << Hex("30 33 30") + CardEmpty + Hex("FF FE") + Card12345678 + Hex("30 35") +
               Hex("30303031 30 C9") + Hex("30303032 30 30") + EmptySlots(11);
    // Page 66 starts at slot 66 × 15 = 990, so slot 998 is the ninth entry, after eight empty
    // ones.
    QTest::newRow("0xC1 page 66 holds the last 10 slots")
        << twoSlots << 0xC1 << Hex("30 72")
        << Hex("30 31 72") + EmptySlots(8) + Hex("46 A7 A2 44 30 3A") + EmptySlots(6);
    QTest::newRow("0xC8 nothing scanned")
        << none << 0xC8 << QByteArray("0") << Hex("30") + CardEmpty;
    QTest::newRow("0xC8 card held to the reader")
        << StateFn([](SimState &s) { s.lastScanned = 12345678; }) << 0xC8 << QByteArray("0")
        << Hex("30") + Card12345678;
    // 0x30 writes parameters, so a request to it gets only the acknowledge and Exchange returns
    // "ack only".
    QTest::newRow("0x30 is acknowledged only")
        << none << 0x30 << QByteArray("0") << QByteArray("ack only");
}

// Both sides are compared as spaced hex, so a failure shows the differing bytes.
void TestSimCommands::replies()
{
    QFETCH(StateFn, setup);
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    Ksv50Simulator sim;
    setup(sim.state());
    QCOMPARE(Exchange(sim, uint8_t(code), request).toHex(' '), reply.toHex(' '));
}

// The reply column holds either "ack only" or the data of the result frame, such as "01" for
// success and "00" or "02" for refusals.
void TestSimCommands::writes_data()
{
    QTest::addColumn<StateFn>("setup");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<StateCheck>("check");

    const StateFn none = [](SimState &) {};
    // Slots 0 to 998 are used and slot 999 is left free, so cardCount is 999.
    const StateFn fullMemory = [](SimState &s) {
        for (int i = 0; i < 999; ++i)
            s.cardSlots[i] = SimCardSlot{SimCardSlot::Used, uint32_t(100 + i), 1};
    };
    // Despite its name, this state holds two user cards, 12345678 and 1, plus master add card 7.
    const StateFn oneCard = [](SimState &s) {
        s.cardSlots[0] = SimCardSlot{SimCardSlot::Used, 12345678, 5};
        s.cardSlots[1] = SimCardSlot{SimCardSlot::Used, 1, 5};
        s.masterAdd = 7;
    };
    const QByteArray ack("ack only");

    QTest::newRow("0x30 basic parameters")
        << none << 0x30 << Hex("31 30 60 30 70 30 60 30 90 31 30 30 30 31") << ack
        << StateCheck([](const SimState &s) {
               return s.monTime == 30 && s.cameraSwitchTime == 40 && s.waitTime == 30 &&
                      s.talkTime == 60 && s.unlockTime == 1 && s.ringNum == 1;
           });
    // A single undecodable time byte rejects the whole frame. The switch time keeps its starting
    // 30 and ringNum keeps 1, even though the last byte differs from the first row.
    QTest::newRow("0x30 undecodable time leaves all")
        << none << 0x30 << Hex("31 30 6A 30 70 30 60 30 90 31 30 30 30 35") << ack
        << StateCheck([](const SimState &s) { return s.cameraSwitchTime == 30 && s.ringNum == 1; });
    QTest::newRow("0x40 advanced parameters and clock")
        << none << 0x40
        << QByteArray("1"
                      "10023?10011") +
               Hex("42 33 34 39 35 30") + "9876" + "12345678" + "1" + "4321"
        << ack << StateCheck([](const SimState &s) {
               return s.cardMemory == 1 && s.dsimTalking == 0 && s.dsntTalking == 2 &&
                      s.toneSelect == 3 && s.toneVolume == 15 && s.dateMode == 1 &&
                      s.displayMode == 1 && s.clock == SimClock{true, 2012, 3, 4, 9, 5, 0} &&
                      s.unlockCode1 == "9876" && s.inputMode == "12345678" &&
                      s.roomTableMode == 1 && s.unlockCode2 == "4321";
           });
    // The five-digit unlock code shifts every later field, so nothing is applied. The clock stays
    // unset, unlockCode1 keeps its starting "1234" and cardMemory keeps 0.
    QTest::newRow("0x40 with a longer unlock code is not applied")
        << none << 0x40
        << QByteArray("1"
                      "10023?10011") +
               Hex("42 33 34 39 35 30") + "98765" + "12345678" + "1" + "4321"
        << ack << StateCheck([](const SimState &s) {
               return !s.clock.set && s.unlockCode1 == "1234" && s.cardMemory == 0;
           });
    QTest::newRow("0x32 serial") << none << 0x32 << Hex("30 31 4A") + "654321" << ack
                                 << StateCheck(
                                        [](const SimState &s) { return s.serial == "0126654321"; });
    QTest::newRow("0x33 project name")
        << none << 0x33 << Hex("30 30 41 42") << ack
        << StateCheck([](const SimState &s) { return s.projectName == "AB"; });
    QTest::newRow("0x33 device name")
        << none << 0x33 << QByteArray("01Gate") << ack
        << StateCheck([](const SimState &s) { return s.deviceName == "Gate"; });
    // After the "02" selector, the first ten characters become mapType and the rest becomes
    // mapText.
    QTest::newRow("0x33 map") << none << 0x33 << QByteArray("02ABCD######xyz") << ack
                              << StateCheck([](const SimState &s) {
                                     return s.mapType == "ABCD######" && s.mapText == "xyz";
                                 });
    // Entry digit '0' addresses flat 32, which is stored in names[0].
    QTest::newRow("0x33 entry for address 32")
        << none << 0x33 << QByteArray("030[101]SMITH") << ack
        << StateCheck([](const SimState &s) { return s.names[0] == "[101]SMITH"; });
    QTest::newRow("0x35 starts an empty name list")
        << none << 0x35 << QByteArray("0") << ack << StateCheck([](const SimState &s) {
               return std::all_of(s.names.begin(), s.names.end(),
                                  [](const QByteArray &n) { return n.isEmpty(); });
           });
    QTest::newRow("0x85 starts an empty call table")
        << none << 0x85 << QByteArray("0") << ack
        << StateCheck([](const SimState &s) { return s.callTable.isEmpty(); });
    const QByteArray items =
        QByteArray("      12") + Hex("30 35 FF") + "    1234" + Hex("30 50 FF");
    // Writing from position 1 with a count of 2 replaces the starting table, leaving exactly these
    // two entries.
    QTest::newRow("0x82 page from position 1 overwrites")
        << none << 0x82 << Hex("30 30 31 32") + items << ack << StateCheck([](const SimState &s) {
               return s.callTable == QList<SimCallEntry>{{"12", 5}, {"1234", 32}};
           });
    // Position 3 directly follows the two starting entries, so the page is appended: the size
    // becomes 4 and index 2 is {"12", 5}.
    QTest::newRow("0x82 page from position 3 appends")
        << none << 0x82 << Hex("30 30 33 32") + items << ack << StateCheck([](const SimState &s) {
               return s.callTable.size() == 4 && s.callTable[2] == SimCallEntry{"12", 5};
           });
    // Position 8 would leave a gap after entry 2, so the table stays at its two entries.
    QTest::newRow("0x82 page leaving a gap is not applied")
        << none << 0x82 << Hex("30 30 38 32") + items << ack
        << StateCheck([](const SimState &s) { return s.callTable.size() == 2; });
    // The count says 3 but only two items follow, so nothing changes and entry 0 is still "101".
    QTest::newRow("0x82 count not matching the items")
        << none << 0x82 << Hex("30 30 31 33") + items << ack
        << StateCheck([](const SimState &s) { return s.callTable[0].userCode == "101"; });
    QTest::newRow("0xC2 clears user cards, keeps master cards")
        << oneCard << 0xC2 << QByteArray("0") << QByteArray("01")
        << StateCheck([](const SimState &s) { return s.cardCount() == 0 && s.masterAdd == 7; });
    // The deleted slot is marked Deleted in place rather than closing the gap, so one card remains
    // and slot 0 can be reused later.
    QTest::newRow("0xC3 deletes, leaving a hole")
        << oneCard << 0xC3 << Hex("30 31") + Card12345678 << QByteArray("01")
        << StateCheck([](const SimState &s) {
               return s.cardCount() == 1 && s.cardSlots[0].use == SimCardSlot::Deleted;
           });
    // The count byte says two cards but one follows, so the reply is "00" and both cards stay.
    QTest::newRow("0xC3 count not matching")
        << oneCard << 0xC3 << Hex("30 32") + Card12345678 << QByteArray("00")
        << StateCheck([](const SimState &s) { return s.cardCount() == 2; });
    QTest::newRow("0xC4 writes cards with user codes 00 and 32")
        << none << 0xC4 << Hex("30 32") + Card12345678 + Hex("30 C9 30303031 30 30")
        << QByteArray("01") << StateCheck([](const SimState &s) {
               return s.cardSlots[0] == SimCardSlot{SimCardSlot::Used, 12345678, 0} &&
                      s.cardSlots[1] == SimCardSlot{SimCardSlot::Used, 1, 32};
           });
    // A card already stored keeps its slot and takes the new user code, so the count stays 2.
    QTest::newRow("0xC4 known card gets the new user code")
        << oneCard << 0xC4 << Hex("30 31") + Card12345678 + Hex("30 3A") << QByteArray("01")
        << StateCheck([](const SimState &s) {
               return s.cardCount() == 2 && s.cardSlots[0].userCode == 10;
           });
    QTest::newRow("0xC4 empty-slot number refused")
        << none << 0xC4 << Hex("30 31") + CardEmpty + Hex("30 31") << QByteArray("00")
        << StateCheck([](const SimState &s) { return s.cardCount() == 0; });
    QTest::newRow("0xC4 bad user code refused")
        << none << 0xC4 << Hex("30 31") + Card12345678 + Hex("30 51") << QByteArray("00")
        << StateCheck([](const SimState &s) { return s.cardCount() == 0; });
    // When the cards do not all fit, the reply is "02" and none are stored, even though slot 999
    // is free.
    QTest::newRow("0xC4 more than the memory holds changes nothing")
        << fullMemory << 0xC4 << Hex("30 32") + Card12345678 + Hex("30 31 30303031 30 31")
        << QByteArray("02") << StateCheck([](const SimState &s) { return s.cardCount() == 999; });
    // 0xC7 adds a single card, which goes into slot 999, the one fullMemory left free.
    QTest::newRow("0xC7 fills the memory's last slot")
        << fullMemory << 0xC7 << Hex("30 31") + Card12345678 + Hex("30 31") << QByteArray("01")
        << StateCheck([](const SimState &s) { return s.cardSlots[999].card == 12345678; });
    // The deleted slot 1 is reused before any slot after slot 2.
    QTest::newRow("0xC7 reuses the first free slot")
        << StateFn([](SimState &s) {
               s.cardSlots[0] = SimCardSlot{SimCardSlot::Used, 5, 1};
               s.cardSlots[1] = SimCardSlot{SimCardSlot::Deleted, 0, 0};
               s.cardSlots[2] = SimCardSlot{SimCardSlot::Used, 6, 1};
           })
        << 0xC7 << Hex("30 31") + Card12345678 + Hex("30 31") << QByteArray("01")
        << StateCheck([](const SimState &s) { return s.cardSlots[1].card == 12345678; });
    QTest::newRow("0xC5 master card for adding")
        << none << 0xC5 << Hex("30") + Card12345678 << QByteArray("01")
        << StateCheck([](const SimState &s) { return s.masterAdd == 12345678; });
    QTest::newRow("0xC6 master card for deleting")
        << none << 0xC6 << Hex("30") + Card12345678 << QByteArray("01")
        << StateCheck([](const SimState &s) { return s.masterDel == 12345678; });
    // The last byte differs from Card12345678, so the card is refused and masterDel keeps its
    // starting 16777215.
    QTest::newRow("0xC6 undecodable card refused")
        << none << 0xC6 << Hex("30 42 64 86 AF") << QByteArray("00")
        << StateCheck([](const SimState &s) { return s.masterDel == 16777215; });
    QTest::newRow("0xC9 forgets the scanned card")
        << StateFn([](SimState &s) { s.lastScanned = 42; }) << 0xC9 << QByteArray("0")
        << QByteArray("01")
        << StateCheck([](const SimState &s) { return s.lastScanned == 16777215; });
}

// The setup runs before the request. The reply is compared as raw bytes, and then the state check
// must hold.
void TestSimCommands::writes()
{
    QFETCH(StateFn, setup);
    QFETCH(int, code);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(StateCheck, check);
    Ksv50Simulator sim;
    setup(sim.state());
    QCOMPARE(Exchange(sim, uint8_t(code), request), reply);
    QVERIFY(check(sim.state()));
}

// QTEST_GUILESS_MAIN runs the tests without a GUI application, since the simulator draws nothing.
QTEST_GUILESS_MAIN(TestSimCommands)
#include "tst_simcommands.moc"
