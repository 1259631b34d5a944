/*
 * Tests the card number, user code and download-list checks as Qt data-driven tests: each *_data
 * slot fills a table, and the slot of the same name runs once per row, reading its columns with
 * QFETCH. CheckCardNo returns a problem value instead of throwing. CheckCardListForDownload throws
 * KeyedError or TextError, and the list tests turn either one into a single message string.
 * ScriptedDialogs collects any message a check shows, so an empty collection proves the checks
 * stay silent.
 */
#include "common/ScriptedDialogs.h"
#include "operations/CardRules.h"
#include "util/Errors.h"
#include "util/TextLookup.h"

#include <QtTest>

namespace {
// Adds the items in the order given, so the places in error suffixes such as "card 2" count from 1
// in this order; an empty list gives an empty TCardList.
TCardList cardsOf(std::initializer_list<TCardItem> items)
{
    TCardList list;
    for (const TCardItem &item : items)
        list.Add(item);
    return list;
}
} // namespace

class TestCardRules : public QObject {
    Q_OBJECT
private slots:
    void checkCardNo_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("lowest") << "00000000" << true << "";
        // The accepted range ends at 16777214; the next value up is refused with the range key,
        // not the length key.
        QTest::newRow("highest") << "16777214" << true << "";
        QTest::newRow("empty slot mark") << "16777215" << false << "APP_CardNoRangeError";
        QTest::newRow("all nines") << "99999999" << false << "APP_CardNoRangeError";
        // Length is checked before digits and range, so seven or nine digits give the length key
        // whatever they contain, while the empty string gets its own key.
        QTest::newRow("seven digits") << "1234567" << false << "APP_CardNoLengthError";
        QTest::newRow("nine digits") << "123456789" << false << "APP_CardNoLengthError";
        QTest::newRow("letter") << "1234567A" << false << "APP_CardNoMustBeNumber";
        QTest::newRow("blank inside") << "1234 678" << false << "APP_CardNoMustBeNumber";
        QTest::newRow("empty") << "" << false << "APP_InputCardNo";
    }
    void checkCardNo()
    {
        QFETCH(QString, cardNo);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        // The check only reports; showing the message is its caller's.
        ScriptedDialogs dialogs;
        // The two trailing numbers are the master cards a user card may not equal; no row here
        // matches them, so EndsAction stays false.
        const TCardNoProblem problem = CheckCardNo(cardNo, "11111111", "22222222");
        QCOMPARE(problem.IsValid(), accepted);
        // Only a refused number's message is compared, after LookupText turns its key into text;
        // an accepted number's key is ignored.
        QCOMPARE(problem.IsValid() ? QString() : LookupText(problem.Key), message);
        QVERIFY(!problem.EndsAction);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void checkCardNoSameAsMasterEndsAction_data()
    {
        QTest::addColumn<QString>("cardNo");
        QTest::newRow("add master") << "11111111";
        QTest::newRow("delete master") << "22222222";
    }
    void checkCardNoSameAsMasterEndsAction()
    {
        QFETCH(QString, cardNo);
        ScriptedDialogs dialogs;
        // A number equal to either master card is the one problem that ends the whole action,
        // unlike the format problems above.
        const TCardNoProblem problem = CheckCardNo(cardNo, "11111111", "22222222");
        QCOMPARE(problem.Key, QString("APP_UserManageCardSameError"));
        QVERIFY(problem.EndsAction);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void userCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Valid codes are exactly two digits from 00 to 32; 33, other lengths and letters all
        // fail.
        QTest::newRow("00") << "00" << true;
        QTest::newRow("05") << "05" << true;
        QTest::newRow("32") << "32" << true;
        QTest::newRow("33") << "33" << false;
        QTest::newRow("one digit") << "5" << false;
        QTest::newRow("three digits") << "005" << false;
        QTest::newRow("letters") << "A1" << false;
        QTest::newRow("empty") << "" << false;
    }
    void userCodes()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(IsValidUserCode(code), valid);
    }

    // The whole list is refused before anything is sent; the message names the
    // rule and the first offending card.
    void listCheck_data()
    {
        QTest::addColumn<TCardList>("cards");
        QTest::addColumn<QString>("error"); // key, or a piece of the text; empty: accepted
        QTest::addColumn<QString>("place");
        const TCardItem a{"00000001", "01"};
        const TCardItem b{"16777214", "32"};
        QTest::newRow("valid") << cardsOf({a, b, {"00000002", "00"}}) << ""
                               << "";
        QTest::newRow("no cards") << cardsOf({}) << ""
                                  << "";
        // An empty number in the second place yields APP_InputCardNo with the place "card 2",
        // because places count from 1.
        QTest::newRow("empty card number") << cardsOf({a, {"", "01"}}) << "APP_InputCardNo"
                                           << "card 2";
        QTest::newRow("short card number")
            << cardsOf({{"1234567", "01"}}) << "APP_CardNoLengthError"
            << "card 1";
        QTest::newRow("not a number")
            << cardsOf({a, b, {"1234567A", "01"}}) << "APP_CardNoMustBeNumber"
            << "card 3";
        QTest::newRow("empty slot mark") << cardsOf({{"16777215", "01"}}) << "APP_CardNoRangeError"
                                         << "card 1";
        // User code failures are matched by the start of their text rather than by a key.
        QTest::newRow("user code 33") << cardsOf({a, {"00000003", "33"}}) << "User code \"33\""
                                      << "card 2";
        QTest::newRow("user code empty") << cardsOf({{"00000003", ""}}) << "User code \"\""
                                         << "card 1";
        // A repeat is reported at the later card, here the third, not at the first card it copies.
        QTest::newRow("repeated number")
            << cardsOf({a, b, {"00000001", "05"}}) << "APP_AlreadyExistsCardNo"
            << "card 3";
        TCardList full, tooMany;
        // Each number is the index padded to eight decimal digits, so i = 7 gives "00000007", and
        // every number in the full list is distinct and valid.
        for (int i = 0; i < MaxCardCount; ++i)
            full.Add(TCardItem{QString("%1").arg(i, 8, 10, QChar('0')), "01"});
        tooMany = full;
        // One card beyond MaxCardCount; the expected place is the count, "1001 cards", not a card
        // position.
        tooMany.Add(TCardItem{"00099999", "01"});
        QTest::newRow("1000 cards") << full << ""
                                    << "";
        QTest::newRow("1001 cards") << tooMany << "APP_CardCountError"
                                    << "1001 cards";
    }
    void listCheck()
    {
        QFETCH(TCardList, cards);
        QFETCH(QString, error);
        QFETCH(QString, place);
        QString message;
        // A keyed error becomes its key followed by its suffix, and a text error becomes its text;
        // no exception leaves the message empty, which is what an accepted list must give.
        try {
            CheckCardListForDownload(cards);
        } catch (const KeyedError &e) {
            message = e.key() + e.suffix();
        } catch (const TextError &e) {
            message = e.text();
        }
        if (error.isEmpty()) {
            QCOMPARE(message, QString());
        } else {
            // startsWith lets one column hold either a key or the start of a text, while the place
            // may appear anywhere in the message.
            QVERIFY2(message.startsWith(error), qPrintable(message));
            QVERIFY2(message.contains(place), qPrintable(message));
        }
    }

    void listCheckMasterCards()
    {
        const TCardList cards = cardsOf({{"00000001", "01"}, {"12345678", "02"}});
        try {
            // The second card's number is given as the add master; a TextError or no exception at
            // all fails the test.
            CheckCardListForDownload(cards, "12345678", "");
            QFAIL("a master card passed as a user card");
        } catch (const KeyedError &e) {
            QCOMPARE(e.key(), QString("APP_UserManageCardSameError"));
            QVERIFY(e.suffix().contains("card 2"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCardRules)
#include "tst_cardrules.moc"
