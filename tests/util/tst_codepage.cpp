/*
 * Tests the code page helpers. They check the mapping from language abbreviations to code pages,
 * byte-exact encoding and decoding per code page, and refusal of characters a page lacks through a
 * CodePageError that names the character, the page and the text. Decoding turns undefined bytes
 * into U+FFFD, and a byte-limited cut never splits a two-byte character. The current code page is
 * process state: currentCodePage changes it, and cleanup restores the default after each test.
 */
#include "util/CodePage.h"

#include <QTest>

namespace {
// Expected bytes are written as hex text so a mismatch can be read byte by byte.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}
} // namespace

class TestCodePage : public QObject {
    Q_OBJECT
private slots:
    // Restores the default after every test, so a page set in one test cannot change the
    // one-argument Encode and Decode calls of another.
    void cleanup() { SetCurrentCodePage(DefaultCodePage); }

    void languages_data()
    {
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<int>("cp");
        for (const char *western : {"ENU", "DEU", "ESP", "FRA", "ITA", "PTG"})
            QTest::newRow(western) << western << 1252;
        QTest::newRow("CHS") << "CHS" << 936;
        QTest::newRow("CHT") << "CHT" << 950;
        QTest::newRow("RUS") << "RUS" << 1251;
        QTest::newRow("TRK") << "TRK" << 1254;
        QTest::newRow("CSY") << "CSY" << 1250;
        QTest::newRow("SKY") << "SKY" << 1250;
        // Abbreviations match regardless of case, and an unknown one falls back to 1252.
        QTest::newRow("lower case") << "chs" << 936;
        QTest::newRow("unknown") << "XYZ" << 1252;
    }
    void languages()
    {
        QFETCH(QString, abbr);
        QFETCH(int, cp);
        QCOMPARE(CodePageForLanguage(abbr), cp);
        // Every page a language maps to must also pass the support check.
        QVERIFY(IsSupportedCodePage(cp));
    }

    // Characters in and out of each code page; an empty result means refused.
    void encode_data()
    {
        QTest::addColumn<int>("cp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("named"); // the character a refusal names
        // A row with bytes must round-trip both ways. A row with no bytes must be refused, and the
        // refusal must name the given character.
        QTest::newRow("1252 western") << 1252 << u"Café €’"_qs << Hex("436166e9208092") << "";
        QTest::newRow("1252 cyrillic") << 1252 << u"Иван"_qs << QByteArray() << "\"И\" (U+0418)";
        QTest::newRow("1252 chinese") << 1252 << u"王"_qs << QByteArray() << "\"王\" (U+738B)";
        QTest::newRow("1250 czech")
            << 1250 << u"Žluťoučký €"_qs << Hex("8e6c759d6f75e86bfd2080") << "";
        QTest::newRow("1250 spanish") << 1250 << u"Año"_qs << QByteArray() << "\"ñ\" (U+00F1)";
        QTest::newRow("1251 russian") << 1251 << u"Привет"_qs << Hex("cff0e8e2e5f2") << "";
        QTest::newRow("1251 french") << 1251 << u"é"_qs << QByteArray() << "\"é\" (U+00E9)";
        QTest::newRow("1254 turkish")
            << 1254 << u"İstanbul ğş"_qs << Hex("dd7374616e62756c20f0fe") << "";
        QTest::newRow("1254 cyrillic") << 1254 << u"Ж"_qs << QByteArray() << "\"Ж\" (U+0416)";
        QTest::newRow("936 simplified") << 936 << u"中文简€"_qs << Hex("d6d0cec4bcf280") << "";
        QTest::newRow("936 hangul") << 936 << u"한"_qs << QByteArray() << "\"한\" (U+D55C)";
        QTest::newRow("950 traditional") << 950 << u"中文€"_qs << Hex("a4a4a4e5a3e1") << "";
        QTest::newRow("950 simplified") << 950 << u"简"_qs << QByteArray() << "\"简\" (U+7B80)";
        // Characters outside the Basic Multilingual Plane, the replacement character and control
        // characters are checked only for their U+ code in the message.
        QTest::newRow("outside the BMP") << 936 << u"A😀"_qs << QByteArray() << "(U+1F600)";
        QTest::newRow("replacement character")
            << 1252 << u"a\uFFFD"_qs << QByteArray() << "(U+FFFD)";
        QTest::newRow("control named by code") << 1251 << u"\u0085"_qs << QByteArray() << "U+0085";
    }
    void encode()
    {
        QFETCH(int, cp);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, named);
        if (!bytes.isEmpty()) {
            // Both sides are compared as spaced hex, so a failure prints the bytes.
            QCOMPARE(EncodeCodePage(text, cp).toHex(' '), bytes.toHex(' '));
            QCOMPARE(DecodeCodePage(bytes, cp), text);
            return;
        }
        try {
            EncodeCodePage(text, cp);
            QFAIL("not refused");
        } catch (const CodePageError &e) {
            // The refusal text must hold the named character, the code page number and the whole
            // input text.
            QVERIFY2(e.text().contains(named) && e.text().contains(QString::number(cp)) &&
                         e.text().contains(text),
                     qPrintable(e.text()));
        }
    }

