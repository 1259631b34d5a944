// The card list editor (File Operation sub-page of the Access Control page):
// the table's row rules, the quick input, the file commands and the save
// question, the appends and the batch fill, scanning only while the sub-page
// is shown, and Download To Device against a fake door station.
#include "app/Settings.h"
#include "common/ScriptedDialogs.h"
#include "model/DeviceData.h"
#include "operations/FakeExecutor.h"
#include "ui/UiFixture.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/common/DataSetModel.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/AccessFilePage.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "util/DataSet.h"
#include "util/UserAction.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
struct FakeLink : IDeviceLink {
    ICmdExecutor *executor = nullptr;
    bool linked = true;
    bool DeviceLinked() const override { return linked; }
    ICmdExecutor *CmdExecutor() override { return executor; }
};

QString cardNo(int n)
{
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

QString code(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// n cards from `first` on, user codes cycling 01 ... 32.
TCardList cards(int n, int first = 7000)
{
    TCardList list;
    for (int i = 0; i < n; ++i)
        list.Add(TCardItem(cardNo(first + i), code(i % 32 + 1)));
    return list;
}

QStringList deviceCards(const SimState &state)
{
    QStringList out;
    for (const SimCardSlot &slot : state.cardSlots)
        if (slot.use == SimCardSlot::Used)
            out << cardNo(int(slot.card));
    out.sort();
    return out;
}

QList<int> codes(const QList<TSentCmd> &sent)
{
    QList<int> out;
    for (const TSentCmd &c : sent)
        out << c.Code;
    return out;
}

const QString kExists = QStringLiteral("This card No. already exist!");
const QString kMaxCards = QStringLiteral("The card count must be less than 1000!");
const QString kQuery = QStringLiteral("The access data changed,Do you want save?");
const QString kDownloadSucc = QStringLiteral("Download success!");
const QString kSource = QStringLiteral("x");
enum Col { ColCardNo = 0, ColUserCode = 1 };
} // namespace

class TestAccessFilePage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void controlsInVisualOrder();
    void cardNoCellKeepsItsLastEight_data();
    void cardNoCellKeepsItsLastEight();
    void postChecks_data();
    void postChecks();
    void rowButtonsAndGridKeys();
    void quickInput_data();
    void quickInput();
    void openReplacesTheRows_data();
    void openReplacesTheRows();
    void saveAndSaveAs_data();
    void saveAndSaveAs();
    void leavingTheEditorAsksToSave_data();
    void leavingTheEditorAsksToSave();
    void appendFromFile_data();
    void appendFromFile();
    void appendFromDevice_data();
    void appendFromDevice();
    void batchFill_data();
    void batchFill();
    void scanTakesCardsOnlyWhileShown();
    void scanSwitch_data();
    void scanSwitch();
    void downloadReplacesTheDeviceCards_data();
    void downloadReplacesTheDeviceCards();

private:
    TAccessPage *page() const { return m_frame->AccessPage(); }
    TAccessFilePage *editor() const { return page()->AccessPager_File(); }
    TMySimpleADODataset *table() const { return editor()->Query_Access(); }
    TDataSetModel *model() const { return editor()->Source_Access(); }
    void showEditor();
    QString writeCardFile(const TCardList &list, const QString &name = QStringLiteral("c.acd"));
    // Opens a file of these cards: a named list without changes.
    void openCards(const TCardList &list);
    // "card/code" of every row.
    QStringList rows() const;
    void typeNewRow(const QString &text);
    void clickButton(const char *name) { editor()->Button(name)->click(); }

    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakeExecutor> m_device;
    std::unique_ptr<FakeLink> m_link;
    std::unique_ptr<TDefDeviceWorkFrame> m_frame;
};

void TestAccessFilePage::init()
{
    m_env = std::make_unique<UiEnvironment>();
    qputenv("XDG_DATA_HOME", m_env->path(QStringLiteral("data")).toUtf8());
    SetSafetyBackupEnabled(false);
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_device = std::make_unique<FakeExecutor>();
    m_link = std::make_unique<FakeLink>();
    m_link->executor = m_device.get();
    m_frame = std::make_unique<TDefDeviceWorkFrame>(nullptr, m_link.get());
    m_frame->ApplyLanguage();
}

