// Switching the language in the running program, for every shipped language
// and with each page shown: every control that carries a text of the string
// table shows that language's text for its key, option lists keep their
// selection, grid headers and status words follow, and dialogs opened
// afterwards open in the new language. The expected texts are read from the
// language files themselves, not through the program's string table.
#include "common/ScriptedDialogs.h"
#include "i18n/StringTable.h"
#include "model/ParamSettings.h"
#include "sim/SimulatorHost.h"
#include "ui/UiFixture.h"
#include "ui/cards/AccessCardInputForm.h"
#include "ui/cards/BatchCardInputForm.h"
#include "ui/cards/CardViewForm.h"
#include "ui/cards/MCardSettingForm.h"
#include "ui/shell/CommSettingForm.h"
#include "ui/shell/LinkStatus.h"
#include "ui/shell/MainForm.h"
#include "ui/shell/StatusPanel.h"
#include "ui/workspace/AccessFilePage.h"
#include "ui/workspace/AccessPage.h"
#include "ui/workspace/DebugPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/TracePage.h"
#include "ui/workspace/TraceTableModel.h"
#include "util/DataSet.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// Upper bound for every QTRY wait on the simulated link: linking, uploading, trace rows and status
// words.
constexpr int kLinkTimeoutMs = 8000;

// If the variable is unset, the path becomes "/lang" and no language is found.
QString langDir()
{
    return qEnvironmentVariable("KSV_SOURCE_DIR") + QStringLiteral("/lang");
}

// Lists files named Language.<abbr>, sorted by name; section takes the field after the first dot,
// so "Language.ENU" gives "ENU".
QStringList shippedAbbrs()
{
    QStringList out;
    for (const QString &f :
         QDir(langDir()).entryList({QStringLiteral("Language.*")}, QDir::Files, QDir::Name))
        out << f.section(u'.', 1);
    return out;
}

// key -> text of a language file, read here, independently of the program.
QHash<QString, QString> fileTexts(const QString &abbr)
{
    QFile f(QDir(langDir()).filePath(QStringLiteral("Language.") + abbr));
    QHash<QString, QString> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList lines = QString::fromUtf8(f.readAll().mid(3)).split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && !out.contains(line.left(eq)))
            out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out;
}

// Selects how shownText reads the text of a control.
enum class Kind {
    Text,   // label, button, check box, group box, status panel
    Tab,    // the caption of the tab that holds the named page
    Hint,   // tool tip
    Action, // menu entry
    Title,  // window title
};

// A control of a window and the key whose text it shows. Windows: "main"
// (the main window with its workspace) or a dialog's class name.
struct Row {
    // window only selects which rows go with which dialog. control is the object name looked up,
    // and it is empty for Title rows. key is looked up in the language file.
    const char *window;
    const char *control;
    const char *key;
    Kind kind = Kind::Text;
};

