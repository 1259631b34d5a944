#include "protocol/Encoding.h"
#include "protocol/Frame.h"
#include "protocol/InfoCmds.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

QByteArray Hex(const char *h)
{
    return QByteArray::fromHex(h);
}

// One finished (or unfinished, at the end of the input) read.
struct ReadOutcome {
    QByteArray frame;
    QByteArray raw;
    bool completed = false;
    bool finished = false;
    bool operator==(const ReadOutcome &o) const
    {
        return frame == o.frame && raw == o.raw && completed == o.completed &&
               finished == o.finished;
    }
};

// Runs successive reads over a stream that arrives in the given chunks, the
// way the communication thread does: a finished read starts the next one on
// the bytes not yet taken.
std::vector<ReadOutcome> ReadAll(const std::vector<QByteArray> &chunks)
{
    std::vector<ReadOutcome> out;
    TFrameReader reader;
    for (const QByteArray &chunk : chunks) {
        qsizetype pos = 0;
        while (pos < chunk.size()) {
            pos += reader.Push(QByteArrayView(chunk).sliced(pos));
            if (reader.Finished()) {
                out.push_back({reader.Frame(), reader.Raw(), reader.Completed(), true});
                reader.Reset();
            }
        }
    }
    if (!reader.Raw().isEmpty())
        out.push_back({reader.Frame(), reader.Raw(), reader.Completed(), false});
    return out;
}

// Feeds a whole frame byte by byte and returns the read.
TReadFrameResult ReadBytewise(const QByteArray &bytes)
{
    TFrameReader reader;
    TReadFrameResult r;
    for (char b : bytes) {
        ++r.Consumed;
        if (reader.PushByte(b))
            break;
    }
    r.Frame = reader.Frame();
    r.Raw = reader.Raw();
    r.Finished = reader.Finished();
    r.Completed = reader.Completed();
    return r;
}

// Successive reads as CompleteFrame and IsFrameBroken define them: both
// applied to the whole frame after every byte. The reader keeps running
// state instead and must decide the same.
std::vector<ReadOutcome> ReadAllByDefinition(const QByteArray &stream)
{
    std::vector<ReadOutcome> out;
    ReadOutcome cur;
    auto finish = [&](bool completed) {
        cur.completed = completed;
        cur.finished = true;
        out.push_back(cur);
        cur = ReadOutcome();
    };
    for (char b : stream) {
        cur.raw.append(b);
        if (cur.frame.isEmpty() && b != STX) {
            finish(false);
            continue;
        }
        cur.frame.append(b);
        if (cur.frame.size() > MaxFrameBytes) {
            finish(false);
        } else if (std::optional<QByteArray> done =
                       b == ETX ? CompleteFrame(cur.frame) : std::nullopt) {
            cur.frame = *done;
            finish(true);
        } else if (IsFrameBroken(cur.frame)) {
            finish(false);
        }
    }
    if (!cur.raw.isEmpty())
        out.push_back(cur);
    return out;
}

QByteArray DataOfLength(int n)
{
    QByteArray d;
    for (int i = 0; i < n; ++i)
        d.append(char(0x41 + i % 26));
    return d;
}

// A reply class for registry-driven parsing: "X" as data fails to decode
// with a foreign exception type; anything else decodes.
class TProbeReply : public TBaseDeviceCmd {
public:
    TProbeReply() : TBaseDeviceCmd(typeid(TProbeReply)) {}
    QByteArray Seen;
    void DoParse() override
    {
        TBaseDeviceCmd::DoParse();
        if (CmdData == "X")
            throw DecodeError("undecodable");
        Seen = DataBytes(1, 2);
    }
};

} // namespace