void TestAccessFilePage::cleanup()
{
    m_frame.reset();
    m_link.reset();
    m_device.reset();
    m_dialogs.reset();
    m_env.reset();
}

void TestAccessFilePage::showEditor()
{
    m_frame->WorkPage()->setCurrentIndex(PageAccess);
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageFile);
}

QString TestAccessFilePage::writeCardFile(const TCardList &list, const QString &name)
{
    const QString path = m_env->path(name);
    TDevice_KSV50::SaveCardList(list, QStringLiteral("00000001"), QStringLiteral("00000002"), path);
    return path;
}

void TestAccessFilePage::openCards(const TCardList &list)
{
    m_dialogs->fileNames.enqueue(writeCardFile(list, QStringLiteral("opened.acd")));
    clickButton("Btn_OpenAccessFile");
    m_dialogs->messages.clear();
    m_dialogs->fileRequests.clear();
}

QStringList TestAccessFilePage::rows() const
{
    QStringList out;
    for (int r = 0; r < table()->RecordCount(); ++r)
        out << table()->ValueAt(r, table()->FieldByName("CardNo").Index()).toString() + "/" +
                   table()->ValueAt(r, table()->FieldByName("UserCode").Index()).toString();
    return out;
}

// What the grid's cell editor does on a new row: Add, then the typed text.
void TestAccessFilePage::typeNewRow(const QString &text)
{
    clickButton("Btn_AccessFileAdd");
    QCOMPARE(table()->State(), TDataSetState::Insert);
    model()->setData(model()->index(table()->RecordCount(), ColCardNo), text);
}

void TestAccessFilePage::controlsInVisualOrder()
{
    TAccessFilePage *e = editor();
    QCOMPARE(page()->AccessPager()->widget(TAccessPage::SubPageFile), e);
    QCOMPARE(e->objectName(), QStringLiteral("AccessPager_File"));
    const QList<std::pair<const char *, QString>> buttons{
        {"Btn_NewAccessFile", "New"},
        {"Btn_OpenAccessFile", "Open"},
        {"Btn_SaveAccessFile", "Save"},
        {"Btn_SaveAsAccessFile", "Save As"},
        {"Btn_Importfromdevice", "Append From Device"},
        {"Btn_ImportfromFile", "Append From File"},
        {"Btn_BatchAddCard", "Batch Add..."},
        {"Btn_DownloadFile", "Download To Device"},
    };
    const QList<std::pair<const char *, QString>> rowButtons{
        {"Btn_AccessFileAdd", "Add"},
        {"Btn_AccessFileDelete", "Delete"},
        {"Btn_ClearFileCard", "Clear All"},
    };
    QList<QWidget *> expected;
    for (const auto &[name, text] : buttons) {
        QCOMPARE(e->Button(name)->text(), text);
        expected << e->Button(name);
    }
    expected << e->Grid_Access() << e->CB_QuickUserCode() << e->Edit_QuickCardNo();
    for (const auto &[name, text] : rowButtons) {
        QCOMPARE(e->Button(name)->text(), text);
        expected << e->Button(name);
    }
    expected << e->Chk_ScanFromDevice();
    QWidget *w = expected.constFirst();
    for (qsizetype i = 1; i < expected.size(); ++i) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !expected.contains(w))
            w = w->nextInFocusChain();
        QCOMPARE(w->objectName(), expected.at(i)->objectName());
    }
    QCOMPARE(e->Label_CurrentAccessFile()->text(), QStringLiteral("UnNamed"));
    QCOMPARE(e->Label_CardCount()->text(), QStringLiteral("0"));
    QCOMPARE(e->Chk_ScanFromDevice()->text(), QStringLiteral("Scan From Device"));
    QCOMPARE(e->findChild<QGroupBox *>("GB_CardList")->title(), QStringLiteral("Card List"));
    QCOMPARE(e->findChild<QLabel *>("Label_PCardNo")->buddy(), e->Edit_QuickCardNo());
    QCOMPARE(e->findChild<QLabel *>("Label_PUserCode")->buddy(), e->CB_QuickUserCode());
    QCOMPARE(e->CB_QuickUserCode()->count(), 33);
    QCOMPARE(e->CB_QuickUserCode()->currentText(), QStringLiteral("00"));
    QCOMPARE(model()->headerData(ColCardNo, Qt::Horizontal), QVariant("Card No."));
    QCOMPARE(model()->headerData(ColUserCode, Qt::Horizontal), QVariant("User Code"));
    QCOMPARE(e->ScanTimer()->interval(), 100);
    QVERIFY(!e->ScanTimer()->isActive());
}

