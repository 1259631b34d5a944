/*
 * A test fixture for the card list editor: setUp builds a temporary program environment, scripted
 * dialogs, a fake door station and a link to it, then a work frame over that link. tearDown
 * destroys them in reverse order, so the frame goes before the link and the station it holds
 * pointers to. The accessors reach the editor, its dataset and its model through the frame on each
 * call and cache nothing. A test queues file names, answers or form scripts on m_dialogs, then
 * clicks an editor button by objectName and reads the rows, labels and recorded dialogs
 * afterwards.
 */
#pragma once
// The card list editor's test fixture: a workspace over a fake door station
// with scripted dialogs, and helpers that fill and read the editor's table.
#include "app/Settings.h"
#include "common/ScriptedDialogs.h"
#include "model/DeviceData.h"
#include "operations/FakeExecutor.h"
#include "ui/CardTestData.h"
#include "ui/FakeLink.h"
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

// Dialog texts that the tests compare with what the scripted dialogs recorded. kQuery is compared
// as the whole message list, so it must match exactly; the others are searched for with
// contains().
inline const QString kExists = QStringLiteral("This card No. already exist!");
inline const QString kMaxCards = QStringLiteral("The card count must be less than 1000!");
inline const QString kQuery = QStringLiteral("The access data changed,Do you want save?");
inline const QString kDownloadSucc = QStringLiteral("Download success!");
// Column indexes in the editor's model. typeNewRow writes into ColCardNo.
enum Col { ColCardNo = 0, ColUserCode = 1 };

struct AccessFileFixture {
    void setUp()
    {
        m_env = std::make_unique<UiEnvironment>();
        // This needs m_env to exist already, since the path comes from its temporary directory.
        // Setting it before the frame is built keeps per-user data locations derived from
        // XDG_DATA_HOME inside that directory.
        qputenv("XDG_DATA_HOME", m_env->path(QStringLiteral("data")).toUtf8());
        SetSafetyBackupEnabled(false);
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_device = std::make_unique<FakeExecutor>();
        m_link = std::make_unique<FakeLink>();
        // The link must point at the fake station before the frame is constructed with it.
        m_link->executor = m_device.get();
        m_frame = std::make_unique<TDefDeviceWorkFrame>(nullptr, m_link.get());
        m_frame->ApplyLanguage();
    }
    // The reverse of setUp: the frame holds a raw pointer to the link, and the link holds one to
    // the executor.
    void tearDown()
    {
        m_frame.reset();
        m_link.reset();
        m_device.reset();
        m_dialogs.reset();
        m_env.reset();
    }

    // Each accessor walks from the frame on every call, so it reflects the current page objects.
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

// Selects the access page first and then its file sub-page, so the editor is the visible page, as
// the pager's save question expects.
inline void AccessFileFixture::showEditor()
{
    m_frame->WorkPage()->setCurrentIndex(PageAccess);
    page()->AccessPager()->setCurrentIndex(TAccessPage::SubPageFile);
}

// Writes through the program's own card file writer into the temporary directory. The two fixed
// numbers fill SaveCardList's other two arguments.
inline QString AccessFileFixture::writeCardFile(const TCardList &list, const QString &name)
{
    const QString path = m_env->path(name);
    TDevice_KSV50::SaveCardList(list, QStringLiteral("00000001"), QStringLiteral("00000002"), path);
    return path;
}

// The queued name answers the Open dialog. Clearing messages and file requests afterwards leaves
// the test only the dialogs of its own actions.
inline void AccessFileFixture::openCards(const TCardList &list)
{
    m_dialogs->fileNames.enqueue(writeCardFile(list, QStringLiteral("opened.acd")));
    clickButton("Btn_OpenAccessFile");
    m_dialogs->messages.clear();
    m_dialogs->fileRequests.clear();
}

// Looks up both columns by field name for each record. A row being inserted but not yet posted is
// past RecordCount and is not listed.
inline QStringList AccessFileFixture::rows() const
{
    QStringList out;
    for (int r = 0; r < table()->RecordCount(); ++r)
        out << table()->ValueAt(r, table()->FieldByName("CardNo").Index()).toString() + "/" +
                   table()->ValueAt(r, table()->FieldByName("UserCode").Index()).toString();
    return out;
}

// What the grid's cell editor does on a new row: Add, then the typed text.
inline void AccessFileFixture::typeNewRow(const QString &text)
{
    // Add puts the dataset in Insert state with a new row after the last posted one. That row's
    // model index is therefore RecordCount, and setData on it stands in for typing into the grid.
    clickButton("Btn_AccessFileAdd");
    QCOMPARE(table()->State(), TDataSetState::Insert);
    model()->setData(model()->index(table()->RecordCount(), ColCardNo), text);
}
