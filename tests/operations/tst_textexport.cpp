/*
 * Checks the text export helpers. They build tab-separated lines, a header and then one line per
 * row, from debug rows and from trace rows, with captions taken from the string table. They write
 * those lines to a file with CR LF endings in the current code page, and they copy name-list and
 * call-table entries into and out of the 32 room rows. initTestCase loads the string table once
 * before every slot. The slots that override captions or the code page restore the defaults before
 * their comparisons, so later slots and rows start from them.
 */
#include "i18n/StringTable.h"
#include "model/RoomTable.h"
#include "operations/TextExport.h"
#include "util/CodePage.h"
#include "util/Errors.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Builds a debug row with only address, state and the two optional voltages set; a voltage left
// unset appears as an empty column in the diagnose export.
TDebugRow row(const QString &addr, int state, std::optional<double> work = {},
              std::optional<double> standby = {})
{
    TDebugRow r;
    r.Address = addr;
    r.OnlineState = state;
    r.WorkVoltage = work;
    r.StandbyVoltage = standby;
    return r;
}

// An unopenable file reads as an empty array, so a file that should exist compares as wrong
// content instead of stopping the slot here.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
} // namespace

class TestTextExport : public QObject {
    Q_OBJECT
private slots:
    // Runs once before all slots, so every caption compared below comes from the default table
    // unless a slot overrides it.
    void initTestCase() { InitStringTable(); }

    void onlineCheckLines()
    {
        // State 7 is none of the named states and must come out as Error, the same as
        // TDebugRow::Error; room number and name stay empty, which gives the three tabs after the
        // address.
        const QStringList lines =
            OnlineCheckExportLines({row("01", TDebugRow::Online), row("02", TDebugRow::Error),
                                    row("32", TDebugRow::Offline), row("05", 7)});
        QCOMPARE(lines, (QStringList{"User Code\tRoom No.\tName Lable\tOnline", "01\t\t\tOnline",
                                     "02\t\t\tError", "32\t\t\tOffline", "05\t\t\tError"}));
    }

    void diagnoseLines()
    {
        // Voltages print without trailing zeros: 0.0 gives "0" and 12.0 gives "12", while 13.16
        // stays as it is; row 02 has no voltages and gets two empty columns.
        const QStringList lines = DiagnoseExportLines({row("01", TDebugRow::Online, 13.16, 15.26),
                                                       row("02", TDebugRow::Offline),
                                                       row("03", TDebugRow::Online, 0.0, 12.0)});
        QCOMPARE(lines, (QStringList{"User Code\tRoom No.\tName Lable\tWorking Voltage\tStandby "
                                     "Voltage\tOnline",
                                     "01\t\t\t13.16\t15.26\tOnline", "02\t\t\t\t\tOffline",
                                     "03\t\t\t0\t12\tOnline"}));
    }

    void captionsFollowTheLanguage()
    {
        // Captions are looked up by string key at export time, so overriding the key before
        // building the lines changes the header and the state word.
        SetLangText("Field_Query_DebugAddress", "Benutzercode");
        SetLangText("APP_Online", "Erreichbar");
        const QStringList lines = OnlineCheckExportLines({row("01", TDebugRow::Online)});
        // Reset before the comparisons because a failing QCOMPARE returns from the slot, which
        // would otherwise leave the overridden captions for the slots after it.
        ResetStringTable();
        QCOMPARE(lines.first().section(u'\t', 0, 0), QString("Benutzercode"));
        QCOMPARE(lines.at(1), QString("01\t\t\tErreichbar"));
    }

