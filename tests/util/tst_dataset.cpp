// The in-memory table: columns, row states, navigation, hooks and batched
// notifications.
#include "util/DataSetFixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Runs a script of operations separated by ';': insert, edit, post, cancel,
// delete, first, next, prior, last, close, create, "set <Field> <text>".
void run(TMySimpleADODataset &ds, const QString &script)
{
    // Splitting on ';' with SkipEmptyParts means a trailing ';' or an empty step like "a;;b" adds
    // no step, so scripts may end with a separator.
    for (const QString &op : script.split(';', Qt::SkipEmptyParts)) {
        // Words are split on single spaces, so a value containing a blank cannot be scripted. In
        // the set branch, w.value(2) gives an empty string when no value follows, which assigns
        // empty text.
        const QStringList w = op.trimmed().split(' ');
        const QString &c = w.at(0);
        // An unknown step calls qFatal, which ends the whole test process rather than failing one
        // row, so a misspelt script cannot pass silently.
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
    // The factory returns a hook that appends its name to log. It captures log by reference, so
    // log must outlive every call made on ds while these hooks are installed. The names are string
    // literals, so the captured pointers stay valid.
    const auto hook = [&log](const char *name) {
        return [&log, name](TMySimpleADODataset &) { log << name; };
    };
    // Each assignment replaces whatever hook ds held before, so a test that needs its own hook
    // must set it after recordHooks.
    ds.BeforeInsert = hook("BeforeInsert");
    ds.OnNewRecord = hook("OnNewRecord");
    ds.AfterInsert = hook("AfterInsert");
    ds.AfterEdit = hook("AfterEdit");
    ds.BeforePost = hook("BeforePost");
    ds.AfterPost = hook("AfterPost");
    ds.BeforeDelete = hook("BeforeDelete");
    ds.AfterDelete = hook("AfterDelete");
    ds.AfterOpen = hook("AfterOpen");
    // The table-wide change hook logs "Change:" plus the field name once per assignment that
    // reaches it, which lets the order tests place assignments between the row hooks.
    ds.OnFieldChange = [&log](TField &f) { log << "Change:" + f.FieldName(); };
}

} // namespace

