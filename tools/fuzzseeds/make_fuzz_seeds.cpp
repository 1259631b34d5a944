// Writes the seed corpora of the fuzz targets:
//
//   make_fuzz_seeds [fuzz folder]        (default: ./fuzz)
//
// seeds-fuzz_frames: a reply frame of every registered reply class as the
// simulated door station sends it (its own encoder, markers doubled), the
// same data behind the byte that picks the class in the target, and streams
// with ready bytes, acknowledgements and broken frames between replies.
// seeds-fuzz_files: device and card files as the program writes them, in
// every encoding the readers accept, and shapes at and beyond the bounds on
// nesting and attributes. Every file stays small (a few KB): long inputs
// only slow the fuzzer down.
#include "model/DeviceData.h"
#include "protocol/DeviceCmd.h"
#include "sim/SimCommands.h"
#include "sim/SimState.h"
#include "sim/SimTrace.h"
#include "sim/SimWire.h"
#include "util/XmlLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

QDir g_out;

void Write(const QString &name, const QByteArray &bytes)
{
    if (bytes.size() >= 16 * 1024)
        qFatal("seed %s is too large", qPrintable(name));
    QFile f(g_out.filePath(name));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(f.fileName()));
}

// A door station with something in every table, and monitor readings whose
// bytes are markers, so its replies carry doubled markers.
SimState Station()
{
    SimState s = SimState::Defaults();
    s.names[1] = "Smith";
    s.names[0] = "Room 32";
    s.callTable = {{"12", 5}, {"7", 32}, {"88888888", 1}};
    s.cardSlots[0] = {SimCardSlot::Used, 1234567, 1};
    s.cardSlots[1] = {SimCardSlot::Deleted, 0, 0};
    s.cardSlots[2] = {SimCardSlot::Used, 16777214, 32};
    s.masterAdd = 100;
    s.lastScanned = 42;
    s.monitors[0] = {true, (2 << 7) | 3, (3 << 7) | 2};
    return s;
}

// What the PC sends to have the door station answer with code.
QByteArray RequestFor(quint8 code)
{
    using namespace SimWire;
    switch (code) {
    case 0x36:
        return "03" + QByteArray(1, Digit(1));
    case 0x83:
        return "0" + DigitPairs(0, 2);
    case 0x95:
    case 0x97:
        return QByteArray("0") + Digit(1);
    case 0xC1:
        return QByteArray("0") + Digit(0);
    case 0xC3:
        return QByteArray("0") + Digit(1) + CardBytes(1234567);
    case 0xC4:
    case 0xC7:
        return QByteArray("0") + Digit(1) + CardBytes(555) + UserCodeBytes(3);
    case 0xC5:
    case 0xC6:
        return QByteArray("0") + CardBytes(777);
    default:
        return "0";
    }
}

void FrameSeeds()
{
    std::vector<quint8> codes;
    for (const TCmdClassEntry &e : CmdManager.Entries())
        if (e.Key.startsWith(u'R'))
            codes.push_back(e.CmdClass.Create()->CmdCode);
    QByteArray all;
    for (size_t i = 0; i < codes.size(); ++i) {
        const quint8 code = codes[i];
        SimState state = Station();
        const QByteArray data = code == SimWire::TraceCode
                                    ? SimTrace::Synthetic(state, 1)
                                    : SimCommands::Execute(state, code, RequestFor(code)).value();
        const QByteArray frame = SimWire::DeviceFrame(code, data);
        const QString hex = QString::number(code, 16).toUpper();
        Write("reply-" + hex, frame);
        // The byte that picks this class in the target, then its data.
        Write("data-" + hex, char(i) + data);
        all += frame;
    }
    const QByteArray ack = SimWire::AckFrame();
    const QByteArray idle(1, SimWire::ReadyByte);
    Write("stream-replies", idle + ack + all.left(4000));
    Write("stream-garbled", idle + QByteArray::fromHex("02C03286414243") + ack +
                                SimWire::AckFrame(true) + QByteArray::fromHex("0203030303") +
                                SimWire::DeviceFrame(0x91, QByteArray(252, 'A')) + ack);
}

QString Sanitised(QString text)
{
    // Fixed values where the writer puts the computer and the time.
    static const QRegularExpression pc("PCName=\"[^\"]*\""), time("ExportTime=\"[^\"]*\"");
    text.replace(pc, "PCName=\"PC-01\"");
    text.replace(time, "ExportTime=\"01.02.2024 10:20:30\"");
    return text;
}

