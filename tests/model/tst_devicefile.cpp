/*
 * Tests how TDevice_KSV50 writes and reads its XML device file: round trips, the exact written
 * layout, the forms and encodings accepted on load, and the files refused. Most input files are
 * ValidLines with text fragments swapped by Replaced and encoded by Variant, so each refused row
 * differs from the valid file in one stated way. A load appends the file's list entries to the
 * record's and sets the fields the file carries, while a refused load must leave the record
 * exactly as Snapshot saw it. Every test works on device.ddx in one temporary folder, which init
 * clears before each test function.
 */
#include "FileFixtures.h"

#include "model/DeviceData.h"
#include "util/ComputerName.h"
#include "util/Errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

using Replacements = QList<QPair<QString, QString>>;

namespace {

// A device file as the Windows tool writes it.
const QStringList ValidLines = {
    "<Root>",
    "\t<FileInfo PCName=\"PC1\" ExportTime=\"02.01.2024 10:00:00\" XMLFileVer=\"V1.0\"/>",
    "\t<Device DeviceType=\"KSV50\" DevProjectName=\"Tower &amp; Co\" DeviceName=\"Block A\" "
    "MonTime=\"60\" CamSwitchTime=\"50\" UnLockTime=\"7\" WaitTime=\"45\" TalkTime=\"120\" "
    "MonSpeak=\"0\" MonUnLock=\"2\" UnLockRelay=\"1\" WorkVoltage=\"12,5\" StandbyVoltage=\"-1\" "
    "RingNum=\"3\" Model=\"KSV50\" FDSNTTalking=\"1\" FNameListDisplayMode=\"1\" "
    "FDoorplateMode=\"1\" FDisplayMode=\"1\" FDateMode=\"1\" FToneVoluem=\"11\" "
    "FDSIMTalking=\"1\" FWorkingMode=\"1\" FToneSelect=\"9\" FTimeMode=\"1\" FCardMemory=\"1\">",
    "\t\t<NameLists>",
    "\t\t\t<NameList OwnerName=\"Smith\" RoomAddr=\"1\" RoomNo=\"101\"/>",
    "\t\t\t<NameList OwnerName=\"M\u00fcller\" RoomAddr=\"32\" RoomNo=\"3201\"/>",
    "\t\t</NameLists>",
    "\t\t<CallTable>",
    "\t\t\t<CallTableItem UserCode=\"12\" RoomAddr=\"05\"/>",
    "\t\t\t<CallTableItem UserCode=\"7\" RoomAddr=\"32\"/>",
    "\t\t</CallTable>",
    "\t</Device>",
    "</Root>",
};

// Joins ValidLines with \n, applies each pair in order, and splits the result back into lines; a
// later pair sees the text that earlier pairs made, and QString::replace changes every occurrence
// of from. A fragment that is not found aborts the run with qFatal, so a stale fragment cannot
// silently leave the valid file unchanged.
QStringList Replaced(const Replacements &replacements)
{
    QString text = ValidLines.join('\n');
    for (const auto &[from, to] : replacements) {
        if (!text.contains(from))
            qFatal("fixture text not found: %s", qPrintable(from));
        text.replace(from, to);
    }
    return text.split('\n');
}

// Encodes the replaced lines with fixtures::WindowsForm, the same form the unchanged file gets, so
// each row differs only in its text.
QByteArray Variant(const Replacements &replacements)
{
    return fixtures::WindowsForm(Replaced(replacements));
}

// n attributes the reader does not use.
QString ExtraAttributes(int n)
{
    // Names run from Extra0 to Extra{n-1}, each with its index as value; for example, n = 2 gives
    // Extra0="0" Extra1="1". The attribute names therefore stay distinct and the document stays
    // well-formed.
    QString s;
    for (int i = 0; i < n; ++i)
        s += QString(" Extra%1=\"%1\"").arg(i);
    return s;
}

// Device files beyond the shape bounds, each named "<words of the
// reason>: <what it is>".
QList<QPair<const char *, Replacements>> BeyondTheBounds()
{
    // The text before each colon is the reason the refusal must name, cut out with section in
    // shapesBeyondTheBoundsNameTheFile_data. The name row counts 254 extras plus OwnerName,
    // RoomAddr and RoomNo, which makes 257 attributes, one past 256. The 80000 unclosed elements
    // also make the document ill-formed, so expecting the depth as the reason requires the bounds
    // to be checked before parsing.
    return {
        {"nested more than 64 deep: 80000 unclosed elements",
         {{"\t</Device>", "\t</Device>\n" + QString("<x>").repeated(80000)}}},
        {"more than 256 attributes: 80000 on Device",
         {{"DeviceType=\"KSV50\"", "DeviceType=\"KSV50\"" + ExtraAttributes(80000)}}},
        {"more than 256 attributes: one more than the bound on a name",
         {{"<NameList OwnerName=\"Smith\"",
           "<NameList" + ExtraAttributes(254) + " OwnerName=\"Smith\""}}},
        {"document type declaration: 300 attribute defaults",
         {{"<Root>", "<!DOCTYPE Root [<!ATTLIST NameList" +
                         QString(" A CDATA \"v\"").repeated(300) + ">]>\n<Root>"}}},
    };
}

// The values ValidLines carries.
void CheckValidContent(const TDevice_KSV50 &d)
{
    // The &amp; in the fixture must arrive decoded as a plain &, and both lists must keep file
    // order.
    QCOMPARE(d.ProjectName(), QString("Tower & Co"));
    QCOMPARE(d.DeviceName(), QString("Block A"));
    QCOMPARE(d.Model(), QString("KSV50"));
    QCOMPARE(d.MonTime(), 60);
    QCOMPARE(d.CamSwitchTime(), 50);
    QCOMPARE(d.UnLockTime(), 7);
    QCOMPARE(d.WaitTime(), 45);
    QCOMPARE(d.TalkTime(), 120);
    QCOMPARE(d.MonSpeak(), 0);
    QCOMPARE(d.MonUnLock(), 2);
    QCOMPARE(d.UnLockRelay(), 1);
    QCOMPARE(d.RingNum(), 3);
    QCOMPARE(d.DSNTTalking(), 1);
    QCOMPARE(d.NameListDisplayMode(), 1);
    QCOMPARE(d.DoorplateMode(), 1);
    QCOMPARE(d.DisplayMode(), 1);
    QCOMPARE(d.DateMode(), 1);
    QCOMPARE(d.ToneVoluem(), 11);
    QCOMPARE(d.DSIMTalking(), 1);
    QCOMPARE(d.WorkingMode(), 1);
    QCOMPARE(d.ToneSelect(), 9);
    QCOMPARE(d.TimeMode(), 1);
    QCOMPARE(d.CardMemory(), 1);
    const QList<TNameListItem> names{{"Smith", 1, "101"}, {"M\u00fcller", 32, "3201"}};
    QCOMPARE(d.NameList(), names);
    const QList<TCallTableItem> calls{{"12", "05"}, {"7", "32"}};
    QCOMPARE(d.CallTableList(), calls);
}

// Every value of the record, for "nothing changed" checks.
QStringList Snapshot(const TDevice_KSV50 &d)
{
    // Flattens every getter, DeviceFile and both lists into strings, so one QCOMPARE of two
    // snapshots catches any change and prints the field that differs. List entries join their
    // parts with | under a name: or call: prefix.
    QStringList s;
    s << QString::number(d.MonTime()) << QString::number(d.CamSwitchTime()) << d.ProjectName()
      << d.DeviceName() << QString::number(d.UnLockTime()) << QString::number(d.WaitTime())
      << QString::number(d.TalkTime()) << QString::number(d.MonSpeak())
      << QString::number(d.MonUnLock()) << d.SoftVersion() << d.Model() << d.Serial()
      << d.HDVersion() << d.DeviceFile() << QString::number(d.UnLockRelay())
      << QString::number(d.CardCount()) << QString::number(d.HaveAccess()) << d.MCard_Del()
      << d.MCard_Add() << QString::number(d.StandbyVoltage()) << QString::number(d.WorkVoltage())
      << QString::number(d.RingNum()) << QString::number(d.DSNTTalking())
      << QString::number(d.NameListDisplayMode()) << QString::number(d.DoorplateMode())
      << QString::number(d.DisplayMode()) << QString::number(d.DateMode())
      << QString::number(d.ToneVoluem()) << QString::number(d.DSIMTalking())
      << QString::number(d.WorkingMode()) << QString::number(d.ToneSelect())
      << QString::number(d.TimeMode()) << QString::number(d.CardMemory())
      << QString::number(d.Language()) << QString::number(d.RoomTableMode())
      << QString::number(d.SuccCallCount()) << d.Unlockcode2()
      << QString::number(d.TotalCallCount()) << d.Unlockcode1() << d.MRAddr()
      << QString::number(d.UnLockCount()) << d.InputMode() << QString::number(d.DataChanged());
    for (const TNameListItem &n : d.NameList())
        s << "name:" + n.OwnerName() + "|" + QString::number(n.RoomAddr()) + "|" + n.RoomNo();
    for (const TCallTableItem &c : d.CallTableList())
        s << "call:" + c.UserCode() + "|" + c.RoomAddr();
    return s;
}

// A record whose every field differs from the defaults and from ValidLines.
void FillEdited(TDevice_KSV50 &d)
{
    // Values sit away from both the defaults and the file; for example, MonTime is 600 against the
    // default 30 and the file's 60. A test can therefore tell whether a load overwrote, kept or
    // reset each field.
    d.SetMonTime(600);
    d.SetCamSwitchTime(6);
    d.SetProjectName("Old project");
    d.SetDeviceName("Old block");
    d.SetUnLockTime(99);
    d.SetWaitTime(600);
    d.SetTalkTime(10);
    d.SetMonSpeak(1);
    d.SetMonUnLock(3);
    d.SetSoftVersion("S9");
    d.SetModel("KSV50-OLD");
    d.SetSerial("123");
    d.SetHDVersion("H9");
    d.SetUnLockRelay(0);
    d.SetCardCount(12);
    d.SetHaveAccess(true);
    d.SetMCard_Add("00000001");
    d.SetMCard_Del("00000002");
    d.SetStandbyVoltage(13.75);
    d.SetWorkVoltage(11.5);
    d.SetRingNum(4);
    d.SetDSNTTalking(0);
    d.SetNameListDisplayMode(0);
    d.SetDoorplateMode(0);
    d.SetDisplayMode(0);
    d.SetDateMode(0);
    d.SetToneVoluem(2);
    d.SetDSIMTalking(0);
    d.SetWorkingMode(0);
    d.SetToneSelect(12);
    d.SetTimeMode(0);
    d.SetCardMemory(0);
    d.SetLanguage(4);
    d.SetRoomTableMode(1);
    d.SetSuccCallCount(10);
    d.SetUnlockcode2("2222");
    d.SetTotalCallCount(20);
    d.SetUnlockcode1("1111");
    d.SetMRAddr("09");
    d.SetUnLockCount(30);
    d.SetInputMode("12121212");
    QList<TNameListItem> names{{"Existing", 4, "404"}};
    d.SetNameList(names);
    QList<TCallTableItem> calls{{"04", "04"}};
    d.SetCallTableList(calls);
}

QString AttributeValue(const QString &text, const QString &element, const QString &attr)
{
    // The \b after the element name stops NameList from matching NameLists. The first matching
    // element wins, and an absent attribute yields "<missing>" so it can never equal an expected
    // empty value.
    const QRegularExpression re("<" + element + "\\b[^>]*\\s" + attr + "=\"([^\"]*)\"");
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<missing>");
}

QStringList AttributeNames(const QString &text, const QString &element)
{
    // The pattern requires whitespace after the name, so only an element carrying attributes
    // matches, and NameList does not match NameLists. Names come back in written order, which the
    // layout test compares exactly; no match gives an empty list.
    const QRegularExpression tag("<" + element + "\\s([^>]*)>");
    const QString attrs = tag.match(text).captured(1);
    QStringList names;
    static const QRegularExpression attr("(\\w+)=\"");
    for (auto it = attr.globalMatch(attrs); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

class TestDeviceFile : public QObject {
    Q_OBJECT
private slots:
    // Removing device.ddx here means each test function starts without the file, so no test reads
    // one an earlier test left behind.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath("device.ddx");
        QFile::remove(m_path);
    }

    void saveAndReopenGivesTheSameData()
    {
        TDevice_KSV50 original;
        FillEdited(original);
        // Quotes, angle brackets, ampersand, apostrophe, tab and CRLF in one attribute, plus a
        // character outside the Basic Multilingual Plane in the other, must all come back
        // unchanged.
        original.SetProjectName("Tower \"A\" <1> & 'B'\tline\r\nnext");
        original.SetDeviceName(QString::fromUtf8("Block \u00c4 \u4e2d\u6587 \U0001F600"));
        // Entries with an empty owner, an empty room number or a repeated address 1 must all
        // survive, in order.
        QList<TNameListItem> names{{"Smith", 1, "101"},
                                   {"O'Neil & Sons", 2, ""},
                                   {"", 32, "3201"},
                                   {"Smith jr", 1, "102"}};
        original.SetNameList(names);
        QList<TCallTableItem> calls{{"12", "05"}, {"12345678", "32"}, {"", "01"}};
        original.SetCallTableList(calls);
        original.SaveToFile(m_path);
        // Both SaveToFile and LoadFromFile set DeviceFile to the path they used.
        QCOMPARE(original.DeviceFile(), m_path);

        TDevice_KSV50 reopened;
        reopened.LoadFromFile(m_path);
        QCOMPARE(reopened.DeviceFile(), m_path);
        QCOMPARE(reopened.ProjectName(), original.ProjectName());
        QCOMPARE(reopened.DeviceName(), original.DeviceName());
        QCOMPARE(reopened.Model(), original.Model());
        QCOMPARE(reopened.MonTime(), original.MonTime());
        QCOMPARE(reopened.CamSwitchTime(), original.CamSwitchTime());
        QCOMPARE(reopened.UnLockTime(), original.UnLockTime());
        QCOMPARE(reopened.WaitTime(), original.WaitTime());
        QCOMPARE(reopened.TalkTime(), original.TalkTime());
        QCOMPARE(reopened.MonSpeak(), original.MonSpeak());
        QCOMPARE(reopened.MonUnLock(), original.MonUnLock());
        QCOMPARE(reopened.UnLockRelay(), original.UnLockRelay());
        QCOMPARE(reopened.RingNum(), original.RingNum());
        QCOMPARE(reopened.DSNTTalking(), original.DSNTTalking());
        QCOMPARE(reopened.NameListDisplayMode(), original.NameListDisplayMode());
        QCOMPARE(reopened.DoorplateMode(), original.DoorplateMode());
        QCOMPARE(reopened.DisplayMode(), original.DisplayMode());
        QCOMPARE(reopened.DateMode(), original.DateMode());
        QCOMPARE(reopened.ToneVoluem(), original.ToneVoluem());
        QCOMPARE(reopened.DSIMTalking(), original.DSIMTalking());
        QCOMPARE(reopened.WorkingMode(), original.WorkingMode());
        QCOMPARE(reopened.ToneSelect(), original.ToneSelect());
        QCOMPARE(reopened.TimeMode(), original.TimeMode());
        QCOMPARE(reopened.CardMemory(), original.CardMemory());
        QCOMPARE(reopened.NameList(), original.NameList());
        QCOMPARE(reopened.CallTableList(), original.CallTableList());
    }

    void negativeAndExtremeIntegersRoundTrip()
    {
        TDevice_KSV50 original;
        original.SetMonTime(-5);
        // Neither save nor load limits the range, so int max and int min round trip. By contrast,
        // a file value of 2147483648, one past int max, is refused in the invalid rows.
        original.SetTalkTime(std::numeric_limits<int>::max());
        original.SetWaitTime(std::numeric_limits<int>::min());
        original.SaveToFile(m_path);
        TDevice_KSV50 reopened;
        reopened.LoadFromFile(m_path);
        QCOMPARE(reopened.MonTime(), -5);
        QCOMPARE(reopened.TalkTime(), std::numeric_limits<int>::max());
        QCOMPARE(reopened.WaitTime(), std::numeric_limits<int>::min());
    }

    void writtenFormMatchesTheWindowsTool()
    {
        // The record keeps its defaults except for WorkVoltage and one entry in each list, which
        // gives the fixed twelve-line layout checked below.
        TDevice_KSV50 d;
        d.SetWorkVoltage(12.5);
        QList<TNameListItem> names{{"Smith", 1, "101"}};
        d.SetNameList(names);
        QList<TCallTableItem> calls{{"12", "05"}};
        d.SetCallTableList(calls);
        d.SaveToFile(m_path);

        const QString text = fixtures::WrittenText(m_path);
        const QStringList lines = text.split("\r\n");
        QCOMPARE(lines.value(0), fixtures::UnicodeDeclaration);
        QVERIFY2(!QString(text).remove("\r\n").contains('\n'), "every line ends with CRLF");
        QCOMPARE(lines.size(), 13); // twelve lines, each ended
        QCOMPARE(lines.value(1), QString("<Root>"));
        QVERIFY(lines.value(2).startsWith("\t<FileInfo "));
        QVERIFY(lines.value(3).startsWith("\t<Device "));
        QCOMPARE(lines.value(4), QString("\t\t<NameLists>"));
        QVERIFY(lines.value(5).startsWith("\t\t\t<NameList "));
        QCOMPARE(lines.value(6), QString("\t\t</NameLists>"));
        QCOMPARE(lines.value(7), QString("\t\t<CallTable>"));
        QVERIFY(lines.value(8).startsWith("\t\t\t<CallTableItem "));
        QCOMPARE(lines.value(9), QString("\t\t</CallTable>"));
        QCOMPARE(lines.value(10), QString("\t</Device>"));
        QCOMPARE(lines.value(11), QString("</Root>"));
        QCOMPARE(lines.value(12), QString());

        // The lines are rejoined with \n so the regular expressions see one text; the attribute
        // order on each element is compared exactly.
        const QString all = lines.join('\n');
        QCOMPARE(AttributeNames(all, "FileInfo"),
                 QStringList({"PCName", "ExportTime", "XMLFileVer"}));
        QCOMPARE(AttributeNames(all, "Device"), QStringList({"DeviceType",
                                                             "DevProjectName",
                                                             "DeviceName",
                                                             "MonTime",
                                                             "CamSwitchTime",
                                                             "UnLockTime",
                                                             "WaitTime",
                                                             "TalkTime",
                                                             "MonSpeak",
                                                             "MonUnLock",
                                                             "UnLockRelay",
                                                             "WorkVoltage",
                                                             "StandbyVoltage",
                                                             "RingNum",
                                                             "Model",
                                                             "FDSNTTalking",
                                                             "FNameListDisplayMode",
                                                             "FDoorplateMode",
                                                             "FDisplayMode",
                                                             "FDateMode",
                                                             "FToneVoluem",
                                                             "FDSIMTalking",
                                                             "FWorkingMode",
                                                             "FToneSelect",
                                                             "FTimeMode",
                                                             "FCardMemory"}));
        QCOMPARE(AttributeNames(all, "NameList"), QStringList({"OwnerName", "RoomAddr", "RoomNo"}));
        QCOMPARE(AttributeNames(all, "CallTableItem"), QStringList({"UserCode", "RoomAddr"}));

        // PCName must equal GetLocalComputerName, while ExportTime depends on the moment of
        // saving, so for it only presence is checked.
        QCOMPARE(AttributeValue(all, "FileInfo", "PCName"), GetLocalComputerName());
        QCOMPARE(AttributeValue(all, "FileInfo", "XMLFileVer"), QString("V1.0"));
        QVERIFY(!AttributeValue(all, "FileInfo", "ExportTime").isEmpty());
        QCOMPARE(AttributeValue(all, "Device", "DeviceType"), QString("KSV50"));
        QCOMPARE(AttributeValue(all, "Device", "MonTime"), QString("30"));
        // Default values are written too, for example MonTime 30 and StandbyVoltage -1.
        QCOMPARE(AttributeValue(all, "Device", "StandbyVoltage"), QString("-1"));
        bool ok = false;
        // WorkVoltage is parsed with QLocale::system() rather than assuming a point as decimal
        // separator, and ok confirms the written text was a number in that locale.
        QCOMPARE(QLocale::system().toDouble(AttributeValue(all, "Device", "WorkVoltage"), &ok),
                 12.5);
        QVERIFY(ok);
        // The name-list RoomAddr is written as a plain number, while the call-table RoomAddr keeps
        // its leading zero as text.
        QCOMPARE(AttributeValue(all, "NameList", "RoomAddr"), QString("1"));
        QCOMPARE(AttributeValue(all, "CallTableItem", "RoomAddr"), QString("05"));
    }

    void emptyListsWriteEmptyElements()
    {
        TDevice_KSV50 d;
        d.SaveToFile(m_path);
        const QStringList lines = fixtures::WrittenText(m_path).split("\r\n");
        // An empty list is written as a self-closing element, and reading it back gives an empty
        // list again.
        QVERIFY2(lines.contains("\t\t<NameLists/>"), qPrintable(lines.join('|')));
        QVERIFY2(lines.contains("\t\t<CallTable/>"), qPrintable(lines.join('|')));

        TDevice_KSV50 reopened;
        reopened.LoadFromFile(m_path);
        QVERIFY(reopened.NameList().isEmpty());
        QVERIFY(reopened.CallTableList().isEmpty());
    }

    void charactersXmlCannotCarryAreReplaced()
    {
        TDevice_KSV50 d;
        // U+0001, the noncharacter U+FFFF and the unpaired surrogate U+D800 cannot appear in XML.
        // Each must come back as U+FFFD, with the text around it kept.
        d.SetProjectName(QString("a") + QChar(0x01) + "b" + QChar(0xFFFF) + "c" + QChar(0xD800));
        d.SaveToFile(m_path);
        TDevice_KSV50 reopened;
        reopened.LoadFromFile(m_path);
        const QChar r(QChar::ReplacementCharacter);
        QCOMPARE(reopened.ProjectName(), QString("a") + r + "b" + r + "c" + r);
    }

    void acceptedForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // This is CRLF-joined text for the two UTF-16 rows that encode it directly, one with a
        // byte-order mark and one without.
        const QString text = ValidLines.join("\r\n");
        QTest::newRow("Windows tool: UTF-16 LE, mark, CRLF, tabs")
            << fixtures::WindowsForm(ValidLines);
        QTest::newRow("UTF-8 re-saved, no declaration") << fixtures::Utf8Form(ValidLines);
        QTest::newRow("UTF-8 with declaration")
            << fixtures::Utf8Form(ValidLines, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        QTest::newRow("UTF-8 with mark and declaration")
            << "\xEF\xBB\xBF" +
                   fixtures::Utf8Form(ValidLines, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        QTest::newRow("UTF-8 still declaring Unicode")
            << fixtures::Utf8Form(ValidLines, fixtures::UnicodeDeclaration);
        QTest::newRow("UTF-16 BE with mark") << fixtures::Encode(
            QStringConverter::Utf16BE, fixtures::UnicodeDeclaration + "\r\n" + text, true);
        QTest::newRow("UTF-16 LE without mark") << fixtures::Encode(
            QStringConverter::Utf16LE, fixtures::UnicodeDeclaration + "\r\n" + text, false);
        // Unknown attributes and elements, comments, a DOCTYPE without internal subset and a later
        // Device of another type must all be ignored, leaving the same content as ValidLines.
        QTest::newRow("extra attributes, elements, comments and a plain DOCTYPE")
            << Variant({{"<Root>", "<!DOCTYPE Root>\n<!-- saved by hand -->\n<Root Extra=\"1\">"
                                   "<Other MonTime=\"1\"/>"},
                        {"XMLFileVer=\"V1.0\"", "XMLFileVer=\"V9\" More=\"x\""},
                        {"FCardMemory=\"1\"", "FCardMemory=\"1\" FUnknown=\"5\" Language=\"3\""},
                        {"\t\t</NameLists>", "\t\t\t<!-- note -->\n\t\t</NameLists>"},
                        {"\t</Device>", "\t\t<Map Type=\"x\"/>\n\t</Device>\n\t<Device "
                                        "DeviceType=\"other\"/>"}});
        // Device already has 26 attributes, so 200 more make 226, which stays below the 256 bound.
        QTest::newRow("200 attributes more on Device")
            << Variant({{"DeviceType=\"KSV50\"", "DeviceType=\"KSV50\"" + ExtraAttributes(200)}});
        // Root plus 59 nested x elements gives 60 levels, which is inside the bound of 64.
        QTest::newRow("nested 60 deep beside the data")
            << Variant({{"\t</Device>", "\t</Device>\n" + QString("<x>").repeated(59) +
                                            QString("</x>").repeated(59)}});
        // Children of NameLists are read whatever their element name is.
        QTest::newRow("name-list child with another name counts")
            << Variant({{"<NameList OwnerName=\"Smith\"", "<Entry OwnerName=\"Smith\""}});
        // A second NameLists and a second CallTable inside Device are ignored, so their entries
        // never reach the lists.
        QTest::newRow("elements after the first of their name are ignored")
            << Variant({{"\t</Device>", "\t\t<NameLists><NameList RoomAddr=\"9\"/></NameLists>\n"
                                        "\t\t<CallTable><X UserCode=\"1\"/></CallTable>\n"
                                        "\t</Device>"}});
    }
    void acceptedForms()
    {
        QFETCH(QByteArray, bytes);
        // Every accepted form must give the same content and must set DeviceFile.
        fixtures::WriteFile(m_path, bytes);
        TDevice_KSV50 d;
        d.LoadFromFile(m_path);
        CheckValidContent(d);
        QCOMPARE(d.DeviceFile(), m_path);
    }

    void loadingAppendsAndKeepsWhatTheFileDoesNotCarry()
    {
        fixtures::WriteFile(m_path, fixtures::WindowsForm(ValidLines));
        TDevice_KSV50 d;
        FillEdited(d);
        d.SetDataChanged(true);
        // DataChanged is set first so the test can show that loading leaves it true.
        d.LoadFromFile(m_path);

        // The file's entries come after the record's own Existing entry, in file order; they do
        // not take its place.
        const QList<TNameListItem> names{
            {"Existing", 4, "404"}, {"Smith", 1, "101"}, {"M\u00fcller", 32, "3201"}};
        QCOMPARE(d.NameList(), names);
        const QList<TCallTableItem> calls{{"04", "04"}, {"12", "05"}, {"7", "32"}};
        QCOMPARE(d.CallTableList(), calls);
        QCOMPARE(d.Model(), QString("KSV50"));
        // Not carried by the file: voltages, codes, counters, identity, cards.
        QCOMPARE(d.StandbyVoltage(), 13.75);
        QCOMPARE(d.WorkVoltage(), 11.5);
        QCOMPARE(d.InputMode(), QByteArray("12121212"));
        QCOMPARE(d.Unlockcode1(), QByteArray("1111"));
        QCOMPARE(d.MRAddr(), QByteArray("09"));
        QCOMPARE(d.Language(), 4);
        QCOMPARE(d.RoomTableMode(), 1);
        QCOMPARE(d.SuccCallCount(), 10);
        QCOMPARE(d.Serial(), QString("123"));
        QCOMPARE(d.CardCount(), 12);
        QCOMPARE(d.MCard_Add(), QString("00000001"));
        QCOMPARE(d.DataChanged(), true);
    }

    void emptyNameListsLeavesExistingNames()
    {
        // The file's two NameList elements are swapped for an empty NameLists, and every other
        // value stays in place.
        fixtures::WriteFile(
            m_path, Variant({{"\t\t<NameLists>\n\t\t\t<NameList OwnerName=\"Smith\" RoomAddr=\"1\" "
                              "RoomNo=\"101\"/>\n\t\t\t<NameList OwnerName=\"M\u00fcller\" "
                              "RoomAddr=\"32\" RoomNo=\"3201\"/>\n\t\t</NameLists>",
                              "\t\t<NameLists/>"}}));
        TDevice_KSV50 d;
        FillEdited(d);
        d.LoadFromFile(m_path);
        // An empty NameLists adds nothing, yet the load still applies the file's other values,
        // such as MonTime 60.
        QCOMPARE(d.NameList(), QList<TNameListItem>({{"Existing", 4, "404"}}));
        QCOMPARE(d.MonTime(), 60);
    }

    void missingFileChangesNothing()
    {
        TDevice_KSV50 d;
        FillEdited(d);
        const QStringList before = Snapshot(d);
        // A missing file is not an error: the call must not throw, and every value, DeviceFile
        // included, stays as it was.
        d.LoadFromFile(m_dir.filePath("no-such-file.ddx"));
        QCOMPARE(Snapshot(d), before);
    }

    void invalidFilesAreRefusedAndChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each row is ValidLines with one stated change, encoded in the same form as the valid
        // file.
        auto row = [](const char *name, const Replacements &r) {
            QTest::newRow(name) << Variant(r);
        };
        row("not well-formed", {{"</Root>", "</Roo>"}});
        row("unclosed document", {{"</Root>", ""}});
        // DeviceType must equal KSV50 exactly, so a different case, an extra character or a
        // trailing blank each refuse the file.
        row("device type in lower case", {{"DeviceType=\"KSV50\"", "DeviceType=\"ksv50\""}});
        row("device type of another model", {{"DeviceType=\"KSV50\"", "DeviceType=\"KSV501\""}});
        row("device type with a blank", {{"DeviceType=\"KSV50\"", "DeviceType=\"KSV50 \""}});
        row("no device type", {{"DeviceType=\"KSV50\" ", ""}});
        row("no Root", {{"Root>", "Base>"}});
        row("Root not at the top", {{"<Root>", "<Top><Root>"}, {"</Root>", "</Root></Top>"}});
        row("no FileInfo", {{"<FileInfo ", "<FileInfos "}});
        row("no Device", {{"<Device ", "<Devices "}, {"</Device>", "</Devices>"}});
        row("Device below FileInfo", {{"XMLFileVer=\"V1.0\"/>", "XMLFileVer=\"V1.0\">"},
                                      {"\t</Device>", "\t</Device></FileInfo>"}});
        row("no NameLists", {{"<NameLists>", "<Names>"}, {"</NameLists>", "</Names>"}});
        row("no CallTable", {{"<CallTable>", "<Calls>"}, {"</CallTable>", "</Calls>"}});
        row("MonTime missing", {{"MonTime=\"60\" ", ""}});
        row("RingNum missing", {{"RingNum=\"3\" ", ""}});
        row("FCardMemory missing", {{" FCardMemory=\"1\"", ""}});
        // Integer attributes must be plain decimal within 32 bits. An empty value, a letter,
        // hexadecimal, a leading blank, a fraction, a lone sign and 2147483648 are all refused.
        row("MonTime empty", {{"MonTime=\"60\"", "MonTime=\"\""}});
        row("MonTime with a letter", {{"MonTime=\"60\"", "MonTime=\"6O\""}});
        row("MonTime hexadecimal", {{"MonTime=\"60\"", "MonTime=\"0x3C\""}});
        row("MonTime with a blank", {{"MonTime=\"60\"", "MonTime=\" 60\""}});
        row("MonTime fraction", {{"MonTime=\"60\"", "MonTime=\"60.0\""}});
        row("MonTime sign only", {{"MonTime=\"60\"", "MonTime=\"-\""}});
        row("MonTime beyond 32 bits", {{"MonTime=\"60\"", "MonTime=\"2147483648\""}});
        row("FToneVoluem with a letter", {{"FToneVoluem=\"11\"", "FToneVoluem=\"eleven\""}});
        row("name-list address missing", {{"RoomAddr=\"1\" ", ""}});
        row("name-list address not a number", {{"RoomAddr=\"1\"", "RoomAddr=\"one\""}});
        // Any entity beyond those XML predefines, such as the fixture's &amp;, refuses the file,
        // whether it is undeclared, declared inline, external, or built from nested definitions.
        row("undeclared entity", {{"DeviceName=\"Block A\"", "DeviceName=\"&block;\""}});
        row("internal entity declaration",
            {{"<Root>", "<!DOCTYPE Root [<!ENTITY b \"Block A\">]>\n<Root>"},
             {"DeviceName=\"Block A\"", "DeviceName=\"&b;\""}});
        row("external entity",
            {{"<Root>", "<!DOCTYPE Root [<!ENTITY b SYSTEM \"file:///etc/hostname\">]>\n<Root>"},
             {"DeviceName=\"Block A\"", "DeviceName=\"&b;\""}});
        row("entity expansion bomb",
            {{"<Root>", "<!DOCTYPE Root [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
                        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>\n"
                        "<Root>"},
             {"\t\t</NameLists>", "\t\t\t<NameList OwnerName=\"&d;&d;&d;&d;\" RoomAddr=\"2\"/>\n"
                                  "\t\t</NameLists>"}});
        // 100000 levels that do close again are still refused, so depth is limited even for a
        // well-formed document.
        row("deep nesting", {{"\t</Device>", "\t</Device>\n" + QString("<x>").repeated(100000) +
                                                 QString("</x>").repeated(100000)}});
        for (const auto &[name, r] : BeyondTheBounds())
            row(name, r);

        // These rows fail at the byte level: nothing to read, a byte-order mark alone, an odd byte
        // count in UTF-16, a byte sequence not valid in UTF-8, and binary data.
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("only a byte-order mark") << QByteArray("\xFF\xFE");
        QTest::newRow("UTF-16 with an odd byte") << fixtures::WindowsForm(ValidLines) + 'x';
        QTest::newRow("invalid UTF-8")
            << fixtures::Utf8Form(ValidLines).replace("Block A", "Block \xC3\x28");
        // The explicit length 11 keeps the leading zero byte and everything after it; the
        // one-argument QByteArray constructor would stop at the first zero.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\x03\x89PNG\r\n", 11);
        // A well-formed Root without FileInfo and Device is refused like any other wrong shape.
        QTest::newRow("a card file") << fixtures::WindowsForm(
            {"<Root>", "\t<AccessControl MCard_Add=\"\" MCard_Del=\"\"/>", "</Root>"});
    }
    void invalidFilesAreRefusedAndChangeNothing()
    {
        QFETCH(QByteArray, bytes);
        fixtures::WriteFile(m_path, bytes);
        TDevice_KSV50 d;
        FillEdited(d);
        // Saving first gives the record a DeviceFile, so the snapshot also shows that a refused
        // load keeps the earlier file name.
        d.SaveToFile(m_dir.filePath("earlier.ddx"));
        const QStringList before = Snapshot(d);
        try {
            // Every row must throw KeyedError with key APP_InvalidFile, and the refused file must
            // leave every field, list and DeviceFile untouched.
            d.LoadFromFile(m_path);
            QFAIL("the file was accepted");
        } catch (const KeyedError &e) {
            QCOMPARE(e.key(), QString("APP_InvalidFile"));
        }
        QCOMPARE(Snapshot(d), before);
    }

    // A document beyond the bounds on nesting and attributes is refused
    // before it is parsed, with the file and the reason after the text.
    void shapesBeyondTheBoundsNameTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        for (const auto &[name, r] : BeyondTheBounds())
            QTest::newRow(name) << Variant(r) << QString(name).section(':', 0, 0);
    }
    void shapesBeyondTheBoundsNameTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        fixtures::WriteFile(m_path, bytes);
        TDevice_KSV50 d;
        try {
            d.LoadFromFile(m_path);
            QFAIL("the file was accepted");
        } catch (const KeyedError &e) {
            QCOMPARE(e.key(), QString("APP_InvalidFile"));
            // The suffix is split into lines: the second must be the path in native separators and
            // the third must hold the reason.
            const QStringList parts = e.suffix().split('\n');
            QCOMPARE(parts.value(1), QDir::toNativeSeparators(m_path));
            QVERIFY2(parts.value(2).contains(reason), qPrintable(e.suffix()));
        }
        // A fresh record keeps an empty DeviceFile after the refusal.
        QVERIFY(d.DeviceFile().isEmpty());
    }

