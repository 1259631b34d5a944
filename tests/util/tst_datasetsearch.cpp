// Searches of the in-memory table: Locate moves to a match; UnderFindRecord
// tells whether another posted row holds a value, without moving.
#include "util/DataSetFixture.h"

#include <QtTest>

// Each locate case searches the same four-row table, starting from row 2.
class TestDataSetSearch : public QObject {
    Q_OBJECT
private slots:
    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("recNo");
        // CardNo "11" is in rows 1 and 3. Starting from row 2, Locate still lands on row 1, so the
        // search begins at the top rather than at the current row.
        QTest::newRow("first of two matches") << "CardNo" << QVariant("11") << true << 1;
        QTest::newRow("later row") << "UserCode" << QVariant("03") << true << 3;
        // "1" does not match "11", and a failed Locate leaves the cursor on row 2.
        QTest::newRow("exact match only") << "CardNo" << QVariant("1") << false << 2;
        QTest::newRow("absent") << "CardNo" << QVariant("99") << false << 2;
        // An invalid QVariant finds row 4, whose UserCode was set from empty text and is therefore
        // null.
        QTest::newRow("null value finds a null cell") << "UserCode" << QVariant() << true << 4;
        QTest::newRow("number as integer") << "Count" << QVariant(30) << true << 3;
        // The Integer column matches 30 whether it is given as a number or as the text "30".
        QTest::newRow("number as text") << "Count" << QVariant("30") << true << 3;
        // Text that does not convert to a number simply fails to match; no error is raised.
        QTest::newRow("text that is no number") << "Count" << QVariant("x") << false << 2;
    }
    void locate()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        TMySimpleADODataset ds;
        declareCards(ds);
        ds.AddField("Count", TFieldType::Integer);
        ds.CreateDataSet();
        // Each entry is "UserCode:CardNo:Count", and the empty first part of the last entry leaves
        // its UserCode null.
        const QStringList rows{"01:11:10", "02:22:20", "03:11:30", ":44:40"};
        for (const QString &r : rows) {
            ds.Insert();
            ds.FieldByName("UserCode").SetAsString(r.section(':', 0, 0));
            ds.FieldByName("CardNo").SetAsString(r.section(':', 1, 1));
            ds.FieldByName("Count").SetAsString(r.section(':', 2, 2));
            ds.Post();
        }
        // Starting from row 2 lets a miss (cursor stays at 2) be told apart from a hit on row 1 or
        // 3.
        ds.SetRecNo(2);
        QTEST(ds.Locate(field, value), "found");
        QTEST(ds.RecNo(), "recNo");
    }

    void locateOnAnEmptyTable()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {});
        QVERIFY(!ds.Locate("CardNo", "1"));
        // With no rows, Locate finds nothing and RecNo stays at 0.
        QCOMPARE(ds.RecNo(), 0);
    }

    void underFindRecord_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<bool>("result");
        // Row 4 has no CardNo, so its cell is null. Rows 1 and 3 share "11111111".
        const QStringList rows{"01:11111111", "02:22222222", "03:11111111", "04:"};
        QTest::newRow("held, no key") << rows << "22222222"
                                      << ""
                                      << "" << true;
        QTest::newRow("not held") << rows << "33333333"
                                  << ""
                                  << "" << false;
        QTest::newRow("empty table") << QStringList{} << "11111111"
                                     << ""
                                     << "" << false;
        // Only the first row holding the value is compared with the key. Here that row is UserCode
        // 01, the keyed row, so the result is false even though row 3 also holds the value.
        QTest::newRow("first holder is the keyed row") << rows << "11111111"
                                                       << "UserCode"
                                                       << "01" << false;
        // The first holder, row 1, is not the keyed row 03, so another row does hold the value.
        QTest::newRow("first holder is another row") << rows << "11111111"
                                                     << "UserCode"
                                                     << "03" << true;
        QTest::newRow("not held, with key") << rows << "33333333"
                                            << "UserCode"
                                            << "01" << false;
        QTest::newRow("text compared exactly") << rows << "1111111"
                                               << ""
                                               << "" << false;
        // A single quote inside the value is matched as an ordinary character.
        QTest::newRow("a quote is plain text") << QStringList{"01:1'2"} << "1'2"
                                               << ""
                                               << "" << true;
        // Searching for empty text does not find row 4's null cell.
        QTest::newRow("null never matches empty") << rows << ""
                                                  << ""
                                                  << "" << false;
    }
    void underFindRecord()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, value);
        QFETCH(QString, keyField);
        QFETCH(QString, keyValue);
        TMySimpleADODataset ds;
        fillCards(ds, rows, false);
        // Moving to row 2 when there is one lets the check below show that the search kept the
        // position.
        if (rows.size() > 1)
            ds.SetRecNo(2);
        const int recNo = ds.RecNo();
        QTEST(ds.UnderFindRecord("CardNo", value, keyField, keyValue), "result");
        QCOMPARE(ds.RecNo(), recNo);
        QCOMPARE(ds.State(), TDataSetState::Browse);
    }

    void underFindRecord2ComparesTheKeyAsANumber_data()
    {
        QTest::addColumn<int>("keyValue");
        QTest::addColumn<bool>("result");
        // The first holder of "11111111" stores "01", which equals 1 as a number, so it counts as
        // the keyed row and the result is false. With key 3 it is another row.
        QTest::newRow("same number, other text") << 1 << false; // stored "01"
        QTest::newRow("other number") << 3 << true;
    }
    void underFindRecord2ComparesTheKeyAsANumber()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:11111111", "03:11111111", "x:22222222"});
        QFETCH(int, keyValue);
        QTEST(ds.UnderFindRecord2("CardNo", "11111111", "UserCode", keyValue), "result");
        // A key that is no number differs from every number.
        QVERIFY(ds.UnderFindRecord2("CardNo", "22222222", "UserCode", 0));
    }

    // A duplicate check in BeforePost sees the posted rows, not the pending one.
    void underFindRecordSeesPostedValuesOnly()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:11111111", "02:22222222"});
        ds.SetRecNo(2);
        ds.Edit();
        ds.FieldByName("CardNo").SetAsString("33333333");
        // The pending "33333333" is not seen, but the edited row's posted "22222222" still is. The
        // state and the pending value survive the search.
        QVERIFY(!ds.UnderFindRecord("CardNo", "33333333", {}, {}));
        QVERIFY(ds.UnderFindRecord("CardNo", "22222222", {}, {}));
        QCOMPARE(ds.State(), TDataSetState::Edit);
        QCOMPARE(ds.FieldByName("CardNo").AsString(), QString("33333333"));
        ds.Cancel();
        ds.Insert();
        ds.FieldByName("CardNo").SetAsString("44444444");
        // A pending new row's value is not seen either.
        QVERIFY(!ds.UnderFindRecord("CardNo", "44444444", {}, {}));
        QCOMPARE(ds.State(), TDataSetState::Insert);
        // An unknown field name reports an error.
        QVERIFY(!errorText([&] { ds.UnderFindRecord("Nope", "1", {}, {}); }).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDataSetSearch)
#include "tst_datasetsearch.moc"
