// The card list editor's commands against a fake door station: open, save and
// the save question, the appends, the batch fill and Download To Device.
#include "ui/AccessFileFixture.h"

// Inherits the fixture; init and cleanup give every test function and data row a fresh frame,
// station and dialogs.
class TestAccessFileCommands : public QObject, public AccessFileFixture {
    Q_OBJECT
private slots:
    void init() { setUp(); }
    void cleanup() { tearDown(); }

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
    void downloadReplacesTheDeviceCards_data();
    void downloadReplacesTheDeviceCards();
    void importCsv_data();
    void importCsv();
    void exportCsvKeepsOwners();
};

// Each row writes new.acd differently and states the rows, the one message and whether the file
// becomes current.
void TestAccessFileCommands::openReplacesTheRows_data()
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
void TestAccessFileCommands::openReplacesTheRows()
{
    QFETCH(QString, kind);
    QFETCH(int, rowsAfter);
    QFETCH(QString, message);
    QFETCH(bool, becomesCurrent);
    // Starts from a named list of 00000001/01 and 00000002/02, which refused files must leave in
    // place.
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
    // Only a good card file opens without a message; the "not XML" row's text is not checked.
    QCOMPARE(m_dialogs->messages.size(), 1 - int(kind == "cards"));
    if (!message.isEmpty())
        QVERIFY2(m_dialogs->texts().constFirst().contains(message),
                 qPrintable(m_dialogs->texts().constFirst()));
    // Opening never marks the list as changed, not even when rows were cut to 1000.
    QVERIFY(!editor()->AccessFileChange());
    if (becomesCurrent) {
        QCOMPARE(editor()->CurrAccessFile(), file);
    } else if (kind == "1001") {
        QVERIFY(editor()->CurrAccessFile().isEmpty());
        QCOMPARE(editor()->Label_CurrentAccessFile()->text(), file);
        m_dialogs->messages.clear();
        clickButton("Btn_SaveAccessFile"); // asks for a name (none given)
        // fileRequests was not cleared after the Open, so the count of 2 is the open plus the save
        // dialog.
        QCOMPARE(m_dialogs->fileRequests.size(), 2);
        QCOMPARE(m_dialogs->fileRequests.constLast().mode, FileRequest::Mode::Save);
    } else {
        // A refused file changes neither the rows nor the current file nor its label.
        QCOMPARE(editor()->CurrAccessFile(), before);
        QCOMPARE(editor()->Label_CurrentAccessFile()->text(), before);
        QCOMPARE(rows(), (QStringList{"00000001/01", "00000002/02"}));
    }
}

// named: opened from a file; saveAs: which button; dialogAnswered: whether a name is queued for a
// save dialog.
void TestAccessFileCommands::saveAndSaveAs_data()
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
void TestAccessFileCommands::saveAndSaveAs()
{
    QFETCH(bool, named);
    QFETCH(bool, saveAs);
    QFETCH(bool, dialogAnswered);
    QFETCH(bool, changedAfter);
    TCardList list = cards(2, 1);
    list.Objects(0).SetCardOwner(QStringLiteral("Anna Berg"));
    // The unnamed case imports the cards into the empty, unnamed list instead of opening them, so
    // no file becomes current.
    if (named)
        openCards(list);
    else
        QVERIFY(RunUserAction([&] {
            m_dialogs->fileNames.enqueue(writeCardFile(list));
            editor()->Btn_ImportfromFileClick();
        }));
    m_dialogs->messages.clear();
    m_dialogs->fileRequests.clear();
    // Return in the quick entry field adds 00000077 as a third row and marks the list changed.
    editor()->Edit_QuickCardNo()->setText(QStringLiteral("00000077"));
    QTest::keyClick(editor()->Edit_QuickCardNo(), Qt::Key_Return);
    QVERIFY(editor()->AccessFileChange());
    const QString target = m_env->path(QStringLiteral("saved.acd"));
    if (dialogAnswered)
        m_dialogs->fileNames.enqueue(target);
    clickButton(saveAs ? "Btn_SaveAsAccessFile" : "Btn_SaveAccessFile");

    // A save dialog appears only for an unnamed list or for Save As.
    QCOMPARE(m_dialogs->fileRequests.size(), int(!named || saveAs));
    QCOMPARE(editor()->AccessFileChange(), changedAfter);
    QVERIFY(m_dialogs->messages.isEmpty());
    QCOMPARE(QFile::exists(target), dialogAnswered);
    // No file was written, so there is nothing to load back.
    if (!dialogAnswered && (!named || saveAs))
        return; // nothing written
    // A plain Save of a named list writes over the file opened by openCards.
    const QString written = dialogAnswered ? target : editor()->CurrAccessFile();
    QCOMPARE(editor()->CurrAccessFile(), written);
    QString add, del;
    // Loading the written file back shows that the owner kept from the file survives and that the
    // new card is last.
    const TCardList saved = TDevice_KSV50::LoadCardList(written, add, del);
    QCOMPARE(saved.Count(), 3);
    QCOMPARE(saved.Objects(0).CardOwner(), QStringLiteral("Anna Berg"));
    QCOMPARE(saved.Objects(2).CardNo(), QStringLiteral("00000077"));
    QCOMPARE(add, QString());
}