    void oversizedFileIsRefusedUnread()
    {
        // Well-formed, but beyond the size any device file reaches.
        QStringList lines = ValidLines;
        // MaxFileSize / 2 characters inside a comment keep the document well-formed. At two bytes
        // per character in the UTF-16 form they alone reach MaxFileSize bytes, and the rest of the
        // file pushes the total past it.
        lines.insert(1, "<!--" + QString(TDevice_KSV50::MaxFileSize / 2, 'x') + "-->");
        fixtures::WriteFile(m_path, fixtures::WindowsForm(lines));
        TDevice_KSV50 d;
        const QStringList before = Snapshot(d);
        // Only the exception type is checked here; the snapshot then shows that nothing was
        // assigned.
        QVERIFY_THROWS_EXCEPTION(KeyedError, d.LoadFromFile(m_path));
        QCOMPARE(Snapshot(d), before);
    }

    // A call-table code the installation's code page cannot carry cannot be
    // held as device bytes: the file is refused with the field and the character.
    void callTableTextOutsideTheCodePage()
    {
        TDevice_KSV50 d;
        const QStringList before = Snapshot(d);
        try {
            // LoadFromBytes takes the content and a name used in messages. The message must start
            // with that name and give both the field and the code point U+738B.
            d.LoadFromBytes(Variant({{"UserCode=\"12\"", "UserCode=\"王\""}}), "cjk.ddx");
            QFAIL("a code outside code page 1252 was read");
        } catch (const TextError &e) {
            QVERIFY2(e.text().startsWith("cjk.ddx") &&
                         e.text().contains("CallTableItem UserCode") && e.text().contains("U+738B"),
                     qPrintable(e.text()));
        }
        QCOMPARE(Snapshot(d), before);
    }

