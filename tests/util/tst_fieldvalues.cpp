// Column values: conversions between types and text, size limits, read-only
// columns and replaced shown text.
#include "util/DataSetFixture.h"

#include <QtTest>

class TestFieldValues : public QObject {
    Q_OBJECT
private slots:
    void sizeLimit_data()
    {
        QTest::addColumn<bool>("validated");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("fits exactly") << false << "0123456789"
                                      << "";
        QTest::newRow("one too many") << false << "0123456789A"
                                      << "Field [User Code] holds at most 10 characters";
        // The validated column drops trailing blanks before its length check, so 13 characters
        // with three trailing blanks fit in 10.
        QTest::newRow("validated, fits after trimming") << true << "0123456789   "
                                                        << "";
        QTest::newRow("validated, too long") << true << "0123456789A"
                                             << "Field [User Code] holds at most 10 characters";
    }
    void sizeLimit()
    {
        QFETCH(bool, validated);
        QFETCH(QString, text);
        QFETCH(QString, error);
        TMySimpleADODataset ds;
        if (validated)
            ds.AddMyStringField("UserCode", 10, "User Code");
        else
            ds.AddField("UserCode", TFieldType::WideString, 10, "User Code");
        ds.CreateDataSet();
        ds.Insert();
        // "old" is assigned first so that a refused value can be shown to leave it in place.
        ds.FieldByName("UserCode").SetAsString("old");
        QCOMPARE(errorText([&] { ds.FieldByName("UserCode").SetAsString(text); }), error);
        // Accepted text is expected back without its outer blanks. For the plain column, these
        // inputs have none to lose.
        QCOMPARE(ds.FieldByName("UserCode").AsString(),
                 error.isEmpty() ? text.trimmed() : QString("old"));
    }