// Each case runs once through the pager and once through the main window's question.
void TestAccessFileCommands::leavingTheEditorAsksToSave_data()
{
    QTest::addColumn<bool>("viaPager"); // else: the main window's question
    QTest::addColumn<QList<MsgResult>>("answers");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("changedAfter");
    using L = QList<MsgResult>;
    for (bool pager : {true, false}) {
        const char *who = pager ? "pager" : "window";
        // Cancel stops the switch and keeps the change; No goes on without saving.
        QTest::addRow("%s: cancel", who) << pager << L{MsgResult::Cancel} << true << false << true;
        QTest::addRow("%s: no", who) << pager << L{MsgResult::No} << true << true << true;
        QTest::addRow("%s: yes, named", who) << pager << L{MsgResult::Yes} << true << true << false;
        // Yes on an unnamed list opens a save dialog with no name queued, which counts as
        // cancelled, so the user stays put.
        QTest::addRow("%s: yes, save dialog cancelled", who)
            << pager << L{MsgResult::Yes} << false << false << true;
    }
}

// The question comes when the list changed; Cancel, or Yes followed by a
// cancelled save dialog, ends what the user was doing.
void TestAccessFileCommands::leavingTheEditorAsksToSave()
{
    QFETCH(bool, viaPager);
    QFETCH(QList<MsgResult>, answers);
    QFETCH(bool, named);
    QFETCH(bool, goesOn);
    QFETCH(bool, changedAfter);
    // The pager only asks while the file sub-page is current, so it is shown first.
    showEditor();
    if (named)
        openCards(cards(2, 1));
    editor()->Edit_QuickCardNo()->setText(QStringLiteral("00000077"));
    QTest::keyClick(editor()->Edit_QuickCardNo(), Qt::Key_Return);
    for (MsgResult a : answers)
        m_dialogs->answers.enqueue(a);
    bool wentOn = false;
    // A refused switch leaves the pager on the file sub-page, so the index shows whether it went
    // on.
    if (viaPager) {
        page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageDevice);
        wentOn = page()->AccessPager()->currentIndex() == TAccessPage::SubPageDevice;
    } else {
        // RunUserAction's result is taken as whether the window's action went on.
        wentOn = RunUserAction([this] { m_frame->QuerySaveAccessFile(); });
    }
    QCOMPARE(m_dialogs->texts(), QStringList{kQuery});
    QCOMPARE(wentOn, goesOn);
    QCOMPARE(editor()->AccessFileChange(), changedAfter);
    // No answer removes rows: 2 opened plus the typed one, or the typed one alone.
    QCOMPARE(rows().size(), named ? 3 : 1);

    // Without changes nothing is asked.
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageFile);
    // New may ask if the list is still changed; the queued No discards the rows. When nothing is
    // asked, the answer stays queued and is cleared below.
    m_dialogs->answers.enqueue(MsgResult::No);
    clickButton("Btn_NewAccessFile");
    QVERIFY(!editor()->AccessFileChange());
    m_dialogs->messages.clear();
    m_dialogs->answers.clear();
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageDevice);
    QCOMPARE(page()->AccessPager()->currentIndex(), int(TAccessPage::SubPageDevice));
    QVERIFY(m_dialogs->messages.isEmpty());
}