    // A folder, FIFO or device is refused at once (a FIFO is never opened).
    void unreadableNameReportsTheSystemReason_data()
    {
        QTest::addColumn<QString>("name");
        // The paths come from fixtures::SpecialFilePaths, and each row is named after its file
        // name.
        for (const QString &p : fixtures::SpecialFilePaths(m_dir.path()))
            QTest::newRow(qPrintable(QFileInfo(p).fileName())) << p;
    }
    void unreadableNameReportsTheSystemReason()
    {
        QFETCH(QString, name);
        TDevice_KSV50 d;
        const QStringList before = Snapshot(d);
        try {
            d.LoadFromFile(name);
            QFAIL("a folder, FIFO or device was read as a device file");
        } catch (const TextError &e) {
            // The message must name the path in native separators, and the record must stay
            // unchanged.
            QVERIFY2(e.text().contains(QDir::toNativeSeparators(name)), qPrintable(e.text()));
        }
        QCOMPARE(Snapshot(d), before);
    }

    void failedSaveKeepsFileNameAndReportsReason_data()
    {
        QTest::addColumn<QString>("target");
        // The targets come from fixtures::UnwritablePaths, and each row is named after the file
        // and its folder.
        for (const QString &p : fixtures::UnwritablePaths(m_dir.path()))
            QTest::newRow(
                qPrintable(QFileInfo(p).fileName() + " in " + QFileInfo(p).dir().dirName()))
                << p;
    }
    void failedSaveKeepsFileNameAndReportsReason()
    {
        QFETCH(QString, target);
        TDevice_KSV50 d;
        // A first, successful save sets DeviceFile to m_path, which the failing save must keep.
        d.SaveToFile(m_path);
        try {
            d.SaveToFile(target);
            QFAIL("the save reported success");
        } catch (const TextError &e) {
            // The first line must be the target in native separators, and the second a non-empty
            // reason.
            const QStringList parts = e.text().split('\n');
            QCOMPARE(parts.value(0), QDir::toNativeSeparators(target));
            QVERIFY2(!parts.value(1).isEmpty(), "the system's reason is shown");
        }
        QCOMPARE(d.DeviceFile(), m_path);
    }