// The main window and the workspace: the controls whose key differs from
// their name, and those named like their key.
const QList<Row> &mainRows()
{
    static const QList<Row> rows = [] {
        QList<Row> r{
            {"main", "MM_File", "Label_MM_File", Kind::Action},
            {"main", "MM_Setting", "Label_MM_Setting", Kind::Action},
            {"main", "MM_Help", "Label_MM_Help", Kind::Action},
            {"main", "MM_File_New", "Label_MM_File_New", Kind::Action},
            {"main", "MM_File_Open", "Label_MM_File_Open", Kind::Action},
            {"main", "MM_File_Save", "Label_MM_File_Save", Kind::Action},
            {"main", "MM_File_SaveAs", "Label_MM_File_SaveAs", Kind::Action},
            {"main", "MM_File_PrintConfig", "Label_MM_File_PrintConfig", Kind::Action},
            {"main", "MM_File_Exit", "Label_MM_File_Exit", Kind::Action},
            {"main", "MM_Setting_Com", "Label_MM_Setting_Com", Kind::Action},
            {"main", "MM_Setting_Language", "Label_MM_Setting_Language", Kind::Action},
            {"main", "MM_Help_Content", "Label_MM_Help_Content", Kind::Action},
            {"main", "MM_Help_ViewLog", "Label_MM_Help_ViewLog", Kind::Action},
            {"main", "MM_Setting_Language_English", "Language_English", Kind::Action},
            {"main", "MM_Setting_Language_German", "Language_German", Kind::Action},
            {"main", "MM_Setting_Language_Czech", "Language_Czech", Kind::Action},
            {"main", "Page_Info", "Label_PageInfo", Kind::Tab},
            {"main", "Page_Param", "Label_PageParam", Kind::Tab},
            {"main", "Page_AdvParam", "Label_PageAdvParam", Kind::Tab},
            {"main", "Page_Access", "Label_PageAccess", Kind::Tab},
            {"main", "Page_Debug", "Label_PageDebug", Kind::Tab},
            {"main", "Page_Trace", "Label_PageTrace", Kind::Tab},
            {"main", "AccessPager_Device", "Label_AccessPager_Device", Kind::Tab},
            {"main", "AccessPager_File", "Label_AccessPager_File", Kind::Tab},
            {"main", "GB_DeviceInfo", "Label_GBDeviceInfo"},
            {"main", "GB_InstallInfo", "Label_GBInstallInfo"},
            {"main", "GB_DevParam", "Label_GBDevParam"},
            {"main", "Btn_Upload", "Btn_Upload"},
            {"main", "Btn_Upload", "Btn_UploadHint", Kind::Hint},
            {"main", "StatusBar_Panel0", "APP_Com"},
            {"main", "StatusBar_Panel1", "APP_Device"},
            {"main", "GB_CardList", "Label_GB_CardList"},
            {"main", "Chk_ScanFromDevice", "Label_Chk_ScanFromDevice"},
        };
        // Named like their key.
        for (const char *name : {"Label_PModel",
                                 "Label_PHardVersion",
                                 "Label_PSoftVersion",
                                 "Label_PSerialNo",
                                 "Label_PAccessControl",
                                 "Label_PAccessCardNumber",
                                 "Label_PWorkVoltage",
                                 "Label_PStandByVoltage",
                                 "Label_PProjectName",
                                 "Label_PBlockName",
                                 "Label_PDevLink",
                                 "Btn_ClearTags",
                                 "Btn_DownloadTags",
                                 "Label_PRestoreToDefault",
                                 "Label_PDownLoadParam",
                                 "Btn_ResetParams",
                                 "Btn_ParameterDownload",
                                 "Label_PUnlockCode1",
                                 "Label_PUnlockCode2",
                                 "Label_PInputMode",
                                 "Label_PRoomTableMode",
                                 "Label_PCallCount",
                                 "Label_PSuccCallCount",
                                 "Label_PUnlockCount",
                                 "Label_PAddress",
                                 "Label_PLanguage",
                                 "Label_FUnlockCode1",
                                 "Label_FUnlockCode2",
                                 "Label_FInputMode",
                                 "Label_FRoomTableMode",
                                 "Label_FCallCount",
                                 "Label_FSuccCallCount",
                                 "Label_FUnlockCount",
                                 "Label_FAddress",
                                 "Label_FLanguage",
                                 "Label_PAdvRestoreToDefault",
                                 "Label_PDownLoadAdvParam",
                                 "Btn_BackupAccess",
                                 "Btn_RestoreAccess",
                                 "Btn_AddAccess",
                                 "Btn_DeleteAccess",
                                 "Btn_ViewCard",
                                 "Btn_ClearCard",
                                 "Btn_SettingManangerCard",
                                 "Label_FBackupToFile",
                                 "Label_FRestoreFromFile",
                                 "Label_FAddCard",
                                 "Label_FDeleteCard",
                                 "Label_FViewCard",
                                 "Label_ClearCard",
                                 "Label_FSetMasterCard",
                                 "Label_FAccessOperationNote",
                                 "Label_PDebugUserCode",
                                 "Btn_OnlineCheck",
                                 "Btn_Diagnose",
                                 "Btn_PrintDebug",
                                 "Btn_ExportDebug",
                                 "Btn_StartTrace",
                                 "Btn_StopTrace",
                                 "Btn_ClearTrace",
                                 "Btn_PrintTrace",
                                 "Btn_ExportTrace"})
            r.append({"main", name, name});
        // The captions and descriptions of both parameter pages.
        for (const QList<TParamSetting> *settings : {&BasicParamSettings(), &AdvParamSettings()}) {
            for (const TParamSetting &s : *settings) {
                r.append({"main", s.Caption, s.Caption});
                r.append({"main", s.Note, s.Note});
            }
        }
        return r;
    }();
    return rows;
}

