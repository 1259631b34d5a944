// A grid's model over an in-memory table: it follows the table's changes with
// proper notifications, shows labels and texts, and writes user edits through
// the table's rules and hooks.
#include "common/ScriptedDialogs.h"
#include "ui/common/DataSetModel.h"
#include "util/Errors.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {
// A card table with a validated name column; the grid shows CardNo, Name,
// UserCode.
struct Cards {
    // The in-memory table under test; it is filled in the constructor, and each test also drives
    // it directly with Insert, Post, Close and similar calls.
    TMySimpleADODataset ds;
    // Points into ds, so tests can change the Name field's rules after construction, such as
    // SetEditReadOnly or SetCharType. It stays valid only while ds lives.
    TMyStringField *name = nullptr;
    // Built only after the rows are posted, so the model starts on a filled table whose cursor is
    // at the first record.
    std::unique_ptr<TDataSetModel> model;
    // Declared after model, so it is destroyed first, and model is destroyed before ds, since
    // members go in reverse order. Fatal mode makes any inconsistent notification end the test at
    // once.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Each row string is "user:card". For example, "01:11" gives UserCode "01" and CardNo "11", so
    // the default card column reads 11, 22, 33 and Name stays empty.
    explicit Cards(const QStringList &rows = {"01:11", "02:22", "03:33"})
    {
        ds.AddField("UserCode", TFieldType::WideString, 10, "User Code");
        // The width 8 and the label "Card No." are what the refused-edit boxes quote, such as
        // "Field [Card No.] holds at most 8 characters".
        ds.AddField("CardNo", TFieldType::WideString, 8, "Card No.", true);
        // Width 6. Assigning "Ann   " here stores "Ann", as editPostsThroughTheTable expects.
        name = &ds.AddMyStringField("Name", 6, "Name");
        // Must follow the field definitions and come before any Insert.
        ds.CreateDataSet();
        for (const QString &r : rows)
            add(r.section(':', 0, 0), r.section(':', 1));
        // Puts the cursor on the first record, so the model's CurrentRow starts at 0.
        ds.First();
        // Columns follow this list, not the order the fields were added: column 0 is CardNo, 1 is
        // Name and 2 is UserCode.
        model = std::make_unique<TDataSetModel>(&ds, QStringList{"CardNo", "Name", "UserCode"});
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // One complete insert-and-post cycle per row, so every default row is stored, not pending.
    void add(const QString &user, const QString &card)
    {
        ds.Insert();
        ds.FieldByName("UserCode").SetAsString(user);
        ds.FieldByName("CardNo").SetAsString(card);
        ds.Post();
    }
    QString cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model->data(model->index(row, column), role).toString();
    }
    // Reads column 0's display text for each current row; this includes a pending new row, if any.
    QStringList cardColumn() const
    {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << cell(r, 0);
        return out;
    }
    // Returns setData's result, so a refused edit shows up as false.
    bool edit(int row, int column, const QVariant &value)
    {
        return model->setData(model->index(row, column), value, Qt::EditRole);
    }
};

// The notifications a model sends, in order, as short words.
void recordSignals(QAbstractItemModel &m, QStringList &log)
{
    // Logs the first affected row. A row appended after three rows logs "ins3".
    QObject::connect(
        &m, &QAbstractItemModel::rowsInserted, &m,
        [&log](const QModelIndex &, int first) { log << QString("ins%1").arg(first); });
    QObject::connect(
        &m, &QAbstractItemModel::rowsRemoved, &m,
        [&log](const QModelIndex &, int first) { log << QString("rem%1").arg(first); });
    // Only the top-left row is logged, so several cells changed in one signal still make one word.
    QObject::connect(&m, &QAbstractItemModel::dataChanged, &m, [&log](const QModelIndex &tl) {
        const QString word = QString("chg%1").arg(tl.row());
        // Consecutive changes on the same row collapse. In "insert;set 44;post", any number of
        // changes on row 3 after "ins3" still log a single "chg3".
        if (log.isEmpty() || log.last() != word) // one word for a run of changes
            log << word;
    });
    QObject::connect(&m, &QAbstractItemModel::modelReset, &m, [&log] { log << "reset"; });
}
} // namespace

