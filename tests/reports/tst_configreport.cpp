// The configuration sheet of a device: every value and option text in the
// current language, the room table, the page numbering of the two parts, and
// no unlock code on paper.
#include "i18n/StringTable.h"
#include "model/DeviceData.h"
#include "reports/ConfigReport.h"
#include "reports/PdfText.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs initTestCase once before sheetHoldsEveryValue, so InitStringTable has been called
// before any caption or option text of the sheet is built.
class TestConfigReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { InitStringTable(); }
    void sheetHoldsEveryValue();
};

// Sets every setting of a KSV50 device to a known value, renders the two-part configuration report
// to PDF, reads the PDF back through pdftotext, and checks each value on its own caption's line.
void TestConfigReport::sheetHoldsEveryValue()
{
    TDevice_KSV50 d;
    d.SetModel(QStringLiteral("KSV50"));
    d.SetSerial(QStringLiteral("1203000123"));
    // Expected on the sheet as "14.21", so the voltage is printed with two decimals: 14.2133
    // rounds to 14.21.
    d.SetWorkVoltage(14.2133);
    d.SetStandbyVoltage(0); // unknown
    d.SetProjectName(QStringLiteral("Harbour View"));
    d.SetDeviceName(QStringLiteral("Block B"));
    d.SetMonTime(45);
    d.SetCamSwitchTime(12);
    d.SetWaitTime(25);
    d.SetTalkTime(120);
    d.SetUnLockTime(9);
    d.SetMonSpeak(1);
    // The option indices set from here on are checked against texts in the table below. For
    // example, 3 must read "Enable and close in 5s" and language 5 must read "German", so changing
    // an index here means changing its expected text.
    d.SetMonUnLock(3);
    d.SetUnLockRelay(1);
    d.SetRingNum(4);
    d.SetToneSelect(12);
    d.SetToneVoluem(7);
    d.SetDateMode(1);
    d.SetTimeMode(1);
    d.SetCardMemory(1);
    d.SetRoomTableMode(1);
    d.SetLanguage(5);
    d.SetInputMode("00000012");
    // Both codes are set so the test can show that neither appears anywhere on the settings page.
    d.SetUnlockcode1("8642");
    d.SetUnlockcode2("9753");
    // Reception is flat 1 with call code "501", so its room-table row must read "01 501 101
    // Reception". Penthouse is flat 32, reached by "532".
    QList<TNameListItem> names{{"Reception", 1, "101"}, {"Penthouse", 32, "3201"}};
    QList<TCallTableItem> calls{{"501", "01"}, {"532", "32"}};
    d.SetNameList(names);
    d.SetCallTableList(calls);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("config.pdf"));
    // The returned count must match the pages pdftotext finds: the settings on the first page and
    // the room table on the second.
    QCOMPARE(WriteReportPartsPdf(ConfigurationReport(d), file), 2);
    const QStringList pages = pdfPages(file);
    QCOMPARE(pages.size(), 2);
    const QString &settings = pages[0];
    const QString &rooms = pages[1];
    QVERIFY(settings.contains(QStringLiteral("DOOR STATION CONFIGURATION")));
    // Spaces are removed because the layout text may spread the page number out, as in "1 / 2".
    QVERIFY(QString(settings).remove(u' ').contains(QStringLiteral("1/2")));
    QVERIFY(rooms.contains(QStringLiteral("USER CODE PROGRAMMING TABLE")));
    QVERIFY(QString(rooms).remove(u' ').contains(QStringLiteral("2/2")));

    // Every column has its heading.
    QVERIFY2(settings.simplified().contains(QStringLiteral("Information Setting Value")),
             qPrintable(settings));

    // Each setting on its own line with its value or option text.
    const QList<std::pair<const char *, const char *>> lines{
        {"Model", "KSV50"},
        {"Serial No.", "1203000123"},
        {"Working Voltage", "14.21"},
        {"Standby Voltage", "Unknown"},
        {"Project Name", "Harbour View"},
        {"Device Name", "Block B"},
        {"Monitor Timing", "45"},
        {"Camera Switch Timing", "12"},
        {"Wait Timing", "25"},
        {"Talk Timing", "120"},
        {"Unlock Timing", "9"},
        {"Mon Speak", "Enabled"},
        {"Mon Unlock", "Enable and close in 5s"},
        {"Unlock Relay", "Normally Close"},
        {"Ring Numbers", "Cycle Ring"},
        {"Card Memory", "Store in ZQ-KTR"},
        {"Tone Select", "Tone 12"},
        {"Tone Volume", "7"},
        {"Date Mode", "M-D-Y"},
        {"Time Mode", "12-Hour"},
        {"Room Table Mode", "use room table only"},
        {"Input Mode", "00000012"},
        {"Language", "German"},
    };
    // indexOf takes the first match of each caption. A caption that also occurs earlier on the
    // page would therefore be checked against the wrong line.
    for (const auto &[caption, value] : lines) {
        const int at = settings.indexOf(QString::fromUtf8(caption));
        QVERIFY2(at >= 0, caption);
        // This keeps the text from the caption to the end of its line, so a value printed on
        // another line fails the check.
        const QString line = settings.mid(at).section(u'\n', 0, 0);
        QVERIFY2(line.contains(QString::fromUtf8(value)), qPrintable(line));
    }
    for (const char *code : {"8642", "9753"})
        QVERIFY2(!settings.contains(QString::fromLatin1(code)), code);

    // The room table: all 32 flats, the named and called ones with their texts.
    for (const char *row : {"01", "16", "32"})
        QVERIFY(rooms.contains(QString::fromLatin1(row)));
    // Cuts the page at the end of the name, then keeps what follows the last newline before it.
    // The result is the row up to and including the name, or an empty string when the name is
    // absent.
    const auto lineOf = [&](const QString &name) {
        const int at = rooms.indexOf(name);
        return at < 0 ? QString() : rooms.left(at + name.size()).section(u'\n', -1);
    };
    // This guard prints the whole room page on failure, before the exact row comparisons below.
    QVERIFY2(!lineOf(QStringLiteral("Reception")).isEmpty(), qPrintable(rooms));
    QCOMPARE(lineOf(QStringLiteral("Reception")).simplified(),
             QStringLiteral("01 501 101 Reception"));
    QCOMPARE(lineOf(QStringLiteral("Penthouse")).simplified(),
             QStringLiteral("32 532 3201 Penthouse"));
}

// QTEST_MAIN creates the application object and runs every private slot in order.
QTEST_MAIN(TestConfigReport)
#include "tst_configreport.moc"
