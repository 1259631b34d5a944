// Card lists as CSV: what is written, what is read back, and how a file with
// bad lines is refused as a whole with every bad line named.
#include "i18n/StringTable.h"
#include "operations/CardCsv.h"
#include "util/Errors.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// The UTF-8 byte order mark; the writer puts it before the header, and the reader accepts files
// with or without it.
const QByteArray Bom("\xEF\xBB\xBF");

// Zero-pads to the eight digits a card number needs: 42 gives "00000042".
QString cardNo(int n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// "code/card/owner" per card.
QStringList shown(const TCardList &cards)
{
    QStringList lines;
    for (const TCardList::Entry &e : cards) {
        // An entry whose key differs from its item's own number gets an extra line, so a reader
        // that files a card under the wrong key fails the comparison instead of passing it.
        if (e.CardNo != e.Item.CardNo())
            lines << "listed under " + e.CardNo;
        // Fields are joined with slashes, as in "05/00001234/Anna"; an empty owner leaves a
        // trailing slash.
        lines << e.Item.UserCode() + '/' + e.Item.CardNo() + '/' + e.Item.CardOwner();
    }
    return lines;
}

// The message of the refusal, or "" when the file was read.
QString refusal(const QByteArray &csv, const QString &mcardAdd = {}, const QString &mcardDel = {})
{
    try {
        // Every refusal message starts with the file name passed here. The master numbers stay
        // empty unless a test gives them, and then lines holding them are refused.
        CardListFromCsv(csv, QStringLiteral("cards.csv"), mcardAdd, mcardDel);
    } catch (const TextError &e) {
        return e.text();
    }
    // No TextError means the file was accepted, and the empty string says so.
    return {};
}

// The cards of a file that must be read; a refusal fails the test with its message.
TCardList readCards(const QByteArray &csv)
{
    try {
        return CardListFromCsv(csv, QStringLiteral("x.csv"));
    } catch (const TextError &e) {
        // Logging the refusal and returning an empty list makes the caller's comparison fail, with
        // the reason in the test output.
        qWarning("%s", qPrintable(e.text()));
    }
    return {};
}

QByteArray withHeader(const QStringList &rows)
{
    return ("UserCode,CardNo,Owner\r\n" + rows.join("\r\n") + "\r\n").toUtf8();
}

// Bad data lines, each with what the message says about it.
struct BadRow {
    // Data tag of the test row.
    const char *name;
    // One data line, without its line break.
    QString row;
    // The text expected after "Line N: " in the refusal.
    QString says;
};
QList<BadRow> badRows()
{
    return {
        {"empty card number", "01,,A", "Please input card No."},
        {"seven digits", "01,1234567,A",
         "Card No. length must be 8! (\"1234567\": a spreadsheet probably dropped its leading "
         "zeros; format the CardNo column as text and enter all 8 digits)"},
        {"nine digits", "01,123456789,A", "Card No. length must be 8! (\"123456789\")"},
        {"letters", "01,1234567A,A", "Card No. must be composed of numbers! (\"1234567A\")"},
        {"empty slot mark", "01,16777215,A", "Card No. outside the normal range! (\"16777215\")"},
        {"user code 33", "33,00000100,A", "User code \"33\" is not one of 00 to 32"},
        {"user code three digits", "005,00000101,A", "User code \"005\" is not one of 00 to 32"},
        {"empty user code", ",00000102,A", "User code \"\" is not one of 00 to 32"},
        {"both wrong", "x,12,A",
         "Card No. length must be 8! (\"12\": a spreadsheet probably dropped its leading zeros; "
         "format the CardNo column as text and enter all 8 digits); User code \"x\" is not one "
         "of 00 to 32"},
        {"field missing", "01,00000103", "2 fields where the header has 3"},
        {"field too many", "01,00000104,A,B", "4 fields where the header has 3"},
        {"text after quote", "01,\"00000105\"x,A", "text after the closing quote of field 2"},
        {"stray quote", "01,00000106,An\"na",
         "a quote inside field 3, which does not start "
         "with one"},
        {"repeated number", "02,00000001,again",
         "This card No. already exist! (\"00000001\", first on line 2)"},
    };
}
} // namespace

