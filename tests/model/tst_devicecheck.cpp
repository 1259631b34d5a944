/*
 * Tests that CheckDeviceParts and CheckAdvTexts refuse out-of-range device records with a
 * TextError whose text names the field and value, and pass valid ones. Each case starts from
 * validDevice, changes one field, and runs the check through refusal, which turns the thrown
 * TextError into its text so a passing check reads as an empty string. Numeric cases reach their
 * setter by name through IntSetters. Text cases set one of the two tags or append a second, faulty
 * entry after the valid one in a list. The text cases switch the current code page, and cleanup
 * restores the default after every test function.
 */
#include "model/DeviceCheck.h"
#include "util/CodePage.h"
#include "util/Errors.h"

#include <QtTest>

#include <functional>
#include <map>

namespace {

// The refusal of a check, or an empty text when it passes.
QString refusal(const std::function<void()> &check)
{
    // Only TextError is caught here; any other exception leaves this helper, and QtTest reports it
    // as a failure of the running test.
    try {
        check();
    } catch (const TextError &e) {
        return e.text();
    }
    return {};
}

// Maps the field names used in the numbers rows to the setter they exercise, so one test body can
// change any integer field. A name starting with F marks a field of the second device part, which
// numbers() relies on when it picks the parts to check. at() throws std::out_of_range for a name
// missing from this table.
const std::map<QString, void (TDevice_KSV50::*)(int)> IntSetters = {
    {"MonTime", &TDevice_KSV50::SetMonTime},
    {"CamSwitchTime", &TDevice_KSV50::SetCamSwitchTime},
    {"UnLockTime", &TDevice_KSV50::SetUnLockTime},
    {"WaitTime", &TDevice_KSV50::SetWaitTime},
    {"TalkTime", &TDevice_KSV50::SetTalkTime},
    {"MonSpeak", &TDevice_KSV50::SetMonSpeak},
    {"MonUnLock", &TDevice_KSV50::SetMonUnLock},
    {"UnLockRelay", &TDevice_KSV50::SetUnLockRelay},
    {"RingNum", &TDevice_KSV50::SetRingNum},
    {"FCardMemory", &TDevice_KSV50::SetCardMemory},
    {"FToneSelect", &TDevice_KSV50::SetToneSelect},
    {"FToneVoluem", &TDevice_KSV50::SetToneVoluem},
    {"FDateMode", &TDevice_KSV50::SetDateMode},
    {"FDisplayMode", &TDevice_KSV50::SetDisplayMode},
};

// A record that passes every check of a device file: the defaults, one name
// and one call-table entry.
TDevice_KSV50 validDevice()
{
    TDevice_KSV50 device;
    QList<TNameListItem> names{TNameListItem("Ann", 3, "303")};
    device.SetNameList(names);
    QList<TCallTableItem> calls{TCallTableItem("12", "05")};
    device.SetCallTableList(calls);
    return device;
}

} // namespace

class TestDeviceCheck : public QObject {
    Q_OBJECT
private slots:
    // texts() switches the current code page with SetCurrentCodePage, so restoring it after each
    // test function keeps the next test, including any that encodes user codes, on the default.
    void cleanup() { SetCurrentCodePage(DefaultCodePage); }

    // A default TDeviceParts selection must find nothing to refuse in validDevice; the other tests
    // rely on this, so each refusal they see comes from the single field they change.
    void defaultsPass()
    {
        const TDevice_KSV50 device = validDevice();
        QCOMPARE(refusal([&] { CheckDeviceParts(device, TDeviceParts{}); }), QString());
    }

