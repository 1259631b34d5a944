/*
 * Exercises the card commands C0 to C9. In their byte encoding each value is offset by 0x30: card
 * numbers go as digit pairs, and user codes go as a 16-bit word. Requests are created directly or
 * through CmdManager's lookup, filled with AddCard or the master-card fields, and packed with
 * DoPacking. On bad input DoPacking must throw and leave CmdData empty. Replies go through
 * ParseReply and Decodes, and both the success of decoding and the fields read out are checked.
 */
#include "ReplyParsing.h"
#include "protocol/CardCmds.h"
#include "util/Errors.h"

#include <QtTest>

namespace {

// One C1 record: card number bytes and user-code bytes.
QByteArray Record(const char *cardHex, const char *codeHex)
{
    // A record is four card-number bytes followed by two user-code bytes, and the page cases build
    // their data from these six-byte units.
    return Hex(cardHex) + Hex(codeHex);
}

// n valid records: cards 00000001, 00000002, ... with user code 05.
QByteArray Records(int n)
{
    QByteArray out;
    for (int i = 1; i <= n; ++i)
        out += IntToDigitPairs(i, 4) + Hex("3035");
    return out;
}

QStringList CardsOf(const TDeviceCmd_C1_R &page)
{
    QStringList cards;
    for (int i = 0; i < page.CardCount; ++i)
        cards << page.CardNos[i] + '/' + page.RoomNos[i];
    return cards;
}

QStringList NumberedCards(int n)
{
    QStringList cards;
    for (int i = 1; i <= n; ++i)
        cards << QStringLiteral("%1/05").arg(i, 8, 10, QLatin1Char('0'));
    return cards;
}

} // namespace

class TestCardCmds : public QObject {
    Q_OBJECT
private slots:
    void cardNumbers_data();
    void cardNumbers();
    void badCardNumbers_data();
    void badCardNumbers();
    void receivedCardNumbers_data();
    void receivedCardNumbers();
    void userCodesSent_data();
    void userCodesSent();
    void userCodesReceived_data();
    void userCodesReceived();
    void badUserCodes_data();
    void badUserCodes();
    void deleteRequest_data();
    void deleteRequest();
    void cardBatchRequests_data();
    void cardBatchRequests();
    void invalidCardsFailBeforeSending_data();
    void invalidCardsFailBeforeSending();
    void cardArraysHold21();
    void masterCardRequests();
    void pageRequest_data();
    void pageRequest();
    void cardInfo_data();
    void cardInfo();
    void cardPage_data();
    void cardPage();
    void lastScannedCard_data();
    void lastScannedCard();
    void simpleReplies_data();
    void simpleReplies();
};

void TestCardCmds::cardNumbers_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");
    // Each pair of digits becomes one byte equal to 0x30 plus the pair read as hex. For 12345678:
    // 0x12+0x30=0x42, 0x34+0x30=0x64, 0x56+0x30=0x86, 0x78+0x30=0xA8.
    QTest::newRow("00000001") << "00000001" << Hex("30303031") << "00000001";
    QTest::newRow("16777214") << "16777214" << Hex("46A7A244") << "16777214";
    QTest::newRow("12345678") << "12345678" << Hex("42 64 86 A8") << "12345678";
    QTest::newRow("zero") << "00000000" << Hex("30303030") << "00000000";
    // Shorter text is left-padded with zeros before encoding, which is why the read-back differs
    // from the input.
    QTest::newRow("short text padded") << "1" << Hex("30303031") << "00000001";
}

void TestCardCmds::cardNumbers()
{
    QFETCH(QString, cardNo);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    QCOMPARE(CardNoToBytes(cardNo).toHex(' '), bytes.toHex(' '));
    // Round trip: the expected bytes must also decode back to the eight-digit form.
    QCOMPARE(BytesToCardNo(bytes), readBack);
}

void TestCardCmds::badCardNumbers_data()
{
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << ""
                           << "APP_CardNoMustBeNumber";
    QTest::newRow("letter") << "1234567a"
                            << "APP_CardNoMustBeNumber";
    QTest::newRow("sign") << "-1"
                          << "APP_CardNoMustBeNumber";
    QTest::newRow("plus") << "+1234567"
                          << "APP_CardNoMustBeNumber";
    QTest::newRow("space") << " 1234567"
                           << "APP_CardNoMustBeNumber";
    QTest::newRow("hex prefix") << "$10"
                                << "APP_CardNoMustBeNumber";
    // Length has its own error key, separate from the non-digit key. Signs, spaces and a '$'
    // prefix are refused as non-digits rather than parsed.
    QTest::newRow("nine digits") << "123456789"
                                 << "APP_CardNoLengthError";
}

