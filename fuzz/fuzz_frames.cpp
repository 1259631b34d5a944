// Arbitrary bytes through the frame reader and through the reply decoder of
// every registered reply class.
#include "protocol/Frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    // Successive reads over the stream, as the communication thread does.
    qsizetype pos = 0;
    while (pos < input.size()) {
        const TReadFrameResult r = ReadFrame(QByteArrayView(input).sliced(pos));
        if (r.Consumed <= 0 || r.Frame.size() > r.Raw.size())
            abort();
        pos += r.Consumed;
        // A completed frame always passes the caller's final validation.
        if (r.Completed && (!CheckFrame(r.Frame) || r.Frame.back() != ETX))
            abort();
        if (!r.Frame.isEmpty() && CheckFrame(r.Frame))
            ParseFrame(r.Frame);
    }

    // The input as the data of a reply of every registered reply code.
    const QByteArray replyData = input.left(250);
    for (const TCmdClassEntry &e : CmdManager.Entries())
        if (e.Key.startsWith(u'R'))
            ParseFrame(PackFrame(e.CmdClass.Create()->CmdCode, replyData));

    // Sent as the door station sends it, it must come back unchanged.
    if (!replyData.isEmpty()) {
        const quint8 code = 0xC1;
        const TReadFrameResult r = ReadFrame(PackStuffedFrame(code, replyData));
        const bool fits = r.Raw.size() <= MaxFrameBytes;
        if (fits && (!r.Completed || r.Frame != PackFrame(code, replyData)))
            abort();
    }
    return 0;
}