// held: rows from 00007000; the file has 10 cards from fileFirst plus a repeat of its last card.
void TestAccessFileCommands::appendFromFile_data()
{
    QTest::addColumn<int>("held");      // rows 00007000 ...
    QTest::addColumn<int>("fileFirst"); // the file: 10 cards from this number
    QTest::addColumn<int>("added");
    // Held 7000–7002 against file 6997–7006: three known, 7 added.
    QTest::newRow("3 of 10 known") << 3 << 6997 << 7;
    // 995 rows: ten new cards but only 5 fit under 1000 rows.
    QTest::newRow("995 rows, 10 new") << 995 << 9000 << 5;
    QTest::newRow("all known") << 10 << 7000 << 0;
}

// The rows added count as a change; an append that added nothing leaves the
// list unchanged. The current file stays.
void TestAccessFileCommands::appendFromFile()
{
    QFETCH(int, held);
    QFETCH(int, fileFirst);
    QFETCH(int, added);
    openCards(cards(held));
    const QString current = editor()->CurrAccessFile();
    TCardList file = cards(10, fileFirst);
    // The repeated card is counted once.
    file.Add(file.Objects(9)); // a number twice in the file counts once
    m_dialogs->fileNames.enqueue(writeCardFile(file, QStringLiteral("more.acd")));
    clickButton("Btn_ImportfromFile");
    QCOMPARE(m_dialogs->texts(),
             QStringList{QStringLiteral("Import completed, %1 cards added").arg(added)});
    QCOMPARE(rows().size(), held + added);
    QCOMPARE(editor()->Label_CardCount()->text(), QString::number(held + added));
    QCOMPARE(editor()->AccessFileChange(), added > 0);
    QCOMPARE(editor()->CurrAccessFile(), current);
    // Appending from a file sends nothing to the door station.
    QVERIFY(m_device->Sent.isEmpty());
}

// Each row sets link and access support and lists the messages, the command codes sent and the
// resulting row count.
void TestAccessFileCommands::appendFromDevice_data()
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
    // The editor holds cards 1 and 2 and the station holds 2 to 17: card 2 is known, so 15 are
    // added and 17 rows result.
    QTest::newRow("16 cards, 1 known")
        << true << true << QStringList{QStringLiteral("Import completed, 15 cards added")}
        << QList<int>{0xC0, 0xC0, 0xC1, 0xC1} << 17;
}