Q_DECLARE_METATYPE(std::vector<QByteArray>)

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void checksum_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("sum");
        QTest::newRow("pc ack prefix") << Hex("02B1303130") << 0x44;
        QTest::newRow("device-type prefix") << Hex("0237303130") << 0xCA;
        QTest::newRow("sum 0x13") << Hex("0211") << 0x43;
        QTest::newRow("empty") << QByteArray() << 0x30;
        QTest::newRow("sum exactly 0x30") << Hex("30") << 0x30;
        QTest::newRow("sum 0x2F") << Hex("2F") << 0x5F;
        QTest::newRow("wraps to 0x01") << Hex("FF02") << 0x31;
        QTest::newRow("wraps to 0x30") << Hex("FF31") << 0x30;
    }
    void checksum()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, sum);
        QCOMPARE(int(FrameChecksum(bytes)), sum);
    }

    void checksumNeverMarker()
    {
        for (int s = 0; s < 256; ++s) {
            const quint8 c = FrameChecksum(QByteArray(1, char(s)));
            QVERIFY2(c >= 0x30, qPrintable(QString::number(s)));
        }
    }

    void packFrame_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("pc ack") << 0xB1 << QByteArray("0") << Hex("02B130313044 03");
        QTest::newRow("device-type query") << 0x37 << QByteArray("0") << Hex("0237303130CA03");
        QTest::newRow("no data 93") << 0x93 << QByteArray() << Hex("02933030F503");
        QTest::newRow("no data 94") << 0x94 << QByteArray() << Hex("02943030F603");
        QTest::newRow("length 12")
            << 0x31 << QByteArray(12, '0') << Hex("023130 42 303030303030303030303030 E5 03");
        QTest::newRow("markers sent as they are")
            << 0x33 << Hex("0203") << Hex("023330320203 9C 03");
    }
    void packFrame()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, frame);
        QCOMPARE(PackFrame(quint8(code), data), frame);
        // A received frame needs at least one data byte.
        QCOMPARE(CheckFrame(frame), !data.isEmpty());
    }

    void fixedFrames()
    {
        QCOMPARE(PcAckFrame(), Hex("02B1303130 4403"));
        TDeviceCmd_37_S query;
        query.DoPacking();
        QCOMPARE(PackFrame(query), Hex("0237303130CA03"));
        QVERIFY(NoAckCodes().test(0x91));
        QVERIFY(NoAckCodes().test(0xB0));
        QCOMPARE(NoAckCodes().count(), size_t(2));
        QVERIFY(IsDeviceAck(PackFrame(0xB0, "0")));
        QVERIFY(IsDeviceAck(PackFrame(0xB0, "01")));
        QVERIFY(!IsDeviceAck(PackFrame(0xB0, "1")));
        QVERIFY(!IsDeviceAck(PackFrame(0xB1, "0")));
    }

    void packFrameTooLong()
    {
        QVERIFY_THROWS_EXCEPTION(EncodeError, PackFrame(0x33, QByteArray(10000, 'A')));
    }

    void unstuff_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<int>("marker");
        QTest::addColumn<QByteArray>("out");
        QTest::newRow("nothing doubled") << Hex("0231303130C403") << 2 << Hex("0231303130C403");
        QTest::newRow("one pair, checksum -2")
            << Hex("02C030310202 C7 03") << 2 << Hex("02C0303102 C5 03");
        QTest::newRow("three in a row become two")
            << Hex("02C03032020202 C9 03") << 2 << Hex("02C030320202 C7 03");
        QTest::newRow("two pairs, checksum -6")
            << Hex("02C030330303 0303 CF 03") << 3 << Hex("02C030330303 C9 03");
        QTest::newRow("other marker untouched")
            << Hex("02C030310202 C7 03") << 3 << Hex("02C030310202 C7 03");
        QTest::newRow("checksum wraps")
            << Hex("02C030310202 01 03") << 2 << Hex("02C0303102 FF 03");
        QTest::newRow("empty") << QByteArray() << 2 << QByteArray();
        QTest::newRow("lone marker") << Hex("02") << 2 << Hex("02");
    }
    void unstuff()
    {
        QFETCH(QByteArray, in);
        QFETCH(int, marker);
        QFETCH(QByteArray, out);
        QCOMPARE(UnstuffFrame(in, char(marker)), out);
    }

    void checkFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        QTest::newRow("pc ack") << Hex("02B1303130 4403") << true;
        QTest::newRow("no data") << Hex("02B13030 43 03") << false;
        QTest::newRow("bad checksum") << Hex("02B1303130 4503") << false;
        QTest::newRow("length byte below 0x30") << Hex("02B1 2F31 30 4303") << false;
        QTest::newRow("length not digit pairs") << Hex("02B1 303A 30 4D03") << false;
        QTest::newRow("length too large") << Hex("02B1 3032 30 4503") << false;
        QTest::newRow("length too small") << Hex("02B1 3031 3030 7403") << false;
        QTest::newRow("end mark not examined") << Hex("02B1303130 44FF") << true;
        QTest::newRow("too short") << Hex("0230") << false;
    }
    void checkFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, valid);
        QCOMPARE(CheckFrame(frame), valid);
    }

    // Single reads over a byte stream: what the read ends with, and how many
    // bytes it took.
    void readFrame_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("consumed");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<QByteArray>("frame");

        const QByteArray ack = Hex("02B1303130 4403");
        QTest::newRow("pc ack") << ack + Hex("0B") << 7 << true << ack;
        QTest::newRow("ready byte first") << Hex("0B") + ack << 1 << false << QByteArray();
        QTest::newRow("stray ETX") << Hex("03") << 1 << false << QByteArray();

        // 02 C0 30 31 02 02 + checksum counting both copies.
        const QByteArray stuffed = PackStuffedFrame(0xC0, Hex("02"));
        QCOMPARE(stuffed, Hex("02C030310202 57 03"));
        QTest::newRow("doubled STX in data") << stuffed << 8 << true << Hex("02C0303102 55 03");

        // Given up only at its seventh byte, which here is the next STX.
        QTest::newRow("no data never accepted")
            << Hex("02B13030 43 03") + ack << 7 << false << Hex("02B13030 43 03 02");
        QTest::newRow("bad checksum abandoned at full length")
            << Hex("02B1303130 45 03") + ack << 7 << false << Hex("02B1303130 4503");
        QTest::newRow("announces 256, abandoned at 7 bytes")
            << Hex("02C0 3286") + DataOfLength(300) << 7 << false << Hex("02C03286") + "ABC";
        QTest::newRow("length byte below 0x30")
            << Hex("02C0 302F") + DataOfLength(10) << 7 << false << Hex("02C0302F") + "ABC";
        QTest::newRow("longer than announced")
            << Hex("02B1303130 44 44 03") << 7 << false << Hex("02B1303130 4444");

        const QByteArray f250 = PackFrame(0x91, DataOfLength(250));
        QTest::newRow("L=250, 256 bytes") << f250 + ack << 256 << true << f250;
        const QByteArray f251 = PackFrame(0x91, DataOfLength(251));
        QTest::newRow("L=251 stops at 257 bytes unvalidated") << f251 + ack << 257 << false << f251;
        const QByteArray f252 = PackFrame(0x91, DataOfLength(252));
        QTest::newRow("L=252 stops at 257 bytes") << f252 << 257 << false << f252.left(257);
        const QByteArray f250stuffed = PackStuffedFrame(0x91, Hex("02") + DataOfLength(249));
        QTest::newRow("L=250 with a doubled marker passes 257 bytes")
            << f250stuffed << 257 << false << f250stuffed.left(257);
    }
    void readFrame()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, consumed);
        QFETCH(bool, completed);
        QFETCH(QByteArray, frame);
        const TReadFrameResult r = ReadFrame(stream);
        QVERIFY(r.Finished);
        QCOMPARE(r.Consumed, consumed);
        QCOMPARE(r.Raw, stream.left(consumed));
        QCOMPARE(r.Completed, completed);
        QCOMPARE(r.Frame, frame);
        if (completed)
            QVERIFY(CheckFrame(r.Frame));
    }

    // What the caller's final validation makes of reads that stop at the
    // size limit.
    void sizeLimitFinalValidation()
    {
        const TReadFrameResult r251 = ReadFrame(PackFrame(0x91, DataOfLength(251)));
        QVERIFY(!r251.Completed);
        QVERIFY(CheckFrame(r251.Frame));
        const QByteArray f252 = PackFrame(0x91, DataOfLength(252));
        const TReadFrameResult r252 = ReadFrame(f252);
        QVERIFY(!CheckFrame(r252.Frame));
        // The bytes after the limit are read as stray bytes, one read each.
        const std::vector<ReadOutcome> rest = ReadAll({f252.mid(257) + Hex("44") + f252.mid(257)});
        QCOMPARE(rest.size(), size_t(3));
        for (const ReadOutcome &o : rest) {
            QVERIFY(o.frame.isEmpty());
            QCOMPARE(o.raw.size(), 1);
        }
    }

    // A device frame whose data holds STX and ETX bytes in every placement:
    // each completes, un-stuffed, with the data it carries, whatever the
    // checksum comes to. The first data byte sweeps all values so that every
    // checksum (also those where the doubled copies carry the sum across
    // 0x30) occurs.
    void everyMarkerPlacement_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        const char alphabet[] = {STX, ETX, 'A'};
        for (int len = 1; len <= 4; ++len) {
            int combos = 1;
            for (int i = 0; i < len; ++i)
                combos *= 3;
            for (int c = 0; c < combos; ++c) {
                QByteArray p;
                for (int i = 0, v = c; i < len; ++i, v /= 3)
                    p.append(alphabet[v % 3]);
                QTest::newRow(p.toHex(' ').constData()) << p;
            }
        }
    }
    void everyMarkerPlacement()
    {
        QFETCH(QByteArray, pattern);
        for (int lead = 0; lead < 256; ++lead) {
            const QByteArray data = QByteArray(1, char(lead)) + pattern;
            const QByteArray expected = PackFrame(0xC1, data);

            // Checksum over the bytes as sent, both copies counted.
            const QByteArray sent = PackStuffedFrame(0xC1, data);
            const TReadFrameResult r = ReadBytewise(sent + PcAckFrame());
            QVERIFY2(r.Completed, qPrintable(sent.toHex(' ')));
            QCOMPARE(r.Consumed, sent.size());
            QCOMPARE(r.Frame, expected);
            QVERIFY(CheckFrame(r.Frame));

            // Checksum of the plain frame plus the extra copies, which the
            // un-stuffing takes off again.
            int added = 0;
            for (char c : data)
                if (c == STX || c == ETX)
                    added += quint8(c);
            const int plain = quint8(expected.at(expected.size() - 2));
            QByteArray alt = sent;
            if (plain + added < 256) {
                alt[alt.size() - 2] = char(plain + added);
                const TReadFrameResult ra = ReadBytewise(alt);
                QVERIFY2(ra.Completed, qPrintable(alt.toHex(' ')));
                QCOMPARE(ra.Frame, expected);
            }

            // No prefix of a frame that will complete is given up.
            for (qsizetype n = 1; n < sent.size(); ++n)
                QVERIFY2(!IsFrameBroken(sent.left(n)), qPrintable(sent.left(n).toHex(' ')));
        }
    }

    // Frames whose data, as sent, is any run of STX, ETX and "A" (markers
    // doubled, single or three in a row), with every announced length up to
    // the bytes sent: the reader decides as the whole-frame routines do.
    // First with every checksum byte; then with every code, so that the sums
    // also come out right where un-stuffing turns the checksum byte into a
    // marker that pairs with the one before it (small checksum bytes).
    void readerMatchesWholeFrameRoutines_data()
    {
        QTest::addColumn<int>("maxData");
        QTest::addColumn<int>("firstCode");
        QTest::addColumn<int>("lastCode");
        QTest::addColumn<int>("lastChecksum");
        QTest::newRow("code C1, every checksum") << 4 << 0xC1 << 0xC1 << 255;
        QTest::newRow("every code, small checksums") << 3 << 0 << 255 << 15;
    }
    void readerMatchesWholeFrameRoutines()
    {
        QFETCH(int, maxData);
        QFETCH(int, firstCode);
        QFETCH(int, lastCode);
        QFETCH(int, lastChecksum);
        const char alphabet[] = {STX, ETX, 'A'};
        int completed = 0;
        for (int len = 1; len <= maxData; ++len) {
            int combos = 1;
            for (int i = 0; i < len; ++i)
                combos *= 3;
            for (int c = 0; c < combos; ++c) {
                QByteArray data;
                for (int i = 0, v = c; i < len; ++i, v /= 3)
                    data.append(alphabet[v % 3]);
                for (int announced = 1; announced <= len; ++announced) {
                    for (int code = firstCode; code <= lastCode; ++code) {
                        QByteArray sent = QByteArray(1, STX) + char(code) +
                                          IntToDigitPairs(announced, 2) + data + "?" + ETX;
                        for (int sum = 0; sum <= lastChecksum; ++sum) {
                            sent[sent.size() - 2] = char(sum);
                            const std::vector<ReadOutcome> reads = ReadAll({sent});
                            QVERIFY2(reads == ReadAllByDefinition(sent),
                                     qPrintable(sent.toHex(' ')));
                            completed += reads.front().completed ? 1 : 0;
                        }
                    }
                }
            }
        }
        QVERIFY(completed > 0);
    }

    // The same over random streams rich in markers and length-like bytes.
    void readerMatchesWholeFrameRoutinesOnNoise()
    {
        std::mt19937 rng(7);
        const char common[] = {STX, STX, ETX, ETX, ETX, 0x30, 0x31, 0x32, 0x33, 0x41};
        std::uniform_int_distribution<int> pick(0, 15), byte(0, 255);
        qsizetype longest = 0;
        for (int round = 0; round < 3000; ++round) {
            QByteArray stream;
            for (int i = 0; i < 120; ++i) {
                const int p = pick(rng);
                stream.append(p < 10 ? common[p] : char(byte(rng)));
            }
            const std::vector<ReadOutcome> reads = ReadAll({stream});
            QVERIFY2(reads == ReadAllByDefinition(stream), qPrintable(stream.toHex(' ')));
            for (const ReadOutcome &o : reads)
                longest = std::max(longest, o.raw.size());
        }
        QVERIFY(longest >= 100); // reads that run long, not only stray bytes
    }

    // Successive reads over a stream give the same results however the
    // stream is split into two deliveries.
    void streamSplitAnywhere_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("completedFrames");
        const QByteArray ack = PcAckFrame();
        QTest::newRow("ready, ack, stuffed reply")
            << Hex("0B") + ack + PackStuffedFrame(0x91, Hex("30300203310303")) << 2;
        QTest::newRow("stray bytes between frames")
            << Hex("55AA") + ack + Hex("0B0B") + PackFrame(0x37, "0KSV50     ") << 2;
        QTest::newRow("broken frame then a good one") << Hex("02C03286414243") + ack << 1;
        QTest::newRow("bad checksum then a good one")
            << Hex("02B1303130 45 03") + PackStuffedFrame(0xC8, Hex("3002034546")) << 1;
        QTest::newRow("oversized frame then a good one")
            << PackFrame(0x91, DataOfLength(252)) + ack << 1;
    }
    void streamSplitAnywhere()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, completedFrames);
        const std::vector<ReadOutcome> whole = ReadAll({stream});
        int completed = 0;
        QByteArray raw;
        for (const ReadOutcome &o : whole) {
            completed += o.completed ? 1 : 0;
            raw += o.raw;
        }
        QCOMPARE(completed, completedFrames);
        QCOMPARE(raw, stream); // every byte lands in exactly one read's log
        for (qsizetype k = 0; k <= stream.size(); ++k) {
            const std::vector<ReadOutcome> split = ReadAll({stream.left(k), stream.mid(k)});
            QVERIFY2(split == whole, qPrintable(QString("split at %1").arg(k)));
        }
    }

    void parseFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<QByteArray>("seen");
        QTest::newRow("decoded") << PackFrame(0x42, "0123") << true << QByteArray("01");
        QTest::newRow("DoParse throws a foreign error")
            << PackFrame(0x42, "X") << false << QByteArray();
        QTest::newRow("data shorter than its layout")
            << PackFrame(0x42, "0") << false << QByteArray();
        QTest::newRow("no reply class for the code")
            << PackFrame(0x43, "0123") << false << QByteArray();
        QTest::newRow("request-only registration")
            << PackFrame(0x44, "0123") << false << QByteArray();
        QTest::newRow("too short to be a frame") << Hex("0242") << false << QByteArray();
    }
    void parseFrame()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, parsed);
        QFETCH(QByteArray, seen);
        TDeviceCmdManager registry;
        registry.AddCmdClass<TProbeReply>("R", 0x42);
        registry.AddCmdClass<TProbeReply>("S", 0x44);
        const std::unique_ptr<TBaseDeviceCmd> reply = ParseFrame(frame, registry);
        QCOMPARE(bool(reply), parsed);
        if (!reply)
            return;
        auto *probe = dynamic_cast<TProbeReply *>(reply.get());
        QVERIFY(probe);
        QCOMPARE(int(probe->CmdCode), int(FrameCode(frame)));
        QCOMPARE(probe->CmdData, frame.mid(4, frame.size() - 6));
        QCOMPARE(probe->Seen, seen);
    }

    void parseFrameUsesProgramRegistry()
    {
        // 0x30 is registered only as a request.
        QVERIFY(!ParseFrame(PackFrame(0x30, "0")));
        std::unique_ptr<TBaseDeviceCmd> reply = ParseFrame(PackFrame(0x37, "0KSV50     "));
        QVERIFY(reply);
        auto *model = dynamic_cast<TDeviceCmd_37_R *>(reply.get());
        QVERIFY(model);
        QCOMPARE(model->Modal, QString("KSV50"));
        QCOMPARE(int(model->CmdCode), 0x37);
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