    void traceLines()
    {
        TTraceRow r;
        r.No = 1;
        r.TraceTime = QTime(9, 5, 7);
        r.TransSucc = "Success";
        r.SrcAddr = "01";
        r.DestAddr = "0A";
        r.TransCode = "31";
        r.TransData = "4142";
        // The copy keeps time, addresses and code from r; only number, status and data change, and
        // the empty data still leaves its tab, so the line ends in a tab.
        TTraceRow second = r;
        second.No = 2;
        second.TransSucc = "Test";
        second.TransData.clear();
        const QStringList lines = TraceExportLines({r, second});
        // One header line plus one line per row.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QString("No.\tTime\tTransfer Statu\tSource Address\tDestination "
                                      "Address\tCommand Code\tCommand Data"));
        // The time text comes from TraceTimeText itself, so the exact format is not fixed here;
        // only the minute and second digits are required.
        const QString time = TraceTimeText(QTime(9, 5, 7));
        QVERIFY2(time.contains("05") && time.contains("07"), qPrintable(time));
        QCOMPARE(lines.at(1), "1\t" + time + "\tSuccess\t01\t0A\t31\t4142");
        QCOMPARE(lines.at(2), "2\t" + time + "\tTest\t01\t0A\t31\t");
    }

    void fileHasCrLfLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ONLINE.TXT");
        // A longer file written first shows whether WriteTextLines truncates: any leftover bytes
        // would follow the new content and fail the comparison.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older and much longer export that must disappear entirely\n");
        old.close();
        WriteTextLines(path, {"A\tB", "01\t\t\tOnline"});
        // Every line, the last one included, ends in CR LF.
        QCOMPARE(readAll(path), QByteArray("A\tB\r\n01\t\t\tOnline\r\n"));
    }

    // The export is in the code page of the device texts it shows; a name it
    // cannot carry is refused with its line, and the old file stays.
    void exportInTheCodePage_data()
    {
        QTest::addColumn<int>("cp");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: refused
        QTest::newRow("1252") << 1252 << u"Müller €"_qs << QByteArray::fromHex("4dfc6c6c65722080");
        QTest::newRow("936") << 936 << u"王伟"_qs << QByteArray::fromHex("cdf5ceb0");
        QTest::newRow("1251") << 1251 << u"Иван"_qs << QByteArray::fromHex("c8e2e0ed");
        // An empty expected value marks a row whose name the code page cannot carry, so the write
        // must throw.
        QTest::newRow("1251 refuses CJK") << 1251 << u"王"_qs << QByteArray();
    }
    void exportInTheCodePage()
    {
        QFETCH(int, cp);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath("DEBUG.TXT");
        // The first write leaves "old" in the file, so the refused case can check that a failed
        // write keeps the earlier content.
        WriteTextLines(path, {"old"});
        // SetCurrentCodePage reports whether it accepted the page; the test stops here if it did
        // not.
        QVERIFY(SetCurrentCodePage(cp));
        QString error;
        try {
            WriteTextLines(path, {"head", "01\t" + name});
        } catch (const TextError &e) {
            error = e.text();
        }
        // Restored before any check, because a failing check returns from the slot and would leave
        // this code page for the following rows and slots.
        SetCurrentCodePage(DefaultCodePage);
        if (bytes.isEmpty()) {
            QVERIFY2(error.contains(path) && error.contains("line 2") && error.contains(name),
                     qPrintable(error));
            // The earlier content is still there, in its CR LF form.
            QCOMPARE(readAll(path), QByteArray("old\r\n"));
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(readAll(path), "head\r\n01\t" + bytes + "\r\n");
        }
    }

    void unwritableFileNamesTheFile()
    {
        QTemporaryDir dir;
        // The folder is never created, so the file cannot be opened and the error text must
        // contain the full path.
        const QString path = dir.filePath("missing-folder/OUT.TXT");
        try {
            WriteTextLines(path, {"x"});
            QFAIL("writing into a missing folder succeeded");
        } catch (const TextError &e) {
            QVERIFY2(e.text().contains(path), qPrintable(e.text()));
        }
    }

    // Lists reach the door station through the 32 rows of the room table.
    void roomRowsFromLists()
    {
        // The room table always has 32 rows, addressed "01" up to "32".
        QList<TRoomRow> rows = InitRoomRows();
        QCOMPARE(rows.size(), 32);
        QCOMPARE(rows.first().RoomAddr, QString("01"));
        QCOMPARE(rows.last().RoomAddr, QString("32"));
        // Room 2 gets two names in turn and only the later one, New, is collected. Room 33 lies
        // outside the table and an empty name yields no entry. Collection runs in room order, so
        // room 2 comes before Smith's room 32 even though Smith was given first.
        ShowNameListRows(rows, {TNameListItem("Smith", 32, "101"), TNameListItem("Old", 2, "1"),
                                TNameListItem("New", 2, "2"), TNameListItem("Nobody", 33, "9"),
                                TNameListItem("", 5, "55")});
        // Of the two entries for room 5, given as "05" and "5", only ("12", "05") is collected;
        // ("99", "32") lands in the last row.
        ShowCallTableRows(rows, {TCallTableItem("12", "05"), TCallTableItem("7", "5"),
                                 TCallTableItem("99", "32")});
        const QList<TNameListItem> names = CollectNameListRows(rows);
        QCOMPARE(names, (QList<TNameListItem>{TNameListItem("New", 2, "2"),
                                              TNameListItem("Smith", 32, "101")}));
        const QList<TCallTableItem> calls = CollectCallTableRows(rows);
        QCOMPARE(calls,
                 (QList<TCallTableItem>{TCallTableItem("12", "05"), TCallTableItem("99", "32")}));
    }
};

QTEST_GUILESS_MAIN(TestTextExport)
#include "tst_textexport.moc"