void TestCardCmds::badCardNumbers()
{
    QFETCH(QString, cardNo);
    QFETCH(QString, key);
    // The test checks which key KeyedError carries, not just that an exception was thrown.
    try {
        CardNoToBytes(cardNo);
        QFAIL("card number accepted");
    } catch (const KeyedError &e) {
        QCOMPARE(e.key(), key);
    }
}

void TestCardCmds::receivedCardNumbers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("cardNo");
    // Decoding rejects nothing. The empty-slot bytes read as 16777215. Bytes that are not 0x30
    // plus a digit pair come back as hex text: 0xFF-0x30 is CF, 0x3A-0x30 is 0A, 0x2F-0x30 wraps
    // to FF, and 0x30-0x30 is 00.
    QTest::newRow("empty slot") << Hex("46A7A245") << "16777215";
    QTest::newRow("not digit pairs") << Hex("FF3A2F30") << "CF0AFF00";
}

void TestCardCmds::receivedCardNumbers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, cardNo);
    QCOMPARE(BytesToCardNo(bytes), cardNo);
}

void TestCardCmds::userCodesSent_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("05") << "05" << Hex("3035");
    // The code is a word written as two bytes, each one 0x30 plus its half, so 10 is word 0x000A
    // and is sent as 0x30 0x3A.
    QTest::newRow("10") << "10" << Hex("303A");
    // Two codes are remapped on the way out: 00 is sent as word 0x0099 and 32 as word 0x0000.
    QTest::newRow("00 as 0x0099") << "00" << Hex("30C9");
    QTest::newRow("32 as 0x0000") << "32" << Hex("3030");
    QTest::newRow("31") << "31" << Hex("304F");
    QTest::newRow("one digit") << "7" << Hex("3037");
}

void TestCardCmds::userCodesSent()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, bytes);
    QCOMPARE(UserCodeToBytes(code).toHex(' '), bytes.toHex(' '));
}

void TestCardCmds::userCodesReceived_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("code");
    QTest::newRow("word 0 is 32") << Hex("3030") << "32";
    QTest::newRow("word 0x99 is 00") << Hex("30C9") << "00";
    QTest::newRow("05") << Hex("3035") << "05";
    QTest::newRow("10") << Hex("303A") << "10";
    // Decoding reads the whole word and refuses nothing, so a high byte of 0x31 gives 256.
    QTest::newRow("high byte counts") << Hex("3130") << "256";
    // 0x2F less 0x30 wraps to 0xFF, which gives 255.
    QTest::newRow("bytes below 0x30 wrap") << Hex("302F") << "255";
}

void TestCardCmds::userCodesReceived()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, code);
    QCOMPARE(BytesToUserCode(bytes), code);
}

void TestCardCmds::badUserCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("empty") << "";
    QTest::newRow("33") << "33";
    // Codes above 32 are refused. Accepting 99 would send word 0x0099, which decodes as 00, so the
    // round trip would break.
    QTest::newRow("99 would read back as 00") << "99";
    QTest::newRow("three digits") << "005";
    QTest::newRow("letters") << "ab";
    QTest::newRow("sign") << "-1";
    QTest::newRow("space") << " 5";
}

void TestCardCmds::badUserCodes()
{
    QFETCH(QString, code);
    QVERIFY_THROWS_EXCEPTION(TextError, UserCodeToBytes(code));
}

void TestCardCmds::deleteRequest_data()
{
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QByteArray>("data");
    // Delete payload: 0x30, then 0x30 plus the card count, then four bytes per card. With no cards
    // only 3030 is sent.
    QTest::newRow("card 12345678") << QStringList{"12345678"} << Hex("3031426486A8");
    QTest::newRow("two cards") << QStringList{"00000001", "16777214"}
                               << Hex("3032") + Hex("30303031") + Hex("46A7A244");
    QTest::newRow("none") << QStringList{} << Hex("3030");
}

void TestCardCmds::deleteRequest()
{
    QFETCH(QStringList, cards);
    QFETCH(QByteArray, data);
    TDeviceCmd_C3_S cmd;
    // A new command holds no cards, and each AddCard adds one to the count.
    QCOMPARE(cmd.CardCount(), 0);
    for (const QString &c : cards)
        cmd.AddCard(c);
    QCOMPARE(cmd.CardCount(), cards.size());
    cmd.DoPacking();
    QCOMPARE(cmd.CmdData.toHex(' '), data.toHex(' '));
}

