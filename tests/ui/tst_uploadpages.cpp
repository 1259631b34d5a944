// An upload shows the door station on every page, and a device file saved
// from the pages brings every page back when it is opened.
#include "common/ScriptedDialogs.h"
#include "operations/FakeExecutor.h"
#include "ui/FakeLink.h"
#include "ui/UiFixture.h"
#include "ui/common/DeviceAction.h"
#include "ui/workspace/AdvParamPage.h"
#include "ui/workspace/DefDeviceWorkFrame.h"
#include "ui/workspace/InfoPage.h"
#include "ui/workspace/ParamControls.h"
#include "ui/workspace/ParamPage.h"
#include "ui/workspace/RoomTablePage.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {
// What the pages show, one text per control, the room table as
// "address|room|code|name" for the rows that hold anything.
QStringList screen(TDefDeviceWorkFrame &frame)
{
    // Each control adds "objectName=shown text". The advanced page's lists come from findChildren,
    // so their order follows the widget tree, and only their presence and equality are compared.
    QStringList shown;
    TParamPage *p = frame.ParamPage();
    for (TParamSpin *spin : {p->Edit_MonTime(), p->Edit_CameraSwitchTime(), p->Edit_WaitTime(),
                             p->Edit_TalkTime(), p->Edit_UnlockTime()})
        shown << spin->objectName() + u'=' + spin->ShownText();
    for (TOptionList *list :
         {p->CB_MonSpeak(), p->CB_MonUnlock(), p->CB_UnlockRelay(), p->CB_RingNum()})
        shown << list->objectName() + u'=' + list->ShownText();
    TAdvParamPage *a = frame.AdvParamPage();
    for (TOptionList *list : a->findChildren<TOptionList *>())
        shown << list->objectName() + u'=' + list->ShownText();
    shown << a->Edit_ToneVolume()->objectName() + u'=' + a->Edit_ToneVolume()->ShownText();
    shown << QStringLiteral("Edit_ProjectName=") + frame.InfoPage()->Edit_ProjectName()->text();
    shown << QStringLiteral("Edit_DeviceName=") + frame.InfoPage()->Edit_DeviceName()->text();
    const QAbstractItemModel *rooms = frame.RoomTablePage()->Grid_RoomTableView()->model();
    for (int r = 0; r < rooms->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rooms->columnCount(); ++c)
            cells << rooms->index(r, c).data().toString();
        // A room row counts only if some column after the address holds text, so empty rows are
        // left out.
        if (!cells.mid(1).join(QString()).isEmpty())
            shown << cells.join(u'|');
    }
    return shown;
}
} // namespace

class TestUploadPages : public QObject {
    Q_OBJECT
private slots:
    void uploadShowsEveryPageAndAFileKeepsIt();
};

void TestUploadPages::uploadShowsEveryPageAndAFileKeepsIt()
{
    UiEnvironment env;
    ScriptedDialogs dialogs;
    FakeExecutor device;
    SimState &s = device.State;
    // Simulated device values that the upload should bring onto the pages.
    s.monTime = 45, s.cameraSwitchTime = 12, s.waitTime = 25, s.talkTime = 120;
    s.unlockTime = 9, s.monSpeak = 1, s.monUnlock = 3, s.unlockRelay = 1, s.ringNum = 4;
    s.toneSelect = 12, s.toneVolume = 3, s.dateMode = 1, s.workingMode = 1, s.cardMemory = 1;
    s.projectName = "Harbour View";
    s.deviceName = "Block B";
    s.names[1] = "[101]Office";
    s.names[0] = "[3201]Top floor"; // flat 32
    // Each pair puts a call code at an address. Address 1 with "[101]Office" and code "501" is
    // expected as the row "01|101|501|Office".
    s.callTable = {{"501", 1}, {"532", 32}};
    FakeLink link;
    link.executor = &device;
    TDefDeviceWorkFrame frame(nullptr, &link);
    frame.NewDevice();

    // The upload reads from the fake device and must end with exactly one "Upload success!"
    // message.
    frame.Btn_UploadClick();
    QCOMPARE(dialogs.texts(), QStringList{QStringLiteral("Upload success!")});
    const QStringList uploaded = screen(frame);
    // Each expected entry must appear on the screen list. On failure, the missing entry and the
    // whole list are printed.
    for (const char *expected :
         {"Edit_MonTime=45", "Edit_CameraSwitchTime=12", "Edit_WaitTime=25", "Edit_TalkTime=120",
          "Edit_UnlockTime=9", "CB_MonSpeak=Enabled", "CB_MonUnlock=Enable and close in 5s",
          "CB_UnlockRelay=Normally Close", "CB_RingNum=Cycle Ring", "CB_ToneSelect=Tone 12",
          "CB_DateMode=M-D-Y", "CB_CardMemory=Store in ZQ-KTR", "Edit_ToneVolume=3",
          "Edit_ProjectName=Harbour View", "Edit_DeviceName=Block B", "01|101|501|Office",
          "32|3201|532|Top floor"})
        QVERIFY2(uploaded.contains(QString::fromUtf8(expected)),
                 qPrintable(QString::fromUtf8(expected) + u'\n' + uploaded.join(u'\n')));
    // Uploaded values count as unsaved changes.
    QVERIFY(frame.DataChanged());

    const QString file = env.path(QStringLiteral("station.ddx"));
    dialogs.fileNames.enqueue(file);
    // Save to the queued file, then NewDevice resets the pages so the screen no longer matches.
    // Loading the same file must give back the identical list, with nothing marked as changed.
    frame.SaveAs();
    frame.NewDevice();
    QVERIFY(screen(frame) != uploaded);
    dialogs.fileNames.enqueue(file);
    frame.LoadFromFile();
    QCOMPARE(screen(frame), uploaded);
    QVERIFY(!frame.DataChanged());
}

QTEST_MAIN(TestUploadPages)
#include "tst_uploadpages.moc"
