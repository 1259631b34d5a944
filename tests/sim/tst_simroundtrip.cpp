// Requests packed by the program's command classes, answered by the simulated
// door station, and read back through the program's frame reader and reply
// classes: both ends of the wire must agree on every layout.
#include "protocol/CallTableCmds.h"
#include "protocol/CardCmds.h"
#include "protocol/DiagCmds.h"
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"
#include "protocol/NameListCmds.h"
#include "sim/Ksv50Simulator.h"

#include <QtTest>

namespace {

// The frames the PC's reader finds in the device's output, un-stuffed and validated.
QList<QByteArray> Frames(QByteArray out)
{
    // ReadFrame works on the front of the buffer. At least one byte is dropped each pass, so the
    // loop always moves on, even when nothing is consumed. Trailing bytes that never complete a
    // frame are discarded this way.
    QList<QByteArray> frames;
    while (!out.isEmpty()) {
        const TReadFrameResult r = ReadFrame(out);
        if (r.Completed)
            frames.append(r.Frame);
        out.remove(0, qMax<qsizetype>(1, r.Consumed));
    }
    return frames;
}

// Drives a simulator with its own clock, m_now, which only Send and Trace advance, so reply timing
// never depends on the real clock.
class Bus {
public:
    Ksv50Simulator sim;

    // Sends the request; returns the decoded reply (nothing for acknowledge-only commands).
    std::unique_ptr<TBaseDeviceCmd> Send(TBaseDeviceCmd &cmd)
    {
        // Packing fills the command's payload, which PackFrame then wraps.
        cmd.DoPacking();
        sim.receive(PackFrame(cmd), m_now);
        m_now += 50; // well past the reply latency
        const QList<QByteArray> frames = Frames(sim.takeOutput(m_now));
        // The first frame must be the device acknowledgement. A lone acknowledgement means the
        // command has no reply, so write commands are checked with QVERIFY(!bus.Send(...)). Any
        // other mix throws and ends the test function.
        if (frames.isEmpty() || !IsDeviceAck(frames[0]))
            throw std::runtime_error("not acknowledged");
        if (frames.size() == 1)
            return nullptr;
        if (frames.size() != 2 || FrameCode(frames[1]) != cmd.CmdCode)
            throw std::runtime_error("unexpected frames");
        return ParseFrame(frames[1]);
    }

    // Takes an rvalue so a command can be built inline. The dynamic type is checked before the
    // cast, and release hands the object to the new pointer, so it is owned once.
    template <class Reply> std::unique_ptr<Reply> Ask(TBaseDeviceCmd &&cmd)
    {
        auto reply = Send(cmd);
        if (!dynamic_cast<Reply *>(reply.get()))
            throw std::runtime_error("no reply of the expected class");
        return std::unique_ptr<Reply>(static_cast<Reply *>(reply.release()));
    }

    // For commands answered by a success-code reply; the code comes back as a character such as
    // '1' or '2'.
    char Success(TBaseDeviceCmd &&cmd) { return Ask<TDeviceCmd_Ret>(std::move(cmd))->SuccCode; }

    // Advances the clock without sending anything and returns the frames the simulator put out on
    // its own meanwhile.
    QList<QByteArray> Trace(qint64 forMs)
    {
        m_now += forMs;
        return Frames(sim.takeOutput(m_now));
    }

private:
    qint64 m_now = 0;
};

// Pads to eight digits; for example, Card(20304) gives "00020304".
QString Card(int n)
{
    return QString::number(n).rightJustified(8, '0');
}

} // namespace

class TestSimRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void identityAndVoltages();
    void basicParametersWrittenAndRead();
    void advancedParametersWrittenAndRead();
    void tagsAndNameList();
    void callTableInPages();
    void monitors();
    void cardMemory();
    void fullCardMemory();
    void masterCardsAndReader();
    void traceRecords();
};

void TestSimRoundTrip::identityAndVoltages()
{
    Bus bus;
    // Raw 384 and 320 go out as 03 00 and 02 40: both with doubled markers.
    auto r = bus.Ask<TDeviceCmd_31_R>(TDeviceCmd_31_S());
    QCOMPARE(r->Modal, QString("KSV50"));
    QCOMPARE(r->HDVersion, QString("KSV50-HW-1.2"));
    QCOMPARE(r->SoftVersion, QString("V2.05"));
    QCOMPARE(r->Serial, QString("1203000123"));
    QCOMPARE(r->StandbyVoltage, 15.0875);
    QCOMPARE(r->WorkVoltage, 14.20625);
    QCOMPARE(r->RingNum, 1);
    QCOMPARE(bus.Ask<TDeviceCmd_37_R>(TDeviceCmd_37_S())->Modal, QString("KSV50"));

    // With this parameter version the reply reads the standby voltage as -1, while the model text
    // is still decoded.
    bus.sim.state().paramVer31 = '0';
    r = bus.Ask<TDeviceCmd_31_R>(TDeviceCmd_31_S());
    QCOMPARE(r->StandbyVoltage, -1.0);
    QCOMPARE(r->Modal, QString("KSV50"));
}

