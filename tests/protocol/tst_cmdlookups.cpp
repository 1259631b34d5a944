/*
 * Checks the command registry CmdManager: the exact order of its send (S) and reply (R) entries,
 * and which type a direction and code resolve to, or that there is none. It also checks the
 * defaults of a new C4 write. Requests that carry only a version byte must pack to that byte.
 * Codes 93 and 94 must pack with no data at all, whatever CmdData held before.
 */
#include "ReplyParsing.h"
#include "protocol/CallTableCmds.h"
#include "protocol/CardCmds.h"
#include "protocol/DiagCmds.h"
#include "protocol/NameListCmds.h"

#include <QtTest>

#include <optional>
#include <typeindex>

namespace {
using OptClass = std::optional<std::type_index>;

template <class T> OptClass ClassOf()
{
    // Wraps a type's typeid so that an expected row can be compared with the Type a lookup
    // returns.
    return std::type_index(typeid(T));
}
} // namespace

// Registered so that the optional type can travel in a QTest data column.
Q_DECLARE_METATYPE(OptClass)

class TestCmdLookups : public QObject {
    Q_OBJECT
private slots:
    void allRegistrationsInOrder();
    void lookups_data();
    void lookups();
    void newCardWriteDefaults();
    void versionOnlyRequests_data();
    void versionOnlyRequests();
    void requestsWithoutData_data();
    void requestsWithoutData();
};

void TestCmdLookups::allRegistrationsInOrder()
{
    // Each key is the direction letter followed by the code in upper-case hex, listed in
    // registration order. Any reordering, extra entry or missing entry fails this comparison.
    const QStringList expected = {"S30", "S31", "R31", "S32", "S33", "S34", "R34", "S35", "S36",
                                  "R36", "S37", "R37", "S38", "S39", "R39", "S40", "S82", "S83",
                                  "R83", "S84", "R84", "S85", "S90", "R91", "S92", "S93", "S94",
                                  "S95", "R95", "S96", "R96", "S97", "R97", "SC0", "RC0", "SC1",
                                  "RC1", "SC2", "RC2", "SC3", "RC3", "SC4", "RC4", "SC5", "RC5",
                                  "SC6", "RC6", "SC7", "RC7", "SC8", "RC8", "SC9", "RC9"};
    QStringList keys;
    for (const TCmdClassEntry &e : CmdManager.Entries())
        keys << e.Key;
    QCOMPARE(keys, expected);
}

void TestCmdLookups::lookups_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<OptClass>("cls");
    // A code may be registered in one direction only: 91 has a reply class but no request, and
    // several requests have no reply class.
    QTest::newRow("S91 none") << "S" << 0x91 << OptClass();
    QTest::newRow("R91 trace record") << "R" << 0x91 << ClassOf<TDeviceCmd_91_R>();
    QTest::newRow("R33 none") << "R" << 0x33 << OptClass();
    QTest::newRow("R35 none") << "R" << 0x35 << OptClass();
    QTest::newRow("S33") << "S" << 0x33 << ClassOf<TDeviceCmd_33_S>();
    QTest::newRow("R34") << "R" << 0x34 << ClassOf<TDeviceCmd_34_R>();
    QTest::newRow("R36") << "R" << 0x36 << ClassOf<TDeviceCmd_36_R>();
    QTest::newRow("R82 none") << "R" << 0x82 << OptClass();
    QTest::newRow("S82") << "S" << 0x82 << ClassOf<TDeviceCmd_82_S>();
    QTest::newRow("R83") << "R" << 0x83 << ClassOf<TDeviceCmd_83_R>();
    QTest::newRow("R84") << "R" << 0x84 << ClassOf<TDeviceCmd_84_R>();
    QTest::newRow("R85 none") << "R" << 0x85 << OptClass();
    QTest::newRow("R90 none") << "R" << 0x90 << OptClass();
    QTest::newRow("R92 none") << "R" << 0x92 << OptClass();
    QTest::newRow("R93 none") << "R" << 0x93 << OptClass();
    QTest::newRow("S95") << "S" << 0x95 << ClassOf<TDeviceCmd_95_S>();
    QTest::newRow("R95") << "R" << 0x95 << ClassOf<TDeviceCmd_95_R>();
    QTest::newRow("R96") << "R" << 0x96 << ClassOf<TDeviceCmd_96_R>();
    QTest::newRow("R97") << "R" << 0x97 << ClassOf<TDeviceCmd_97_R>();
    QTest::newRow("RC0") << "R" << 0xC0 << ClassOf<TDeviceCmd_C0_R>();
    QTest::newRow("RC1") << "R" << 0xC1 << ClassOf<TDeviceCmd_C1_R>();
    QTest::newRow("SC4") << "S" << 0xC4 << ClassOf<TDeviceCmd_C4_S>();
    QTest::newRow("RC4") << "R" << 0xC4 << ClassOf<TDeviceCmd_C4_R>();
    QTest::newRow("SC7") << "S" << 0xC7 << ClassOf<TDeviceCmd_C7_S>();
    QTest::newRow("RC8") << "R" << 0xC8 << ClassOf<TDeviceCmd_C8_R>();
    QTest::newRow("RC9") << "R" << 0xC9 << ClassOf<TDeviceCmd_C9_R>();
    QTest::newRow("RCA none") << "R" << 0xCA << OptClass();
}