    // Spin ranges and list sizes of the parameter pages.
    void numbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("accepted");
        // Where both are shown, rows pair an accepted edge with the value just past it: RingNum 4
        // passes and 5 fails, FToneSelect 12 passes and 13 fails, MonUnLock 3 passes and 4 fails.
        // MonTime accepts both 6 and 600, so both ends of its range are inclusive.
        QTest::newRow("monitor 6") << "MonTime" << 6 << true;
        QTest::newRow("monitor 600") << "MonTime" << 600 << true;
        QTest::newRow("monitor 0") << "MonTime" << 0 << false;
        QTest::newRow("monitor 9999") << "MonTime" << 9999 << false;
        QTest::newRow("camera 601") << "CamSwitchTime" << 601 << false;
        QTest::newRow("wait 9") << "WaitTime" << 9 << false;
        QTest::newRow("talk 601") << "TalkTime" << 601 << false;
        QTest::newRow("unlock 0") << "UnLockTime" << 0 << false;
        QTest::newRow("unlock 99") << "UnLockTime" << 99 << true;
        QTest::newRow("mon speak 7") << "MonSpeak" << 7 << false;
        QTest::newRow("mon speak -46") << "MonSpeak" << -46 << false;
        QTest::newRow("mon unlock 3") << "MonUnLock" << 3 << true;
        QTest::newRow("mon unlock 4") << "MonUnLock" << 4 << false;
        QTest::newRow("relay 2") << "UnLockRelay" << 2 << false;
        QTest::newRow("ring 0") << "RingNum" << 0 << false;
        QTest::newRow("ring 4") << "RingNum" << 4 << true;
        QTest::newRow("ring 5") << "RingNum" << 5 << false;
        QTest::newRow("card memory 2") << "FCardMemory" << 2 << false;
        QTest::newRow("tone 0") << "FToneSelect" << 0 << false;
        QTest::newRow("tone 12") << "FToneSelect" << 12 << true;
        QTest::newRow("tone 13") << "FToneSelect" << 13 << false;
        QTest::newRow("volume 0") << "FToneVoluem" << 0 << false;
        QTest::newRow("volume 15") << "FToneVoluem" << 15 << true;
        QTest::newRow("date mode 2") << "FDateMode" << 2 << false;
        QTest::newRow("display mode -1") << "FDisplayMode" << -1 << false;
    }
    void numbers()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(bool, accepted);
        // Changes only the named field on an otherwise valid record by calling through the member
        // pointer; for example, field MonTime with value 0 runs device.SetMonTime(0).
        TDevice_KSV50 device = validDevice();
        (device.*IntSetters.at(field))(value);
        const QString text = refusal([&] { CheckDeviceParts(device, TDeviceParts{}); });
        if (accepted) {
            QCOMPARE(text, QString());
            return;
        }
        // A refusal must begin with the field and the value; for example, MonTime 0 gives a text
        // starting "MonTime 0: must be from ". The range that follows is left unchecked.
        QVERIFY2(text.startsWith(QStringLiteral("%1 %2: must be from ").arg(field).arg(value)),
                 qPrintable(text));
        // Only the part that carries the field refuses it.
        const bool basic = !field.startsWith('F');
        // Sets the first two flags from the field's part: MonTime gives {false, true, true, true}
        // and FToneSelect gives {true, false, true, true}. The check must then pass, so each field
        // is judged only within the part these flags assign it to.
        TDeviceParts other{!basic, basic, true, true};
        QCOMPARE(refusal([&] { CheckDeviceParts(device, other); }), QString());
    }

    // Texts: the sizes of the tag edits and room table columns, the code page,
    // and what the device's layouts cannot hold.
    void texts_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("cp");
        QTest::addColumn<QString>("refused"); // part of the message; empty: accepted
        // c20 is exactly the 20-character limit; appending y reaches 21, the first refused length.
        const QString c20(20, 'x');
        QTest::newRow("tag of 20") << "DeviceName" << c20 << 1252 << "";
        QTest::newRow("tag of 21") << "DeviceName" << c20 + "y" << 1252 << "at most 20 characters";
        // For a 10000-character tag, the message must contain the length in parentheses.
        QTest::newRow("tag of 10000")
            << "DeviceName" << QString(10000, 'z') << 1252 << "(10000 characters)";
        QTest::newRow("tag with a tab") << "DevProjectName"
                                        << "a\tb" << 1252 << "U+0009";
        // The same two characters fail under code page 1252, which must name 王 with its code
        // point, and pass under 936. The euro sign and curly quote rows show that characters
        // outside Latin-1 pass when the selected code page holds them.
        QTest::newRow("chinese tag in 1252")
            << "DevProjectName" << u"王府"_qs << 1252 << "\"王\" (U+738B)";
        QTest::newRow("chinese tag in 936") << "DevProjectName" << u"王府"_qs << 936 << "";
        QTest::newRow("euro sign in 1251") << "DeviceName" << u"€ Haus"_qs << 1251 << "";
        QTest::newRow("curly quote in 1250") << "DeviceName" << u"Tom’s"_qs << 1250 << "";
        QTest::newRow("owner of 21") << "OwnerName" << QString(21, 'o') << 1252 << "at most 20";
        QTest::newRow("room of 11") << "RoomNo" << QString(11, '1') << 1252 << "at most 10";
        QTest::newRow("room with ]") << "RoomNo"
                                     << "1]2" << 1252 << "must not contain";
        QTest::newRow("user code of 15")
            << "UserCode"
            << "123456789012345" << 1252 << "\"123456789012345\": at most 8";
        QTest::newRow("empty user code") << "UserCode"
                                         << "" << 1252 << "must not be empty";
        QTest::newRow("user code with space") << "UserCode"
                                              << " 12" << 1252 << "no spaces";
        // Five CJK characters take 10 bytes in code page 936, past the 8-byte limit. The user-code
        // limit is therefore counted in bytes of the current code page, not in characters.
        QTest::newRow("user code of 10 bytes")
            << "UserCode" << u"中文中文中"_qs << 936 << "at most 8 bytes in code page 936";
        QTest::newRow("user code 8") << "UserCode"
                                     << "12345678" << 1252 << "";
        // Call addresses accept 32 but refuse 33, the single digit 1 and 00 as not a flat.
        // Name-list addresses accept 32 but refuse 0 and 40, and their message names the field
        // RoomAddr.
        QTest::newRow("call address 32") << "CallAddr"
                                         << "32" << 1252 << "";
        QTest::newRow("call address 33") << "CallAddr"
                                         << "33" << 1252 << "\"33\": must be a flat";
        QTest::newRow("call address 1") << "CallAddr"
                                        << "1" << 1252 << "\"1\": must be a flat";
        QTest::newRow("call address 00") << "CallAddr"
                                         << "00" << 1252 << "must be a flat";
        QTest::newRow("name address 32") << "NameAddr"
                                         << "32" << 1252 << "";
        QTest::newRow("name address 0") << "NameAddr"
                                        << "0" << 1252 << "RoomAddr 0: must be";
        QTest::newRow("name address 40") << "NameAddr"
                                         << "40" << 1252 << "RoomAddr 40: must be";
    }
    void texts()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, cp);
        QFETCH(QString, refused);
        // The code page must be set before the record is built, because the UserCode rows are
        // encoded with EncodeCodePage under it.
        QVERIFY(SetCurrentCodePage(cp));
        TDevice_KSV50 device = validDevice();
        // These are copies of the valid lists, so the faulty entry is appended after the valid
        // first one.
        QList<TNameListItem> names = device.NameList();
        QList<TCallTableItem> calls = device.CallTableList();
        // place is the prefix the refusal must start with. It is the field itself for the two
        // tags; otherwise it is the list name and the position of the faulty entry, which is 2
        // because validDevice already holds one entry.
        QString place = field;
        if (field == "DeviceName")
            device.SetDeviceName(value);
        else if (field == "DevProjectName")
            device.SetProjectName(value);
        else if (field == "OwnerName" || field == "RoomNo" || field == "NameAddr")
            place = "NameList 2";
        else
            place = "CallTableItem 2";
        // The second entry of a list is the one that breaks the rule.
        if (field == "OwnerName")
            names.append(TNameListItem(value, 5, "1"));
        else if (field == "RoomNo")
            names.append(TNameListItem("Bo", 5, value));
        else if (field == "NameAddr")
            names.append(TNameListItem("Bo", value.toInt(), "1"));
        else if (field == "UserCode")
            calls.append(TCallTableItem(EncodeCodePage(value), "06"));
        else if (field == "CallAddr")
            calls.append(TCallTableItem("7", value.toLatin1()));
        // The setters empty the lists they are given, so names and calls are not read again after
        // this point.
        device.SetNameList(names);
        device.SetCallTableList(calls);

        const QString text = refusal([&] { CheckDeviceParts(device, TDeviceParts{}); });
        if (refused.isEmpty()) {
            QCOMPARE(text, QString());
            return;
        }
        // Both the position prefix and the reason fragment must appear; for example, the RoomNo
        // "1]2" row needs a text starting "NameList 2" that contains "must not contain".
        QVERIFY2(text.startsWith(place) && text.contains(refused), qPrintable(text));
    }

    void advancedTextsFromTheDevice_data()
    {
        QTest::addColumn<QByteArray>("unlock1");
        QTest::addColumn<QByteArray>("inputMode");
        QTest::addColumn<int>("roomTableMode");
        QTest::addColumn<QString>("refused");
        QTest::newRow("as read") << QByteArray("1234") << QByteArray("22232222") << 1 << "";
        QTest::newRow("short code")
            << QByteArray("12") << QByteArray("22232222") << 0 << "Unlockcode1 \"12\": must be 4";
        QTest::newRow("long input mode")
            << QByteArray("1234") << QByteArray("222322221") << 0 << "InputMode";
        QTest::newRow("room table mode 2")
            << QByteArray("1234") << QByteArray("22232222") << 2 << "RoomTableMode 2";
    }
    void advancedTextsFromTheDevice()
    {
        QFETCH(QByteArray, unlock1);
        QFETCH(QByteArray, inputMode);
        QFETCH(int, roomTableMode);
        QFETCH(QString, refused);
        // This uses a fresh record, not validDevice, because only CheckAdvTexts runs here and each
        // row sets the fields it is tested on.
        TDevice_KSV50 device;
        device.SetUnlockcode1(unlock1);
        // Unlockcode2 stays a four-character code, so a refusal can come only from the row's
        // values.
        device.SetUnlockcode2("5678");
        device.SetInputMode(inputMode);
        device.SetRoomTableMode(roomTableMode);
        const QString text = refusal([&] { CheckAdvTexts(device); });
        // A refusal is matched by its start, so the offending field must come first, for example
        // "RoomTableMode 2".
        QVERIFY2(refused.isEmpty() ? text.isEmpty() : text.startsWith(refused), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestDeviceCheck)
#include "tst_devicecheck.moc"
