// The in-memory table: columns, row states, navigation, hooks, searches and
// the validated string column.
#include "util/DataSet.h"
#include "util/Errors.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// The card list's columns.
void declareCards(TMySimpleADODataset &ds, bool cardRequired = true)
{
    ds.AddField("UserCode", TFieldType::WideString, 10, "User Code");
    ds.AddField("CardNo", TFieldType::WideString, 20, "Card No.", cardRequired);
}

void addCard(TMySimpleADODataset &ds, const QString &user, const QString &card)
{
    ds.Insert();
    ds.FieldByName("UserCode").SetAsString(user);
    ds.FieldByName("CardNo").SetAsString(card);
    ds.Post();
}

// An open card table holding rows of "user:card".
void fillCards(TMySimpleADODataset &ds, const QStringList &rows, bool cardRequired = true)
{
    declareCards(ds, cardRequired);
    ds.CreateDataSet();
    for (const QString &r : rows)
        addCard(ds, r.section(':', 0, 0), r.section(':', 1));
}

QStringList column(TMySimpleADODataset &ds, const QString &name)
{
    QStringList out;
    ds.First();
    while (!ds.Eof()) {
        out << ds.FieldByName(name).AsString();
        ds.Next();
    }
    return out;
}

// Runs a script of operations separated by ';': insert, edit, post, cancel,
// delete, first, next, prior, last, close, create, "set <Field> <text>".
void run(TMySimpleADODataset &ds, const QString &script)
{
    for (const QString &op : script.split(';', Qt::SkipEmptyParts)) {
        const QStringList w = op.trimmed().split(' ');
        const QString &c = w.at(0);
        if (c == "insert")
            ds.Insert();
        else if (c == "edit")
            ds.Edit();
        else if (c == "post")
            ds.Post();
        else if (c == "cancel")
            ds.Cancel();
        else if (c == "delete")
            ds.Delete();
        else if (c == "first")
            ds.First();
        else if (c == "next")
            ds.Next();
        else if (c == "prior")
            ds.Prior();
        else if (c == "last")
            ds.Last();
        else if (c == "close")
            ds.Close();
        else if (c == "create")
            ds.CreateDataSet();
        else if (c == "set")
            ds.FieldByName(w.at(1)).SetAsString(w.value(2));
        else
            qFatal("unknown step %s", qPrintable(c));
    }
}

// Records the hooks of a table by name, in call order.
void recordHooks(TMySimpleADODataset &ds, QStringList &log)
{
    const auto hook = [&log](const char *name) {
        return [&log, name](TMySimpleADODataset &) { log << name; };
    };
    ds.BeforeInsert = hook("BeforeInsert");
    ds.OnNewRecord = hook("OnNewRecord");
    ds.AfterInsert = hook("AfterInsert");
    ds.AfterEdit = hook("AfterEdit");
    ds.BeforePost = hook("BeforePost");
    ds.AfterPost = hook("AfterPost");
    ds.BeforeDelete = hook("BeforeDelete");
    ds.AfterDelete = hook("AfterDelete");
    ds.AfterOpen = hook("AfterOpen");
    ds.OnFieldChange = [&log](TField &f) { log << "Change:" + f.FieldName(); };
}

QString errorText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const TAppError &e) {
        return e.text();
    }
    return {};
}
} // namespace