void TestSimRoundTrip::basicParametersWrittenAndRead()
{
    Bus bus;
    TDeviceCmd_30_S write;
    write.ParamVer = '1';
    write.MonTime = 600;
    write.CameraSwitchTime = 6;
    write.WaitTime = 45;
    write.TalkTime = 120;
    write.UnlockTime = 99;
    write.MonSpeak = 1;
    write.MonUnLock = 1;
    write.UnlockRelay = 2;
    write.RingNum = 5;
    // A write is acknowledged without a reply frame.
    QVERIFY(!bus.Send(write));
    const auto r = bus.Ask<TDeviceCmd_31_R>(TDeviceCmd_31_S());
    QCOMPARE((QList<int>{r->MonTime, r->CameraSwitchTime, r->WaitTime, r->TalkTime, r->UnlockTime,
                         r->MonSpeak, r->MonUnLock, r->UnlockRelay, r->RingNum}),
             (QList<int>{600, 6, 45, 120, 99, 1, 1, 2, 5}));
}

void TestSimRoundTrip::advancedParametersWrittenAndRead()
{
    Bus bus;
    TDeviceCmd_40_S write;
    write.ParamVer = '1';
    write.CardMemory = 1;
    write.DSNTTalking = 2;
    write.ToneSelect = 4;
    write.ToneVoluem = 15;
    write.WorkingMode = 1;
    write.RoomTableMode = 1;
    write.UnlockCode1 = "2468";
    write.UnlockCode2 = "1357";
    write.InputMode = "10101010";
    write.ClockTime = QDateTime(QDate(2012, 3, 4), QTime(9, 5, 30));
    QVERIFY(!bus.Send(write));
    // Seconds read back as 0, though 30 were sent.
    QCOMPARE(bus.sim.state().clock, (SimClock{true, 2012, 3, 4, 9, 5, 0}));
    const auto r = bus.Ask<TDeviceCmd_39_R>(TDeviceCmd_39_S());
    QCOMPARE((QList<int>{r->CardMemory, r->DSNTTalking, r->ToneSelect, r->ToneVoluem,
                         r->WorkingMode, r->RoomTableMode}),
             (QList<int>{1, 2, 4, 15, 1, 1}));
    QCOMPARE(r->Unlockcode1, QByteArray("2468"));
    QCOMPARE(r->Unlockcode2, QByteArray("1357"));
    QCOMPARE(r->InputMode, QByteArray("10101010"));
    // MRAddr was never written and reads back as "00".
    QCOMPARE(r->MRAddr, QByteArray("00"));
}

void TestSimRoundTrip::tagsAndNameList()
{
    Bus bus;
    TDeviceCmd_33_S project;
    project.FrameType = NameFrameProject;
    project.ProjectName = "Tower B";
    QVERIFY(!bus.Send(project));
    TDeviceCmd_36_S readProject;
    readProject.FrameType = NameFrameProject;
    readProject.NameListAddr = NameTagAddr;
    QCOMPARE(bus.Ask<TDeviceCmd_36_R>(std::move(readProject))->ProjectName, QString("Tower B"));

    QVERIFY(!bus.Send(*std::make_unique<TDeviceCmd_35_S>()));
    for (int addr : {3, 32}) {
        TDeviceCmd_33_S entry;
        entry.FrameType = NameFrameEntry;
        entry.NameListAddr = quint8(addr);
        // Address 32 gets the room text 132, so the entry reads back as "[132]OWNER".
        entry.NameStr = StrToAnsi(NameListEntryText(QString::number(100 + addr), "OWNER"));
        QVERIFY(!bus.Send(entry));
    }
    const auto present = bus.Ask<TDeviceCmd_34_R>(TDeviceCmd_34_S());
    QList<int> set;
    for (int n = 0; n < 35; ++n) {
        if (present->IsFrameSet(n))
            set.append(n);
    }
    QCOMPARE(set, (QList<int>{0, 3})); // entry 0 is address 32
    TDeviceCmd_36_S readEntry;
    readEntry.FrameType = NameFrameEntry;
    readEntry.NameListAddr = 32;
    const auto entry = bus.Ask<TDeviceCmd_36_R>(std::move(readEntry));
    QCOMPARE(entry->NameStr, QString("[132]OWNER"));
    // The reply gives the entry's address as 0, matching the presence list, which reports address
    // 32 as entry 0.
    QCOMPARE(entry->NameListAddr, quint8(0));
}