class TestDataSetModel : public QObject {
    Q_OBJECT
private slots:
    // Program code changes the table; the model follows with the matching
    // notifications (the tester checks each one against the model).
    void followsTheTable_data()
    {
        // A script is a list of operations separated by ';'. The notes are the expected log, and
        // the cards are the expected column 0 afterwards.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("insert and post") << "insert;set 44;post" << QStringList{"ins3", "chg3"}
                                         << QStringList{"11", "22", "33", "44"};
        // Cancelling the pending insert removes the row the model had already shown, so row 3 is
        // inserted, changed, then removed.
        QTest::newRow("insert and cancel")
            << "insert;set 44;cancel" << QStringList{"ins3", "chg3", "rem3"}
            << QStringList{"11", "22", "33"};
        // Next moves to row 1 before the edit, so the only word is "chg1" and card 22 becomes 55.
        QTest::newRow("edit and post")
            << "next;edit;set 55;post" << QStringList{"chg1"} << QStringList{"11", "55", "33"};
        QTest::newRow("edit and cancel")
            << "edit;set 55;cancel" << QStringList{"chg0"} << QStringList{"11", "22", "33"};
        QTest::newRow("delete") << "next;delete" << QStringList{"rem1"} << QStringList{"11", "33"};
        // Closing the table resets the model to no rows, not one remove per row.
        QTest::newRow("close") << "close" << QStringList{"reset"} << QStringList{};
        // Each of the two calls resets the model. The recreated table has no records, so the card
        // column stays empty.
        QTest::newRow("close and create")
            << "close;create" << QStringList{"reset", "reset"} << QStringList{};
        // Controls are disabled twice and enabled twice. The expected log is a single reset, with
        // no per-row words. Tracing the script: 44 is appended, First moves to row 0, and deleting
        // it leaves 22, 33, 44.
        QTest::newRow("batch under disabled controls")
            << "disable;insert;set 44;post;first;delete;disable;enable;enable"
            << QStringList{"reset"} << QStringList{"22", "33", "44"};
    }
    void followsTheTable()
    {
        QFETCH(QString, script);
        Cards t;
        QStringList log;
        recordSignals(*t.model, log);
        TMySimpleADODataset &ds = t.ds;
        // Operations that match no branch are skipped silently.
        for (const QString &op : script.split(';')) {
            if (op == "insert")
                ds.Insert();
            else if (op.startsWith("set "))
                ds.FieldByName("CardNo").SetAsString(op.mid(4));
            else if (op == "post")
                ds.Post();
            else if (op == "cancel")
                ds.Cancel();
            else if (op == "edit")
                ds.Edit();
            else if (op == "next")
                ds.Next();
            else if (op == "first")
                ds.First();
            else if (op == "delete")
                ds.Delete();
            else if (op == "close")
                ds.Close();
            else if (op == "create")
                ds.CreateDataSet();
            else if (op == "disable")
                ds.DisableControls();
            else if (op == "enable")
                ds.EnableControls();
        }
        // QTEST compares against the current data row's column of the same name.
        QTEST(log, "notes");
        QTEST(t.cardColumn(), "cards");
    }

