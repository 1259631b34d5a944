// The single commands of the card dialogs against the command-line sequences
// around the same commands: the dialogs' commands carry no checks of their
// own (the dialog checked its input), the command-line ones keep theirs.
#include "FakeExecutor.h"
#include "operations/CardDialogOps.h"
#include "operations/CardOps.h"
#include "sim/SimWire.h"
#include "util/Errors.h"

#include <QtTest>

namespace {
using Outcome = FakeExecutor::Outcome;

// Keyed errors come back as key plus suffix, such as "APP_DownloadFail Code:30", so these tests
// compare keys rather than translated text; a call that throws nothing gives an empty string.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const KeyedError &e) {
        return e.key() + e.suffix();
    } catch (const TextError &e) {
        return e.text();
    }
    return {};
}

// The seven commands under test; the data tables store them as int.
enum Op {
    WindowAdd,
    CliAdd,
    WindowDelete,
    CliDelete,
    WindowMasterAdd,
    WindowMasterDel,
    CliMasters,
};

// Window ops are the dialogs' single commands, and Cli ops are the checked command-line sequences.
// Adds use user code 05, and CliMasters sets 00000002 as its second master card.
void run(Op op, FakeExecutor &fake, const QString &card)
{
    switch (op) {
    case WindowAdd:
        return SendDeviceCard(fake, card, QStringLiteral("05"));
    case CliAdd:
        return AddDeviceCard(fake, card, QStringLiteral("05"));
    case WindowDelete:
        return SendCardDelete(fake, card);
    case CliDelete:
        return DeleteCards(fake, {card});
    case WindowMasterAdd:
        return SendMasterCardAdd(fake, card);
    case WindowMasterDel:
        return SendMasterCardDel(fake, card);
    case CliMasters:
        return SetMasterCards(fake, card, QStringLiteral("00000002"));
    }
}
} // namespace