void TestCardCmds::cardBatchRequests_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("data");
    // Write (C4) and add (C7) share one layout: the count pair, then for each card four number
    // bytes and two user-code bytes. Codes 00 and 32 are remapped to 0x0099 and 0x0000.
    const QByteArray data =
        Hex("3033") + Hex("30303031 3035") + Hex("46A7A244 30C9") + Hex("426486A8 3030");
    QTest::newRow("write cards") << 0xC4 << data;
    QTest::newRow("add cards") << 0xC7 << data;
}

void TestCardCmds::cardBatchRequests()
{
    QFETCH(int, code);
    QFETCH(QByteArray, data);
    // The class is looked up by direction and code, so the test reaches whatever class the
    // registry creates for that code.
    const auto cls = CmdManager.GetCmdClass("S", quint8(code));
    QVERIFY(cls);
    const std::unique_ptr<TBaseDeviceCmd> cmd = cls->Create();
    // The cast gives null for any class other than TCardBatchCmd, and the next check then fails.
    auto *batch = dynamic_cast<TCardBatchCmd *>(cmd.get());
    QVERIFY(batch);
    QCOMPARE(int(batch->CmdCode), code);
    batch->AddCard("00000001", "05");
    batch->AddCard("16777214", "00");
    batch->AddCard("12345678", "32");
    QCOMPARE(batch->CardCount(), 3);
    QCOMPARE(batch->CardNo(1), QString("16777214"));
    QCOMPARE(batch->RoomNo(2), QString("32"));
    batch->DoPacking();
    QCOMPARE(batch->CmdData.toHex(' '), data.toHex(' '));
}

void TestCardCmds::invalidCardsFailBeforeSending_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("cardNo");
    QTest::addColumn<QString>("userCode");
    // Delete and master rows ignore the user-code column. Master commands hold a single card field
    // instead of a list.
    QTest::newRow("delete, card with letter") << 0xC3 << "1234567x"
                                              << "";
    QTest::newRow("write, card too long") << 0xC4 << "123456789"
                                          << "05";
    QTest::newRow("write, user code 33") << 0xC4 << "00000001"
                                         << "33";
    QTest::newRow("add, user code text") << 0xC7 << "00000001"
                                         << "AB";
    QTest::newRow("add, empty card") << 0xC7 << ""
                                     << "05";
    QTest::newRow("master add, empty") << 0xC5 << ""
                                       << "";
    QTest::newRow("master delete, letters") << 0xC6 << "ABCDEFGH"
                                            << "";
}

void TestCardCmds::invalidCardsFailBeforeSending()
{
    QFETCH(int, code);
    QFETCH(QString, cardNo);
    QFETCH(QString, userCode);
    std::unique_ptr<TBaseDeviceCmd> cmd = CmdManager.GetCmdClass("S", quint8(code))->Create();
    // Where the command holds a list, a valid card is added first, so the refusal must come from
    // the bad entry that follows.
    if (auto *c3 = dynamic_cast<TDeviceCmd_C3_S *>(cmd.get())) {
        c3->AddCard("00000001");
        c3->AddCard(cardNo);
    } else if (auto *batch = dynamic_cast<TCardBatchCmd *>(cmd.get())) {
        batch->AddCard("00000001", "01");
        batch->AddCard(cardNo, userCode);
    } else if (auto *c5 = dynamic_cast<TDeviceCmd_C5_S *>(cmd.get())) {
        c5->MCard_Add = cardNo;
    } else if (auto *c6 = dynamic_cast<TDeviceCmd_C6_S *>(cmd.get())) {
        c6->MCard_Del = cardNo;
    } else {
        QFAIL("unexpected class");
    }
    // Bad card numbers raise KeyedError and bad user codes raise TextError, so either one counts.
    // CmdData must stay empty, meaning nothing partly packed is left behind.
    bool refused = false;
    try {
        cmd->DoPacking();
    } catch (const KeyedError &) {
        refused = true;
    } catch (const TextError &) {
        refused = true;
    }
    QVERIFY(refused);
    QVERIFY(cmd->CmdData.isEmpty());
}

