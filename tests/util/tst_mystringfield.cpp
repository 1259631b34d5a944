// The validated string column: trimming, character and length rules, the
// values it remembers, its shown text and when users may change it.
#include "util/DataSetFixture.h"

#include <QtTest>

class TestMyStringField : public QObject {
    Q_OBJECT
private slots:
    // Validated string column: trimming, character and length rules.
    void myStringFieldAssignment_data()
    {
        QTest::addColumn<int>("charType");
        QTest::addColumn<bool>("fullInput");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored"); // "<null>" for null
        QTest::addColumn<QString>("error");
        const int none = int(TFieldCharType::ctNone), digit = int(TFieldCharType::ctDigital),
                  alpha = int(TFieldCharType::ctAlpha),
                  both = int(TFieldCharType::ctDigitalAndAlpha);
        // Both messages name the column by its label "Room No.".
        const QString illegal = "Field [Room No.] Illegal char included";
        const QString short_ = "Field [Room No.] Insufficient digits or chars";
        // Only trailing blanks are removed; leading blanks are kept.
        QTest::newRow("trailing blanks go, leading stay") << none << false << "  Bob  "
                                                          << "  Bob"
                                                          << "";
        // A value that is empty or all blanks stores null.
        QTest::newRow("only blanks store null") << none << false << "    "
                                                << "<null>"
                                                << "";
        QTest::newRow("empty stores null") << none << false << ""
                                           << "<null>"
                                           << "";
        // With no character rule, letters outside ASCII, blanks and '-' are all accepted.
        QTest::newRow("any char without a rule") << none << false << "a b-é"
                                                 << "a b-é"
                                                 << "";
        QTest::newRow("digits") << digit << false << "0129"
                                << "0129"
                                << "";
        QTest::newRow("letter among digits") << digit << false << "12a"
                                             << "" << illegal;
        // A kept leading blank is checked like any other character, so the digit rule refuses "
        // 12".
        QTest::newRow("leading blank among digits") << digit << false << " 12"
                                                    << "" << illegal;
        // The alpha rule also accepts '-' and '_'. The row with "Ab1" shows it refuses digits.
        QTest::newRow("alpha") << alpha << false << "Ab-_z"
                               << "Ab-_z"
                               << "";
        QTest::newRow("digit among alpha") << alpha << false << "Ab1"
                                           << "" << illegal;
        QTest::newRow("digits and alpha") << both << false << "A-1_z"
                                          << "A-1_z"
                                          << "";
        // Even with digits and letters both allowed, a blank inside the value is refused.
        QTest::newRow("blank inside digits and alpha") << both << false << "A 1"
                                                       << "" << illegal;
        // "é" is refused under the alpha rule, as is the character beyond Latin-1 in the next row.
        QTest::newRow("Latin-1 letter is no alpha") << alpha << false << "é"
                                                    << "" << illegal;
        QTest::newRow("beyond Latin-1") << both << false << "A\u4e2d"
                                        << "" << illegal;
        // With full input, a value must fill the column size of 5; "12345" does.
        QTest::newRow("full input filled") << digit << true << "12345"
                                           << "12345"
                                           << "";
        QTest::newRow("full input short") << digit << true << "1234"
                                          << "" << short_;
        // " 1234" is 5 characters long, but without its blank only 4 count, so it is short.
        QTest::newRow("full input counts without blanks") << none << true << " 1234"
                                                          << "" << short_;
        // An empty value stores null without the full-input check complaining.
        QTest::newRow("full input empty") << digit << true << ""
                                          << "<null>"
                                          << "";
    }
    void myStringFieldAssignment()
    {
        QFETCH(int, charType);
        QFETCH(bool, fullInput);
        QFETCH(QString, input);
        QFETCH(QString, stored);
        QFETCH(QString, error);
        TMySimpleADODataset ds;
        TMyStringField &f = ds.AddMyStringField("RoomNo", 5, "Room No.");
        ds.CreateDataSet();
        ds.Insert();
        // "1111" is assigned before any rule is set, so it is accepted, and it becomes the value
        // that LastValue reports after the next accepted assignment.
        f.SetAsString("1111");
        f.SetCharType(TFieldCharType(charType));
        f.SetFullInput(fullInput);
        QCOMPARE(errorText([&] { f.SetAsString(input); }), error);
        if (!error.isEmpty()) {
            QCOMPARE(f.AsString(), QString("1111")); // refused: unchanged
            // A refused assignment leaves LastValue as the "1111" assignment set it: the empty
            // value from before that assignment.
            QCOMPARE(f.LastValue(), QString());
        } else {
            QCOMPARE(f.IsNull() ? QString("<null>") : f.AsString(), stored);
            QCOMPARE(f.LastValue(), QString("1111"));
        }
    }

    // LastValue holds the value before the latest accepted assignment, while OldStr holds the
    // posted value. On a new row OldStr is empty until Post, and during an edit it keeps "b" until
    // the next Post.
    void lastValueAndOldStr()
    {
        TMySimpleADODataset ds;
        TMyStringField &f = ds.AddMyStringField("Name", 10, "Name");
        ds.CreateDataSet();
        ds.Insert();
        f.SetAsString("a");
        QCOMPARE(f.LastValue(), QString());
        f.SetAsString("b");
        QCOMPARE(f.LastValue(), QString("a"));
        QCOMPARE(f.OldStr(), QString()); // a new row has no posted value
        ds.Post();
        QCOMPARE(f.OldStr(), QString("b"));
        ds.Edit();
        f.SetAsString("c");
        QCOMPARE(f.OldStr(), QString("b"));
        QCOMPARE(f.LastValue(), QString("b"));
        ds.Post();
        QCOMPARE(f.OldStr(), QString("c"));
    }