    void valueConversions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        // A text of "!" marks an input the column must refuse.
        QTest::addColumn<QString>("text"); // AsString afterwards; "!" = refused
        const auto t = [](TFieldType f) { return int(f); };
        QTest::newRow("integer from text") << t(TFieldType::Integer) << QVariant(" 42 ") << "42";
        QTest::newRow("integer from int") << t(TFieldType::Integer) << QVariant(-7) << "-7";
        QTest::newRow("integer refuses letters") << t(TFieldType::Integer) << QVariant("4x") << "!";
        QTest::newRow("integer refuses a fraction")
            << t(TFieldType::Integer) << QVariant(2.5) << "!";
        // 2^31 = 2147483648, one above the largest 32-bit int, 2147483647, so it is refused.
        QTest::newRow("integer refuses 2^31")
            << t(TFieldType::Integer) << QVariant(qlonglong(1) << 31) << "!";
        // Floats are shown in general form: 12.5 stays "12.5" and "1e3" becomes "1000". A comma is
        // not accepted as a decimal separator.
        QTest::newRow("float general form") << t(TFieldType::Float) << QVariant(12.5) << "12.5";
        QTest::newRow("float from text") << t(TFieldType::Float) << QVariant("1e3") << "1000";
        QTest::newRow("float refuses a comma") << t(TFieldType::Float) << QVariant("1,5") << "!";
        // Booleans are shown as "True" or "False"; words like "yes" are refused.
        QTest::newRow("boolean from text") << t(TFieldType::Boolean) << QVariant("true") << "True";
        QTest::newRow("boolean from bool") << t(TFieldType::Boolean) << QVariant(false) << "False";
        QTest::newRow("boolean refuses words") << t(TFieldType::Boolean) << QVariant("yes") << "!";
        QTest::newRow("time") << t(TFieldType::Time) << QVariant(QTime(9, 5, 7)) << "09:05:07";
        // Milliseconds are shown only when non-zero, as three digits: 30 ms gives ".030". A time
        // given without seconds gains ":00".
        QTest::newRow("time with ms")
            << t(TFieldType::Time) << QVariant(QTime(9, 5, 7, 30)) << "09:05:07.030";
        QTest::newRow("time from text") << t(TFieldType::Time) << QVariant("23:59") << "23:59:00";
        QTest::newRow("time refuses nonsense") << t(TFieldType::Time) << QVariant("25:00") << "!";
        // Blob text maps each byte to one Latin-1 character, so these two bytes read back as two
        // characters.
        QTest::newRow("blob") << t(TFieldType::Blob) << QVariant(QByteArray("\x01\xff", 2))
                              << QString::fromLatin1("\x01\xff", 2);
        QTest::newRow("text from int") << t(TFieldType::WideString) << QVariant(17) << "17";
        // An invalid QVariant and empty text both store null, which reads as "".
        QTest::newRow("null") << t(TFieldType::Integer) << QVariant() << "";
        QTest::newRow("empty text is null") << t(TFieldType::Float) << QVariant("") << "";
    }
    void valueConversions()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(QString, text);
        TMySimpleADODataset ds;
        // The label "Value" is what a refusal message must contain, checked as "[Value]".
        TField &f = ds.AddField("V", TFieldType(type), 0, "Value");
        ds.CreateDataSet();
        ds.Insert();
        // The error from this first assignment is ignored. Where 1 converts, the later refusal
        // must keep it; where it does not, the value stays null.
        errorText([&] { f.SetValue(QVariant(1)); }); // a value a refusal must keep, where 1 fits
        const QString before = f.AsString();
        const QString error = errorText([&] { f.SetValue(input); });
        if (text == "!") {
            QVERIFY(error.contains("[Value]"));
            QCOMPARE(f.AsString(), before);
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(f.AsString(), text);
            // The field is null exactly when the expected text is empty.
            QCOMPARE(f.IsNull(), text.isEmpty());
        }
    }

    void typedGetters()
    {
        TMySimpleADODataset ds;
        TField &text = ds.AddField("T", TFieldType::WideString);
        TField &num = ds.AddField("N", TFieldType::Float);
        TField &on = ds.AddField("B", TFieldType::Boolean);
        TField &at = ds.AddField("Tm", TFieldType::Time);
        ds.CreateDataSet();
        ds.Insert();
        // A null field reads as 0, false or an invalid time through the typed getters.
        QCOMPARE(num.AsInteger(), 0); // null reads as zero
        QCOMPARE(on.AsBoolean(), false);
        QVERIFY(!at.AsTime().isValid());
        text.SetAsString("12");
        num.SetAsFloat(3.0);
        on.SetAsBoolean(true);
        at.SetAsTime(QTime(1, 2, 3));
        // Text "12" converts to the integer 12 and to the bytes "12".
        QCOMPARE(text.AsInteger(), 12);
        QCOMPARE(text.AsBytes(), QByteArray("12"));
        QCOMPARE(num.AsInteger(), 3);
        QCOMPARE(on.AsInteger(), 1);
        QCOMPARE(at.AsTime(), QTime(1, 2, 3));
        text.SetAsString("abc");
        // A failed conversion reports an error naming the text "abc".
        QVERIFY(errorText([&] { text.AsInteger(); }).contains("abc"));
        text.Clear();
        QVERIFY(text.IsNull());
    }

    void readOnlyColumnRefusesAssignment()
    {
        TMySimpleADODataset ds;
        TField &f = ds.AddField("No", TFieldType::Integer, 0, "No.");
        f.SetReadOnly(true);
        ds.CreateDataSet();
        ds.Insert();
        // A read-only column refuses assignment even on a new row, and the message uses the label
        // "No.". The value stays null.
        QCOMPARE(errorText([&] { f.SetAsInteger(1); }), QString("Field [No.] cannot be modified"));
        QVERIFY(f.IsNull());
    }

    void getTextHookReplacesTheShownText()
    {
        TMySimpleADODataset ds;
        TField &f = ds.AddField("Online", TFieldType::Integer);
        // OnGetText changes only DisplayText; AsString still gives the stored "0".
        f.OnGetText = [](const QVariant &v) { return v.toInt() == 0 ? "Online" : "Offline"; };
        ds.CreateDataSet();
        ds.Insert();
        f.SetAsInteger(0);
        QCOMPARE(f.DisplayText(), QString("Online"));
        QCOMPARE(f.AsString(), QString("0"));
    }
};

QTEST_GUILESS_MAIN(TestFieldValues)
#include "tst_fieldvalues.moc"