void TestCardCmds::cardArraysHold21()
{
    TDeviceCmd_C3_S del;
    TDeviceCmd_C4_S write;
    // Fills both commands up to MaxCmdCards. One more AddCard must throw EncodeError without
    // changing the count.
    for (int i = 1; i <= MaxCmdCards; ++i) {
        del.AddCard(QString::number(i));
        write.AddCard(QString::number(i), "01");
    }
    QVERIFY_THROWS_EXCEPTION(EncodeError, del.AddCard("99"));
    QVERIFY_THROWS_EXCEPTION(EncodeError, write.AddCard("99", "01"));
    QCOMPARE(del.CardCount(), MaxCmdCards);
    del.DoPacking();
    write.DoPacking();
    // Sizes follow the layout: 2 count bytes plus 4 per card for delete and 6 per card for write.
    // With 21 cards the count byte is 0x30+21=0x45.
    QCOMPARE(del.CmdData.size(), 2 + 4 * MaxCmdCards);
    QCOMPARE(del.CmdData.at(1), char(0x30 + MaxCmdCards));
    QCOMPARE(write.CmdData.size(), 2 + 6 * MaxCmdCards);
    // The last write record is card 00000021, whose final pair is 0x21+0x30=0x51, followed by user
    // code 01.
    QCOMPARE(write.CmdData.right(6).toHex(' '), Hex("30303051 3031").toHex(' '));
}

void TestCardCmds::masterCardRequests()
{
    TDeviceCmd_C5_S add;
    add.MCard_Add = "00000001";
    add.DoPacking();
    // Master requests carry the version byte '0' and then the four card bytes, with no count.
    QCOMPARE(add.CmdData.toHex(' '), Hex("3030303031").toHex(' '));
    TDeviceCmd_C6_S del;
    del.MCard_Del = "16777214";
    del.DoPacking();
    QCOMPARE(del.CmdData.toHex(' '), Hex("3046A7A244").toHex(' '));
}

void TestCardCmds::pageRequest_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QByteArray>("data"); // empty: refused
    QTest::newRow("first") << 0 << Hex("3030");
    // The page goes out after the version byte as 0x30 plus its number, so page 66 is 0x72, the
    // character r. Below 0 or above 207 the value does not fit a byte and DoPacking throws
    // EncodeError.
    QTest::newRow("page 66 is r") << 66 << QByteArray("0r");
    QTest::newRow("negative") << -1 << QByteArray();
    QTest::newRow("past the byte") << 208 << QByteArray();
}

void TestCardCmds::pageRequest()
{
    QFETCH(int, page);
    QFETCH(QByteArray, data);
    TDeviceCmd_C1_S cmd;
    cmd.FrameNo = page;
    if (data.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EncodeError, cmd.DoPacking());
        return;
    }
    cmd.DoPacking();
    QCOMPARE(cmd.CmdData, data);
}

void TestCardCmds::cardInfo_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<bool>("access");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("del");
    QTest::newRow("both masters set")
        << QByteArray("01") + Hex("3045 30303031 46A7A244") << true << true << 15 << "00000001"
        << "16777214";
    QTest::newRow("empty master slots")
        << QByteArray("10") + Hex("C9C9 46A7A245 46A7A245") << true << false << 9999 << "00000000"
        << "00000000";
    QTest::newRow("only delete master empty")
        << QByteArray("01") + Hex("3030 426486A8 46A7A245") << true << true << 0 << "12345678"
        << "00000000";
    // Eleven bytes are one short of the twelve the layout needs, so the reply is refused.
    QTest::newRow("eleven bytes") << QByteArray("01") + Hex("3045 30303031 46A7A2") << false
                                  << false << 0 << ""
                                  << "";
    QTest::newRow("count not digit pairs")
        << QByteArray("01") + Hex("3A30 30303031 46A7A244") << false << false << 0 << ""
        << "";
}

void TestCardCmds::cardInfo()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, decoded);
    QFETCH(bool, access);
    QFETCH(int, count);
    QFETCH(QString, add);
    QFETCH(QString, del);
    const auto reply = ParseReply<TDeviceCmd_C0_R>(0xC0, data);
    QCOMPARE(bool(reply), decoded);
    if (!reply)
        return;
    // ParamVer holds the first data byte exactly as received.
    QCOMPARE(reply->ParamVer, data.at(0));
    QCOMPARE(reply->HavAccess, access);
    QCOMPARE(reply->CardCount, count);
    QCOMPARE(reply->MCard_Add, add);
    QCOMPARE(reply->MCard_Del, del);
}

