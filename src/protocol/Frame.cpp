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

// Value of two digit-pair length bytes; -1 when either is below 0x30 or not
// a digit-pair byte (what DigitPairsToInt refuses).
int DigitPairLength(quint8 high, quint8 low)
{
    if (high < 0x30 || low < 0x30)
        return -1;
    const int a = high - 0x30;
    const int b = low - 0x30;
    if ((a >> 4) > 9 || (a & 15) > 9 || (b >> 4) > 9 || (b & 15) > 9)
        return -1;
    return (a >> 4) * 1000 + (a & 15) * 100 + (b >> 4) * 10 + (b & 15);
}

// Data length announced by a frame's length bytes; nothing when they are
// not digit-pair bytes.
std::optional<int> AnnouncedLength(const QByteArray &f)
{
    if (f.size() < 4)
        return std::nullopt;
    const int len = DigitPairLength(quint8(f.at(2)), quint8(f.at(3)));
    return len < 0 ? std::nullopt : std::optional<int>(len);
}

quint8 ChecksumOfSum(quint8 sum)
{
    return sum < 0x30 ? quint8(sum + 0x30) : sum;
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
    return ChecksumOfSum(sum);
}

QByteArray UnstuffFrame(const QByteArray &s, char marker)
{
    // The walk reads the checksum position (second-to-last byte) with the
    // corrections made so far, as if they had been written into the frame.
    const qsizetype n = s.size();
    const qsizetype checksumAt = n - 2;
    quint8 correction = 0;
    auto at = [&](qsizetype i) {
        return i == checksumAt ? char(quint8(s.at(i)) - correction) : s.at(i);
    };
    QByteArray out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const char c = at(i);
        out.append(c);
        if (c == marker && i + 1 < n && at(i + 1) == marker) {
            ++i;
            correction = quint8(correction + quint8(marker));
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

void TFrameReader::TCollapse::Keep(quint8 b)
{
    if (Count < 4 && Count >= 2)
        LengthField[Count - 2] = b;
    ++Count;
    Sum = quint8(Sum + b);
    BeforeLast = Last;
    Last = b;
}

void TFrameReader::TCollapse::PushToEtxStage(quint8 b)
{
    if (EtxOpen && b == quint8(ETX)) {
        EtxOpen = false;
        ++EtxPairs;
        return;
    }
    EtxOpen = b == quint8(ETX);
    Keep(b);
}

void TFrameReader::TCollapse::Push(quint8 b)
{
    if (b != quint8(STX) && b != quint8(ETX)) {
        // Most bytes: nothing to pair, and no marker left open.
        StxOpen = false;
        EtxOpen = false;
        Keep(b);
        return;
    }
    if (StxOpen && b == quint8(STX)) {
        StxOpen = false;
        ++StxPairs;
        return;
    }
    StxOpen = b == quint8(STX);
    PushToEtxStage(b);
}

// CheckFrame on the collapsed bytes u describes.
bool TFrameReader::Valid(const TCollapse &u)
{
    if (u.Count < 7)
        return false;
    const int len = DigitPairLength(u.LengthField[0], u.LengthField[1]);
    if (len < 0 || u.Count != len + 6)
        return false;
    return ChecksumOfSum(quint8(u.Sum - u.Last - u.BeforeLast)) == u.BeforeLast;
}

// Whether UnstuffFrame of the frame (which ends in ETX) passes CheckFrame.
// UnstuffFrame takes each marker's pairs off the checksum position as it
// meets them, and walks on with the corrected byte, which may then pair with
// the marker before it. Only the last two bytes are affected, so the states
// kept from before them are enough to replay that walk.
bool TFrameReader::UnstuffedChecksumHolds() const
{
    const TCollapse &before = Collapse(2); // all but the checksum and ETX
    const quint8 sum = quint8(FBeforeLast - 2 * before.StxPairs);
    TCollapse u = before;
    quint8 target = sum;
    if (before.StxOpen && sum == quint8(STX)) {
        // The corrected checksum pairs with the STX before it and goes; the
        // ETX pass then corrects that STX instead, so replay from before it.
        u = Collapse(3);
        target = quint8(STX);
    }
    u.PushToEtxStage(quint8(target - 3 * u.EtxPairs));
    u.PushToEtxStage(quint8(ETX));
    return u.Last == quint8(ETX) && Valid(u);
}

// Whether the frame (which ends in ETX) passes as AcceptReceivedChecksum
// takes it: checksum over the bytes as received, collapsed length.
bool TFrameReader::ReceivedChecksumHolds() const
{
    if (FBeforeLast != ChecksumOfSum(quint8(FRawSum - FLast - FBeforeLast)))
        return false;
    const int len = DigitPairLength(Collapse(0).LengthField[0], Collapse(0).LengthField[1]);
    return Collapse(0).Count >= 7 && Collapse(0).Last == quint8(ETX) && len >= 0 &&
           Collapse(0).Count == len + 6;
}

// What IsFrameBroken decides once the frame has not completed: a length
// field that is none or above 255 (FBrokenAt 0), or as many collapsed bytes
// as the frame needs, or more (with as many, it does not end in ETX or has
// failed CompleteFrame).
bool TFrameReader::Broken() const
{
    return FCount >= 7 && Collapse(0).Count >= FBrokenAt;
}

// One byte of the read: what CompleteFrame and IsFrameBroken decide on the
// whole frame, judged on the running state instead of a fresh pass over the
// frame per byte.
TFrameReader::TStep TFrameReader::Take(quint8 b)
{
    const int n = FCount + 1;
    if (n <= 4) {
        if (n == 1 && b != quint8(STX)) {
            // A frame begins with STX; a stray byte stays only in the raw log.
            FFinished = true;
            return TStep::Over;
        }
        if (n == 4) {
            const int length = DigitPairLength(FLast, b);
            FBrokenAt = length >= 0 && length <= 255 ? length + 6 : 0;
        }
    } else if (n > MaxFrameBytes) {
        FFinished = true;
        return TStep::Over;
    }
    FCount = n;
    FRawSum = quint8(FRawSum + b);
    FBeforeLast = FLast;
    FLast = b;
    FStates[(FAt + 1) & 3] = FStates[FAt & 3];
    ++FAt;
    FStates[FAt & 3].Push(b);
    // Only a frame ending in ETX can complete (un-stuffing keeps the last
    // byte), and only in one of CompleteFrame's two ways.
    if (b == quint8(ETX) && n >= 7 && (UnstuffedChecksumHolds() || ReceivedChecksumHolds()))
        return TStep::MayComplete;
    if (Broken()) {
        FFinished = true;
        return TStep::Over;
    }
    return TStep::More;
}

// CompleteFrame runs once, on a frame that the running state shows to pass.
// Without doubled markers, un-stuffing changes nothing and the frame passes
// as received.
void TFrameReader::TryComplete()
{
    const TCollapse &all = Collapse(0);
    if (all.StxPairs == 0 && all.EtxPairs == 0 && UnstuffedChecksumHolds()) {
        FDone = FRaw;
        FCompleted = true;
        FFinished = true;
    } else if (std::optional<QByteArray> done = CompleteFrame(FRaw)) {
        FDone = *done;
        FCompleted = true;
        FFinished = true;
    } else if (Broken()) {
        FFinished = true;
    }
}

bool TFrameReader::PushByte(char b)
{
    Push(QByteArrayView(&b, 1));
    return FFinished;
}

qsizetype TFrameReader::Push(QByteArrayView bytes)
{
    const char *const begin = bytes.data();
    const char *const end = begin + bytes.size();
    const char *next = begin;
    while (next != end && !FFinished) {
        const char *const start = next;
        TStep step = TStep::More;
        do
            step = Take(quint8(*next++));
        while (step == TStep::More && next != end);
        // The bytes go into the log in one piece, not one by one.
        FRaw.append(start, next - start);
        if (step == TStep::MayComplete)
            TryComplete();
    }
    return next - begin;
}

// Keeps the storage of the raw log, so that a reader used for read after
// read allocates only while its log grows to the longest read so far. A
// caller holding a copy of Raw() or Frame() keeps its own bytes: the shared
// buffer is left to it.
void TFrameReader::Reset()
{
    FDone.clear();
    FRaw.resize(0);
    FFinished = false;
    FCompleted = false;
    FCount = 0;
    FRawSum = 0;
    FLast = 0;
    FBeforeLast = 0;
    FBrokenAt = 0;
    for (TCollapse &state : FStates)
        state = TCollapse();
    FAt = 0;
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
    AppendDigitPairs(f, data.size(), 2);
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
    f.reserve(2 * data.size() + 6);
    f.append(STX);
    f.append(char(code));
    AppendDigitPairs(f, data.size(), 2);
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
