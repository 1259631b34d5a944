/*
 * Checks the command registry: how a type letter and a code form a key, the exact list and order
 * of registrations in the global CmdManager, and that each registered class builds an object with
 * its own code and the shared defaults. Lookups by key return the registered class type or
 * nothing, and codes can also be looked up per class. A private manager with two local classes
 * shows that the first matching entry wins. The last slots check TDeviceCmd_Ret, a simple reply
 * made of a version byte and a success code.
 */
#include "protocol/CardCmds.h"
#include "protocol/DeviceCmd.h"
#include "protocol/DiagCmds.h"
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"

#include <QtTest>

#include <optional>
#include <typeindex>

namespace {

// Every registration of the protocol, in order.
const char *const AllKeys[] = {"S30", "S31", "R31", "S32", "S33", "S34", "R34", "S35", "S36",
                               "R36", "S37", "R37", "S38", "S39", "R39", "S40", "S82", "S83",
                               "R83", "S84", "R84", "S85", "S90", "R91", "S92", "S93", "S94",
                               "S95", "R95", "S96", "R96", "S97", "R97", "SC0", "RC0", "SC1",
                               "RC1", "SC2", "RC2", "SC3", "RC3", "SC4", "RC4", "SC5", "RC5",
                               "SC6", "RC6", "SC7", "RC7", "SC8", "RC8", "SC9", "RC9"};

// These local classes pass their own typeid to the base, so the registry's stored Type can tell
// them apart in firstEntryWins.
class TCmdA : public TBaseDeviceCmd {
public:
    TCmdA() : TBaseDeviceCmd(typeid(TCmdA)) {}
};
class TCmdB : public TBaseDeviceCmd {
public:
    TCmdB() : TBaseDeviceCmd(typeid(TCmdB)) {}
};

// Reduces the optional class entry to its type_index so rows can compare it directly; an
// unregistered key gives nullopt.
std::optional<std::type_index> ClassAt(const TDeviceCmdManager &m, const QString &type, int code)
{
    const std::optional<TDeviceCmdClass> c = m.GetCmdClass(type, quint8(code));
    if (!c)
        return std::nullopt;
    return c->Type;
}

} // namespace

// Needed so the optional type_index can serve as a QTest data column.
Q_DECLARE_METATYPE(std::optional<std::type_index>)