class TestCardCsv : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all tests; the refusals below are compared as full message text, so the
    // string table is set up first.
    void initTestCase() { InitStringTable(); }

    void writtenForm()
    {
        TCardList cards;
        cards.Add(TCardItem("00001234", "05", "Smith, Anna"));
        cards.Add(TCardItem("16777214", "32", "say \"hi\""));
        // No owner given: the line ends with an empty third field.
        cards.Add(TCardItem("00000000", "00"));
        // Lines end in CRLF. A field holding a comma or a quote is wrapped in quotes and its own
        // quotes are doubled, so say "hi" is written as "say ""hi""".
        QCOMPARE(CardListToCsv(cards), Bom + "UserCode,CardNo,Owner\r\n"
                                             "05,00001234,\"Smith, Anna\"\r\n"
                                             "32,16777214,\"say \"\"hi\"\"\"\r\n"
                                             "00,00000000,\r\n");
        // An empty list still gives the BOM and the header line.
        QCOMPARE(CardListToCsv(TCardList()), Bom + "UserCode,CardNo,Owner\r\n");
    }

    // Owners a spreadsheet would run as a formula carry an apostrophe in the
    // file and lose it on reading.
    void formulaOwnersMarked_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QByteArray>("field");
        // Each sign a spreadsheet starts a formula with, and a leading tab, gets one apostrophe in
        // front.
        QTest::newRow("equals") << "=1+2" << QByteArray("'=1+2");
        QTest::newRow("plus") << "+49 30" << QByteArray("'+49 30");
        QTest::newRow("minus") << "-x" << QByteArray("'-x");
        QTest::newRow("at") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << "\tx" << QByteArray("'\tx");
        // A leading apostrophe is doubled, so the single apostrophe the reader drops from a marked
        // owner is never part of the owner itself; a sign inside the text is left alone.
        QTest::newRow("apostrophe") << "'Tis" << QByteArray("''Tis");
        QTest::newRow("inside only") << "a=b" << QByteArray("a=b");
    }
    void formulaOwnersMarked()
    {
        QFETCH(QString, owner);
        QFETCH(QByteArray, field);
        TCardList cards;
        cards.Add(TCardItem("00000001", "01", owner));
        QCOMPARE(CardListToCsv(cards),
                 Bom + "UserCode,CardNo,Owner\r\n01,00000001," + field + "\r\n");
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::newRow("plain") << "Anna Smith";
        QTest::newRow("empty") << "";
        QTest::newRow("comma and semicolon") << "Smith, Anna; flat 3";
        QTest::newRow("quotes") << "\"Nick\" O'Neil";
        QTest::newRow("line feed") << "first\nsecond";
        QTest::newRow("CR LF") << "first\r\nsecond\r\n";
        QTest::newRow("non-ASCII") << QString::fromUtf8("Jürgen Müller, 王小明 ✓ 😀");
        // Blanks around the owner must survive, although reading trims the blanks around user
        // codes and card numbers.
        QTest::newRow("outer blanks") << "  Anna  ";
        QTest::newRow("formula") << "=HYPERLINK(\"x\")";
        QTest::newRow("apostrophe then formula") << "'=x";
        QTest::newRow("apostrophe") << "'";
    }
    void roundTrip()
    {
        QFETCH(QString, owner);
        TCardList cards;
        cards.Add(TCardItem("00000007", "00", "before"));
        // The tested owner sits between two plain cards, so quoting that swallows or splits a line
        // also spoils a neighbour.
        cards.Add(TCardItem("12345678", "17", owner));
        cards.Add(TCardItem("16777214", "32", "after"));
        // Whole lists are compared, keys included, so every field must come back unchanged.
        QCOMPARE(readCards(CardListToCsv(cards)), cards);
    }

    // Files as spreadsheets and people write them.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QStringList>("cards");
        // What each of the two-card files below must read as.
        const QStringList two{"05/00001234/Anna", "32/16777214/Bo"};
        QTest::newRow("comma, BOM") << Bom + "UserCode,CardNo,Owner\r\n05,00001234,Anna\r\n"
                                             "32,16777214,Bo\r\n"
                                    << two;
        // Semicolons, bare LF line ends and no line break after the last row.
        QTest::newRow("semicolon, no BOM, LF") << QByteArray("UserCode;CardNo;Owner\n"
                                                             "05;00001234;Anna\n32;16777214;Bo")
                                               << two;
        // Header names match in any letter case, and columns are taken by name, not by position.
        QTest::newRow("other order and case")
            << QByteArray("owner,CARDNO,usercode\r\nAnna,00001234,05\r\nBo,16777214,32\r\n") << two;
        // Without an Owner column every owner is empty; only CardNo and UserCode must be there.
        QTest::newRow("no owner column")
            << QByteArray("CardNo;UserCode\r\n00001234;05\r\n") << QStringList{"05/00001234/"};
        QTest::newRow("quoted header and fields")
            << QByteArray("\"UserCode\",\"CardNo\",\"Owner\"\r\n\"05\",\"00001234\",\"Anna\"\r\n")
            << QStringList{"05/00001234/Anna"};
        // Blank lines before the header and lines holding only separators or blanks are skipped,
        // not reported.
        QTest::newRow("blank lines and empty rows")
            << QByteArray("\r\n\r\nUserCode;CardNo;Owner\r\n\r\n05;00001234;Anna\r\n;;\r\n"
                          " ; ; \r\n32;16777214;Bo\r\n\r\n")
            << two;
        // A one-digit user code is padded to two digits and blanks around values are dropped: "5"
        // becomes 05 and " 0 " becomes 00.
        QTest::newRow("one-digit user code, blanks around values")
            << QByteArray("UserCode,CardNo\r\n5, 00001234 \r\n 0 ,00000001\r\n")
            << QStringList{"05/00001234/", "00/00000001/"};
        // In a semicolon file a comma is plain text, so the owner needs no quotes.
        QTest::newRow("semicolon separator, comma in owner")
            << QByteArray("UserCode;CardNo;Owner\r\n05;00001234;Smith, Anna\r\n")
            << QStringList{"05/00001234/Smith, Anna"};
        // A line break inside quotes stays in the owner as CRLF instead of ending the record.
        QTest::newRow("quoted line break in owner")
            << QByteArray("UserCode,CardNo,Owner\r\n05,00001234,\"Anna\r\nflat 5\"\r\n")
            << QStringList{"05/00001234/Anna\r\nflat 5"};
        // An apostrophe before a letter is no mark and is kept.
        QTest::newRow("apostrophe kept before a letter")
            << QByteArray("UserCode,CardNo,Owner\r\n05,00001234,'Tis\r\n")
            << QStringList{"05/00001234/'Tis"};
        // A header with no data lines gives an empty list, not a refusal.
        QTest::newRow("header only") << QByteArray("UserCode,CardNo,Owner\r\n") << QStringList{};
    }
    void reading()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QStringList, cards);
        QCOMPARE(shown(readCards(csv)), cards);
    }

    void badHeader_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QString>("says");
        QTest::newRow("empty file") << QByteArray() << "The file has no header line";
        // Lines of blanks and separators do not count as a header, so this file has none.
        QTest::newRow("only blank lines") << QByteArray("\r\n;;\r\n") << "no header line";
        // The first line that is not blank is always taken as the header, so a data line there is
        // refused by its first field.
        QTest::newRow("no header")
            << QByteArray("05,00001234,Anna\r\n") << "Line 1: unknown column \"05\"";
        QTest::newRow("card number missing")
            << QByteArray("UserCode,Owner\r\n") << "Line 1: the column CardNo is missing";
        QTest::newRow("user code missing")
            << QByteArray("\r\nCardNo\r\n") << "Line 2: the column UserCode is missing";
        QTest::newRow("unknown column")
            << QByteArray("UserCode,CardNo,Flat\r\n") << "Line 1: unknown column \"Flat\"";
        // Names are compared without letter case, so cardno repeats CardNo.
        QTest::newRow("named twice") << QByteArray("UserCode,CardNo,cardno\r\n")
                                     << "Line 1: the column CardNo is named twice";
        QTest::newRow("broken quoting")
            << QByteArray("\"UserCode\"x,CardNo\r\n") << "Line 1: text after the closing quote";
        // One byte that is not UTF-8 refuses the whole file, even when the header is good.
        QTest::newRow("not UTF-8")
            << QByteArray("UserCode,CardNo,Owner\r\n05,00001234,M\xFCller\r\n")
            << "The file is not UTF-8 text; save it as \"CSV UTF-8\"";
        // The length is given because the bytes hold zeros; without it the array would end at the
        // first zero.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFEU\0s\0", 6) << "not UTF-8 text";
    }
    void badHeader()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QString, says);
        const QString message = refusal(csv);
        // The file name and a line break come first; the rest only has to contain the expected
        // part.
        QVERIFY2(message.startsWith("cards.csv\n") && message.contains(says), qPrintable(message));
    }

    // Each kind of bad line on its own: the one line is named with its number.
    void badLine_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("says");
        for (const BadRow &bad : badRows())
            QTest::newRow(bad.name) << bad.row << bad.says;
    }
    void badLine()
    {
        QFETCH(QString, row);
        QFETCH(QString, says);
        const QString message = refusal(withHeader({"01,00000001,first", row, "01,00000999,z"}));
        QCOMPARE(message,
                 "cards.csv\n1 line of the file is wrong; no card was read:\nLine 3: " + says);
    }

    // All of them in one file: one message lists every one with its line.
    void everyBadLineInOneMessage()
    {
        QStringList rows{"01,00000001,first"};
        QStringList expected;
        // The owner with a line break moves every later line number by one.
        rows << "02,00000002,\"two\nlines\"";
        int line = 5;
        for (const BadRow &bad : badRows()) {
            rows << bad.row;
            expected << QStringLiteral("Line %1: %2").arg(line++).arg(bad.says);
        }
        const QString message = refusal(withHeader(rows));
        // Every bad line is listed in file order under one count, with the plural heading.
        QCOMPARE(message, QStringLiteral("cards.csv\n%1 lines of the file are wrong; no card was "
                                         "read:\n")
                                  .arg(expected.size()) +
                              expected.join('\n'));
    }

    void longListIsCut()
    {
        QStringList rows;
        // Card numbers 0 to 34 have one or two digits, so each of the 35 lines is wrong; the last
        // one has no line break.
        for (int i = 0; i < 35; ++i)
            rows << QStringLiteral("01,%1").arg(i);
        const QString message =
            refusal(QByteArray("UserCode,CardNo\r\n") + rows.join("\r\n").toUtf8());
        QVERIFY2(message.contains("35 lines of the file are wrong"), qPrintable(message));
        QVERIFY(message.contains("\nLine 21: "));
        QVERIFY(!message.contains("\nLine 22: "));
        // The other 35 - 20 = 15 are only counted.
        QVERIFY(message.endsWith("\nand 15 more"));
    }

    void cardCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("read");
        QTest::newRow("1000") << 1000 << true;
        QTest::newRow("1001") << 1001 << false;
    }
    void cardCount()
    {
        QFETCH(int, count);
        QFETCH(bool, read);
        QStringList rows;
        for (int i = 0; i < count; ++i)
            rows << QStringLiteral("%1,%2,").arg(i % 33, 2, 10, QChar('0')).arg(cardNo(i));
        const QByteArray csv = withHeader(rows);
        if (read) {
            QCOMPARE(readCards(csv).Count(), count);
            return;
        }
        // A file over the limit is refused on its own, with the count found.
        QCOMPARE(refusal(csv), "cards.csv\nThe card count can't exceed 1000 (1001 cards in the "
                               "file)");
        // Too many cards and bad lines: both in the one message.
        rows << "01,0000000x,";
        QCOMPARE(refusal(withHeader(rows)),
                 "cards.csv\nThe card count can't exceed 1000 (1002 cards in the file)\n"
                 "1 line of the file is wrong; no card was read:\n"
                 "Line 1003: Card No. must be composed of numbers! (\"0000000x\")");
    }

    // The master cards are checked when given.
    void masterCards()
    {
        const QByteArray csv =
            withHeader({"01,00000001,", "01,00001111,", "01,00000003,", "01,00002222,"});
        // Without master numbers none of these lines is special.
        QCOMPARE(readCards(csv).Count(), 4);
        QCOMPARE(refusal(csv, "00001111", "00002222"),
                 "cards.csv\n2 lines of the file are wrong; no card was read:\n"
                 "Line 3: The user card can't be same as master card! (\"00001111\")\n"
                 "Line 5: The user card can't be same as master card! (\"00002222\")");
    }

    void files()
    {
        QTemporaryDir dir;
        TCardList cards;
        cards.Add(TCardItem("00000042", "03", "Anna"));
        const QString file = dir.filePath("cards.csv");
        // Saving and then loading through a real file must give back the same list.
        SaveCardListCsv(cards, file);
        QCOMPARE(LoadCardListCsv(file), cards);

        const auto loadError = [](const QString &name) {
            try {
                LoadCardListCsv(name);
            } catch (const TextError &e) {
                return e.text();
            }
            return QString();
        };
        // A missing file gives its path, a line break, then the reason.
        QCOMPARE(loadError(dir.filePath("none.csv")), dir.filePath("none.csv") + "\nNo such file");
        // A folder can't be loaded; only the path prefix of the message is pinned.
        QVERIFY(loadError(dir.path()).startsWith(dir.path() + '\n'));
        QFile big(dir.filePath("big.csv"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // A file one byte over the size limit is refused before it is read.
        QVERIFY(big.resize(MaxCsvFileSize + 1));
        big.close();
        QVERIFY(loadError(big.fileName()).endsWith("larger than 4 MiB"));

        // A folder is no target; nothing is written.
        QVERIFY(QDir(dir.path()).mkdir("folder.csv"));
        // Saving onto a folder throws, and the check below shows the folder is left as it was.
        QVERIFY_THROWS_EXCEPTION(TextError, SaveCardListCsv(cards, dir.filePath("folder.csv")));
        QVERIFY(QFileInfo(dir.filePath("folder.csv")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestCardCsv)
#include "tst_cardcsv.moc"