// Dialogs, created after the switch.
const QList<Row> kDialogRows{
    {"TCommSettingForm", "Label_ComPort", "Label_ComPort"},
    {"TCommSettingForm", "Label_BaudRate", "Label_BaudRate"},
    {"TCommSettingForm", "Btn_OK", "Btn_OK"},
    {"TCommSettingForm", "Btn_Cancel", "Btn_Cancel"},
    {"TCommSettingForm", "Btn_HowToFix", "Btn_HowToFix"},
    {"TCommSettingForm", "Btn_HowToFix", "Hint_HowToFix", Kind::Hint},
    {"TCommSettingForm", "", "Title_ComSetting", Kind::Title},
    {"TAccessCardInputForm", "Label_CardNo", "Label_CardNo"},
    {"TAccessCardInputForm", "Label_UserCode", "Label_UserCode"},
    {"TAccessCardInputForm", "", "Title_InputCard", Kind::Title},
    {"TBatchCardInputForm", "Label_CardNoStart", "Label_CardNoStart"},
    {"TBatchCardInputForm", "Label_CardCount", "Label_CardCount"},
    {"TBatchCardInputForm", "", "Title_BatchInputCard", Kind::Title},
    {"TMCardSettingForm", "Label_MCardAdd", "Label_MCardAdd"},
    {"TMCardSettingForm", "Label_MCardDelete", "Label_MCardDelete"},
    {"TMCardSettingForm", "Btn_Cancel", "Btn_Cancel"},
    {"TMCardSettingForm", "", "Title_MCardSetting", Kind::Title},
    {"TCardViewForm", "Label_MasterCard_Add", "Label_MasterCard_Add"},
    {"TCardViewForm", "Label_MasterCard_Delete", "Label_MasterCard_Delete"},
    {"TCardViewForm", "Label_TotalCardCount", "Label_TotalCardCount"},
    {"TCardViewForm", "Btn_Delete", "Btn_Delete"},
    {"TCardViewForm", "Btn_SelAll", "Btn_SelAll"},
    {"TCardViewForm", "Btn_UnSelAll", "Btn_UnSelAll"},
    {"TCardViewForm", "", "Title_CardView", Kind::Title},
};

// Placeholders such as "<no control>" never equal a language text, so a missing control fails with
// its name in the message. Title rows cast root to a widget.
QString shownText(QObject *root, const Row &row)
{
    if (row.kind == Kind::Title)
        return qobject_cast<QWidget *>(root)->windowTitle();
    if (row.kind == Kind::Action) {
        auto *a = root->findChild<QAction *>(QString::fromLatin1(row.control));
        // A menu's entry has no QAction of that name, so the QMenu's menuAction is used.
        if (!a) // a menu's own entry
            if (auto *m = root->findChild<QMenu *>(QString::fromLatin1(row.control)))
                a = m->menuAction();
        return a ? a->text() : QStringLiteral("<no action>");
    }
    auto *w = root->findChild<QWidget *>(QString::fromLatin1(row.control));
    if (!w)
        return QStringLiteral("<no control>");
    switch (row.kind) {
    case Kind::Hint:
        return w->toolTip();
    case Kind::Tab:
        // The caption comes from the nearest QTabWidget above the page, found by walking its
        // parents.
        for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(p))
                return tabs->tabText(tabs->indexOf(w));
        return QStringLiteral("<no tab>");
    default:
        break;
    }
    // The casts are tried in order: label, button, group box, status panel.
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *p = qobject_cast<TStatusPanel *>(w))
        return p->Text();
    return QStringLiteral("<no text>");
}