void TestAccessFilePage::cardNoCellKeepsItsLastEight_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("message"); // of the post; empty: posted
    QTest::newRow("nine digits") << "123456789"
                                 << "23456789"
                                 << "Card No. outside the normal range!";
    QTest::newRow("eight digits") << "12345678"
                                  << "12345678"
                                  << "";
    QTest::newRow("twelve digits") << "000012345678"
                                   << "12345678"
                                   << "";
}

// The new row gets user code 00; posting it counts as a change.
void TestAccessFilePage::cardNoCellKeepsItsLastEight()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    QFETCH(QString, message);
    typeNewRow(typed);
    QCOMPARE(model()->index(0, ColCardNo).data().toString(), kept);
    QVERIFY(!editor()->AccessFileChange());
    QCOMPARE(RunUserAction([this] { table()->Post(); }), message.isEmpty());
    QCOMPARE(m_dialogs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(rows(), message.isEmpty() ? QStringList{kept + "/00"} : QStringList());
    QCOMPARE(editor()->Label_CardCount()->text(), QString::number(int(message.isEmpty())));
    QCOMPARE(editor()->AccessFileChange(), message.isEmpty());
}

void TestAccessFilePage::postChecks_data()
{
    QTest::addColumn<int>("row"); // -1: a new row
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message"); // empty: posted
    QTest::addColumn<QStringList>("after");
    const QStringList two{"00000001/01", "00000002/02"};
    QTest::newRow("edit code, number unchanged") << 0 << int(ColUserCode) << "05"
                                                 << "" << QStringList{"00000001/05", "00000002/02"};
    QTest::newRow("edit number to a free one") << 1 << int(ColCardNo) << "00000009"
                                               << "" << QStringList{"00000001/01", "00000009/02"};
    QTest::newRow("edit number to another row's")
        << 0 << int(ColCardNo) << "00000002" << kExists << two;
    QTest::newRow("new row with a known number")
        << -1 << int(ColCardNo) << "00000001" << kExists << two;
    QTest::newRow("new row too short") << -1 << int(ColCardNo) << "1234567"
                                       << "Card No. length must be 8!" << two;
    QTest::newRow("new row not digits") << -1 << int(ColCardNo) << "1234567a"
                                        << "Card No. must be composed of numbers!" << two;
    QTest::newRow("new row empty slot") << -1 << int(ColCardNo) << "16777215"
                                        << "Card No. outside the normal range!" << two;
    QTest::newRow("new row master card") << -1 << int(ColCardNo) << "00004444"
                                         << "The user card can't be same as master card!" << two;
    QTest::newRow("new row without number") << -1 << int(ColUserCode) << "03"
                                            << "Please input card No." << two;
}

// A refused new row stays pending with what was typed; a refused edit of a
// stored row leaves the row as it was.
void TestAccessFilePage::postChecks()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(QStringList, after);
    m_frame->Device().SetMCard_Add(QStringLiteral("00004444"));
    openCards(cards(2, 1));
    if (row < 0) {
        clickButton("Btn_AccessFileAdd");
        model()->setData(model()->index(2, column), value);
        RunUserAction([this] { table()->Post(); });
    } else {
        model()->setData(model()->index(row, column), value);
    }
    QCOMPARE(m_dialogs->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(rows(), after);
    QCOMPARE(editor()->AccessFileChange(), message.isEmpty());
    if (row < 0) {
        QCOMPARE(table()->State(), TDataSetState::Insert);
        QCOMPARE(model()->index(2, column).data().toString(), value);
    }
}

