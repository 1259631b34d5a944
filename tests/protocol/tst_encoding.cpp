/*
 * Checks the protocol's value encodings: integers packed as digit pairs, single digit characters,
 * zero-padded and hex texts, trimming, and conversion between text and the current code page. Each
 * test is a Qt data-driven slot: the _data slot adds named rows, and the slot of the same name
 * fetches one row at a time. The code-page tests switch the process-wide current code page and set
 * it back to DefaultCodePage at their end, so the other tests see the default.
 */
#include "protocol/Encoding.h"

#include <QtTest>

namespace {
// Turns a hex literal into raw bytes so that rows can spell out exact wire bytes.
QByteArray Hex(const char *h)
{
    return QByteArray::fromHex(h);
}
} // namespace

class TestEncoding : public QObject {
    Q_OBJECT
private slots:
    void intToDigitPairs_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QByteArray>("bytes");
        // Each byte holds two decimal digits as 0x30 plus their packed nibbles, most significant
        // pair first. So 12 in two pairs is the digits 00 and 12, giving 0x30 and 0x30+0x12 =
        // 0x42, and 99 in one pair is 0x30+0x99 = 0xC9.
        QTest::newRow("12 in two") << qint64(12) << 2 << Hex("3042");
        QTest::newRow("1 in two") << qint64(1) << 2 << Hex("3031");
        QTest::newRow("0 in one") << qint64(0) << 1 << Hex("30");
        QTest::newRow("99 in one") << qint64(99) << 1 << Hex("C9");
        QTest::newRow("9999 in two") << qint64(9999) << 2 << Hex("C9C9");
        // 16777214 splits into the pairs 16 77 72 14, which gives 0x46 0xA7 0xA2 0x44.
        QTest::newRow("largest card") << qint64(16777214) << 4 << Hex("46A7A244");
        QTest::newRow("card 1") << qint64(1) << 4 << Hex("30303031");
    }
    void intToDigitPairs()
    {
        QFETCH(qint64, n);
        QFETCH(int, width);
        QFETCH(QByteArray, bytes);
        QCOMPARE(IntToDigitPairs(n, width), bytes);
        // Decoding the bytes must give the number back, so each row is a round trip.
        QCOMPARE(DigitPairsToInt(bytes), int(n));
    }

    void intToDigitPairsOutOfRange_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("width");
        // One pair holds at most 99 and two at most 9999. A larger number, a negative number or a
        // width of 0 is an EncodeError rather than a cut value.
        QTest::newRow("100 in one") << qint64(100) << 1;
        QTest::newRow("10000 in two") << qint64(10000) << 2;
        QTest::newRow("negative") << qint64(-1) << 2;
        QTest::newRow("anything in none") << qint64(0) << 0;
    }
    void intToDigitPairsOutOfRange()
    {
        QFETCH(qint64, n);
        QFETCH(int, width);
        QVERIFY_THROWS_EXCEPTION(EncodeError, IntToDigitPairs(n, width));
    }

    void digitPairsToInt_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("digits");
        QTest::addColumn<int>("value"); // -1: the conversion fails
        // DigitPairsToDigits subtracts 0x30 from each byte and writes both nibbles as hex digits
        // without checking them. DigitPairsToInt throws DecodeError when any nibble is not 0 to 9.
        QTest::newRow("1") << Hex("3031") << QByteArray("0001") << 1;
        QTest::newRow("12") << Hex("3042") << QByteArray("0012") << 12;
        QTest::newRow("one byte 99") << Hex("C9") << QByteArray("99") << 99;
        QTest::newRow("empty slot card") << Hex("4697A245") << QByteArray("16677215") << 16677215;
        // 0x3A gives nibble A, 0x2F minus 0x30 wraps to 0xFF, and 0xFF gives 0xCF; none of these
        // is a decimal number.
        QTest::newRow("nibble A") << Hex("3A") << QByteArray("0A") << -1;
        QTest::newRow("below 0x30 wraps") << Hex("2F") << QByteArray("FF") << -1;
        QTest::newRow("high nibble F") << Hex("FF") << QByteArray("CF") << -1;
        // No bytes is not a number, and ten digits exceed what an int holds, so both rows fail.
        QTest::newRow("empty") << QByteArray() << QByteArray() << -1;
        QTest::newRow("too large") << Hex("C9C9C9C9C9") << QByteArray("9999999999") << -1;
    }
    void digitPairsToInt()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, digits);
        QFETCH(int, value);
        QCOMPARE(DigitPairsToDigits(bytes), digits);
        if (value < 0)
            QVERIFY_THROWS_EXCEPTION(DecodeError, DigitPairsToInt(bytes));
        else
            QCOMPARE(DigitPairsToInt(bytes), value);
    }

    void zeroPadded_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        // Padding only widens: 123 in width 2 stays "123", and width 0 still prints one digit.
        QTest::newRow("5 to 2") << qint64(5) << 2 << "05";
        QTest::newRow("longer not cut") << qint64(123) << 2 << "123";
        QTest::newRow("zero width") << qint64(0) << 0 << "0";
        QTest::newRow("card") << qint64(7) << 8 << "00000007";
    }
    void zeroPadded()
    {
        QFETCH(qint64, n);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(IntToZeroStr(n, width), text);
        // The Latin-1 variant must give the same characters as bytes.
        QCOMPARE(IntToZeroAnsi(n, width), text.toLatin1());
    }

    void hexText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << "";
        // Lower-case input comes out as upper-case hex with no spaces between the pairs.
        QTest::newRow("upper case, no separators") << Hex("AB010aff") << "AB010AFF";
    }
    void hexText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(StrToHexText(bytes), text);
    }

    void digitCharacters_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<char>("byte");
        // DigitChar adds 0x30 with no range check, so 10 maps to 0x3A and -16 maps to 0x20;
        // DigitValue subtracts it again.
        QTest::newRow("0") << 0 << char(0x30);
        QTest::newRow("10") << 10 << char(0x3A);
        QTest::newRow("15") << 15 << char(0x3F);
        QTest::newRow("below zero") << -16 << char(0x20);
    }
    void digitCharacters()
    {
        QFETCH(int, value);
        QFETCH(char, byte);
        QCOMPARE(DigitChar(value), byte);
        QCOMPARE(DigitValue(byte), value);
    }

    void trimText_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        // TrimText strips whitespace and control characters at both ends only, and a string of
        // nothing else becomes empty.
        QTest::newRow("spaces") << "  KSV50  "
                                << "KSV50";
        QTest::newRow("controls") << QString::fromLatin1("\0\tV1.2\r\n", 7) << "V1.2";
        QTest::newRow("inner kept") << " A B "
                                    << "A B";
        QTest::newRow("all blank") << " \x01 "
                                   << "";
    }
    void trimText()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(TrimText(in), out);
    }

    // Texts go through the current code page; a character it cannot carry is
    // refused, never turned into "?".
    void ansiFollowsTheCodePage()
    {
        QCOMPARE(StrToAnsi(u"Müller €"_qs), QByteArray::fromHex("4dfc6c6c65722080"));
        QCOMPARE(AnsiToStr(QByteArray::fromHex("4dfc6c6c65722080")), u"Müller €"_qs);
        // Under the default code page this character has no mapping, so StrToAnsi throws
        // CodePageError. After the switch it encodes to two bytes and decodes back.
        QVERIFY_THROWS_EXCEPTION(CodePageError, StrToAnsi(u"王"_qs));
        QVERIFY(SetCurrentCodePage(936));
        QCOMPARE(StrToAnsi(u"王"_qs), QByteArray::fromHex("cdf5"));
        QCOMPARE(AnsiToStr(QByteArray::fromHex("cdf5")), u"王"_qs);
        // Set back so that later tests start from the default code page.
        SetCurrentCodePage(DefaultCodePage);
    }

    // Plain ASCII, which skips the converter, reads as the code page reads it.
    void asciiReadsAsTheCodePage_data()
    {
        QTest::addColumn<int>("codePage");
        // One row for each code page, and each row is named by its number.
        for (int cp : {1252, 1250, 1251, 1254, 936, 950})
            QTest::newRow(qPrintable(QString::number(cp))) << cp;
    }
    void asciiReadsAsTheCodePage()
    {
        QFETCH(int, codePage);
        QByteArray ascii;
        // Builds all 128 ASCII byte values, 0x00 to 0x7F.
        for (int b = 0; b < 0x80; ++b)
            ascii.append(char(b));
        QVERIFY(SetCurrentCodePage(codePage));
        const QString read = AnsiToStr(ascii);
        // This text ends in a byte above 0x7F, so it cannot be pure ASCII, yet it must still match
        // the code page's own decoding.
        const QString mixed = AnsiToStr("KSV50 \xA9");
        // The code page is restored before the comparisons, because a failing QCOMPARE returns
        // from the slot and would leave the code page switched.
        SetCurrentCodePage(DefaultCodePage);
        QCOMPARE(read, DecodeCodePage(ascii, codePage));
        QCOMPARE(mixed, DecodeCodePage("KSV50 \xA9", codePage));
    }

    void fieldDigits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("max");
        QTest::addColumn<int>("byte"); // -1: refused
        // FieldDigit gives 0x30 plus the value and throws EncodeError for anything outside 0 to
        // max. So -46 is refused even though 0x30-46 would be the byte 0x02.
        QTest::newRow("0") << 0 << 9 << 0x30;
        QTest::newRow("9") << 9 << 9 << 0x39;
        QTest::newRow("10 in a digit") << 10 << 9 << -1;
        QTest::newRow("-46 would be 0x02") << -46 << 9 << -1;
        QTest::newRow("volume 15") << 15 << 15 << 0x3F;
        QTest::newRow("volume 16") << 16 << 15 << -1;
    }
    void fieldDigits()
    {
        QFETCH(int, value);
        QFETCH(int, max);
        QFETCH(int, byte);
        if (byte < 0)
            QVERIFY_THROWS_EXCEPTION(EncodeError, FieldDigit(value, "MonSpeak", max));
        else
            QCOMPARE(int(quint8(FieldDigit(value, "MonSpeak", max))), byte);
    }
};

QTEST_GUILESS_MAIN(TestEncoding)
#include "tst_encoding.moc"
