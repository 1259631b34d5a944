// Arbitrary bytes through the frame reader and through the reply decoder of
// a registered reply class.
//
// The whole input is read as a bus stream, and every frame that passes the
// final validation is decoded through the registry. The input's first byte
// also picks one registered reply class, which decodes the rest as its data:
// the fuzzer steers towards each class in turn instead of paying for all of
// them on every input.
#include "protocol/Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Codes with a reply class, in registry order.
const std::vector<quint8> &ReplyCodes()
{
    static const std::vector<quint8> codes = [] {
        std::vector<quint8> c;
        for (const TCmdClassEntry &e : CmdManager.Entries())
            if (e.Key.startsWith(u'R'))
                c.push_back(e.CmdClass.Create()->CmdCode);
        return c;
    }();
    return codes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The fuzzer's own buffer, not a copy of it.
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    // Successive reads over the stream, as the communication thread does; one
    // reader, reset between reads.
    TFrameReader reader;
    qsizetype pos = 0;
    while (pos < input.size()) {
        const qsizetype taken = reader.Push(QByteArrayView(input).sliced(pos));
        const QByteArray &frame = reader.Frame();
        // The raw log holds every byte taken.
        if (taken <= 0 || reader.Raw().size() != taken || frame.size() > taken)
            abort();
        pos += taken;
        // A completed frame always passes the caller's final validation.
        if (reader.Completed() && (!CheckFrame(frame) || frame.back() != ETX))
            abort();
        if (!frame.isEmpty() && CheckFrame(frame))
            ParseFrame(frame);
        reader.Reset();
    }
    if (input.isEmpty())
        return 0;

    // The rest of the input as the data of a reply of the class picked.
    const std::vector<quint8> &codes = ReplyCodes();
    const quint8 picked = codes[quint8(input.at(0)) % codes.size()];
    ParseFrame(PackFrame(picked, input.mid(1, 250)));

    // Sent as the door station sends it, it must come back unchanged.
    const QByteArray replyData = input.left(250);
    const quint8 code = 0xC1;
    const TReadFrameResult r = ReadFrame(PackStuffedFrame(code, replyData));
    const bool fits = r.Raw.size() <= MaxFrameBytes;
    if (fits && (!r.Completed || r.Frame != PackFrame(code, replyData)))
        abort();
    return 0;
}
