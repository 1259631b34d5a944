// Frame reader throughput: bytes per second through successive reads, the way
// the communication thread reads a stream, for valid and for garbled streams.
//
//   bench_frames [megabytes per stream]      (default 2)
//
// Streams:
//   valid         back-to-back frames of 1..250 data bytes, a quarter of them
//                 with doubled markers, with ready bytes between some;
//   garbled       random bytes, one in eight an STX and one in sixteen an ETX;
//   long broken   frames that announce 250 data bytes and then send ETX
//                 bytes only, so every byte of a long read is an ETX that the
//                 reader has to judge;
//   bad checksum  valid frames of 250 data bytes whose checksum is wrong.
#include "protocol/Frame.h"

#include <QByteArray>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

QByteArray ValidStream(qsizetype size, std::mt19937 &rng)
{
    QByteArray s;
    std::uniform_int_distribution<int> len(1, 250), byte(0x20, 0x7E), pick(0, 3);
    while (s.size() < size) {
        QByteArray data;
        const int n = len(rng);
        for (int i = 0; i < n; ++i)
            data.append(char(byte(rng)));
        if (pick(rng) == 0) {
            data[0] = STX;
            data[n - 1] = ETX;
            s += PackStuffedFrame(0xC1, data);
        } else {
            s += PackFrame(0x91, data);
        }
        if (pick(rng) == 0)
            s += ReadyByte;
    }
    return s;
}

QByteArray GarbledStream(qsizetype size, std::mt19937 &rng)
{
    QByteArray s;
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 15);
    while (s.size() < size) {
        const int p = pick(rng);
        s.append(p < 2 ? STX : p == 2 ? ETX : char(byte(rng)));
    }
    return s;
}

QByteArray LongBrokenStream(qsizetype size)
{
    QByteArray s;
    const QByteArray head = QByteArray::fromHex("02C0 3280"); // 250 data bytes
    while (s.size() < size)
        s += head + QByteArray(300, ETX);
    return s;
}

QByteArray BadChecksumStream(qsizetype size, std::mt19937 &rng)
{
    QByteArray s;
    std::uniform_int_distribution<int> byte(0x20, 0x7E);
    while (s.size() < size) {
        QByteArray data;
        for (int i = 0; i < 250; ++i)
            data.append(char(byte(rng)));
        QByteArray f = PackFrame(0x91, data);
        f[f.size() - 2] = char(quint8(f.at(f.size() - 2)) ^ 0x01);
        s += f;
    }
    return s;
}

struct Outcome {
    qsizetype reads = 0;
    qsizetype completed = 0;
};

// Successive reads over the whole stream.
Outcome ReadStream(const QByteArray &stream)
{
    Outcome o;
    TFrameReader reader;
    qsizetype pos = 0;
    while (pos < stream.size()) {
        pos += reader.Push(QByteArrayView(stream).sliced(pos));
        ++o.reads;
        o.completed += reader.Completed() ? 1 : 0;
        reader.Reset();
    }
    return o;
}

void Measure(const char *name, const QByteArray &stream)
{
    // Repeat until half a second has passed, so short runs are not noise.
    Outcome o;
    int rounds = 0;
    const Clock::time_point start = Clock::now();
    Clock::duration spent{};
    do {
        o = ReadStream(stream);
        ++rounds;
        spent = Clock::now() - start;
    } while (spent < std::chrono::milliseconds(500));
    const double seconds = std::chrono::duration<double>(spent).count();
    const double bytes = double(stream.size()) * rounds;
    std::printf("  %-13s %9.2f MB/s  %8.0f ns/byte  (%lld reads, %lld frames per pass)\n", name,
                bytes / seconds / 1e6, seconds * 1e9 / bytes, static_cast<long long>(o.reads),
                static_cast<long long>(o.completed));
}

} // namespace

int main(int argc, char *argv[])
{
    const qsizetype size = qsizetype(argc > 1 ? std::max(1, atoi(argv[1])) : 2) << 20;
    std::mt19937 rng(11);
    std::printf("Frame reader, %lld bytes per stream:\n", static_cast<long long>(size));
    Measure("valid", ValidStream(size, rng));
    Measure("garbled", GarbledStream(size, rng));
    Measure("long broken", LongBrokenStream(size));
    Measure("bad checksum", BadChecksumStream(size, rng));
    return 0;
}