class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void createDataSetMakesAnEmptyOpenTable()
    {
        TMySimpleADODataset ds;
        declareCards(ds);
        ds.AddField("Plain", TFieldType::String);
        ds.AddField("Count", TFieldType::Integer, 5);
        QVERIFY(!ds.Active());
        QStringList log;
        recordHooks(ds, log);
        ds.CreateDataSet();
        QVERIFY(ds.Active());
        QCOMPARE(ds.State(), TDataSetState::Browse);
        QCOMPARE(ds.RecordCount(), 0);
        QVERIFY(ds.Eof() && ds.Bof());
        QCOMPARE(ds.RecNo(), 0);
        QCOMPARE(log, QStringList{"AfterOpen"});
        QCOMPARE(ds.FieldCount(), 4);
        QCOMPARE(ds.Field(0).FieldName(), QString("UserCode"));
        QVERIFY(!ds.FieldByName("UserCode").Required());
        QVERIFY(ds.FieldByName("cardno").Required()); // names ignore case
        QCOMPARE(ds.FieldByName("CardNo").Size(), 20);
        QCOMPARE(ds.FieldByName("Plain").Size(), 20); // default text size
        QCOMPARE(ds.FieldByName("Count").Size(), 0);
        QCOMPARE(ds.FieldByName("Plain").DisplayLabel(), QString("Plain"));
        QVERIFY(ds.FieldByName("CardNo").IsNull());
        QVERIFY(!errorText([&] { ds.FieldByName("Nope"); }).isEmpty());
    }

    void createDataSetOnAnOpenTableThrowsAndChangesNothing()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:11111111", "02:22222222"});
        ds.First();
        QVERIFY(!errorText([&] { ds.CreateDataSet(); }).isEmpty());
        QVERIFY(!errorText([&] { ds.AddField("Late", TFieldType::Integer); }).isEmpty());
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(ds.RecNo(), 1);
        QCOMPARE(ds.FieldCount(), 2);
        QCOMPARE(column(ds, "CardNo"), QStringList({"11111111", "22222222"}));

        TMySimpleADODataset noColumns;
        QVERIFY(!errorText([&] { noColumns.CreateDataSet(); }).isEmpty());
        QVERIFY(!noColumns.Active());
    }

    void closeAndCreateEmptiesTheTable()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:11111111", "02:22222222"});
        ds.Edit(); // pending changes go with the rows
        ds.FieldByName("CardNo").SetAsString("3");
        ds.Close();
        QVERIFY(!ds.Active());
        QCOMPARE(ds.State(), TDataSetState::Closed);
        QCOMPARE(ds.RecordCount(), 0);
        QVERIFY(ds.FieldByName("CardNo").IsNull());
        QVERIFY(!errorText([&] { ds.First(); }).isEmpty());
        QVERIFY(!errorText([&] { ds.Insert(); }).isEmpty());
        ds.CreateDataSet();
        QCOMPARE(ds.RecordCount(), 0);
        addCard(ds, "05", "55555555");
        QCOMPARE(column(ds, "CardNo"), QStringList{"55555555"});
    }

    void navigation_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("recNo");
        QTest::addColumn<bool>("eof");
        QTest::addColumn<bool>("bof");
        QTest::newRow("first") << 3 << "first" << 1 << false << true;
        QTest::newRow("next") << 3 << "first;next" << 2 << false << false;
        QTest::newRow("next past the end") << 3 << "last;next" << 3 << true << false;
        QTest::newRow("last") << 3 << "first;last" << 3 << true << false;
        QTest::newRow("prior") << 3 << "last;prior" << 2 << false << false;
        QTest::newRow("prior past the start") << 3 << "first;prior" << 1 << false << true;
        QTest::newRow("one row, first") << 1 << "first" << 1 << false << true;
        QTest::newRow("one row, next") << 1 << "first;next" << 1 << true << false;
        QTest::newRow("empty, first") << 0 << "first" << 0 << true << true;
        QTest::newRow("empty, next") << 0 << "next" << 0 << true << true;
        QTest::newRow("empty, last") << 0 << "last" << 0 << true << true;
        QTest::newRow("empty, prior") << 0 << "prior" << 0 << true << true;
        QTest::newRow("after a post")
            << 3 << "first;insert;set CardNo 9;post" << 4 << false << false;
    }
    void navigation()
    {
        QFETCH(int, rows);
        QFETCH(QString, script);
        TMySimpleADODataset ds;
        QStringList cards;
        for (int i = 1; i <= rows; ++i)
            cards << QString("0%1:%1").arg(i);
        fillCards(ds, cards);
        run(ds, script);
        QTEST(ds.RecNo(), "recNo");
        QTEST(ds.Eof(), "eof");
        QTEST(ds.Bof(), "bof");
    }

    void setRecNoMovesOrRefuses()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:1", "02:2", "03:3"});
        ds.SetRecNo(2);
        QCOMPARE(ds.FieldByName("CardNo").AsString(), QString("2"));
        QVERIFY(!errorText([&] { ds.SetRecNo(4); }).isEmpty());
        QVERIFY(!errorText([&] { ds.SetRecNo(0); }).isEmpty());
        QCOMPARE(ds.RecNo(), 2);
    }

    // The row a script leaves current, the rows and the state.
    void states_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("state");
        // The rows as views show them, then "|" and the current value.
        QTest::addColumn<QString>("cards");
        QTest::addColumn<int>("recNo");
        const int browse = int(TDataSetState::Browse), edit = int(TDataSetState::Edit),
                  insert = int(TDataSetState::Insert);
        QTest::newRow("insert shows a new row after the last")
            << "first;insert;set CardNo 9" << insert << "1,2,3,9|9" << 4;
        QTest::newRow("posted insert goes to the end")
            << "first;insert;set CardNo 9;post" << browse << "1,2,3,9|9" << 4;
        QTest::newRow("cancelled insert returns to the row before")
            << "first;next;insert;set CardNo 9;cancel" << browse << "1,2,3|2" << 2;
        QTest::newRow("edit keeps values pending")
            << "first;next;edit;set CardNo 8" << edit << "1,8,3|8" << 2;
        QTest::newRow("posted edit")
            << "first;next;edit;set CardNo 8;post" << browse << "1,8,3|8" << 2;
        QTest::newRow("cancelled edit")
            << "first;next;edit;set CardNo 8;cancel" << browse << "1,2,3|2" << 2;
        QTest::newRow("delete makes the next row current")
            << "first;next;delete" << browse << "1,3|3" << 2;
        QTest::newRow("delete of the last row") << "last;delete" << browse << "1,2|2" << 2;
        QTest::newRow("delete drops pending edits")
            << "first;edit;set CardNo 8;delete" << browse << "2,3|2" << 1;
        QTest::newRow("delete on a new row cancels it")
            << "last;insert;set CardNo 9;delete" << browse << "1,2,3|3" << 3;
        QTest::newRow("moving posts a changed row")
            << "first;edit;set CardNo 7;next" << browse << "7,2,3|2" << 2;
        QTest::newRow("moving posts a filled new row")
            << "first;insert;set CardNo 9;first" << browse << "1,2,3,9|1" << 1;
        QTest::newRow("moving drops an untouched new row")
            << "last;insert;first" << browse << "1,2,3|1" << 1;
        QTest::newRow("insert posts the row being edited")
            << "first;edit;set CardNo 7;insert" << insert << "7,2,3,|" << 4;
        QTest::newRow("post and cancel in browse do nothing")
            << "first;post;cancel" << browse << "1,2,3|1" << 1;
        QTest::newRow("edit while inserting stays inserting")
            << "insert;set CardNo 9;edit" << insert << "1,2,3,9|9" << 4;
    }
    void states()
    {
        QFETCH(QString, script);
        QFETCH(QString, cards);
        TMySimpleADODataset ds;
        fillCards(ds, {"01:1", "02:2", "03:3"});
        run(ds, script);
        QTEST(int(ds.State()), "state");
        QTEST(ds.RecNo(), "recNo");
        QCOMPARE(ds.FieldByName("CardNo").AsString(), cards.section('|', 1));
        // Read without disturbing the current row.
        QStringList shown;
        for (int r = 0; r < ds.VisibleRowCount(); ++r)
            shown << ds.FieldByName("CardNo").TextOf(ds.ValueAt(r, 1));
        QCOMPARE(shown.join(','), cards.section('|', 0, 0));
        QCOMPARE(ds.VisibleRowCount(),
                 ds.RecordCount() + (ds.State() == TDataSetState::Insert ? 1 : 0));
    }

    void refusedOperations_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("script");
        QTest::newRow("edit on an empty table") << 0 << "edit";
        QTest::newRow("delete on an empty table") << 0 << "delete";
        QTest::newRow("assignment while browsing") << 2 << "first;set CardNo 5";
    }
    void refusedOperations()
    {
        QFETCH(int, rows);
        QFETCH(QString, script);
        TMySimpleADODataset ds;
        fillCards(ds, rows ? QStringList{"01:1", "02:2"} : QStringList{});
        QVERIFY(!errorText([&] { run(ds, script); }).isEmpty());
        QCOMPARE(ds.State(), TDataSetState::Browse);
        QCOMPARE(ds.RecordCount(), rows);
        if (rows)
            QCOMPARE(column(ds, "CardNo"), QStringList({"1", "2"}));
    }

    void hooksInOrder_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("hooks");
        QTest::newRow("insert and post")
            << "insert;set CardNo 5;post"
            << QStringList{"BeforeInsert",  "OnNewRecord", "AfterInsert",
                           "Change:CardNo", "BeforePost",  "AfterPost"};
        QTest::newRow("edit and post")
            << "first;edit;set UserCode 02;post"
            << QStringList{"AfterEdit", "Change:UserCode", "BeforePost", "AfterPost"};
        QTest::newRow("edit and cancel")
            << "first;edit;set CardNo 3;cancel" << QStringList{"AfterEdit", "Change:CardNo"};
        QTest::newRow("delete") << "first;delete" << QStringList{"BeforeDelete", "AfterDelete"};
        QTest::newRow("delete of a new row")
            << "insert;delete" << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert"};
        QTest::newRow("moving posts")
            << "first;edit;set CardNo 3;next"
            << QStringList{"AfterEdit", "Change:CardNo", "BeforePost", "AfterPost"};
        QTest::newRow("close and create") << "close;create" << QStringList{"AfterOpen"};
    }
    void hooksInOrder()
    {
        QFETCH(QString, script);
        TMySimpleADODataset ds;
        fillCards(ds, {"01:1", "02:2"});
        QStringList log;
        recordHooks(ds, log);
        run(ds, script);
        QTEST(log, "hooks");
    }

    // A hook that throws ends its operation; the table is left as the test expects.
    void throwingHook_data()
    {
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("current"); // CardNo of the current row
        const int browse = int(TDataSetState::Browse), edit = int(TDataSetState::Edit),
                  insert = int(TDataSetState::Insert);
        QTest::newRow("BeforeInsert") << "BeforeInsert"
                                      << "last;insert" << browse << 2 << "2";
        QTest::newRow("OnNewRecord drops the row") << "OnNewRecord"
                                                   << "first;insert" << browse << 2 << "1";
        QTest::newRow("BeforePost keeps a new row")
            << "BeforePost"
            << "insert;set CardNo 9;post" << insert << 2 << "9";
        QTest::newRow("BeforePost keeps an edit")
            << "BeforePost"
            << "first;edit;set CardNo 9;post" << edit << 2 << "9";
        QTest::newRow("BeforePost stops a move")
            << "BeforePost"
            << "first;edit;set CardNo 9;next" << edit << 2 << "9";
        QTest::newRow("BeforeDelete") << "BeforeDelete"
                                      << "first;delete" << browse << 2 << "1";
        QTest::newRow("OnChange restores the value")
            << "OnChange"
            << "first;edit;set CardNo 9" << edit << 2 << "1";
    }
    void throwingHook()
    {
        QFETCH(QString, hook);
        QFETCH(QString, script);
        TMySimpleADODataset ds;
        fillCards(ds, {"01:1", "02:2"});
        const auto refuse = [](TMySimpleADODataset &) { throw TextError("refused"); };
        if (hook == "BeforeInsert")
            ds.BeforeInsert = refuse;
        else if (hook == "OnNewRecord")
            ds.OnNewRecord = refuse;
        else if (hook == "BeforePost")
            ds.BeforePost = refuse;
        else if (hook == "BeforeDelete")
            ds.BeforeDelete = refuse;
        else
            ds.FieldByName("CardNo").OnChange = [](TField &) { throw TextError("refused"); };
        QCOMPARE(errorText([&] { run(ds, script); }), QString("refused"));
        QTEST(int(ds.State()), "state");
        QTEST(ds.RecordCount(), "count");
        QTEST(ds.FieldByName("CardNo").AsString(), "current");
    }

    void postAfterARefusedPostSucceeds()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {});
        bool refuse = true;
        ds.BeforePost = [&](TMySimpleADODataset &) {
            if (refuse)
                throw SilentAbort();
        };
        ds.Insert();
        ds.FieldByName("CardNo").SetAsString("12");
        QVERIFY_THROWS_EXCEPTION(SilentAbort, ds.Post());
        refuse = false;
        ds.Post();
        QCOMPARE(column(ds, "CardNo"), QStringList{"12"});
    }

    void requiredColumnRefusesNull()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {});
        ds.FieldByName("CardNo").SetDisplayLabel("Kartennummer");
        ds.Insert();
        ds.FieldByName("UserCode").SetAsString("01");
        QCOMPARE(errorText([&] { ds.Post(); }), QString("Field [Kartennummer] must have a value"));
        QCOMPARE(ds.State(), TDataSetState::Insert);
        QCOMPARE(ds.FieldByName("UserCode").AsString(), QString("01"));
        ds.FieldByName("CardNo").SetAsString(""); // empty text is null
        QVERIFY(!errorText([&] { ds.Post(); }).isEmpty());
        ds.FieldByName("CardNo").SetAsString("1");
        ds.Post();
        QCOMPARE(ds.RecordCount(), 1);
    }

    void sizeLimit_data()
    {
        QTest::addColumn<bool>("validated");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("fits exactly") << false << "0123456789"
                                      << "";
        QTest::newRow("one too many") << false << "0123456789A"
                                      << "Field [User Code] holds at most 10 characters";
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
        ds.FieldByName("UserCode").SetAsString("old");
        QCOMPARE(errorText([&] { ds.FieldByName("UserCode").SetAsString(text); }), error);
        QCOMPARE(ds.FieldByName("UserCode").AsString(),
                 error.isEmpty() ? text.trimmed() : QString("old"));
    }

    void valueConversions_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("text"); // AsString afterwards; "!" = refused
        const auto t = [](TFieldType f) { return int(f); };
        QTest::newRow("integer from text") << t(TFieldType::Integer) << QVariant(" 42 ") << "42";
        QTest::newRow("integer from int") << t(TFieldType::Integer) << QVariant(-7) << "-7";
        QTest::newRow("integer refuses letters") << t(TFieldType::Integer) << QVariant("4x") << "!";
        QTest::newRow("integer refuses a fraction")
            << t(TFieldType::Integer) << QVariant(2.5) << "!";
        QTest::newRow("integer refuses 2^31")
            << t(TFieldType::Integer) << QVariant(qlonglong(1) << 31) << "!";
        QTest::newRow("float general form") << t(TFieldType::Float) << QVariant(12.5) << "12.5";
        QTest::newRow("float from text") << t(TFieldType::Float) << QVariant("1e3") << "1000";
        QTest::newRow("float refuses a comma") << t(TFieldType::Float) << QVariant("1,5") << "!";
        QTest::newRow("boolean from text") << t(TFieldType::Boolean) << QVariant("true") << "True";
        QTest::newRow("boolean from bool") << t(TFieldType::Boolean) << QVariant(false) << "False";
        QTest::newRow("boolean refuses words") << t(TFieldType::Boolean) << QVariant("yes") << "!";
        QTest::newRow("time") << t(TFieldType::Time) << QVariant(QTime(9, 5, 7)) << "09:05:07";
        QTest::newRow("time with ms")
            << t(TFieldType::Time) << QVariant(QTime(9, 5, 7, 30)) << "09:05:07.030";
        QTest::newRow("time from text") << t(TFieldType::Time) << QVariant("23:59") << "23:59:00";
        QTest::newRow("time refuses nonsense") << t(TFieldType::Time) << QVariant("25:00") << "!";
        QTest::newRow("blob") << t(TFieldType::Blob) << QVariant(QByteArray("\x01\xff", 2))
                              << QString::fromLatin1("\x01\xff", 2);
        QTest::newRow("text from int") << t(TFieldType::WideString) << QVariant(17) << "17";
        QTest::newRow("null") << t(TFieldType::Integer) << QVariant() << "";
        QTest::newRow("empty text is null") << t(TFieldType::Float) << QVariant("") << "";
    }
    void valueConversions()
    {
        QFETCH(int, type);
        QFETCH(QVariant, input);
        QFETCH(QString, text);
        TMySimpleADODataset ds;
        TField &f = ds.AddField("V", TFieldType(type), 0, "Value");
        ds.CreateDataSet();
        ds.Insert();
        errorText([&] { f.SetValue(QVariant(1)); }); // a value a refusal must keep, where 1 fits
        const QString before = f.AsString();
        const QString error = errorText([&] { f.SetValue(input); });
        if (text == "!") {
            QVERIFY(error.contains("[Value]"));
            QCOMPARE(f.AsString(), before);
        } else {
            QCOMPARE(error, QString());
            QCOMPARE(f.AsString(), text);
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
        QCOMPARE(num.AsInteger(), 0); // null reads as zero
        QCOMPARE(on.AsBoolean(), false);
        QVERIFY(!at.AsTime().isValid());
        text.SetAsString("12");
        num.SetAsFloat(3.0);
        on.SetAsBoolean(true);
        at.SetAsTime(QTime(1, 2, 3));
        QCOMPARE(text.AsInteger(), 12);
        QCOMPARE(text.AsBytes(), QByteArray("12"));
        QCOMPARE(num.AsInteger(), 3);
        QCOMPARE(on.AsInteger(), 1);
        QCOMPARE(at.AsTime(), QTime(1, 2, 3));
        text.SetAsString("abc");
        QVERIFY(errorText([&] { text.AsInteger(); }).contains("abc"));
        text.Clear();
        QVERIFY(text.IsNull());
    }

    void locate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("recNo");
        QTest::newRow("first of two matches") << "CardNo" << QVariant("11") << true << 1;
        QTest::newRow("later row") << "UserCode" << QVariant("03") << true << 3;
        QTest::newRow("exact match only") << "CardNo" << QVariant("1") << false << 2;
        QTest::newRow("absent") << "CardNo" << QVariant("99") << false << 2;
        QTest::newRow("null value finds a null cell") << "UserCode" << QVariant() << true << 4;
        QTest::newRow("number as integer") << "Count" << QVariant(30) << true << 3;
        QTest::newRow("number as text") << "Count" << QVariant("30") << true << 3;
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
        const QStringList rows{"01:11:10", "02:22:20", "03:11:30", ":44:40"};
        for (const QString &r : rows) {
            ds.Insert();
            ds.FieldByName("UserCode").SetAsString(r.section(':', 0, 0));
            ds.FieldByName("CardNo").SetAsString(r.section(':', 1, 1));
            ds.FieldByName("Count").SetAsString(r.section(':', 2, 2));
            ds.Post();
        }
        ds.SetRecNo(2);
        QTEST(ds.Locate(field, value), "found");
        QTEST(ds.RecNo(), "recNo");
    }

    void locateOnAnEmptyTable()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {});
        QVERIFY(!ds.Locate("CardNo", "1"));
        QCOMPARE(ds.RecNo(), 0);
    }

    void underFindRecord_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("keyValue");
        QTest::addColumn<bool>("result");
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
        QTest::newRow("first holder is the keyed row") << rows << "11111111"
                                                       << "UserCode"
                                                       << "01" << false;
        QTest::newRow("first holder is another row") << rows << "11111111"
                                                     << "UserCode"
                                                     << "03" << true;
        QTest::newRow("not held, with key") << rows << "33333333"
                                            << "UserCode"
                                            << "01" << false;
        QTest::newRow("text compared exactly") << rows << "1111111"
                                               << ""
                                               << "" << false;
        QTest::newRow("a quote is plain text") << QStringList{"01:1'2"} << "1'2"
                                               << ""
                                               << "" << true;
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
        QVERIFY(!ds.UnderFindRecord("CardNo", "33333333", {}, {}));
        QVERIFY(ds.UnderFindRecord("CardNo", "22222222", {}, {}));
        QCOMPARE(ds.State(), TDataSetState::Edit);
        QCOMPARE(ds.FieldByName("CardNo").AsString(), QString("33333333"));
        ds.Cancel();
        ds.Insert();
        ds.FieldByName("CardNo").SetAsString("44444444");
        QVERIFY(!ds.UnderFindRecord("CardNo", "44444444", {}, {}));
        QCOMPARE(ds.State(), TDataSetState::Insert);
        QVERIFY(!errorText([&] { ds.UnderFindRecord("Nope", "1", {}, {}); }).isEmpty());
    }

    // A field's own change hook may reassign it (the card list keeps the last
    // 8 digits of a longer card number).
    void changeHookMayReassign()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {});
        TField &card = ds.FieldByName("CardNo");
        QStringList seen;
        card.OnChange = [&seen](TField &f) {
            seen << f.AsString();
            if (f.AsString().size() > 8)
                f.SetAsString(f.AsString().right(8));
        };
        ds.Insert();
        card.SetAsString("123456789");
        QCOMPARE(card.AsString(), QString("23456789"));
        QCOMPARE(seen, QStringList({"123456789", "23456789"}));
    }

    void defaultValuesBeforeOnNewRecord()
    {
        TMySimpleADODataset ds;
        declareCards(ds);
        TMyStringField &name = ds.AddMyStringField("Name", 10);
        name.SetDefaultExpression("Ann  ");
        ds.FieldByName("UserCode").SetDefaultExpression("00");
        ds.CreateDataSet();
        QString seenInHook;
        ds.OnNewRecord = [&](TMySimpleADODataset &t) {
            seenInHook = t.FieldByName("UserCode").AsString();
        };
        ds.Insert();
        QCOMPARE(seenInHook, QString("00"));
        QCOMPARE(name.AsString(), QString("Ann")); // through the field's own rules
        QVERIFY(!ds.Modified());                   // defaults alone are no change
        ds.First();                                // so moving drops the row
        QCOMPARE(ds.RecordCount(), 0);
    }

    void disableControlsBatchesNotifications()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:1"});
        QSignalSpy aboutToReset(&ds, &TMySimpleADODataset::aboutToReset);
        QSignalSpy reset(&ds, &TMySimpleADODataset::resetDone);
        QSignalSpy inserted(&ds, &TMySimpleADODataset::rowInserted);
        QSignalSpy changed(&ds, &TMySimpleADODataset::rowChanged);
        QSignalSpy labels(&ds, &TMySimpleADODataset::displayLabelChanged);
        ds.DisableControls();
        ds.DisableControls();
        QVERIFY(ds.ControlsDisabled());
        addCard(ds, "02", "2");
        ds.FieldByName("CardNo").SetDisplayLabel("Card");
        ds.EnableControls();
        QCOMPARE(reset.count(), 0); // still one level down
        ds.EnableControls();
        ds.EnableControls(); // unbalanced calls are ignored
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(labels.count(), 0);
        QVERIFY(!ds.ControlsDisabled());
        ds.FieldByName("UserCode").SetDisplayLabel("Code");
        QCOMPARE(labels.count(), 1);
        QCOMPARE(labels.at(0).at(0).toInt(), 0);
    }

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
        const QString illegal = "Field [Room No.] Illegal char included";
        const QString short_ = "Field [Room No.] Insufficient digits or chars";
        QTest::newRow("trailing blanks go, leading stay") << none << false << "  Bob  "
                                                          << "  Bob"
                                                          << "";
        QTest::newRow("only blanks store null") << none << false << "    "
                                                << "<null>"
                                                << "";
        QTest::newRow("empty stores null") << none << false << ""
                                           << "<null>"
                                           << "";
        QTest::newRow("any char without a rule") << none << false << "a b-é"
                                                 << "a b-é"
                                                 << "";
        QTest::newRow("digits") << digit << false << "0129"
                                << "0129"
                                << "";
        QTest::newRow("letter among digits") << digit << false << "12a"
                                             << "" << illegal;
        QTest::newRow("leading blank among digits") << digit << false << " 12"
                                                    << "" << illegal;
        QTest::newRow("alpha") << alpha << false << "Ab-_z"
                               << "Ab-_z"
                               << "";
        QTest::newRow("digit among alpha") << alpha << false << "Ab1"
                                           << "" << illegal;
        QTest::newRow("digits and alpha") << both << false << "A-1_z"
                                          << "A-1_z"
                                          << "";
        QTest::newRow("blank inside digits and alpha") << both << false << "A 1"
                                                       << "" << illegal;
        QTest::newRow("Latin-1 letter is no alpha") << alpha << false << "é"
                                                    << "" << illegal;
        QTest::newRow("beyond Latin-1") << both << false << "A\u4e2d"
                                        << "" << illegal;
        QTest::newRow("full input filled") << digit << true << "12345"
                                           << "12345"
                                           << "";
        QTest::newRow("full input short") << digit << true << "1234"
                                          << "" << short_;
        QTest::newRow("full input counts without blanks") << none << true << " 1234"
                                                          << "" << short_;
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
        f.SetAsString("1111");
        f.SetCharType(TFieldCharType(charType));
        f.SetFullInput(fullInput);
        QCOMPARE(errorText([&] { f.SetAsString(input); }), error);
        if (!error.isEmpty()) {
            QCOMPARE(f.AsString(), QString("1111")); // refused: unchanged
            QCOMPARE(f.LastValue(), QString());
        } else {
            QCOMPARE(f.IsNull() ? QString("<null>") : f.AsString(), stored);
            QCOMPARE(f.LastValue(), QString("1111"));
        }
    }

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
        const QStringList map{"1=One", "2=Two", "3="};
        QTest::newRow("plain") << true << false << QStringList{} << "ab"
                               << "ab";
        QTest::newRow("hidden") << false << false << QStringList{} << "ab"
                                << "*****";
        QTest::newRow("hidden null") << false << false << QStringList{} << ""
                                     << "*****";
        QTest::newRow("mapped") << true << false << map << "2"
                                << "Two";
        QTest::newRow("unmapped shows empty") << true << false << map << "9"
                                              << "";
        QTest::newRow("multi") << true << true << map << "1,2"
                               << "One,Two";
        QTest::newRow("multi trims items") << true << true << map << "1 ,2"
                                           << "One,Two";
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
        QTest::newRow("plain, editing") << false << false << edit << true;
        QTest::newRow("plain, browsing") << false << false << browse << true;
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
        QTEST(f.CanModifyIn(TDataSetState(state)), "result");
        // The current state is what CanModify asks.
        ds.CreateDataSet();
        if (state == int(TDataSetState::Insert)) {
            ds.Insert();
            QTEST(f.CanModify(), "result");
        }
    }

    void readOnlyColumnRefusesAssignment()
    {
        TMySimpleADODataset ds;
        TField &f = ds.AddField("No", TFieldType::Integer, 0, "No.");
        f.SetReadOnly(true);
        ds.CreateDataSet();
        ds.Insert();
        QCOMPARE(errorText([&] { f.SetAsInteger(1); }), QString("Field [No.] cannot be modified"));
        QVERIFY(f.IsNull());
    }

    void getTextHookReplacesTheShownText()
    {
        TMySimpleADODataset ds;
        TField &f = ds.AddField("Online", TFieldType::Integer);
        f.OnGetText = [](const QVariant &v) { return v.toInt() == 0 ? "Online" : "Offline"; };
        ds.CreateDataSet();
        ds.Insert();
        f.SetAsInteger(0);
        QCOMPARE(f.DisplayText(), QString("Online"));
        QCOMPARE(f.AsString(), QString("0"));
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