QStringList headers(QTableView *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Keys missing from the file give empty strings at their positions.
QStringList texts(const QHash<QString, QString> &file, const QStringList &keys)
{
    QStringList out;
    for (const QString &k : keys)
        out << file.value(k);
    return out;
}
} // namespace

class TestLanguageSwitch : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void switchWhilePageShown_data();
    void switchWhilePageShown();
    void dialogsOpenInTheNewLanguage_data();
    void dialogsOpenInTheNewLanguage();

private:
    void checkRows(QObject *root, const QList<Row> &rows, const QHash<QString, QString> &file);

    std::unique_ptr<UiEnvironment> m_env;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<SimulatorHost> m_host;
    std::unique_ptr<TMainForm> m_window;
};

// Copies the shipped language files into the environment's directory. It then links to the
// simulator over a pty, lets the new device be uploaded, runs an online check and a short trace,
// and adds two cards, so that grids hold rows whose words must change.
void TestLanguageSwitch::initTestCase()
{
    m_env = std::make_unique<UiEnvironment>();
    for (const QString &abbr : shippedAbbrs())
        QVERIFY(QFile::copy(QDir(langDir()).filePath(QStringLiteral("Language.") + abbr),
                            m_env->path(QStringLiteral("Language.") + abbr)));
    m_dialogs = std::make_unique<ScriptedDialogs>();
    m_dialogs->answers.enqueue(MsgResult::Yes); // read the new device
    m_host = std::make_unique<SimulatorHost>();
    QVERIFY(m_host->startPty());
    m_window = std::make_unique<TMainForm>();
    m_window->SetPortOverride(m_host->portName());
    m_window->show();
    m_window->FormActivate();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->DeviceLinked(), kLinkTimeoutMs);
    // The new device is read whole: the pages show an uploaded device.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->texts().contains(QStringLiteral("Upload success!")),
                             kLinkTimeoutMs);
    TDefDeviceWorkFrame *frame = m_window->DefDeviceWorkFrame();
    // Check results and trace rows.
    qobject_cast<TDebugPage *>(frame->Page(PageDebug))->Btn_OnlineCheckClick();
    QVERIFY(qobject_cast<TDebugPage *>(frame->Page(PageDebug))->Query_Debug()->RecordCount() > 0);
    TTracePage *trace = frame->TracePage();
    trace->Btn_StartTraceClick();
    QTRY_VERIFY_WITH_TIMEOUT(trace->Query_Trace()->rowCount() >= 3, kLinkTimeoutMs);
    QVERIFY(trace->Btn_StopTraceClick());
    // A card list in the editor.
    TMySimpleADODataset *cards = frame->AccessPage()->AccessPager_File()->Query_Access();
    // Each card goes in through Last, Insert and Post, so the editor ends with exactly two
    // records.
    for (const char *no : {"00001001", "00001002"}) {
        cards->Last();
        cards->Insert();
        cards->FieldByName(QStringLiteral("CardNo")).SetValue(QString::fromLatin1(no));
        cards->Post();
    }
    QCOMPARE(cards->RecordCount(), 2);
}

void TestLanguageSwitch::cleanupTestCase()
{
    m_window.reset();
    m_host.reset();
    m_dialogs.reset();
    m_env.reset();
}

// An empty expected text fails first and names the key, so a key missing from a file cannot pass
// by matching an empty control.
void TestLanguageSwitch::checkRows(QObject *root, const QList<Row> &rows,
                                   const QHash<QString, QString> &file)
{
    for (const Row &row : rows) {
        const QString expected = file.value(QString::fromLatin1(row.key));
        QVERIFY2(!expected.isEmpty(), row.key);
        const QString shown = shownText(root, row);
        QVERIFY2(
            shown == expected,
            qPrintable(QStringLiteral("%1 %2 (%3): \"%4\", not \"%5\"")
                           .arg(QString::fromLatin1(row.window), QString::fromLatin1(row.control),
                                QString::fromLatin1(row.key), shown, expected)));
    }
}