// Each private slot is one test. A slot ending in _data fills the rows for the slot of the same
// name, which reads them with QFETCH and checks them with QTEST.
class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void createDataSetMakesAnEmptyOpenTable()
    {
        TMySimpleADODataset ds;
        // declareCards puts UserCode and CardNo first, which is why four columns result and column
        // 0 is UserCode.
        declareCards(ds);
        ds.AddField("Plain", TFieldType::String);
        ds.AddField("Count", TFieldType::Integer, 5);
        QVERIFY(!ds.Active());
        QStringList log;
        // The hooks are recorded before CreateDataSet, so the log proves that opening fires
        // AfterOpen alone and exactly once.
        recordHooks(ds, log);
        ds.CreateDataSet();
        QVERIFY(ds.Active());
        QCOMPARE(ds.State(), TDataSetState::Browse);
        QCOMPARE(ds.RecordCount(), 0);
        // An open table with no rows has no current row: both Eof and Bof hold and RecNo is 0.
        QVERIFY(ds.Eof() && ds.Bof());
        QCOMPARE(ds.RecNo(), 0);
        QCOMPARE(log, QStringList{"AfterOpen"});
        QCOMPARE(ds.FieldCount(), 4);
        QCOMPARE(ds.Field(0).FieldName(), QString("UserCode"));
        QVERIFY(!ds.FieldByName("UserCode").Required());
        QVERIFY(ds.FieldByName("cardno").Required()); // names ignore case
        QCOMPARE(ds.FieldByName("CardNo").Size(), 20);
        // A String column declared without a size is expected to get 20. The Integer column
        // declared with size 5 reports 0, so a size is kept only for text.
        QCOMPARE(ds.FieldByName("Plain").Size(), 20); // default text size
        QCOMPARE(ds.FieldByName("Count").Size(), 0);
        QCOMPARE(ds.FieldByName("Plain").DisplayLabel(), QString("Plain"));
        QVERIFY(ds.FieldByName("CardNo").IsNull());
        // An unknown name must report an error rather than give back some field.
        QVERIFY(!errorText([&] { ds.FieldByName("Nope"); }).isEmpty());
    }

    void createDataSetOnAnOpenTableThrowsAndChangesNothing()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:11111111", "02:22222222"});
        ds.First();
        // Both CreateDataSet and AddField are refused on an open table. The checks that follow
        // show the rows, the position and the column count unchanged, with FieldCount 2 because
        // fillCards declared only the two card columns.
        QVERIFY(!errorText([&] { ds.CreateDataSet(); }).isEmpty());
        QVERIFY(!errorText([&] { ds.AddField("Late", TFieldType::Integer); }).isEmpty());
        QCOMPARE(ds.RecordCount(), 2);
        QCOMPARE(ds.RecNo(), 1);
        QCOMPARE(ds.FieldCount(), 2);
        QCOMPARE(column(ds, "CardNo"), QStringList({"11111111", "22222222"}));

        TMySimpleADODataset noColumns;
        // A table with no columns cannot be opened and stays inactive.
        QVERIFY(!errorText([&] { noColumns.CreateDataSet(); }).isEmpty());
        QVERIFY(!noColumns.Active());
    }

    void closeAndCreateEmptiesTheTable()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {"01:11111111", "02:22222222"});
        // The edit is left pending before Close. CardNo then reads null, so Close drops the
        // pending value with the rows instead of posting it.
        ds.Edit(); // pending changes go with the rows
        ds.FieldByName("CardNo").SetAsString("3");
        ds.Close();
        QVERIFY(!ds.Active());
        QCOMPARE(ds.State(), TDataSetState::Closed);
        QCOMPARE(ds.RecordCount(), 0);
        QVERIFY(ds.FieldByName("CardNo").IsNull());
        // A closed table refuses both moves and inserts.
        QVERIFY(!errorText([&] { ds.First(); }).isEmpty());
        QVERIFY(!errorText([&] { ds.Insert(); }).isEmpty());
        // Reopening keeps the declared columns and starts with no rows.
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
        // Next on the last row keeps RecNo at 3 and sets Eof. The row below shows Last alone also
        // sets Eof, just as First sets Bof.
        QTest::newRow("next past the end") << 3 << "last;next" << 3 << true << false;
        QTest::newRow("last") << 3 << "first;last" << 3 << true << false;
        QTest::newRow("prior") << 3 << "last;prior" << 2 << false << false;
        QTest::newRow("prior past the start") << 3 << "first;prior" << 1 << false << true;
        QTest::newRow("one row, first") << 1 << "first" << 1 << false << true;
        QTest::newRow("one row, next") << 1 << "first;next" << 1 << true << false;
        // On an empty table every move leaves RecNo at 0 with both Eof and Bof true.
        QTest::newRow("empty, first") << 0 << "first" << 0 << true << true;
        QTest::newRow("empty, next") << 0 << "next" << 0 << true << true;
        QTest::newRow("empty, last") << 0 << "last" << 0 << true << true;
        QTest::newRow("empty, prior") << 0 << "prior" << 0 << true << true;
        // A posted insert makes the appended row 4 current, and neither flag is set.
        QTest::newRow("after a post")
            << 3 << "first;insert;set CardNo 9;post" << 4 << false << false;
    }
    void navigation()
    {
        QFETCH(int, rows);
        QFETCH(QString, script);
        TMySimpleADODataset ds;
        QStringList cards;
        // Row i gets UserCode "0i" and CardNo "i"; for example, i = 2 gives "02:2".
        for (int i = 1; i <= rows; ++i)
            cards << QString("0%1:%1").arg(i);
        fillCards(ds, cards);
        run(ds, script);
        QTEST(ds.RecNo(), "recNo");
        QTEST(ds.Eof(), "eof");
        QTEST(ds.Bof(), "bof");
    }

    // RecNo counts from 1. Both 4 (past three rows) and 0 are refused, and the row chosen before
    // stays current.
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
        // The states are stored as ints because the QTest columns are declared as int.
        const int browse = int(TDataSetState::Browse), edit = int(TDataSetState::Edit),
                  insert = int(TDataSetState::Insert);
        // Although the cursor was on row 1, the pending row is shown after the last posted row and
        // counts as RecNo 4.
        QTest::newRow("insert shows a new row after the last")
            << "first;insert;set CardNo 9" << insert << "1,2,3,9|9" << 4;
        QTest::newRow("posted insert goes to the end")
            << "first;insert;set CardNo 9;post" << browse << "1,2,3,9|9" << 4;
        // Cancel returns to row 2, the row that was current when Insert was called.
        QTest::newRow("cancelled insert returns to the row before")
            << "first;next;insert;set CardNo 9;cancel" << browse << "1,2,3|2" << 2;
        QTest::newRow("edit keeps values pending")
            << "first;next;edit;set CardNo 8" << edit << "1,8,3|8" << 2;
        QTest::newRow("posted edit")
            << "first;next;edit;set CardNo 8;post" << browse << "1,8,3|8" << 2;
        QTest::newRow("cancelled edit")
            << "first;next;edit;set CardNo 8;cancel" << browse << "1,2,3|2" << 2;
        // Deleting row 2 of 3 makes the old row 3 current, now numbered 2.
        QTest::newRow("delete makes the next row current")
            << "first;next;delete" << browse << "1,3|3" << 2;
        QTest::newRow("delete of the last row") << "last;delete" << browse << "1,2|2" << 2;
        // A pending edit is discarded, not posted, when its row is deleted: the row that held "1"
        // goes away.
        QTest::newRow("delete drops pending edits")
            << "first;edit;set CardNo 8;delete" << browse << "2,3|2" << 1;
        // Delete on a pending new row only cancels it, so all three posted rows remain and row 3
        // is current again.
        QTest::newRow("delete on a new row cancels it")
            << "last;insert;set CardNo 9;delete" << browse << "1,2,3|3" << 3;
        QTest::newRow("moving posts a changed row")
            << "first;edit;set CardNo 7;next" << browse << "7,2,3|2" << 2;
        QTest::newRow("moving posts a filled new row")
            << "first;insert;set CardNo 9;first" << browse << "1,2,3,9|1" << 1;
        // A new row with no assignments is dropped on a move, while a filled one is posted.
        QTest::newRow("moving drops an untouched new row")
            << "last;insert;first" << browse << "1,2,3|1" << 1;
        // Insert first posts the edited row as "7", then shows an empty new row. The trailing
        // empty item and the empty current value are that row's null CardNo.
        QTest::newRow("insert posts the row being edited")
            << "first;edit;set CardNo 7;insert" << insert << "7,2,3,|" << 4;
        QTest::newRow("post and cancel in browse do nothing")
            << "first;post;cancel" << browse << "1,2,3|1" << 1;
        // The script starts with insert and no move, and Edit during an insert leaves the state as
        // Insert.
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
        // The text after '|' is the CardNo the current row must show.
        QCOMPARE(ds.FieldByName("CardNo").AsString(), cards.section('|', 1));
        // Read without disturbing the current row.
        QStringList shown;
        // Column 1 is CardNo. ValueAt with TextOf reads each visible row by index, so listing the
        // rows does not move the cursor.
        for (int r = 0; r < ds.VisibleRowCount(); ++r)
            shown << ds.FieldByName("CardNo").TextOf(ds.ValueAt(r, 1));
        QCOMPARE(shown.join(','), cards.section('|', 0, 0));
        // The view is exactly one row longer than RecordCount while inserting, because the pending
        // row is shown but not yet counted.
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
        // With rows set to 0, the table is opened empty.
        fillCards(ds, rows ? QStringList{"01:1", "02:2"} : QStringList{});
        // The script must fail at its refused step. The checks that follow show that the failure
        // left the state as Browse and the rows untouched.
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
        // An insert runs BeforeInsert, OnNewRecord and AfterInsert in that order, then one change
        // entry per assignment, then BeforePost and AfterPost.
        QTest::newRow("insert and post")
            << "insert;set CardNo 5;post"
            << QStringList{"BeforeInsert",  "OnNewRecord", "AfterInsert",
                           "Change:CardNo", "BeforePost",  "AfterPost"};
        // Edit logs only AfterEdit, because recordHooks sets no hook before an edit.
        QTest::newRow("edit and post")
            << "first;edit;set UserCode 02;post"
            << QStringList{"AfterEdit", "Change:UserCode", "BeforePost", "AfterPost"};
        // Cancel fires none of the recorded hooks.
        QTest::newRow("edit and cancel")
            << "first;edit;set CardNo 3;cancel" << QStringList{"AfterEdit", "Change:CardNo"};
        QTest::newRow("delete") << "first;delete" << QStringList{"BeforeDelete", "AfterDelete"};
        // Deleting a pending new row cancels it, so neither BeforeDelete nor AfterDelete runs.
        QTest::newRow("delete of a new row")
            << "insert;delete" << QStringList{"BeforeInsert", "OnNewRecord", "AfterInsert"};
        // A move that posts a changed row runs the same post hooks as an explicit Post.
        QTest::newRow("moving posts")
            << "first;edit;set CardNo 3;next"
            << QStringList{"AfterEdit", "Change:CardNo", "BeforePost", "AfterPost"};
        // Close fires no recorded hook, and reopening fires AfterOpen.
        QTest::newRow("close and create") << "close;create" << QStringList{"AfterOpen"};
    }
    void hooksInOrder()
    {
        QFETCH(QString, script);
        TMySimpleADODataset ds;
        fillCards(ds, {"01:1", "02:2"});
        QStringList log;
        // The hooks are installed after fillCards, so building the rows leaves nothing in the log.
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
        // A refused insert leaves the table browsing on the row that was current before it.
        QTest::newRow("BeforeInsert") << "BeforeInsert"
                                      << "last;insert" << browse << 2 << "2";
        // A throwing OnNewRecord drops the new row and returns to row 1, where the insert began.
        QTest::newRow("OnNewRecord drops the row") << "OnNewRecord"
                                                   << "first;insert" << browse << 2 << "1";
        // A refused post keeps the state as Insert and the pending "9", and the posted count stays
        // at 2.
        QTest::newRow("BeforePost keeps a new row")
            << "BeforePost"
            << "insert;set CardNo 9;post" << insert << 2 << "9";
        QTest::newRow("BeforePost keeps an edit")
            << "BeforePost"
            << "first;edit;set CardNo 9;post" << edit << 2 << "9";
        // A move that must post is stopped by the refused post: the row stays in Edit with "9"
        // pending, and the cursor does not advance.
        QTest::newRow("BeforePost stops a move")
            << "BeforePost"
            << "first;edit;set CardNo 9;next" << edit << 2 << "9";
        QTest::newRow("BeforeDelete") << "BeforeDelete"
                                      << "first;delete" << browse << 2 << "1";
        // A throwing change hook puts back the previous value "1", and the row stays in Edit.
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
        // Any hook name other than these four installs the refusal on CardNo's own OnChange; that
        // is how the OnChange row is served.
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
        // The exact text "refused" shows that the hook's exception reaches the caller unchanged.
        QCOMPARE(errorText([&] { run(ds, script); }), QString("refused"));
        QTEST(int(ds.State()), "state");
        QTEST(ds.RecordCount(), "count");
        QTEST(ds.FieldByName("CardNo").AsString(), "current");
    }

    // A SilentAbort thrown by BeforePost leaves Post as that same type, and a second Post succeeds
    // once the hook stops refusing, so a refusal does not leave the row stuck.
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
        // The display label, not the field name, appears in the message at the Post below.
        ds.FieldByName("CardNo").SetDisplayLabel("Kartennummer");
        ds.Insert();
        ds.FieldByName("UserCode").SetAsString("01");
        QCOMPARE(errorText([&] { ds.Post(); }), QString("Field [Kartennummer] must have a value"));
        // A refused post keeps the insert open, along with values already assigned such as
        // UserCode.
        QCOMPARE(ds.State(), TDataSetState::Insert);
        QCOMPARE(ds.FieldByName("UserCode").AsString(), QString("01"));
        // Empty text counts as null, so the required check still refuses.
        ds.FieldByName("CardNo").SetAsString(""); // empty text is null
        QVERIFY(!errorText([&] { ds.Post(); }).isEmpty());
        ds.FieldByName("CardNo").SetAsString("1");
        ds.Post();
        QCOMPARE(ds.RecordCount(), 1);
    }

    // A field's own change hook may reassign it (the card list keeps the last
    // 8 digits of a longer card number).
    void changeHookMayReassign()
    {
        TMySimpleADODataset ds;
        fillCards(ds, {});
        TField &card = ds.FieldByName("CardNo");
        QStringList seen;
        // Reassigning inside the hook runs the hook again, so seen gets both values. The recursion
        // stops because the second value is exactly 8 characters; for example, "123456789" (9)
        // becomes "23456789".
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
        // The trailing blanks of "Ann  " are dropped when the default is applied, as the check
        // below Insert shows.
        name.SetDefaultExpression("Ann  ");
        ds.FieldByName("UserCode").SetDefaultExpression("00");
        ds.CreateDataSet();
        QString seenInHook;
        // The hook already sees "00", so defaults are in place before OnNewRecord runs.
        ds.OnNewRecord = [&](TMySimpleADODataset &t) {
            seenInHook = t.FieldByName("UserCode").AsString();
        };
        ds.Insert();
        QCOMPARE(seenInHook, QString("00"));
        QCOMPARE(name.AsString(), QString("Ann")); // through the field's own rules
        QVERIFY(!ds.Modified());                   // defaults alone are no change
        ds.First();                                // so moving drops the row
        // No row was posted, because the untouched new row was discarded on First.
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
        // The second call nests, so two EnableControls calls are needed to resume notifications.
        ds.DisableControls();
        QVERIFY(ds.ControlsDisabled());
        addCard(ds, "02", "2");
        ds.FieldByName("CardNo").SetDisplayLabel("Card");
        // The first call only undoes the inner DisableControls, so nothing is sent yet.
        ds.EnableControls();
        QCOMPARE(reset.count(), 0); // still one level down
        ds.EnableControls();
        ds.EnableControls(); // unbalanced calls are ignored
        // One aboutToReset and resetDone pair stands in for the row insert and the label change
        // made while disabled; no per-item signal is sent.
        QCOMPARE(aboutToReset.count(), 1);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(labels.count(), 0);
        QVERIFY(!ds.ControlsDisabled());
        ds.FieldByName("UserCode").SetDisplayLabel("Code");
        QCOMPARE(labels.count(), 1);
        // Once enabled, a label change is signalled at once, and its first argument is 0, the
        // index of UserCode.
        QCOMPARE(labels.at(0).at(0).toInt(), 0);
    }
};

// QTEST_GUILESS_MAIN gives this test class its own main without a GUI application, so each file
// builds as a separate test program.
QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