QByteArray Encode(QStringConverter::Encoding encoding, const QString &text, bool bom)
{
    QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom
                                         : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// One file in every encoding the readers accept.
void EveryEncoding(const QString &stem, const QString &ext, const QString &text)
{
    Write(stem + "-utf16le-bom" + ext, Encode(QStringConverter::Utf16LE, text, true));
    Write(stem + "-utf16be-bom" + ext, Encode(QStringConverter::Utf16BE, text, true));
    Write(stem + "-utf16le" + ext, Encode(QStringConverter::Utf16LE, text, false));
    Write(stem + "-utf8-bom" + ext, Encode(QStringConverter::Utf8, text, true));
    QString utf8 = text;
    utf8.replace("encoding=\"Unicode\"", "encoding=\"UTF-8\"");
    Write(stem + "-utf8" + ext, Encode(QStringConverter::Utf8, utf8, false));
}

QString Written(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QStringDecoder decoder(QStringConverter::Utf16LE);
    return Sanitised(decoder.decode(f.readAll().mid(2)));
}

QString Attributes(int n)
{
    QString s;
    for (int i = 0; i < n; ++i)
        s += QString(" A%1=\"\"").arg(i);
    return s;
}

void FileSeeds()
{
    QTemporaryDir tmp;
    TDevice_KSV50 device;
    device.SetProjectName("Tower & Co <1>");
    device.SetDeviceName(QString::fromUtf8("Block \xC3\x84"));
    device.SetModel("KSV50");
    QList<TNameListItem> names{{"Smith", 1, "101"}, {"M\u00fcller", 32, "3201"}};
    device.SetNameList(names);
    QList<TCallTableItem> calls{{"12", "05"}, {"7", "32"}};
    device.SetCallTableList(calls);
    device.SaveToFile(tmp.filePath("d.ddx"));
    const QString ddx = Written(tmp.filePath("d.ddx"));
    EveryEncoding("device", ".ddx", ddx);

    TCardList cards;
    cards.Add(TCardItem("00000003", "01"));
    cards.Add(TCardItem("16777214", "32", "Smith"));
    TDevice_KSV50::SaveCardList(cards, "00000100", "00000200", tmp.filePath("c.acd"));
    const QString acd = Written(tmp.filePath("c.acd"));
    EveryEncoding("cards", ".acd", acd);

    // Shapes at and beyond the bounds (UTF-8, where the dictionary works).
    const int depth = XmlLimits::MaxDepth;
    const int attrs = XmlLimits::MaxAttributes;
    const QString closing = "\t</AccessControl>";
    // The first occurrence of from replaced.
    auto variant = [&](const QString &base, const QString &from, const QString &to) {
        QString t = base;
        const qsizetype at = t.indexOf(from);
        if (at < 0)
            qFatal("no %s in the written file", qPrintable(from));
        t.replace(at, from.size(), to);
        return Encode(QStringConverter::Utf8, t, false);
    };
    // Below Root: at the bound, and one level beyond it.
    const QString nested = QString("<x>").repeated(depth - 1) + QString("</x>").repeated(depth - 1);
    Write("nested-at-bound.acd", variant(acd, closing, closing + nested));
    Write("nested-beyond.acd", variant(acd, closing, closing + "<x>" + nested + "</x>" + "<y/>"));
    Write("nested-unclosed.ddx",
          variant(ddx, "\t</Device>", "\t</Device>" + QString("<x>").repeated(1000)));
    Write("attributes-at-bound.acd",
          variant(acd, "<Access ", "<Access" + Attributes(attrs - 3) + " "));
    Write("attributes-beyond.ddx",
          variant(ddx, "DeviceType=", QString(Attributes(attrs)).mid(1) + " DeviceType="));
    Write("attributes-many.acd", variant(acd, "<Access ", "<Access" + Attributes(1000) + " "));
    Write("doctype-defaults.acd",
          variant(acd, "<Root>",
                  "<!DOCTYPE Root [<!ATTLIST Access" + QString(" B CDATA \"v\"").repeated(300) +
                      ">]>\n<Root>"));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("fuzz");
    for (const char *target : {"fuzz_frames", "fuzz_files"}) {
        g_out = QDir(root + "/seeds-" + target);
        if (!g_out.mkpath("."))
            qFatal("cannot create %s", qPrintable(g_out.path()));
        if (QByteArrayView(target) == "fuzz_frames")
            FrameSeeds();
        else
            FileSeeds();
    }
    std::printf("seeds written below %s\n", qPrintable(root));
    return 0;
}