void TestAccessFilePage::rowButtonsAndGridKeys()
{
    openCards(cards(3, 1));
    QTableView *grid = editor()->Grid_Access();
    // Delete asks; No keeps the row.
    grid->setCurrentIndex(model()->index(1, ColCardNo));
    m_dialogs->answers.enqueue(MsgResult::No);
    clickButton("Btn_AccessFileDelete");
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Will delete this card,Whether to continue?")});
    QCOMPARE(rows().size(), 3);
    QVERIFY(!editor()->AccessFileChange());
    m_dialogs->answers.enqueue(MsgResult::Yes);
    clickButton("Btn_AccessFileDelete");
    QCOMPARE(rows(), (QStringList{"00000001/01", "00000003/03"}));
    QVERIFY(editor()->AccessFileChange());
    QCOMPARE(editor()->Label_CardCount()->text(), QStringLiteral("2"));

    // Insert adds a row, Escape drops it; Ctrl+Delete deletes without a question.
    m_dialogs->messages.clear();
    QTest::keyClick(grid, Qt::Key_Insert);
    QCOMPARE(table()->State(), TDataSetState::Insert);
    QCOMPARE(model()->rowCount(), 3);
    QTest::keyClick(grid, Qt::Key_Escape);
    QCOMPARE(table()->State(), TDataSetState::Browse);
    QCOMPARE(model()->rowCount(), 2);
    grid->setCurrentIndex(model()->index(0, ColCardNo));
    QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(rows(), QStringList{"00000003/03"});
    QVERIFY(m_dialogs->messages.isEmpty());

    // Clear All asks once, then every row goes.
    m_dialogs->answers.enqueue(MsgResult::Yes);
    clickButton("Btn_ClearFileCard");
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Will clear the list of all cards,Whether to continue?")});
    QVERIFY(rows().isEmpty());
    QCOMPARE(editor()->Label_CardCount()->text(), QStringLiteral("0"));
}

void TestAccessFilePage::quickInput_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("fieldAfter");
    const QStringList one{"00000001/01"};
    QTest::newRow("new card") << "00001234" << QStringList() << (one + QStringList{"00001234/07"})
                              << "";
    QTest::newRow("long text keeps its last eight")
        << " 9900001234 " << QStringList() << (one + QStringList{"00001234/07"}) << "";
    QTest::newRow("card already listed") << "00000001" << QStringList{kExists} << one << "00000001";
    QTest::newRow("bad number") << "12" << QStringList{"Card No. length must be 8!"} << one << "12";
    QTest::newRow("empty") << "  " << QStringList() << one << "  ";
}

void TestAccessFilePage::quickInput()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, after);
    QFETCH(QString, fieldAfter);
    openCards(cards(1, 1));
    editor()->CB_QuickUserCode()->setCurrentText(QStringLiteral("07"));
    QLineEdit *field = editor()->Edit_QuickCardNo();
    field->setText(typed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(rows(), after);
    QCOMPARE(field->text(), fieldAfter);
    QCOMPARE(editor()->AccessFileChange(), after.size() > 1);
}

void TestAccessFilePage::openReplacesTheRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("becomesCurrent");
    QTest::newRow("card file") << "cards" << 5 << "" << true;
    QTest::newRow("1001 cards") << "1001" << 1000 << kMaxCards << false;
    QTest::newRow("not a card file") << "other" << 2 << "Invalid file" << false;
    QTest::newRow("not XML") << "garbage" << 2 << "" << false;
}