// For each page from 0 to PageTrace, every language is run with ENU moved last, giving rows like
// "ENU on page 0" and leaving each page's pass in English.
void TestLanguageSwitch::switchWhilePageShown_data()
{
    QTest::addColumn<QString>("abbr");
    QTest::addColumn<int>("page");
    const QStringList abbrs = shippedAbbrs();
    for (int page = 0; page <= PageTrace; ++page) {
        // Every language with every page; back to English at the end of each.
        QStringList order = abbrs;
        order.removeAll(QStringLiteral("ENU"));
        order.append(QStringLiteral("ENU"));
        for (const QString &abbr : order)
            QTest::addRow("%s on page %d", qPrintable(abbr), page) << abbr << page;
    }
}

void TestLanguageSwitch::switchWhilePageShown()
{
    QFETCH(QString, abbr);
    QFETCH(int, page);
    TDefDeviceWorkFrame *frame = m_window->DefDeviceWorkFrame();
    frame->WorkPage()->setCurrentIndex(page);
    // Option lists keep the entry they show: the last entry of each list.
    QList<QComboBox *> lists;
    // Option lists are found by each setting's Control name, in setting order. The later loop
    // walks the same order with i, so lists[i] stays paired with its setting.
    for (const QList<TParamSetting> *settings : {&BasicParamSettings(), &AdvParamSettings()})
        for (const TParamSetting &s : *settings)
            if (s.IsList())
                lists << frame->findChild<QComboBox *>(QString::fromLatin1(s.Control));
    QList<int> positions;
    for (QComboBox *list : lists) {
        // Choosing the last entry makes a reset to the first entry visible after the switch.
        list->setCurrentIndex(list->count() - 1);
        positions << list->currentIndex();
    }

    m_window->ChangeLanguage(abbr);
    const QHash<QString, QString> file = fileTexts(abbr);
    // The switch must not change the shown page.
    QCOMPARE(frame->WorkPage()->currentIndex(), page);
    // The status words follow at the link monitor's next look.
    const QString com = file.value(QStringLiteral("APP_Com"));
    // QTRY because the status panels change only when the link monitor next looks.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->LinkStatus()->Panel(0)->Text(), com, kLinkTimeoutMs);
    const QString device = file.value(QStringLiteral("APP_Device"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->LinkStatus()->Panel(1)->Text(), device, kLinkTimeoutMs);
    checkRows(m_window.get(), mainRows(), file);

    // Every entry of every option list, the shown one kept.
    int i = 0;
    for (const QList<TParamSetting> *settings : {&BasicParamSettings(), &AdvParamSettings()}) {
        for (const TParamSetting &s : *settings) {
            if (!s.IsList())
                continue;
            QComboBox *list = lists[i];
            QCOMPARE(list->currentIndex(), positions[i]);
            ++i;
            // Only the first OptionKeys.size() entries of each list are compared.
            for (int e = 0; e < s.OptionKeys.size(); ++e)
                QVERIFY2(list->itemText(e) == file.value(s.OptionKeys[e]),
                         qPrintable(s.OptionKeys[e] + u' ' + list->itemText(e)));
        }
    }

    // Grid headers.
    auto *debug = qobject_cast<TDebugPage *>(frame->Page(PageDebug));
    const QStringList debugHeaders =
        texts(file, {"Field_Query_DebugAddress", "Field_Query_DebugRoomNo", "Field_Query_DebugName",
                     "Field_Query_DebugOnline", "Field_Query_DebugWorkVoltage",
                     "Field_Query_DebugStandbyVoltage"});
    QCOMPARE(headers(debug->Grid_DebugView()), debugHeaders);
    QCOMPARE(headers(frame->TracePage()->GridTraceView()),
             texts(file, {"Field_Query_TraceNo", "Field_Query_TraceTraceTime",
                          "Field_Query_TraceTransSucc", "Field_Query_TraceSrcAddr",
                          "Field_Query_TraceDestAddr", "Field_Query_TraceTransCode",
                          "Field_Query_TraceTransData"}));
    QTableView *cardGrid = frame->AccessPage()->AccessPager_File()->findChild<QTableView *>(
        QStringLiteral("Grid_Access"));
    QStringList cardHeaders = headers(cardGrid);
    // Both sides are sorted, so the card grid's column order plays no part.
    cardHeaders.sort();
    QStringList cardKeys = texts(file, {"Field_Query_AccessUserCode", "Field_Query_AccessCardNo"});
    cardKeys.sort();
    QCOMPARE(cardHeaders, cardKeys);
    // The Online column's words of the check results.
    const QAbstractItemModel *results = debug->Grid_DebugView()->model();
    // Column 3 is the Online column; row 0 exists from the check run in initTestCase.
    const QString online = results->index(0, 3).data().toString();
    QVERIFY2(online == file.value(QStringLiteral("APP_Online")) ||
                 online == file.value(QStringLiteral("APP_Offline")),
             qPrintable(online));
    // The trace rows' status words.
    const QString status = frame->TracePage()->Query_Trace()->index(0, 2).data().toString();
    QVERIFY2(status == file.value(QStringLiteral("APP_Succ")) ||
                 status == file.value(QStringLiteral("APP_Test")) ||
                 status == file.value(QStringLiteral("APP_ReadError")),
             qPrintable(status));
}

void TestLanguageSwitch::dialogsOpenInTheNewLanguage_data()
{
    QTest::addColumn<QString>("abbr");
    for (const QString &abbr : shippedAbbrs())
        QTest::newRow(qPrintable(abbr)) << abbr;
}

// Each dialog is created after the switch and destroyed at the end of its loop step. Its rows are
// picked from kDialogRows by window name, and a dialog with no rows fails.
void TestLanguageSwitch::dialogsOpenInTheNewLanguage()
{
    QFETCH(QString, abbr);
    m_window->ChangeLanguage(abbr);
    const QHash<QString, QString> file = fileTexts(abbr);
    const QList<std::pair<const char *, std::function<std::unique_ptr<QWidget>()>>> dialogs{
        {"TCommSettingForm",
         [this] { return CreateForm<TCommSettingForm>(m_window.get(), TPortChoice{}); }},
        {"TAccessCardInputForm",
         [this] {
             return CreateForm<TAccessCardInputForm>(m_window.get(), m_window.get(), QString(),
                                                     QString());
         }},
        {"TBatchCardInputForm", [this] { return CreateForm<TBatchCardInputForm>(m_window.get()); }},
        {"TMCardSettingForm",
         [this] { return CreateForm<TMCardSettingForm>(m_window.get(), m_window.get()); }},
        {"TCardViewForm",
         [this] { return CreateForm<TCardViewForm>(m_window.get(), m_window.get()); }},
    };
    for (const auto &[name, create] : dialogs) {
        std::unique_ptr<QWidget> dialog = create();
        QList<Row> rows;
        for (const Row &r : kDialogRows)
            if (qstrcmp(r.window, name) == 0)
                rows << r;
        QVERIFY(!rows.isEmpty());
        checkRows(dialog.get(), rows, file);
        if (auto *view = qobject_cast<TCardViewForm *>(dialog.get()))
            QCOMPARE(headers(view->Grid_Access()),
                     texts(file, {"Field_Selected", "Field_CardNo", "Field_UserCode"}));
    }
    // Qt's own buttons of the message boxes too (Qt's Slovak lacks them).
    const bool qtHasThem = abbr != QLatin1String("ENU") && abbr != QLatin1String("SKY");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes") != QLatin1String("&Yes"),
             qtHasThem);
}

QTEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