void TestSimRoundTrip::callTableInPages()
{
    Bus bus;
    QVERIFY(!bus.Send(*std::make_unique<TDeviceCmd_85_S>()));
    // Written in pages of 7 from the 1-based positions 1 and 8.
    for (int first : {0, 7}) {
        TDeviceCmd_82_S page;
        page.StartPos = first + 1;
        // Ten entries: items 0 to 6 go at position 1, and items 7 to 9 go at position 8.
        for (int i = first; i < qMin(first + 7, 10); ++i)
            page.AddItem(QByteArray::number(1000 + i), QByteArray::number(i + 1));
        QVERIFY(!bus.Send(page));
    }
    QCOMPARE(bus.Ask<TDeviceCmd_84_R>(TDeviceCmd_84_S())->TableCount, 10);
    // Read back from the 0-based offsets 0 and 7.
    QList<QByteArray> read;
    for (int offset : {0, 7}) {
        TDeviceCmd_83_S ask;
        ask.StartPos = offset;
        const auto page = bus.Ask<TDeviceCmd_83_R>(std::move(ask));
        QCOMPARE(page->StartPos, offset);
        for (int i = 0; i < page->ItemCount(); ++i)
            read.append(page->GetItem(i).UserCode() + "@" + page->GetItem(i).RoomAddr());
    }
    QList<QByteArray> expected;
    for (int i = 0; i < 10; ++i)
        expected.append(QByteArray::number(1000 + i) + "@" +
                        QByteArray::number(i + 1).rightJustified(2, '0'));
    QCOMPARE(read, expected);
}

void TestSimRoundTrip::monitors()
{
    Bus bus;
    // monitors is indexed by address minus one, so DAddr 32 reads entry 31.
    bus.sim.state().monitors[31] = SimMonitor{true, 512, 448}; // bytes 04 00 03 40
    TDeviceCmd_95_S online;
    online.DAddr = 32;
    QVERIFY(bus.Ask<TDeviceCmd_95_R>(std::move(online))->Online);
    TDeviceCmd_97_S volts;
    volts.DAddr = 32;
    const auto r = bus.Ask<TDeviceCmd_97_R>(std::move(volts));
    QVERIFY(r->Online);
    QCOMPARE(r->StandByVoltage, 15.26);
    QCOMPARE(r->WorkVoltage, 13.16);
    TDeviceCmd_97_S offline;
    offline.DAddr = 9;
    const auto off = bus.Ask<TDeviceCmd_97_R>(std::move(offline));
    // An offline monitor still answers, echoing the address it was asked for.
    QCOMPARE(off->DAddr, 9);
    QVERIFY(!off->Online);
    // Readings 00 1D 02 7F: doubling the 02 carries the checksum sum past 0xFF,
    // where the checksum's 0x30 offset comes in. The reply must still be read.
    bus.sim.state().monitors[0] = SimMonitor{true, 29, 383};
    TDeviceCmd_97_S boundary;
    boundary.DAddr = 1;
    const auto b = bus.Ask<TDeviceCmd_97_R>(std::move(boundary));
    QCOMPARE(b->DAddr, 1);
    QVERIFY(b->Online);
    const auto map = bus.Ask<TDeviceCmd_96_R>(TDeviceCmd_96_S());
    // The online map has one character per monitor address, 32 in all.
    QCOMPARE(map->Onlines, QByteArray("0000") + QByteArray(27, '1') + "0");
}

void TestSimRoundTrip::cardMemory()
{
    Bus bus;
    QCOMPARE(bus.Success(TDeviceCmd_C2_S()), '1');
    // 16 cards: a batch of 15 and one of 1, user codes 00 to 32 among them.
    QStringList cards, codes;
    for (int i = 0; i < 16; ++i) {
        // Card numbers are 0, 2, …, 28, plus 30 + 16777180 = 16777210 for the last one. The codes
        // run from i*32/15, so card 0 gets "00" and card 15 gets "32".
        cards << Card(2 * i + (i == 15 ? 16777180 : 0));
        codes << QString::number(i * 32 / 15).rightJustified(2, '0');
    }
    for (int first : {0, 15}) {
        TDeviceCmd_C4_S batch;
        for (int i = first; i < qMin(first + 15, 16); ++i)
            batch.AddCard(cards[i], codes[i]);
        QCOMPARE(bus.Success(std::move(batch)), '1');
    }
    QCOMPARE(bus.Ask<TDeviceCmd_C0_R>(TDeviceCmd_C0_S())->CardCount, 16);

    TDeviceCmd_C3_S remove;
    // Removes card "00000002", whose code is 2*32/15 = 4 → "04". The lists drop it too, so the
    // page reads must give the other 15 in the same order.
    remove.AddCard(cards[1]);
    QCOMPARE(bus.Success(std::move(remove)), '1');
    cards.removeAt(1);
    codes.removeAt(1);

    QStringList readCards, readCodes;
    for (int page : {0, 1}) {
        TDeviceCmd_C1_S ask;
        ask.FrameNo = page;
        const auto r = bus.Ask<TDeviceCmd_C1_R>(std::move(ask));
        QCOMPARE(r->FrameNo, page);
        for (int i = 0; i < r->CardCount; ++i) {
            readCards << r->CardNos[i];
            readCodes << r->RoomNos[i];
        }
    }
    QCOMPARE(readCards, cards);
    QCOMPARE(readCodes, codes);
    QCOMPARE(bus.Ask<TDeviceCmd_C0_R>(TDeviceCmd_C0_S())->CardCount, 15);
}