// A refused file leaves the rows and the current file as they were; a file
// of 1001 cards keeps 1000 and names no current file, so Save asks.
void TestAccessFilePage::openReplacesTheRows()
{
    QFETCH(QString, kind);
    QFETCH(int, rowsAfter);
    QFETCH(QString, message);
    QFETCH(bool, becomesCurrent);
    openCards(cards(2, 1));
    const QString before = editor()->CurrAccessFile();
    QString file = m_env->path(QStringLiteral("new.acd"));
    if (kind == "cards")
        writeCardFile(cards(5, 50), QStringLiteral("new.acd"));
    else if (kind == "1001")
        writeCardFile(cards(1001, 50), QStringLiteral("new.acd"));
    else if (kind == "other")
        m_env->writeFile("new.acd", "<?xml version=\"1.0\"?><Other/>");
    else
        m_env->writeFile("new.acd", "not a card file <<<");
    m_dialogs->fileNames.enqueue(file);
    clickButton("Btn_OpenAccessFile");

    QCOMPARE(rows().size(), rowsAfter);
    QCOMPARE(editor()->Label_CardCount()->text(), QString::number(rowsAfter));
    QCOMPARE(m_dialogs->messages.size(), 1 - int(kind == "cards"));
    if (!message.isEmpty())
        QVERIFY2(m_dialogs->texts().constFirst().contains(message),
                 qPrintable(m_dialogs->texts().constFirst()));
    QVERIFY(!editor()->AccessFileChange());
    if (becomesCurrent) {
        QCOMPARE(editor()->CurrAccessFile(), file);
    } else if (kind == "1001") {
        QVERIFY(editor()->CurrAccessFile().isEmpty());
        QCOMPARE(editor()->Label_CurrentAccessFile()->text(), file);
        m_dialogs->messages.clear();
        clickButton("Btn_SaveAccessFile"); // asks for a name (none given)
        QCOMPARE(m_dialogs->fileRequests.size(), 2);
        QCOMPARE(m_dialogs->fileRequests.constLast().mode, FileRequest::Mode::Save);
    } else {
        QCOMPARE(editor()->CurrAccessFile(), before);
        QCOMPARE(editor()->Label_CurrentAccessFile()->text(), before);
        QCOMPARE(rows(), (QStringList{"00000001/01", "00000002/02"}));
    }
}

void TestAccessFilePage::saveAndSaveAs_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("saveAs");
    QTest::addColumn<bool>("dialogAnswered");
    QTest::addColumn<bool>("changedAfter");
    QTest::newRow("named: no question") << true << false << false << false;
    QTest::newRow("unnamed, name given") << false << false << true << false;
    QTest::newRow("unnamed, dialog cancelled: still changed") << false << false << false << true;
    QTest::newRow("save as, name given") << true << true << true << false;
    QTest::newRow("save as cancelled") << true << true << false << true;
}

// What is saved is the rows with their owners' names (kept from the file).
void TestAccessFilePage::saveAndSaveAs()
{
    QFETCH(bool, named);
    QFETCH(bool, saveAs);
    QFETCH(bool, dialogAnswered);
    QFETCH(bool, changedAfter);
    TCardList list = cards(2, 1);
    list.Objects(0).SetCardOwner(QStringLiteral("Anna Berg"));
    if (named)
        openCards(list);
    else
        QVERIFY(RunUserAction([&] {
            m_dialogs->fileNames.enqueue(writeCardFile(list));
            editor()->Btn_ImportfromFileClick();
        }));
    m_dialogs->messages.clear();
    m_dialogs->fileRequests.clear();
    editor()->Edit_QuickCardNo()->setText(QStringLiteral("00000077"));
    QTest::keyClick(editor()->Edit_QuickCardNo(), Qt::Key_Return);
    QVERIFY(editor()->AccessFileChange());
    const QString target = m_env->path(QStringLiteral("saved.acd"));
    if (dialogAnswered)
        m_dialogs->fileNames.enqueue(target);
    clickButton(saveAs ? "Btn_SaveAsAccessFile" : "Btn_SaveAccessFile");

    QCOMPARE(m_dialogs->fileRequests.size(), int(!named || saveAs));
    QCOMPARE(editor()->AccessFileChange(), changedAfter);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(QFile::exists(target), dialogAnswered);
    if (!dialogAnswered && (!named || saveAs))
        return; // nothing written
    const QString written = dialogAnswered ? target : editor()->CurrAccessFile();
    QCOMPARE(editor()->CurrAccessFile(), written);
    QString add, del;
    const TCardList saved = TDevice_KSV50::LoadCardList(written, add, del);
    QCOMPARE(saved.Count(), 3);
    QCOMPARE(saved.Objects(0).CardOwner(), QStringLiteral("Anna Berg"));
    QCOMPARE(saved.Objects(2).CardNo(), QStringLiteral("00000077"));
    QCOMPARE(add, QString());
}

void TestAccessFilePage::leavingTheEditorAsksToSave_data()
{
    QTest::addColumn<bool>("viaPager"); // else: the main window's question
    QTest::addColumn<QList<MsgResult>>("answers");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("changedAfter");
    using L = QList<MsgResult>;
    for (bool pager : {true, false}) {
        const char *who = pager ? "pager" : "window";
        QTest::addRow("%s: cancel", who) << pager << L{MsgResult::Cancel} << true << false << true;
        QTest::addRow("%s: no", who) << pager << L{MsgResult::No} << true << true << true;
        QTest::addRow("%s: yes, named", who) << pager << L{MsgResult::Yes} << true << true << false;
        QTest::addRow("%s: yes, save dialog cancelled", who)
            << pager << L{MsgResult::Yes} << false << false << true;
    }
}