void TestCardCmds::cardPage_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("cards");
    // C1 reply layout: the version byte, two page bytes (0x30 and 0x30 plus the page), then
    // six-byte records. 0x71 is page 65 and 'r' is page 66.
    QTest::newRow("two records") << "0\x30\x30" + Record("30303031", "3035") +
                                        Record("46A7A244", "30C9")
                                 << true << 0 << QStringList{"00000001/05", "16777214/00"};
    QTest::newRow("page 65 with 15")
        << "0\x30\x71" + Records(15) << true << 65 << NumberedCards(15);
    // Page 66 keeps only its first ten records however many arrive, while page 65 keeps all 15.
    QTest::newRow("page 66 keeps 10") << "0\x30r" + Records(15) << true << 66 << NumberedCards(10);
    QTest::newRow("page 66 keeps 10 of many")
        << "0\x30r" + Records(25) << true << 66 << NumberedCards(10);
    // A record is dropped, without ending the page, when its user-code bytes are FF FE or FF FF,
    // or when its card is the empty-slot pattern.
    QTest::newRow("user code FF FE skipped")
        << "0\x30\x31" + Record("30303031", "FFFE") + Record("30303032", "3030") << true << 1
        << QStringList{"00000002/32"};
    QTest::newRow("user code FF FF skipped")
        << "0\x30\x31" + Record("30303031", "3035") + Record("30303032", "FFFF") << true << 1
        << QStringList{"00000001/05"};
    QTest::newRow("empty card slot skipped")
        << "0\x30\x31" + Record("46A7A245", "3035") + Record("30303033", "3031") << true << 1
        << QStringList{"00000003/01"};
    // A trailing record shorter than six bytes is ignored rather than failing the reply.
    QTest::newRow("partial record ignored")
        << "0\x30\x32" + Records(1) + Hex("3030303130") << true << 2 << NumberedCards(1);
    QTest::newRow("no records") << QByteArray("0\x30\x33") << true << 3 << QStringList{};
    // 21 records decode. A 22nd makes the whole reply fail, which matches the 21-card limit on
    // requests.
    QTest::newRow("21 records") << "0\x30\x31" + Records(21) << true << 1 << NumberedCards(21);
    QTest::newRow("22 records rejected")
        << "0\x30\x31" + Records(22) << false << 0 << QStringList{};
    // Without the second page byte the reply is refused.
    QTest::newRow("no page byte") << QByteArray("00") << false << 0 << QStringList{};
}

void TestCardCmds::cardPage()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, decoded);
    QFETCH(int, page);
    QFETCH(QStringList, cards);
    const auto reply = ParseReply<TDeviceCmd_C1_R>(0xC1, data);
    QCOMPARE(bool(reply), decoded);
    if (!reply)
        return;
    QCOMPARE(reply->FrameNo, page);
    QCOMPARE(CardsOf(*reply), cards);
}

void TestCardCmds::lastScannedCard_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("decoded");
    QTest::addColumn<QString>("cardNo");
    // The empty-slot pattern means no card was scanned and gives an empty string. Three card bytes
    // are too few to decode.
    QTest::newRow("no card scanned") << "0" + Hex("46A7A245") << true << "";
    QTest::newRow("card 00000001") << "0" + Hex("30303031") << true << "00000001";
    QTest::newRow("card 16777214") << "0" + Hex("46A7A244") << true << "16777214";
    QTest::newRow("four bytes") << "0" + Hex("303030") << false << "";
}

void TestCardCmds::lastScannedCard()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, decoded);
    QFETCH(QString, cardNo);
    const auto reply = ParseReply<TDeviceCmd_C8_R>(0xC8, data);
    QCOMPARE(bool(reply), decoded);
    if (reply)
        QCOMPARE(reply->CardNo, cardNo);
}

void TestCardCmds::simpleReplies_data()
{
    QTest::addColumn<int>("code");
    // Each of these codes replies with just a version byte and a success byte, read into
    // TDeviceCmd_Ret.
    for (int code : {0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC9})
        QTest::newRow(qPrintable(QString::number(code, 16))) << code;
}

void TestCardCmds::simpleReplies()
{
    QFETCH(int, code);
    const auto done = ParseReply<TDeviceCmd_Ret>(quint8(code), "01");
    QVERIFY(done);
    QCOMPARE(int(done->CmdCode), code);
    QCOMPARE(done->ParamVer, '0');
    QCOMPARE(done->SuccCode, '1');
    // The success byte is kept raw, so a value such as 0xE5 still decodes; only a reply without it
    // is refused.
    const auto failed = ParseReply<TDeviceCmd_Ret>(quint8(code), "0\xE5");
    QVERIFY(failed);
    QCOMPARE(failed->SuccCode, char(0xE5));
    QVERIFY(!Decodes(quint8(code), "0"));
}

QTEST_GUILESS_MAIN(TestCardCmds)
#include "tst_cardcmds.moc"