    void readOnlyFileIsNotReplaced()
    {
        // The superuser can write a read-only file, so the refusal this test expects would not
        // occur.
        if (fixtures::RunningAsRoot())
            QSKIP("file permissions do not bind the superuser");
        TDevice_KSV50 d;
        d.SetProjectName("first");
        d.SaveToFile(m_path);
        const QByteArray before = fixtures::ReadFile(m_path);
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner));
        d.SetProjectName("second");
        const QString other = m_dir.filePath("other.ddx");
        // Saving to other succeeds and moves DeviceFile there, and the refused save to the
        // read-only m_path must leave it on other.
        d.SaveToFile(other);
        QVERIFY_THROWS_EXCEPTION(TextError, d.SaveToFile(m_path));
        // Write permission is restored before the comparisons, so the file does not stay read-only
        // if one of them fails.
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QCOMPARE(fixtures::ReadFile(m_path), before);
        QCOMPARE(d.DeviceFile(), other);
    }

    void saveReplacesAnExistingFile()
    {
        TDevice_KSV50 d;
        QList<TNameListItem> many{{"A", 1, "1"}, {"B", 2, "2"}, {"C", 3, "3"}};
        d.SetNameList(many);
        d.SaveToFile(m_path);
        // Init empties the three names before the second save, so an empty list on reopening shows
        // the old content was replaced, not merged.
        d.Init();
        d.SetProjectName("replaced");
        d.SaveToFile(m_path);
        TDevice_KSV50 reopened;
        reopened.LoadFromFile(m_path);
        QCOMPARE(reopened.ProjectName(), QString("replaced"));
        QVERIFY(reopened.NameList().isEmpty());
    }

private:
    // This folder is shared by all test functions. init removes device.ddx from it, and the other
    // files written here stay until the folder is removed.
    QTemporaryDir m_dir;
    // The path of device.ddx inside m_dir, set by init.
    QString m_path;
};

QTEST_GUILESS_MAIN(TestDeviceFile)
#include "tst_devicefile.moc"
