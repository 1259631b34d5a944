#include "protocol/Frame.h"

namespace {

// Collapses doubled markers (pairs left to right) without touching any other
// byte. On a partial frame a trailing single marker counts as one byte, which
// it will be whether or not its second copy follows.
QByteArray CollapseMarkers(const QByteArray &s, char marker)
{
    QByteArray out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        out.append(s.at(i));
        if (s.at(i) == marker && i + 1 < s.size() && s.at(i + 1) == marker)
            ++i;
    }
    return out;
}

QByteArray CollapseMarkers(const QByteArray &s)
{
    return CollapseMarkers(CollapseMarkers(s, STX), ETX);
}

// Data length announced by a frame's length bytes; nothing when they are
// not digit-pair bytes.
std::optional<int> AnnouncedLength(const QByteArray &f)
{
    if (f.size() < 4 || quint8(f.at(2)) < 0x30 || quint8(f.at(3)) < 0x30)
        return std::nullopt;
    try {
        return DigitPairsToInt(f.mid(2, 2));
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

// The door station's checksum counts both copies of a doubled marker. Taking
// that count off again, as UnstuffFrame does, gives a different value when
// the sum crosses 0x30, where FrameChecksum adds its offset. So a frame is
// also accepted when its checksum matches the bytes as received; the result
// carries the checksum of the un-stuffed bytes, so that CheckFrame passes.
std::optional<QByteArray> AcceptReceivedChecksum(const QByteArray &frame)
{
    const qsizetype n = frame.size();
    if (quint8(frame.at(n - 2)) != FrameChecksum(QByteArrayView(frame).first(n - 2)))
        return std::nullopt;
    QByteArray u = CollapseMarkers(frame);
    const qsizetype m = u.size();
    const std::optional<int> len = AnnouncedLength(u);
    if (m < 7 || u.at(m - 1) != ETX || !len || m != *len + 6)
        return std::nullopt;
    u[m - 2] = char(FrameChecksum(QByteArrayView(u).first(m - 2)));
    return u;
}

} // namespace

quint8 FrameChecksum(QByteArrayView s)
{
    quint8 sum = 0;
    for (char c : s)
        sum = quint8(sum + quint8(c));
    return sum < 0x30 ? quint8(sum + 0x30) : sum;
}

QByteArray UnstuffFrame(const QByteArray &s, char marker)
{
    QByteArray w = s;
    QByteArray out;
    out.reserve(w.size());
    const qsizetype n = w.size();
    for (qsizetype i = 0; i < n; ++i) {
        out.append(w.at(i));
        if (w.at(i) == marker && i + 1 < n && w.at(i + 1) == marker) {
            ++i;
            if (n >= 2)
                w[n - 2] = char(quint8(w.at(n - 2)) - quint8(marker));
        }
    }
    return out;
}

QByteArray UnstuffFrame(const QByteArray &s)
{
    return UnstuffFrame(UnstuffFrame(s, STX), ETX);
}

bool CheckFrame(const QByteArray &f)
{
    const qsizetype n = f.size();
    if (n < 7)
        return false;
    const std::optional<int> len = AnnouncedLength(f);
    if (!len || n - 2 != *len + 4)
        return false;
    return FrameChecksum(QByteArrayView(f).first(n - 2)) == quint8(f.at(n - 2));
}

std::optional<QByteArray> CompleteFrame(const QByteArray &frame)
{
    if (frame.size() < 6)
        return std::nullopt;
    const QByteArray u = UnstuffFrame(frame);
    if (!u.isEmpty() && u.back() == ETX && CheckFrame(u))
        return u;
    if (frame.size() >= 7)
        return AcceptReceivedChecksum(frame);
    return std::nullopt;
}

bool IsFrameBroken(const QByteArray &frame)
{
    if (frame.size() < 7)
        return false;
    const std::optional<int> len = AnnouncedLength(frame);
    if (!len || *len > 255)
        return true;
    // Only the collapsed length is judged on a partial frame: the checksum
    // correction of UnstuffFrame belongs to a complete frame and would
    // otherwise alter a data byte.
    const qsizetype n = CollapseMarkers(frame).size();
    if (n > *len + 6)
        return true;
    if (n == *len + 6)
        return !CompleteFrame(frame).has_value();
    return false;
}

bool TFrameReader::PushByte(char b)
{
    if (FFinished)
        return true;
    FRaw.append(b);
    if (FFrame.isEmpty() && b != STX) {
        // A frame begins with STX; a stray byte stays only in the raw log.
        FFinished = true;
        return true;
    }
    FFrame.append(b);
    if (FFrame.size() > MaxFrameBytes) {
        FFinished = true;
        return true;
    }
    if (b == ETX) {
        if (std::optional<QByteArray> done = CompleteFrame(FFrame)) {
            FFrame = *done;
            FCompleted = true;
            FFinished = true;
            return true;
        }
    }
    if (IsFrameBroken(FFrame))
        FFinished = true;
    return FFinished;
}

qsizetype TFrameReader::Push(QByteArrayView bytes)
{
    qsizetype taken = 0;
    while (taken < bytes.size() && !FFinished) {
        PushByte(bytes.at(taken));
        ++taken;
    }
    return taken;
}

void TFrameReader::Reset()
{
    *this = TFrameReader();
}

TReadFrameResult ReadFrame(QByteArrayView input)
{
    TFrameReader reader;
    TReadFrameResult r;
    r.Consumed = reader.Push(input);
    r.Frame = reader.Frame();
    r.Raw = reader.Raw();
    r.Finished = reader.Finished();
    r.Completed = reader.Completed();
    return r;
}

QByteArray PackFrame(quint8 code, const QByteArray &data)
{
    QByteArray f;
    f.reserve(data.size() + 6);
    f.append(STX);
    f.append(char(code));
    f.append(IntToDigitPairs(data.size(), 2));
    f.append(data);
    f.append(char(FrameChecksum(f)));
    f.append(ETX);
    return f;
}

QByteArray PackFrame(const TBaseDeviceCmd &cmd)
{
    return PackFrame(cmd.CmdCode, cmd.CmdData);
}

QByteArray PackStuffedFrame(quint8 code, const QByteArray &data)
{
    QByteArray f;
    f.append(STX);
    f.append(char(code));
    f.append(IntToDigitPairs(data.size(), 2));
    for (char c : data) {
        f.append(c);
        if (c == STX || c == ETX)
            f.append(c);
    }
    f.append(char(FrameChecksum(f)));
    f.append(ETX);
    return f;
}

std::unique_ptr<TBaseDeviceCmd> ParseFrame(const QByteArray &frame,
                                           const TDeviceCmdManager &registry, QString *why)
{
    if (why)
        why->clear();
    if (frame.size() < 6) {
        if (why)
            *why = QStringLiteral("frame of %1 bytes is too short").arg(frame.size());
        return nullptr;
    }
    const quint8 code = FrameCode(frame);
    const std::optional<TDeviceCmdClass> cls = registry.GetCmdClass("R", code);
    if (!cls)
        return nullptr;
    std::unique_ptr<TBaseDeviceCmd> reply = cls->Create();
    reply->CmdCode = code;
    reply->CmdData = frame.mid(4, frame.size() - 6);
    try {
        reply->DoParse();
    } catch (const DecodeError &e) {
        // Undecodable data: no reply object; the caller may log why.
        if (why)
            *why = e.text();
        return nullptr;
    }
    return reply;
}

QByteArray PcAckFrame()
{
    return PackFrame(PcAckCode, QByteArray(1, '0'));
}

const std::bitset<256> &NoAckCodes()
{
    static const std::bitset<256> codes = [] {
        std::bitset<256> s;
        s.set(TraceRecordCode);
        s.set(DeviceAckCode);
        return s;
    }();
    return codes;
}

quint8 FrameCode(const QByteArray &frame)
{
    return frame.size() >= 2 ? quint8(frame.at(1)) : 0;
}

bool IsDeviceAck(const QByteArray &frame)
{
    return frame.size() >= 7 && FrameCode(frame) == DeviceAckCode && frame.at(4) == '0';
}