// The question comes when the list changed; Cancel, or Yes followed by a
// cancelled save dialog, ends what the user was doing.
void TestAccessFilePage::leavingTheEditorAsksToSave()
{
    QFETCH(bool, viaPager);
    QFETCH(QList<MsgResult>, answers);
    QFETCH(bool, named);
    QFETCH(bool, goesOn);
    QFETCH(bool, changedAfter);
    showEditor();
    if (named)
        openCards(cards(2, 1));
    editor()->Edit_QuickCardNo()->setText(QStringLiteral("00000077"));
    QTest::keyClick(editor()->Edit_QuickCardNo(), Qt::Key_Return);
    for (MsgResult a : answers)
        m_dialogs->answers.enqueue(a);
    bool wentOn = false;
    if (viaPager) {
        page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageDevice);
        wentOn = page()->AccessPager()->currentIndex() == TAccessPage::SubPageDevice;
    } else {
        wentOn = RunUserAction([this] { m_frame->QuerySaveAccessFile(); });
    }
    QCOMPARE(m_dialogs->texts(), QStringList{kQuery});
    QCOMPARE(wentOn, goesOn);
    QCOMPARE(editor()->AccessFileChange(), changedAfter);
    QCOMPARE(rows().size(), named ? 3 : 1);

    // Without changes nothing is asked.
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageFile);
    m_dialogs->answers.enqueue(MsgResult::No);
    clickButton("Btn_NewAccessFile");
    QVERIFY(!editor()->AccessFileChange());
    m_dialogs->messages.clear();
    m_dialogs->answers.clear();
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageDevice);
    QCOMPARE(page()->AccessPager()->currentIndex(), int(TAccessPage::SubPageDevice));
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestAccessFilePage::appendFromFile_data()
{
    QTest::addColumn<int>("held");      // rows 00007000 ...
    QTest::addColumn<int>("fileFirst"); // the file: 10 cards from this number
    QTest::addColumn<int>("added");
    QTest::newRow("3 of 10 known") << 3 << 6997 << 7;
    QTest::newRow("995 rows, 10 new") << 995 << 9000 << 5;
    QTest::newRow("all known") << 10 << 7000 << 0;
}

// The rows added count as a change; an append that added nothing leaves the
// list unchanged. The current file stays.
void TestAccessFilePage::appendFromFile()
{
    QFETCH(int, held);
    QFETCH(int, fileFirst);
    QFETCH(int, added);
    openCards(cards(held));
    const QString current = editor()->CurrAccessFile();
    TCardList file = cards(10, fileFirst);
    file.Add(file.Objects(9)); // a number twice in the file counts once
    m_dialogs->fileNames.enqueue(writeCardFile(file, QStringLiteral("more.acd")));
    clickButton("Btn_ImportfromFile");
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Import completed, %1 cards added").arg(added)});
    QCOMPARE(rows().size(), held + added);
    QCOMPARE(editor()->Label_CardCount()->text(), QString::number(held + added));
    QCOMPARE(editor()->AccessFileChange(), added > 0);
    QCOMPARE(editor()->CurrAccessFile(), current);
    QVERIFY(m_device->Sent.isEmpty());
}

void TestAccessFilePage::appendFromDevice_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("access");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("unlinked") << false << true
                              << QStringList{QStringLiteral("The device not connected")}
                              << QList<int>{} << 2;
    QTest::newRow("no access control")
        << true << false << QStringList{QStringLiteral("This device not support access")}
        << QList<int>{0xC0} << 2;
    QTest::newRow("16 cards, 1 known")
        << true << true << QStringList{QStringLiteral("Import completed, 15 cards added")}
        << QList<int>{0xC0, 0xC0, 0xC1, 0xC1} << 17;
}