void TestAccessFileCommands::appendFromDevice()
{
    QFETCH(bool, linked);
    QFETCH(bool, access);
    QFETCH(QStringList, messages);
    QFETCH(QList<int>, sent);
    QFETCH(int, rowsAfter);
    openCards(cards(2, 1));
    // Slots are filled in order with cards 2 to 17 and their cycling user codes.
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
    // The progress bar is hidden again once the command ends, in every row.
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

// held: rows from 00000001; a master card 00004444 is also set.
void TestAccessFileCommands::batchFill_data()
{
    QTest::addColumn<int>("held"); // rows 00000001 ...
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("added");
    QTest::newRow("three cards") << 0 << "00000100" << 3 << "Import completed, 3 cards added" << 3;
    // 40 cards get user codes 01 to 32 and then 01 to 08.
    QTest::newRow("user codes wrap after 32")
        << 2 << "00000100" << 40 << "Import completed, 40 cards added" << 40;
    // 16777210 plus 9 more reaches 16777219, which the message names; nothing is added.
    QTest::newRow("runs past the last number")
        << 0 << "16777210" << 10 << "Card No. outside the normal range! (16777219)" << 0;
    QTest::newRow("meets a listed card")
        << 8 << "00000005" << 10 << "This card No. already exist! (00000005)" << 0;
    // The run 4440 to 4449 meets the master card 4444.
    QTest::newRow("meets a master card")
        << 0 << "00004440" << 10 << "The user card can't be same as master card! (00004444)" << 0;
    // 995 + 6 = 1001 rows; the dialog refuses, and nothing is added.
    QTest::newRow("over 1000: the dialog refuses")
        << 995 << "00005000" << 6 << "The card count can't exceed 1000" << 0;
}

void TestAccessFileCommands::batchFill()
{
    QFETCH(int, held);
    QFETCH(QString, start);
    QFETCH(int, count);
    QFETCH(QString, message);
    QFETCH(int, added);
    m_frame->Device().SetMCard_Add(QStringLiteral("00004444"));
    openCards(cards(held, 1));
    int seenRows = -1;
    // The queued script plays the batch form: it records how many rows the form was given, fills
    // it, presses OK and returns the form's result as the dialog result.
    m_dialogs->forms.enqueue([&](QObject &form) {
        auto *batch = qobject_cast<TBatchCardInputForm *>(&form);
        seenRows = batch->MastData()->RecordCount();
        batch->Edit_CardNo()->setText(start);
        batch->Edit_CardCount()->setValue(count);
        batch->Btn_OK()->click();
        return batch->result();
    });
    clickButton("Btn_BatchAddCard");
    // The form is handed the editor's current rows, so its checks see them.
    QCOMPARE(seenRows, held);
    QCOMPARE(m_dialogs->texts(), QStringList{message});
    QCOMPARE(rows().size(), held + added);
    QCOMPARE(editor()->Label_CardCount()->text(), QString::number(held + added));
    QCOMPARE(editor()->AccessFileChange(), added > 0);
    for (int i = 0; i < added; ++i)
        QCOMPARE(rows().at(held + i), cardNo(start.toInt() + i) + "/" + code(i % 32 + 1));
}

// kind picks the editor's list and link; sent lists the command codes in order.
void TestAccessFileCommands::downloadReplacesTheDeviceCards_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("sent");
    QTest::addColumn<QString>("message");
    // An empty table sends nothing yet reports success, and the station keeps its cards.
    QTest::newRow("empty table") << "empty" << QList<int>{} << kDownloadSucc;
    QTest::newRow("unlinked") << "unlinked" << QList<int>{} << "";
    QTest::newRow("16 rows: clear, 15 + 1")
        << "16" << QList<int>{0xC2, 0xC4, 0xC4} << kDownloadSucc;
    // A row that would be refused stops the download before anything is sent, so the station's
    // cards stay as they are.
    QTest::newRow("bad row refused before the clear")
        << "bad" << QList<int>{} << "(card 3: \"16777215\")";
    // With the safety backup on, the station's cards are read first and the clear follows.
    QTest::newRow("safety backup first")
        << "backup" << QList<int>{0x31, 0xC0, 0xC1, 0xC2, 0xC4, 0xC4} << kDownloadSucc;
    QTest::newRow("row being typed is posted")
        << "typing" << QList<int>{0xC2, 0xC4} << kDownloadSucc;
}

void TestAccessFileCommands::downloadReplacesTheDeviceCards()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, sent);
    QFETCH(QString, message);
    // The station starts with cards 300 to 304, so a replacement is visible in its slots.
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
    // For "empty" nothing is opened, so the table has no rows.
    if (kind != "empty")
        openCards(list);
    if (kind == "typing")
        typeNewRow(QStringLiteral("00000042"));
    m_link->linked = kind != "unlinked";
    SetSafetyBackupEnabled(kind == "backup");
    QStringList backupsAtClear;
    // Lists the backup folder at the moment the clear is executed, to prove the backup file exists
    // before any card is deleted.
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
    // The station ends up holding the editor's list, or its old cards where the download sent
    // nothing.
    for (const TCardList::Entry &e :
         kind == "empty" || kind == "bad" || kind == "unlinked" ? before : list)
        expected << e.CardNo;
    if (kind == "typing")
        expected << QStringLiteral("00000042");
    expected.sort();
    QCOMPARE(deviceCards(m_device->State), expected);
    // The progress bar's range for the 16-row download is checked as 5.
    if (kind == "16")
        QCOMPARE(m_frame->ProgressBar()->maximum(), 5);
    QVERIFY(m_frame->ProgressBar()->isHidden());
}

