/*
 * Tests the in-memory device record TDevice_KSV50 and the card list TCardList. FillAll moves every
 * field off its default and CheckDefaults lists the values a fresh record holds, so together they
 * show which fields Init resets and which it keeps. The list setters are checked to take items in
 * order, to replace what the record held, and to leave the caller's list empty. The card-list test
 * covers keyed access, index lookup, deletion and that copies stay independent.
 */
#include "model/CardList.h"
#include "model/DeviceData.h"

#include <QtTest>

namespace {

// Every field set away from its default value.
void FillAll(TDevice_KSV50 &d)
{
    d.SetMonTime(100);
    d.SetCamSwitchTime(101);
    d.SetProjectName("Project");
    d.SetDeviceName("Block");
    d.SetUnLockTime(9);
    d.SetWaitTime(102);
    d.SetTalkTime(103);
    d.SetMonSpeak(0);
    d.SetMonUnLock(3);
    d.SetSoftVersion("V2");
    d.SetModel("KSV50");
    d.SetSerial("SN1");
    d.SetHDVersion("H1");
    d.SetUnLockRelay(1);
    d.SetCardCount(77);
    d.SetHaveAccess(true);
    d.SetMCard_Del("00000011");
    d.SetMCard_Add("00000022");
    d.SetStandbyVoltage(13.5);
    d.SetWorkVoltage(12.25);
    d.SetRingNum(4);
    d.SetDSNTTalking(1);
    d.SetNameListDisplayMode(1);
    d.SetDoorplateMode(1);
    d.SetDisplayMode(1);
    d.SetDateMode(1);
    d.SetToneVoluem(15);
    d.SetDSIMTalking(1);
    d.SetWorkingMode(1);
    d.SetToneSelect(12);
    d.SetTimeMode(1);
    d.SetCardMemory(1);
    d.SetLanguage(7);
    d.SetRoomTableMode(1);
    d.SetSuccCallCount(5);
    d.SetUnlockcode2("1234");
    d.SetTotalCallCount(6);
    d.SetUnlockcode1("5678");
    d.SetMRAddr("07");
    d.SetUnLockCount(8);
    d.SetInputMode("11111111");
    d.SetDataChanged(true);
    QList<TNameListItem> names{{"Smith", 1, "101"}};
    d.SetNameList(names);
    QList<TCallTableItem> calls{{"12", "05"}};
    d.SetCallTableList(calls);
}

// These are the fields Init must reset, with their default values, for example MonTime 30, RingNum
// 1, ToneSelect 3 and MRAddr "00"; the two voltages default to -1. Model, CardCount, HaveAccess,
// MCard_Add, MCard_Del and DataChanged are left out because Init keeps them.
void CheckDefaults(const TDevice_KSV50 &d)
{
    QCOMPARE(d.MonTime(), 30);
    QCOMPARE(d.CamSwitchTime(), 40);
    QCOMPARE(d.ProjectName(), QString());
    QCOMPARE(d.DeviceName(), QString());
    QCOMPARE(d.UnLockTime(), 5);
    QCOMPARE(d.WaitTime(), 30);
    QCOMPARE(d.TalkTime(), 90);
    QCOMPARE(d.MonSpeak(), 1);
    QCOMPARE(d.MonUnLock(), 1);
    QCOMPARE(d.SoftVersion(), QString());
    QCOMPARE(d.Serial(), QString());
    QCOMPARE(d.HDVersion(), QString());
    QCOMPARE(d.DeviceFile(), QString());
    QVERIFY(d.NameList().isEmpty());
    QCOMPARE(d.UnLockRelay(), 0);
    QCOMPARE(d.StandbyVoltage(), -1.0);
    QCOMPARE(d.WorkVoltage(), -1.0);
    QCOMPARE(d.RingNum(), 1);
    QCOMPARE(d.DSNTTalking(), 0);
    QCOMPARE(d.NameListDisplayMode(), 0);
    QCOMPARE(d.DoorplateMode(), 0);
    QCOMPARE(d.DisplayMode(), 0);
    QCOMPARE(d.DateMode(), 0);
    QCOMPARE(d.ToneVoluem(), 8);
    QCOMPARE(d.DSIMTalking(), 0);
    QCOMPARE(d.WorkingMode(), 0);
    QCOMPARE(d.ToneSelect(), 3);
    QCOMPARE(d.TimeMode(), 0);
    QCOMPARE(d.CardMemory(), 0);
    QCOMPARE(d.Language(), 0);
    QCOMPARE(d.RoomTableMode(), 0);
    QCOMPARE(d.SuccCallCount(), 0);
    QCOMPARE(d.Unlockcode2(), QByteArray());
    QCOMPARE(d.TotalCallCount(), 0);
    QCOMPARE(d.Unlockcode1(), QByteArray());
    QCOMPARE(d.MRAddr(), QByteArray("00"));
    QCOMPARE(d.UnLockCount(), 0);
    QCOMPARE(d.InputMode(), QByteArray("22232222"));
    QVERIFY(d.CallTableList().isEmpty());
}

} // namespace