void TestAccessFilePage::appendFromDevice()
{
    QFETCH(bool, linked);
    QFETCH(bool, access);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, sent);
    QFETCH(int, rowsAfter);
    openCards(cards(2, 1));
    const TCardList onDevice = cards(16, 2);
    for (qsizetype i = 0; i < onDevice.Count(); ++i)
        m_device->State.cardSlots[i] =
            SimCardSlot{SimCardSlot::Used, onDevice.Objects(i).CardNo().toUInt(),
                        onDevice.Objects(i).UserCode().toInt()};
    m_link->linked = linked;
    m_device->State.accessSupport = access;
    clickButton("Btn_Importfromdevice");
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(codes(m_device->Sent), sent);
    QCOMPARE(rows().size(), rowsAfter);
    QCOMPARE(editor()->AccessFileChange(), rowsAfter > 2);
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

void TestAccessFilePage::batchFill_data()
{
    QTest::addColumn<int>("held"); // rows 00000001 ...
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("added");
    QTest::newRow("three cards") << 0 << "00000100" << 3 << "Import completed, 3 cards added" << 3;
    QTest::newRow("user codes wrap after 32")
        << 2 << "00000100" << 40 << "Import completed, 40 cards added" << 40;
    QTest::newRow("runs past the last number")
        << 0 << "16777210" << 10 << "Card No. outside the normal range! (16777219)" << 0;
    QTest::newRow("meets a listed card")
        << 8 << "00000005" << 10 << "This card No. already exist! (00000005)" << 0;
    QTest::newRow("meets a master card")
        << 0 << "00004440" << 10 << "The user card can't be same as master card! (00004444)" << 0;
    QTest::newRow("over 1000: the dialog refuses")
        << 995 << "00005000" << 6 << "The card count can't exceed 1000" << 0;
}

void TestAccessFilePage::batchFill()
{
    QFETCH(int, held);
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(QString, message);
    QFETCH(int, added);
    m_frame->Device().SetMCard_Add(QStringLiteral("00004444"));
    openCards(cards(held, 1));
    int seenRows = -1;
    m_dialogs->forms.enqueue([&](QObject &form) {
        auto *batch = qobject_cast<TBatchCardInputForm *>(&form);
        seenRows = batch->MastData()->RecordCount();
        batch->Edit_CardNo()->setText(start);
        batch->Edit_CardCount()->setValue(count);
        batch->Btn_OK()->click();
        return batch->result();
    });
    clickButton("Btn_BatchAddCard");
    QCOMPARE(seenRows, held);
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(rows().size(), held + added);
    QCOMPARE(editor()->Label_CardCount()->text(), QString::number(held + added));
    QCOMPARE(editor()->AccessFileChange(), added > 0);
    for (int i = 0; i < added; ++i)
        QCOMPARE(rows().at(held + i), cardNo(start.toInt() + i) + "/" + code(i % 32 + 1));
}

// A card held to the reader while another page is shown is dropped when the
// editor is shown again; one held afterwards is taken.
void TestAccessFilePage::scanTakesCardsOnlyWhileShown()
{
    showEditor();
    editor()->Chk_ScanFromDevice()->click();
    QVERIFY(editor()->ScanTimer()->isActive());
    QCOMPARE(codes(m_device->Sent), QList<int>{0xC9});

    m_frame->WorkPage()->setCurrentIndex(PageInfo);
    m_device->State.lastScanned = 1234;
    editor()->ScanTimerTimer();
    QCOMPARE(codes(m_device->Sent), QList<int>{0xC9}); // hidden: no poll
    m_frame->WorkPage()->setCurrentIndex(PageAccess);
    QCOMPARE(codes(m_device->Sent), (QList<int>{0xC9, 0xC9}));
    editor()->ScanTimerTimer();
    QVERIFY(rows().isEmpty());

    // The Device Operation sub-page does not take cards either.
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageDevice);
    m_device->State.lastScanned = 4321;
    editor()->ScanTimerTimer();
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageFile);
    editor()->ScanTimerTimer();
    QVERIFY(rows().isEmpty());

    m_device->State.lastScanned = 5678;
    editor()->CB_QuickUserCode()->setCurrentText(QStringLiteral("12"));
    editor()->ScanTimerTimer();
    QCOMPARE(rows(), QStringList{"00005678/12"});
    QCOMPARE(m_device->State.lastScanned, 16777215u);
    QVERIFY(editor()->ScanTimer()->isActive());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestAccessFilePage::scanSwitch_data()
{
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("resetFails");
    QTest::addColumn<bool>("scanning");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("linked") << true << false << true << QStringList();
    QTest::newRow("unlinked") << false << false << false << QStringList();
    QTest::newRow("reset fails") << true << true << false
                                 << QStringList{QStringLiteral("Communication error!")};
}