    void beforeAssignValueRunsAfterTheRules()
    {
        TMySimpleADODataset ds;
        TMyStringField &f = ds.AddMyStringField("Code", 4, "Code");
        f.SetCharType(TFieldCharType::ctAlpha);
        ds.CreateDataSet();
        QStringList seen;
        // The hook gets the value after trimming and may rewrite it through the reference, so "ab
        // " is stored as "AB". Throwing refuses the value and keeps the old one.
        f.BeforeAssignValue = [&seen](TMyStringField &, QString &value) {
            seen << value;
            if (value == "no")
                throw TextError("not that one");
            value = value.toUpper();
        };
        ds.Insert();
        f.SetAsString("ab  ");
        QCOMPARE(f.AsString(), QString("AB"));
        QCOMPARE(errorText([&] { f.SetAsString("no"); }), QString("not that one"));
        QCOMPARE(f.AsString(), QString("AB"));
        // "a1" breaks the alpha rule, which refuses it before the hook runs, so seen stays ["ab",
        // "no"].
        QVERIFY(!errorText([&] { f.SetAsString("a1"); }).isEmpty());
        QCOMPARE(seen, QStringList({"ab", "no"})); // not called for a refused value
    }

    void myStringFieldDisplayText_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QStringList>("map");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        // Each entry maps the stored text before '=' to the shown text after it, and "3=" maps to
        // empty text.
        const QStringList map{"1=One", "2=Two", "3="};
        QTest::newRow("plain") << true << false << QStringList{} << "ab"
                               << "ab";
        // A hidden field shows "*****" whatever its value, null included.
        QTest::newRow("hidden") << false << false << QStringList{} << "ab"
                                << "*****";
        QTest::newRow("hidden null") << false << false << QStringList{} << ""
                                     << "*****";
        QTest::newRow("mapped") << true << false << map << "2"
                                << "Two";
        QTest::newRow("unmapped shows empty") << true << false << map << "9"
                                              << "";
        // In multi-value mode the stored text is split on ',', each item is trimmed and mapped,
        // and the results are joined again with ','.
        QTest::newRow("multi") << true << true << map << "1,2"
                               << "One,Two";
        QTest::newRow("multi trims items") << true << true << map << "1 ,2"
                                           << "One,Two";
        // The unmapped "9" and the empty-mapped "3" both show as empty items, giving "One,,".
        QTest::newRow("multi unmapped item") << true << true << map << "1,9,3"
                                             << "One,,";
    }
    void myStringFieldDisplayText()
    {
        QFETCH(bool, visible);
        QFETCH(bool, multi);
        QFETCH(QStringList, map);
        QFETCH(QString, stored);
        TMySimpleADODataset ds;
        // A size of 5 lets the longest stored value, "1,9,3", fit exactly.
        TMyStringField &f = ds.AddMyStringField("Flags", 5);
        f.SetCanVisible(visible);
        f.SetMultiValue(multi);
        f.SetDisplayValues(map);
        ds.CreateDataSet();
        ds.Insert();
        f.SetAsString(stored);
        QTEST(f.DisplayText(), "shown");
        QCOMPARE(f.AsString(), stored.trimmed()); // the stored value is not mapped
    }

    void canModify_data()
    {
        QTest::addColumn<bool>("editReadOnly");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("result");
        const int edit = int(TDataSetState::Edit), insert = int(TDataSetState::Insert),
                  browse = int(TDataSetState::Browse);
        // A plain column counts as modifiable even in Browse, because CanModifyIn judges the
        // column against a state rather than whether the table is editing.
        QTest::newRow("plain, editing") << false << false << edit << true;
        QTest::newRow("plain, browsing") << false << false << browse << true;
        // The edit-read-only flag blocks Edit and Browse but still allows Insert. The read-only
        // flag blocks even Insert.
        QTest::newRow("edit-read-only, editing") << true << false << edit << false;
        QTest::newRow("edit-read-only, browsing") << true << false << browse << false;
        QTest::newRow("edit-read-only, inserting") << true << false << insert << true;
        QTest::newRow("read-only, inserting") << false << true << insert << false;
    }
    void canModify()
    {
        QFETCH(bool, editReadOnly);
        QFETCH(bool, readOnly);
        QFETCH(int, state);
        TMySimpleADODataset ds;
        TMyStringField &f = ds.AddMyStringField("Addr", 2);
        f.SetEditReadOnly(editReadOnly);
        f.SetReadOnly(readOnly);
        // CanModifyIn is asked before CreateDataSet, so it needs no open table.
        QTEST(f.CanModifyIn(TDataSetState(state)), "result");
        // The current state is what CanModify asks.
        ds.CreateDataSet();
        // Only the Insert rows are also checked live, because Edit needs a current row and this
        // table has none.
        if (state == int(TDataSetState::Insert)) {
            ds.Insert();
            QTEST(f.CanModify(), "result");
        }
    }
};

QTEST_GUILESS_MAIN(TestMyStringField)
#include "tst_mystringfield.moc"