class TestRegistry : public QObject {
    Q_OBJECT
private slots:
    // A key is the type letter followed by two upper-case hex digits, so 0x05 keeps its leading
    // zero.
    void cmdKey_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("key");
        QTest::newRow("S31") << "S" << 0x31 << "S31";
        QTest::newRow("upper-case hex") << "S" << 0xC4 << "SC4";
        QTest::newRow("leading zero") << "R" << 0x05 << "R05";
    }
    void cmdKey()
    {
        QFETCH(QString, type);
        QFETCH(int, code);
        QFETCH(QString, key);
        QCOMPARE(TDeviceCmdManager::CmdKey(type, quint8(code)), key);
    }

    // Every class of the protocol, in protocol order, each key once.
    void registrationsInProtocolOrder()
    {
        QStringList registered;
        // Entries() is read in registration order, so a missing, extra, repeated or moved key
        // breaks the comparison.
        for (const TCmdClassEntry &e : CmdManager.Entries())
            registered << e.Key;
        QStringList expected;
        for (const char *key : AllKeys)
            expected << QLatin1String(key);
        QCOMPARE(registered, expected);
    }

    // A new object of every registered class carries its code and defaults.
    void everyClassCreatesWithItsCode()
    {
        QVERIFY(!CmdManager.Entries().empty());
        for (const TCmdClassEntry &e : CmdManager.Entries()) {
            const std::unique_ptr<TBaseDeviceCmd> cmd = e.CmdClass.Create();
            QVERIFY(cmd);
            QCOMPARE(std::type_index(typeid(*cmd)), e.CmdClass.Type);
            // Rebuilding the key from the object's own CmdCode ties the code set at construction
            // to the code it was registered under.
            QCOMPARE(TDeviceCmdManager::CmdKey(e.Key.left(1), cmd->CmdCode), e.Key);
            QCOMPARE(cmd->TimeOutLen, 2000);
            QCOMPARE(cmd->WantReturnData, false);
            QCOMPARE(cmd->ParamVer, '0');
            QVERIFY(cmd->CmdData.isEmpty());
        }
    }

    // Rows probe the gaps around registered keys. Code 0x30 has only a send class, and 0x91 has
    // only a reply class. The type letter is matched case-sensitively, so "s" finds nothing.
    void programLookups_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<std::optional<std::type_index>>("cls");
        const std::optional<std::type_index> none;
        QTest::newRow("R30 none") << "R" << 0x30 << none;
        QTest::newRow("S30") << "S" << 0x30
                             << std::optional<std::type_index>(typeid(TDeviceCmd_30_S));
        QTest::newRow("R31") << "R" << 0x31
                             << std::optional<std::type_index>(typeid(TDeviceCmd_31_R));
        QTest::newRow("R32 none") << "R" << 0x32 << none;
        QTest::newRow("R37") << "R" << 0x37
                             << std::optional<std::type_index>(typeid(TDeviceCmd_37_R));
        QTest::newRow("R38 none") << "R" << 0x38 << none;
        QTest::newRow("S39") << "S" << 0x39
                             << std::optional<std::type_index>(typeid(TDeviceCmd_39_S));
        QTest::newRow("R40 none") << "R" << 0x40 << none;
        QTest::newRow("S91 none") << "S" << 0x91 << none;
        QTest::newRow("R91") << "R" << 0x91
                             << std::optional<std::type_index>(typeid(TDeviceCmd_91_R));
        QTest::newRow("SC4") << "S" << 0xC4
                             << std::optional<std::type_index>(typeid(TDeviceCmd_C4_S));
        QTest::newRow("RB0 none") << "R" << 0xB0 << none;
        QTest::newRow("SB1 none") << "S" << 0xB1 << none;
        QTest::newRow("lower-case type") << "s" << 0x31 << none;
    }
    void programLookups()
    {
        QFETCH(QString, type);
        QFETCH(int, code);
        QFETCH(std::optional<std::type_index>, cls);
        QCOMPARE(ClassAt(CmdManager, type, code), cls);
    }

    void codesOfClasses()
    {
        QCOMPARE(int(CmdManager.GetCmdClassCode<TDeviceCmd_40_S>()), 0x40);
        QCOMPARE(int(CmdManager.GetCmdClassCode<TDeviceCmd_37_R>()), 0x37);
        // TDeviceCmd_Ret has no registration, so both the manager and a new object report code 0.
        QCOMPARE(int(CmdManager.GetCmdClassCode<TDeviceCmd_Ret>()), 0);
        QCOMPARE(int(TDeviceCmd_Ret().CmdCode), 0);
        QCOMPARE(int(TDeviceCmd_39_S().CmdCode), 0x39);
        QCOMPARE(int(NewCmd<TDeviceCmd_31_S>()->CmdCode), 0x31);
        const TDeviceCmd_C4_S c4;
        QCOMPARE(int(c4.CmdCode), 0xC4);
        QCOMPARE(c4.ParamVer, '0');
        QCOMPARE(c4.TimeOutLen, 2000);
        QCOMPARE(c4.WantReturnData, false);
    }

    // The first matching entry wins, both ways.
    void firstEntryWins()
    {
        // A fresh manager starts empty: lookups give nothing and unregistered classes report code
        // 0.
        TDeviceCmdManager m;
        QVERIFY(!m.GetCmdClass("S", 0x10));
        QCOMPARE(int(m.GetCmdClassCode<TCmdA>()), 0);
        m.AddCmdClass<TCmdA>("S", 0x10);
        // TCmdB reuses key S10, which adds an entry but never wins the key lookup.
        m.AddCmdClass<TCmdB>("S", 0x10);
        m.AddCmdClass<TCmdA>("R", 0x2F);
        QCOMPARE(ClassAt(m, "S", 0x10), std::optional<std::type_index>(typeid(TCmdA)));
        // TCmdA has two entries, and the earlier one, S10, supplies its code rather than R2F.
        QCOMPARE(int(m.GetCmdClassCode<TCmdA>()), 0x10);
        QCOMPARE(int(m.GetCmdClassCode<TCmdB>()), 0x10);
        QCOMPARE(ClassAt(m, "R", 0x2F), std::optional<std::type_index>(typeid(TCmdA)));
        // Duplicates are stored rather than dropped, and the key is built with upper-case hex.
        QCOMPARE(m.Entries().size(), size_t(3));
        QCOMPARE(m.Entries().at(2).Key, QString("R2F"));
    }

    // The first byte becomes ParamVer and the second SuccCode. Anything after them is ignored, and
    // fewer than two bytes throws DecodeError. On failing rows the paramVer and succ columns are
    // unused.
    void simpleReply_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("decoded");
        QTest::addColumn<char>("paramVer");
        QTest::addColumn<char>("succ");
        QTest::newRow("carried out") << QByteArray("01") << true << '0' << '1';
        QTest::newRow("failure code") << QByteArray("1\x45") << true << '1' << char(0x45);
        QTest::newRow("longer data ignored") << QByteArray("01XYZ") << true << '0' << '1';
        QTest::newRow("too short") << QByteArray("0") << false << '0' << char(0);
        QTest::newRow("empty") << QByteArray() << false << '0' << char(0);
    }
    void simpleReply()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, decoded);
        QFETCH(char, paramVer);
        QFETCH(char, succ);
        TDeviceCmd_Ret ret;
        ret.CmdData = data;
        if (!decoded) {
            QVERIFY_THROWS_EXCEPTION(DecodeError, ret.DoParse());
            return;
        }
        ret.DoParse();
        QCOMPARE(ret.ParamVer, paramVer);
        QCOMPARE(ret.SuccCode, succ);
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