class TestCardDialogOps : public QObject {
    Q_OBJECT
private slots:
    void sequences_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<QString>("error");
        // Command codes in the order they were sent.
        QTest::addColumn<QList<quint8>>("codes");
        const QString none;
        // The device holds 22222222 as its master card for deleting.
        QTest::newRow("window add: 0xC7 only")
            << int(WindowAdd) << "12345678" << true << none << QList<quint8>{0xC7};
        QTest::newRow("cli add reads 0xC0 first")
            << int(CliAdd) << "12345678" << true << none << QList<quint8>{0xC0, 0xC7};
        // The dialog checks the master cards; the door station refuses too.
        QTest::newRow("window add sends a master card as given")
            << int(WindowAdd) << "22222222" << true << "APP_DownloadFail Code:30"
            << QList<quint8>{0xC7};
        // The command-line add reads 0xC0 first and refuses the device's own master card before
        // any 0xC7 goes out.
        QTest::newRow("cli add refuses the device's master card")
            << int(CliAdd) << "22222222" << true << "APP_UserManageCardSameError (22222222)"
            << QList<quint8>{0xC0};
        QTest::newRow("window delete: 0xC3 only")
            << int(WindowDelete) << "00005000" << true << none << QList<quint8>{0xC3};
        QTest::newRow("cli delete checks support first")
            << int(CliDelete) << "00005000" << true << none << QList<quint8>{0xC0, 0xC3};
        // A bad number is refused before any command, even the 0xC0 read.
        QTest::newRow("cli delete checks the number first")
            << int(CliDelete) << "5000" << true << "APP_CardNoLengthError (5000)"
            << QList<quint8>{};
        // The dialog's delete does not look at the link and sends anyway; the send then fails.
        QTest::newRow("window delete unlinked still sends")
            << int(WindowDelete) << "00005000" << false << "APP_DownloadFail"
            << QList<quint8>{0xC3};
        QTest::newRow("cli delete unlinked sends nothing")
            << int(CliDelete) << "00005000" << false << "APP_DeviceOnlineError" << QList<quint8>{};
        QTest::newRow("window master add: 0xC5 only")
            << int(WindowMasterAdd) << "00000001" << true << none << QList<quint8>{0xC5};
        QTest::newRow("window master del: 0xC6 only")
            << int(WindowMasterDel) << "00000001" << true << none << QList<quint8>{0xC6};
        QTest::newRow("cli masters read 0xC0 first")
            << int(CliMasters) << "00000001" << true << none << QList<quint8>{0xC0, 0xC5, 0xC6};
        // An empty master field is refused before anything is sent.
        QTest::newRow("cli masters refuse an empty field")
            << int(CliMasters) << "" << true << "APP_InputCardNo" << QList<quint8>{};
    }
    void sequences()
    {
        QFETCH(int, op);
        QFETCH(QString, card);
        QFETCH(bool, linked);
        QFETCH(QString, error);
        QFETCH(QList<quint8>, codes);
        FakeExecutor fake;
        // The device's master card for deleting, which it will not take as a user card.
        fake.State.masterDel = 22222222;
        // Slot 0 holds card 5000 with user code 1, so deleting 00005000 finds it.
        fake.State.cardSlots[0] = SimCardSlot{SimCardSlot::Used, 5000, 1};
        fake.Link.DeviceLinked = linked;
        QCOMPARE(errorOf([&] { run(Op(op), fake, card); }), error);
        QCOMPARE(fake.Codes(), codes);
        // Every command of both kinds uses a timeout of 2000.
        for (const TSentCmd &sent : fake.Sent)
            QCOMPARE(sent.TimeOut, 2000);
    }

    void windowCommandBytes()
    {
        FakeExecutor fake;
        fake.State.cardSlots[0] = SimCardSlot{SimCardSlot::Used, 5000, 1};
        SendDeviceCard(fake, "12345678", "05");
        SendCardDelete(fake, "00005000");
        SendMasterCardAdd(fake, "00000001");
        SendMasterCardDel(fake, "16777214");
        // An add sends "01", the card's bytes and the user code; a delete sends the same without a
        // user code.
        QCOMPARE(fake.Sent.at(0).Data, QByteArray("01") + SimWire::CardBytes(12345678) + "05");
        QCOMPARE(fake.Sent.at(1).Data, QByteArray("01") + SimWire::CardBytes(5000));
        // The master-card commands start with "0" alone.
        QCOMPARE(fake.Sent.at(2).Data, QByteArray("0") + SimWire::CardBytes(1));
        QCOMPARE(fake.Sent.at(3).Data, QByteArray("0") + SimWire::CardBytes(16777214));
        // The device's state follows the commands: the new card is there, 5000 is gone, and both
        // master cards are replaced.
        QVERIFY(fake.State.findCard(12345678) >= 0);
        QVERIFY(fake.State.findCard(5000) < 0);
        QCOMPARE(fake.State.masterAdd, 1u);
        QCOMPARE(fake.State.masterDel, 16777214u);
    }

    // Success needs code "1" in a reply of the right class.
    void windowCommandFailures_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<quint8>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");
        QTest::newRow("add answered 2") << int(WindowAdd) << quint8(0xC7) << QByteArray("02")
                                        << int(Outcome::Normal) << "APP_DownloadFail Code:32";
        QTest::newRow("add timed out") << int(WindowAdd) << quint8(0xC7) << QByteArray()
                                       << int(Outcome::TimeOut) << "APP_DownloadFail";
        QTest::newRow("delete answered 0") << int(WindowDelete) << quint8(0xC3) << QByteArray("00")
                                           << int(Outcome::Normal) << "APP_DownloadFail Code:30";
        QTest::newRow("delete wrong class") << int(WindowDelete) << quint8(0xC3) << QByteArray()
                                            << int(Outcome::WrongReply) << "APP_DownloadFail";
        QTest::newRow("master add undecodable")
            << int(WindowMasterAdd) << quint8(0xC5) << QByteArray() << int(Outcome::NoReplyObject)
            << "APP_DownloadFail";
        QTest::newRow("master del answered 0")
            << int(WindowMasterDel) << quint8(0xC6) << QByteArray("00") << int(Outcome::Normal)
            << "APP_DownloadFail Code:30";
    }
    void windowCommandFailures()
    {
        QFETCH(int, op);
        QFETCH(quint8, code);
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        QFETCH(QString, error);
        FakeExecutor fake;
        // Without reply data, the outcome alone decides what comes back.
        if (!reply.isEmpty())
            fake.ReplyData[code] = reply;
        // A Normal outcome with a reply other than "01" names the code as its second byte in hex,
        // so "02" gives Code:32. A timeout, a wrong class or no decodable reply gives no code.
        fake.FailCode[code] = Outcome(outcome);
        QCOMPARE(errorOf([&] { run(Op(op), fake, QStringLiteral("00005000")); }), error);
        // Exactly one command goes out; a failure is not retried.
        QCOMPARE(fake.Codes(), QList<quint8>{code});
    }
};

QTEST_GUILESS_MAIN(TestCardDialogOps)
#include "tst_carddialogops.moc"