void TestAccessFilePage::scanSwitch()
{
    QFETCH(bool, linked);
    QFETCH(bool, resetFails);
    QFETCH(bool, scanning);
    QFETCH(QStringList, messages);
    showEditor();
    m_link->linked = linked;
    if (resetFails)
        m_device->FailCode[0xC9] = FakeExecutor::Outcome::TimeOut;
    editor()->Chk_ScanFromDevice()->click();
    QCOMPARE(editor()->Chk_ScanFromDevice()->isChecked(), scanning);
    QCOMPARE(editor()->ScanTimer()->isActive(), scanning);
    QCOMPARE(m_dialogs->texts(), messages);
    QCOMPARE(codes(m_device->Sent), linked ? QList<int>{0xC9} : QList<int>{});
    if (scanning) {
        editor()->Chk_ScanFromDevice()->click();
        QVERIFY(!editor()->ScanTimer()->isActive());
    }
}

void TestAccessFilePage::downloadReplacesTheDeviceCards_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty table") << "empty" << QList<int>{} << kDownloadSucc;
    QTest::newRow("unlinked") << "unlinked" << QList<int>{} << "";
    QTest::newRow("16 rows: clear, 15 + 1")
        << "16" << QList<int>{0xC2, 0xC4, 0xC4} << kDownloadSucc;
    QTest::newRow("bad row refused before the clear")
        << "bad" << QList<int>{} << "(card 3: \"16777215\")";
    QTest::newRow("safety backup first")
        << "backup" << QList<int>{0x31, 0xC0, 0xC1, 0xC2, 0xC4, 0xC4} << kDownloadSucc;
    QTest::newRow("row being typed is posted")
        << "typing" << QList<int>{0xC2, 0xC4} << kDownloadSucc;
}

void TestAccessFilePage::downloadReplacesTheDeviceCards()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, sent);
    QFETCH(QString, message);
    const TCardList before = cards(5, 300);
    for (qsizetype i = 0; i < before.Count(); ++i)
        m_device->State.cardSlots[i] =
            SimCardSlot{SimCardSlot::Used, before.Objects(i).CardNo().toUInt(), 1};
    TCardList list = cards(16);
    if (kind == "bad") {
        list = cards(2);
        list.Add(TCardItem(QStringLiteral("16777215"), QStringLiteral("01")));
    } else if (kind == "typing") {
        list = cards(1);
    }
    if (kind != "empty")
        openCards(list);
    if (kind == "typing")
        typeNewRow(QStringLiteral("00000042"));
    m_link->linked = kind != "unlinked";
    SetSafetyBackupEnabled(kind == "backup");
    QStringList backupsAtClear;
    m_device->AfterCommand = [&](const TSentCmd &c) {
        if (c.Code == 0xC2)
            backupsAtClear = QDir(SafetyBackupFolder()).entryList({"*.acd"}, QDir::Files);
    };
    clickButton("Btn_DownloadFile");

    QCOMPARE(codes(m_device->Sent), sent);
    QCOMPARE(m_dialogs->messages.size(), int(!message.isEmpty()));
    if (!message.isEmpty())
        QVERIFY2(m_dialogs->texts().constFirst().contains(message),
                 qPrintable(m_dialogs->texts().constFirst()));
    QCOMPARE(backupsAtClear.size(), int(kind == "backup"));
    QStringList expected;
    for (const TCardList::Entry &e :
         kind == "empty" || kind == "bad" || kind == "unlinked" ? before : list)
        expected << e.CardNo;
    if (kind == "typing")
        expected << QStringLiteral("00000042");
    expected.sort();
    QCOMPARE(deviceCards(m_device->State), expected);
    if (kind == "16")
        QCOMPARE(m_frame->ProgressBar()->maximum(), 5);
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

QTEST_MAIN(TestAccessFilePage)
#include "tst_accessfilepage.moc"