    void currentRowIsShared()
    {
        Cards t;
        QSignalSpy moved(t.model.get(), &TDataSetModel::currentRowChanged);
        // The model's rows count from 0, while RecNo counts from 1: model row 1 is record 2.
        QCOMPARE(t.model->CurrentRow(), 0);
        // Moving the table's cursor alone makes the model emit currentRowChanged with the new row,
        // here 2.
        t.ds.Last();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.last().at(0).toInt(), 2);
        QVERIFY(t.model->SetCurrentRow(1));
        QCOMPARE(t.ds.RecNo(), 2);
        QCOMPARE(t.model->CurrentRow(), 1);
        // Row 7 is past the three rows, so the call fails and the cursor stays on record 2.
        QVERIFY(!t.model->SetCurrentRow(7));
        QCOMPARE(t.ds.RecNo(), 2);
    }

    void headersFollowDisplayLabels()
    {
        Cards t;
        QCOMPARE(t.model->headerData(0, Qt::Horizontal).toString(), QString("Card No."));
        QCOMPARE(t.model->headerData(2, Qt::Horizontal).toString(), QString("User Code"));
        QSignalSpy headers(t.model.get(), &QAbstractItemModel::headerDataChanged);
        // UserCode was the first field added but is model column 2, so the header signal names
        // section 2 as both first and last.
        t.ds.FieldByName("UserCode").SetDisplayLabel("Benutzercode");
        QCOMPARE(headers.count(), 1);
        QCOMPARE(headers.at(0).at(1).toInt(), 2);
        QCOMPARE(headers.at(0).at(2).toInt(), 2);
        QCOMPARE(t.model->headerData(2, Qt::Horizontal).toString(), QString("Benutzercode"));
    }

    void rolesShowStoredAndShownText()
    {
        TMySimpleADODataset ds;
        TMyStringField &pin = ds.AddMyStringField("Pin", 4);
        TMyStringField &kind = ds.AddMyStringField("Kind", 3);
        ds.AddField("Selected", TFieldType::Boolean);
        ds.AddField("Volts", TFieldType::Float);
        ds.AddField("Online", TFieldType::Integer);
        // A hidden field displays one '*' per stored character, "1234" becoming "****", while
        // EditRole still gives the stored text.
        pin.SetCanVisible(false);
        // Display values map stored codes to shown text, so "S" displays as "Shop" but edits as
        // "S".
        kind.SetDisplayValues({"A=Apartment", "S=Shop"});
        ds.CreateDataSet();
        ds.Insert();
        pin.SetAsString("1234");
        kind.SetAsString("S");
        ds.FieldByName("Selected").SetAsBoolean(true);
        ds.FieldByName("Online").SetAsInteger(2);
        ds.Post();
        TDataSetModel m(&ds, {"Pin", "Kind", "Selected", "Volts", "Online"});
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const auto at = [&m](int c, int role) { return m.data(m.index(0, c), role); };
        QCOMPARE(at(0, Qt::DisplayRole).toString(), QString("****"));
        QCOMPARE(at(0, Qt::EditRole).toString(), QString("1234"));
        QCOMPARE(at(1, Qt::DisplayRole).toString(), QString("Shop"));
        QCOMPARE(at(1, Qt::EditRole).toString(), QString("S"));
        // A Boolean field is shown only as a check state. It is user-checkable but not editable as
        // text.
        QVERIFY(!at(2, Qt::DisplayRole).isValid()); // a check box, no text
        QCOMPARE(at(2, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(m.flags(m.index(0, 2)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(m.flags(m.index(0, 2)) & Qt::ItemIsEditable));
        // Volts was never assigned, so its null value displays as an empty string.
        QCOMPARE(at(3, Qt::DisplayRole).toString(), QString()); // null
        // EditRole keeps the integer type instead of turning it into text.
        QCOMPARE(at(4, Qt::EditRole), QVariant(2));             // typed for an editor
        QVERIFY(!at(1, Qt::CheckStateRole).isValid());

        // Writing a check state stores a Boolean; Unchecked becomes false.
        QVERIFY(m.setData(m.index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(ds.FieldByName("Selected").AsBoolean(), false);
        QVERIFY(m.setData(m.index(0, 3), 11.5, Qt::EditRole));
        QCOMPARE(at(3, Qt::DisplayRole).toString(), QString("11.5"));
    }

    void editableCells_data()
    {
        QTest::addColumn<bool>("editReadOnly");
        QTest::addColumn<bool>("gridReadOnly");
        QTest::addColumn<bool>("storedRow");
        QTest::addColumn<bool>("newRow");
        // With neither rule set, both the stored row and the new row are editable.
        QTest::newRow("plain") << false << false << true << true;
        // The grid's read-only list blocks both rows.
        QTest::newRow("declared read-only by the grid") << false << true << false << false;
        // An edit-read-only field can be changed only on the row being inserted.
        QTest::newRow("changeable only when new") << true << false << false << true;
    }
    void editableCells()
    {
        QFETCH(bool, editReadOnly);
        QFETCH(bool, gridReadOnly);
        Cards t;
        t.name->SetEditReadOnly(editReadOnly);
        // The name is given in lower case; the expected data requires that it still marks the Name
        // field read-only.
        if (gridReadOnly)
            t.model->SetReadOnlyFields({"name"});
        // Appends a pending row, which becomes model row 3 and is the only row counted as new.
        t.ds.Insert();
        const bool stored = t.model->flags(t.model->index(0, 1)) & Qt::ItemIsEditable;
        const bool fresh = t.model->flags(t.model->index(3, 1)) & Qt::ItemIsEditable;
        QTEST(stored, "storedRow");
        QTEST(fresh, "newRow");
        // An edit succeeds exactly when the flags report the cell editable. A refused edit leaves
        // the Name cell empty, as it was.
        QCOMPARE(t.edit(0, 1, "Bo"), stored);
        QCOMPARE(t.cell(0, 1), stored ? QString("Bo") : QString());
        // Closing in the middle of an insert still leaves the model with no rows.
        t.ds.Close();
        QCOMPARE(t.model->rowCount(), 0);
    }

    // An edit moves to the row, edits, assigns and posts, with the hooks in order.
    void editPostsThroughTheTable()
    {
        Cards t;
        ScriptedDialogs dialogs;
        QStringList hooks;
        t.ds.AfterEdit = [&](TMySimpleADODataset &) { hooks << "AfterEdit"; };
        t.ds.BeforePost = [&](TMySimpleADODataset &) { hooks << "BeforePost"; };
        t.ds.AfterPost = [&](TMySimpleADODataset &) { hooks << "AfterPost"; };
        t.ds.OnFieldChange = [&](TField &f) { hooks << "Change:" + f.FieldName(); };
        QSignalSpy moved(t.model.get(), &TDataSetModel::currentRowChanged);
        // Row 2 is record 3, so the edit first moves the cursor there, with one move signal. It
        // then edits, assigns and posts, firing the hooks in the listed order.
        QVERIFY(t.edit(2, 1, "Ann   "));
        QCOMPARE(hooks, QStringList({"AfterEdit", "Change:Name", "BeforePost", "AfterPost"}));
        QCOMPARE(t.ds.State(), TDataSetState::Browse);
        QCOMPARE(t.ds.RecNo(), 3);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(t.cell(2, 1), QString("Ann")); // the field's trimming applied
        // Assigning the value already stored starts no edit, so no hooks fire and the count stays
        // 4.
        QVERIFY(t.edit(2, 1, "Ann"));           // no change: no edit at all
        QCOMPARE(hooks.size(), 4);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // A refused edit: one error box, the change cancelled, the cell unchanged.
    void refusedEditShowsOneBox_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QString>("box");
        // "123456789" has 9 characters, one over CardNo's width of 8.
        QTest::newRow("too long") << 0 << "123456789"
                                  << ""
                                  << "Field [Card No.] holds at most 8 characters";
        QTest::newRow("required") << 0 << ""
                                  << ""
                                  << "Field [Card No.] must have a value";
        // Only the ctAlpha rule set in the test refuses "Bo1".
        QTest::newRow("illegal char") << 1 << "Bo1"
                                      << ""
                                      << "Field [Name] Illegal char included";
        // "33" repeats row 2's card, so the BeforePost hook below finds a match and throws.
        QTest::newRow("post refused with an error") << 0 << "33"
                                                    << "error"
                                                    << "This card No. already exist!";
        // This hook shows its own box through ShowErrorAbort. The test expects exactly one box, so
        // the model must not add a second.
        QTest::newRow("post refused by a hook that showed its own box")
            << 0 << "33"
            << "abort"
            << "This card No. already exist!";
    }
    void refusedEditShowsOneBox()
    {
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, hook);
        QFETCH(QString, box);
        Cards t;
        ScriptedDialogs dialogs;
        t.name->SetCharType(TFieldCharType::ctAlpha);
        // Captures the mode by reference. It returns early when UnderFindRecord reports no match,
        // so only a duplicate card triggers the error or abort.
        t.ds.BeforePost = [&hook](TMySimpleADODataset &ds) {
            const QString card = ds.FieldByName("CardNo").AsString();
            if (!ds.UnderFindRecord("CardNo", card, {}, {}))
                return;
            if (hook == "error")
                throw TextError("This card No. already exist!");
            if (hook == "abort")
                ShowErrorAbort("This card No. already exist!");
        };
        // Saved so the test can confirm that the refused value never reached the cell.
        const QString before = t.cell(1, column);
        QVERIFY(!t.edit(1, column, value));
        QCOMPARE(dialogs.texts(), QStringList{box});
        QCOMPARE(dialogs.messages.at(0).icon, MsgIcon::Error);
        QCOMPARE(t.cell(1, column), before);
        QCOMPARE(t.ds.State(), TDataSetState::Browse);
        // No case may leave a duplicate or half-posted card in the column.
        QCOMPARE(t.cardColumn(), QStringList({"11", "22", "33"}));
    }

    // The new row keeps its values pending until the view leaves it.
    void newRowIsPostedWhenLeft()
    {
        Cards t;
        ScriptedDialogs dialogs;
        t.ds.Insert();
        QCOMPARE(t.model->rowCount(), 4);
        // Filling a new row keeps the table in Insert state instead of posting.
        QVERIFY(t.edit(3, 1, "Eve"));
        QCOMPARE(t.ds.State(), TDataSetState::Insert);
        // The width check refuses the value before it is assigned, so the row stays new and keeps
        // "Eve".
        QVERIFY(!t.edit(3, 0, "123456789")); // refused value: the row stays new
        QCOMPARE(t.ds.State(), TDataSetState::Insert);
        QCOMPARE(t.cell(3, 1), QString("Eve"));
        // Leaving the row tries to post it. CardNo is still empty, so a second box follows the
        // width box and the row stays pending.
        QVERIFY(!t.model->SetCurrentRow(0)); // Card No. still missing
        QCOMPARE(dialogs.texts(), QStringList({"Field [Card No.] holds at most 8 characters",
                                               "Field [Card No.] must have a value"}));
        QCOMPARE(t.ds.State(), TDataSetState::Insert);
        QVERIFY(t.edit(3, 0, "44"));
        // Now that CardNo holds "44", moving away posts the row and returns the table to Browse.
        QVERIFY(t.model->SetCurrentRow(0));
        QCOMPARE(t.ds.State(), TDataSetState::Browse);
        QCOMPARE(t.cardColumn(), QStringList({"11", "22", "33", "44"}));
        QCOMPARE(t.cell(3, 1), QString("Eve"));
    }

    // An edit on another row first posts the new row being filled.
    void editElsewherePostsTheNewRow()
    {
        Cards t;
        t.ds.Insert();
        // The new row gets card 44 and stays pending.
        QVERIFY(t.edit(3, 0, "44"));
        // This edit on row 0 first posts the pending row, then edits row 0, so both changes end up
        // stored.
        QVERIFY(t.edit(0, 1, "Al"));
        QCOMPARE(t.ds.State(), TDataSetState::Browse);
        QCOMPARE(t.cardColumn(), QStringList({"11", "22", "33", "44"}));
        QCOMPARE(t.cell(0, 1), QString("Al"));
    }

    void tableGoneLeavesAnEmptyModel()
    {
        auto ds = std::make_unique<TMySimpleADODataset>();
        ds->AddField("A", TFieldType::Integer);
        ds->CreateDataSet();
        ds->Insert();
        ds->Post();
        TDataSetModel m(ds.get(), {"A"});
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
        QCOMPARE(m.rowCount(), 1);
        // Destroys the table while the model still refers to it. The model must then report no
        // rows and refuse edits.
        ds.reset();
        QCOMPARE(m.rowCount(), 0);
        QVERIFY(!m.setData(m.index(0, 0), 1));
    }
};

// Runs without a GUI application object, unlike the icon test, which needs a window icon.
QTEST_GUILESS_MAIN(TestDataSetModel)
#include "tst_datasetmodel.moc"