    void decodeUndefinedBytes_data()
    {
        QTest::addColumn<int>("cp");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Each undefined byte becomes one U+FFFD, and its neighbours decode as usual.
        QTest::newRow("1252 hole") << 1252 << Hex("418142") << u"A\uFFFDB"_qs;
        QTest::newRow("1251 hole") << 1251 << Hex("98") << u"\uFFFD"_qs;
        // A lead byte at the end, with no trail byte after it, also becomes one U+FFFD.
        QTest::newRow("936 lead byte at the end") << 936 << Hex("41d6") << u"A\uFFFD"_qs;
        QTest::newRow("every 1252 byte but the holes") << 1252 << Hex("80e9ff") << u"€éÿ"_qs;
    }
    void decodeUndefinedBytes()
    {
        QFETCH(int, cp);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DecodeCodePage(bytes, cp), text);
    }

    void cutKeepsWholeCharacters_data()
    {
        QTest::addColumn<int>("cp");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QByteArray>("bytes");
        // "[1]" takes 3 bytes and each Chinese character 2 in 936. With a limit of 6, 3+2 = 5 fits
        // but the next pair would need 7, so the cut stops at 5 bytes. With a limit of 7 both
        // characters fit.
        QTest::newRow("single bytes") << 1252 << "abcdef" << 4 << QByteArray("abcd");
        QTest::newRow("no split pair") << 936 << u"[1]中文"_qs << 6 << Hex("5b315dd6d0");
        QTest::newRow("pair fits exactly") << 936 << u"[1]中文"_qs << 7 << Hex("5b315dd6d0cec4");
        QTest::newRow("shorter text whole") << 1251 << u"Я"_qs << 20 << Hex("df");
    }
    void cutKeepsWholeCharacters()
    {
        QFETCH(int, cp);
        QFETCH(QString, text);
        QFETCH(int, maxBytes);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeCodePageCut(text, maxBytes, cp).toHex(' '), bytes.toHex(' '));
    }

    void currentCodePage()
    {
        // Starts from the default because cleanup resets it after every test.
        QCOMPARE(CurrentCodePage(), DefaultCodePage);
        // A supported page is accepted and then used by the one-argument calls.
        QVERIFY(SetCurrentCodePage(1251));
        QCOMPARE(EncodeCodePage(u"Я"_qs), Hex("df"));
        QCOMPARE(DecodeCodePage(Hex("df")), u"Я"_qs);
        // Refused pages return false and leave the current page at 1251.
        QVERIFY(!SetCurrentCodePage(0));
        QVERIFY(!SetCurrentCodePage(99999));
        QCOMPARE(CurrentCodePage(), 1251);
    }
};

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