class TestDeviceData : public QObject {
    Q_OBJECT
private slots:
    // A fresh record also starts with the fields Init keeps at empty, zero or false, so they are
    // checked here separately from CheckDefaults.
    void freshRecordHasDefaults()
    {
        const TDevice_KSV50 d;
        CheckDefaults(d);
        QCOMPARE(d.Model(), QString());
        QCOMPARE(d.CardCount(), 0);
        QCOMPARE(d.HaveAccess(), false);
        QCOMPARE(d.MCard_Add(), QString());
        QCOMPARE(d.MCard_Del(), QString());
        QCOMPARE(d.DataChanged(), false);
    }

    void initResetsEditedDataAndKeepsDeviceSummary()
    {
        TDevice_KSV50 d;
        FillAll(d);
        // Saving into the temporary folder gives the record a DeviceFile, so running CheckDefaults
        // after Init shows that Init clears it.
        d.SaveToFile(QDir(m_dir.path()).filePath("named.ddx"));
        QVERIFY(!d.DeviceFile().isEmpty());

        d.Init();
        CheckDefaults(d);
        // These describe the device last seen on the bus.
        QCOMPARE(d.Model(), QString("KSV50"));
        QCOMPARE(d.CardCount(), 77);
        QCOMPARE(d.HaveAccess(), true);
        QCOMPARE(d.MCard_Add(), QString("00000022"));
        QCOMPARE(d.MCard_Del(), QString("00000011"));
        // DataChanged stays true through Init as well.
        QCOMPARE(d.DataChanged(), true);
    }

    void setNameListTakesItemsInOrder_data()
    {
        QTest::addColumn<QList<TNameListItem>>("incoming");
        QTest::newRow("empty") << QList<TNameListItem>{};
        QTest::newRow("one") << QList<TNameListItem>{{"Smith", 32, "101"}};
        QTest::newRow("several, same address twice")
            << QList<TNameListItem>{{"B", 2, "2"}, {"A", 1, "1"}, {"C", 2, "3"}};
    }
    void setNameListTakesItemsInOrder()
    {
        QFETCH(QList<TNameListItem>, incoming);
        TDevice_KSV50 d;
        QList<TNameListItem> old{{"Old", 5, "500"}, {"Older", 6, "600"}};
        d.SetNameList(old);
        // The setter empties the list it is given, so the caller no longer holds the items.
        QVERIFY(old.isEmpty());

        QList<TNameListItem> list = incoming;
        // The second call replaces Old and Older rather than appending to them, and keeps row
        // order and the repeated address 2.
        d.SetNameList(list);
        QCOMPARE(d.NameList(), incoming);
        QVERIFY(list.isEmpty());
        // The caller's list stays usable and independent of the record.
        list.append(TNameListItem("New", 7, "700"));
        QCOMPARE(d.NameList(), incoming);
    }

    void setCallTableListTakesItemsInOrder_data()
    {
        QTest::addColumn<QList<TCallTableItem>>("incoming");
        QTest::newRow("empty") << QList<TCallTableItem>{};
        QTest::newRow("several") << QList<TCallTableItem>{{"12", "05"}, {"1", "32"}, {"12", "06"}};
    }
    void setCallTableListTakesItemsInOrder()
    {
        QFETCH(QList<TCallTableItem>, incoming);
        TDevice_KSV50 d;
        QList<TCallTableItem> old{{"99", "01"}};
        d.SetCallTableList(old);
        QList<TCallTableItem> list = incoming;
        d.SetCallTableList(list);
        QCOMPARE(d.CallTableList(), incoming);
        // The call table follows the same rules as the name list: it is replaced, order is kept,
        // and the caller's list is emptied. A later append to the caller's list is not seen by the
        // record.
        QVERIFY(list.isEmpty());
        list.append(TCallTableItem("7", "07"));
        QCOMPARE(d.CallTableList(), incoming);
    }

    void cardListKeepsOrderAndKeys()
    {
        TCardList list;
        // An item added without a key is found under its first argument, as Strings(0) shows; the
        // two-argument Add gives the key explicitly.
        list.Add(TCardItem("00000003", "01"));
        list.Add("00000001", TCardItem("00000001", "32", "Owner"));
        list.Add(TCardItem("00000002", "00"));
        QCOMPARE(list.Count(), 3);
        QCOMPARE(list.Strings(0), QString("00000003"));
        QCOMPARE(list.Objects(1).UserCode(), QString("32"));
        QCOMPARE(list.Objects(1).CardOwner(), QString("Owner"));
        // IndexOf is 0-based and returns -1 for a key that is not present.
        QCOMPARE(list.IndexOf("00000002"), 2);
        QCOMPARE(list.IndexOf("00000009"), -1);

        // The copy is taken before Delete and still holds three items afterwards, so changing one
        // TCardList does not change its copy.
        TCardList copy = list;
        // Delete(0) shifts the remaining items down, which makes 00000001 the first string.
        list.Delete(0);
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Strings(0), QString("00000001"));
        QCOMPARE(copy.Count(), 3);
        list.Clear();
        QVERIFY(list.IsEmpty());
    }

private:
    // One temporary folder serves the whole test object; QTemporaryDir removes it when the object
    // is destroyed.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestDeviceData)
#include "tst_devicedata.moc"