void TestCmdLookups::lookups()
{
    QFETCH(QString, type);
    QFETCH(int, code);
    QFETCH(OptClass, cls);
    const std::optional<TDeviceCmdClass> found = CmdManager.GetCmdClass(type, quint8(code));
    // An empty optional on either side means no class is registered for that direction and code.
    QCOMPARE(found ? OptClass(found->Type) : OptClass(), cls);
}

void TestCmdLookups::newCardWriteDefaults()
{
    const TDeviceCmd_C4_S cmd;
    QCOMPARE(int(cmd.CmdCode), 0xC4);
    QCOMPARE(cmd.ParamVer, '0');
    QCOMPARE(cmd.TimeOutLen, 2000);
    QCOMPARE(cmd.WantReturnData, false);
    QCOMPARE(cmd.CardCount(), 0);
}

void TestCmdLookups::versionOnlyRequests_data()
{
    QTest::addColumn<int>("code");
    // Each listed code must be registered as a request, since the lookup below is dereferenced
    // without a check.
    for (int code : {0x34, 0x35, 0x84, 0x85, 0x90, 0x92, 0x96, 0xC0, 0xC2, 0xC8, 0xC9})
        QTest::newRow(qPrintable(QString::number(code, 16).toUpper())) << code;
}

void TestCmdLookups::versionOnlyRequests()
{
    QFETCH(int, code);
    const std::unique_ptr<TBaseDeviceCmd> cmd = CmdManager.GetCmdClass("S", quint8(code))->Create();
    cmd->DoPacking();
    QCOMPARE(cmd->CmdData, QByteArray("0"));
    // Packing again after ParamVer changes must give the new byte, so DoPacking rebuilds CmdData
    // from the fields each time.
    cmd->ParamVer = '1';
    cmd->DoPacking();
    QCOMPARE(cmd->CmdData, QByteArray("1"));
}

void TestCmdLookups::requestsWithoutData_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("93") << 0x93 << Hex("02933030F503");
    QTest::newRow("94") << 0x94 << Hex("02943030F603");
}

void TestCmdLookups::requestsWithoutData()
{
    QFETCH(int, code);
    QFETCH(QByteArray, frame);
    const std::unique_ptr<TBaseDeviceCmd> cmd = CmdManager.GetCmdClass("S", quint8(code))->Create();
    // CmdData is filled before packing so that leftover data would show up in the frame. The
    // expected frame holds none of it.
    cmd->CmdData = "stale";
    cmd->DoPacking();
    QCOMPARE(PackFrame(*cmd).toHex(' '), frame.toHex(' '));
}

QTEST_GUILESS_MAIN(TestCmdLookups)
#include "tst_cmdlookups.moc"