void TestSimRoundTrip::fullCardMemory()
{
    Bus bus;
    // 66 batches of 15 and one of 10 fill all 1000 slots with cards 50000 to 50999.
    for (int first = 0; first < 1000; first += 15) {
        TDeviceCmd_C4_S batch;
        for (int i = first; i < qMin(first + 15, 1000); ++i)
            batch.AddCard(Card(50000 + i), "07");
        QCOMPARE(bus.Success(std::move(batch)), '1');
    }
    TDeviceCmd_C7_S oneMore;
    oneMore.AddCard(Card(1), "01");
    // With every slot used, one more card gets success code '2', not '1'.
    QCOMPARE(bus.Success(std::move(oneMore)), '2');
    TDeviceCmd_C1_S last;
    last.FrameNo = LastCardPage;
    const auto page = bus.Ask<TDeviceCmd_C1_R>(std::move(last));
    QCOMPARE(page->CardCount, LastCardPageRecords);
    // The last page holds the last stored cards, 50990 through 50999 at indexes 0 and 9.
    QCOMPARE(page->CardNos[0], Card(50990));
    QCOMPARE(page->CardNos[9], Card(50999));
}

void TestSimRoundTrip::masterCardsAndReader()
{
    Bus bus;
    auto info = bus.Ask<TDeviceCmd_C0_R>(TDeviceCmd_C0_S());
    QCOMPARE(info->MCard_Add, QString("00000000")); // empty slots
    QVERIFY(info->HavAccess);
    TDeviceCmd_C5_S add;
    add.MCard_Add = "16777214";
    QCOMPARE(bus.Success(std::move(add)), '1');
    TDeviceCmd_C6_S del;
    del.MCard_Del = "00000099";
    QCOMPARE(bus.Success(std::move(del)), '1');
    info = bus.Ask<TDeviceCmd_C0_R>(TDeviceCmd_C0_S());
    QCOMPARE(info->MCard_Add, QString("16777214"));
    QCOMPARE(info->MCard_Del, QString("00000099"));

    // With no card scanned, the card number comes back empty.
    QCOMPARE(bus.Ask<TDeviceCmd_C8_R>(TDeviceCmd_C8_S())->CardNo, QString());
    bus.sim.state().lastScanned = 20304;
    QCOMPARE(bus.Ask<TDeviceCmd_C8_R>(TDeviceCmd_C8_S())->CardNo, QString("00020304"));
    // This command clears the scanned card, so the next read is empty again.
    QCOMPARE(bus.Success(TDeviceCmd_C9_S()), '1');
    QCOMPARE(bus.Ask<TDeviceCmd_C8_R>(TDeviceCmd_C8_S())->CardNo, QString());
}

void TestSimRoundTrip::traceRecords()
{
    Bus bus;
    // One record every 100 ms, so 1000 ms of clock must yield at least ten frames.
    bus.sim.state().traceIntervalMs = 100;
    QVERIFY(!bus.Send(*std::make_unique<TDeviceCmd_90_S>()));
    const QList<QByteArray> frames = bus.Trace(1000);
    QVERIFY(frames.size() >= 10);
    QStringList seen;
    for (const QByteArray &f : frames.mid(0, 4)) {
        const auto r = ParseFrame(f);
        const auto *record = dynamic_cast<TDeviceCmd_91_R *>(r.get());
        QVERIFY(record);
        // Prints TransSucc in hex, then "source>destination code data", so a poll with no data
        // ends in a space.
        seen << QString("%1 %2>%3 %4 %5")
                    .arg(record->TransSucc, 0, 16)
                    .arg(record->SrcAddr, record->DestAddr, record->TransCode, record->TransData);
    }
    // Monitors 1 and 2 are asked and answer with their raw standby reading.
    QCOMPARE(seen,
             (QStringList{"30 00>01 50 ", "30 01>00 51 0458", "30 00>02 50 ", "30 02>00 51 045C"}));
    QVERIFY(!bus.Send(*std::make_unique<TDeviceCmd_92_S>()));
    // After the stop command, another second of clock must produce no frames.
    QVERIFY(bus.Trace(1000).isEmpty());
}

QTEST_GUILESS_MAIN(TestSimRoundTrip)
#include "tst_simroundtrip.moc"