QTEST_MAIN(TestAccessFileCommands)
#include "tst_accessfilecommands.moc"

void TestAccessFileCommands::importCsv_data()
{
    // csv: the file's bytes; rowsAfter: the editor rows afterwards; message: text that the single
    // message must contain.
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("rowsAfter");
    QTest::addColumn<QString>("message");
    // Semicolons, the header naming the columns, a quoted owner containing a comma, and user code
    // 5 shown as 05.
    QTest::newRow("good") << QByteArray("CardNo;UserCode;Owner\r\n00000100;5;Rossi\r\n"
                                        "00000101;12;\"Novak, J.\"\r\n")
                          << QStringList{"00000100/05", "00000101/12"}
                          << "Import completed, 2 cards added";
    QTest::newRow("a bad line: nothing imported")
        << QByteArray("UserCode,CardNo\r\n01,00000100\r\n02,1234\r\n")
        << QStringList{"00000001/01", "00000002/02"} << "Line 3";
}

// The list from the CSV replaces the rows (after the save question), unnamed
// and changed; a file with one bad line changes nothing and names the line.
void TestAccessFileCommands::importCsv()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, rowsAfter);
    QFETCH(QString, message);
    // A named two-row list, which a refused import must leave current and unchanged.
    openCards(cards(2, 1));
    const QString before = editor()->CurrAccessFile();
    m_env->writeFile(QStringLiteral("in.csv"), csv);
    m_dialogs->fileNames.enqueue(m_env->path(QStringLiteral("in.csv")));
    clickButton("Btn_ImportCsv");
    QCOMPARE(rows(), rowsAfter);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY2(m_dialogs->texts().constFirst().contains(message),
             qPrintable(m_dialogs->texts().constFirst()));
    // Only the good file produces 00000100/05 as its first row.
    const bool imported = rowsAfter.size() == 2 && rowsAfter.constFirst() == "00000100/05";
    QCOMPARE(editor()->AccessFileChange(), imported);
    // An imported list is unnamed and changed; a refused one keeps the file that was current.
    QCOMPARE(editor()->CurrAccessFile().isEmpty(), imported);
    if (!imported)
        QCOMPARE(editor()->CurrAccessFile(), before);
}

// Owners come in with the CSV and go out again, through a card file too.
void TestAccessFileCommands::exportCsvKeepsOwners()
{
    // An owner with a comma (quoted) and one with non-ASCII letters.
    const QByteArray csv("UserCode,CardNo,Owner\r\n01,00000100,\"Rossi, Maria\"\r\n"
                         "02,00000101,Nováková\r\n");
    m_env->writeFile(QStringLiteral("in.csv"), csv);
    m_dialogs->fileNames.enqueue(m_env->path(QStringLiteral("in.csv")));
    clickButton("Btn_ImportCsv");
    m_dialogs->fileNames.enqueue(m_env->path(QStringLiteral("list.acd")));
    // The imported list is unnamed, so Save uses the queued name list.acd.
    clickButton("Btn_SaveAccessFile");
    m_dialogs->fileNames.enqueue(m_env->path(QStringLiteral("list.acd")));
    // Reopening the saved file makes the owners pass through a card file before the export.
    clickButton("Btn_OpenAccessFile");
    m_dialogs->fileNames.enqueue(m_env->path(QStringLiteral("out.csv")));
    clickButton("Btn_ExportCsv");
    QFile out(m_env->path(QStringLiteral("out.csv")));
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Read as UTF-8 so the non-ASCII owner can be compared.
    const QString text = QString::fromUtf8(out.readAll());
    QVERIFY2(text.contains(QStringLiteral("01,00000100,\"Rossi, Maria\"")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("02,00000101,Nováková")), qPrintable(text));
    // The list was just opened from a file and exported, so it is unchanged.
    QVERIFY(!editor()->AccessFileChange());
}
