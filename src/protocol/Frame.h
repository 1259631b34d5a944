#pragma once
// The bus frame: STX, code, data length as two digit-pair bytes, data,
// checksum, ETX. Pure byte-string code: no port, no clock.
#include "protocol/DeviceCmd.h"

#include <QByteArray>
#include <QByteArrayView>

#include <bitset>
#include <memory>
#include <optional>

inline constexpr char STX = 0x02;
inline constexpr char ETX = 0x03;
inline constexpr char PollByte = 0x0A;  // PC to bus: are you there and ready?
inline constexpr char ReadyByte = 0x0B; // door station's answer to a poll
inline constexpr quint8 DeviceAckCode = 0xB0;
inline constexpr quint8 PcAckCode = 0xB1;
inline constexpr quint8 TraceRecordCode = 0x91;
// A frame may hold at most this many bytes, doubled markers counted, before
// the reader stops and hands it over.
inline constexpr int MaxFrameBytes = 256;

// Sum of all bytes modulo 256, plus 0x30 when below 0x30 (never STX or ETX).
quint8 FrameChecksum(QByteArrayView s);

// Removes doubled `marker` bytes (pairs taken left to right) and subtracts
// the marker from the checksum position (second-to-last byte) for each pair.
QByteArray UnstuffFrame(const QByteArray &s, char marker);
// A received frame: un-stuffed for STX, then for ETX.
QByteArray UnstuffFrame(const QByteArray &s);

// Length field and checksum of an un-stuffed frame; start and end marks are
// not examined. Never throws.
bool CheckFrame(const QByteArray &f);

// Called when the byte just received is ETX: the un-stuffed, validated frame,
// or nothing.
std::optional<QByteArray> CompleteFrame(const QByteArray &frame);
// Whether the bytes received so far can no longer become a valid frame.
// Judged on the doubled markers alone, so a partial frame whose data ends in
// doubled markers is never given up while it can still complete.
bool IsFrameBroken(const QByteArray &frame);

// Recognises one frame in the incoming byte stream. The caller does the
// waiting: it gives up with an empty result when no byte arrives within its
// first wait, and ends the read (taking Frame() as it is) after a gap of more
// than 50 ms between bytes or when the frame limit has passed since the first
// byte. Frame() is then empty, the validated frame (Completed()), or the bytes
// from STX on, unvalidated: check it again with CheckFrame before use.
class TFrameReader {
public:
    // Feeds one byte; returns true when the read is over. Bytes fed after
    // that are refused (returns true, nothing recorded).
    bool PushByte(char b);
    // Feeds bytes until the read is over; returns how many were taken. The
    // rest belongs to the next read.
    qsizetype Push(QByteArrayView bytes);
    // Starts the next read, keeping the storage of the raw log.
    void Reset();

    bool Finished() const { return FFinished; }
    // The read ended with a frame that completed and validated.
    bool Completed() const { return FCompleted; }
    const QByteArray &Frame() const { return FCompleted || FCount == 0 ? FDone : FRaw; }
    // Every byte taken, for the communication log.
    const QByteArray &Raw() const { return FRaw; }

private:
    // Running form of the marker collapse that CompleteFrame and
    // IsFrameBroken apply to the whole frame: doubled STX are taken out
    // first, then doubled ETX of what remains, pairs left to right. It keeps
    // what the judgement of a frame needs (length, checksum, the bytes at the
    // length field and the pairs taken), so each byte costs the same however
    // long the frame is.
    struct TCollapse {
        int Count = 0;              // bytes left after the collapse
        quint8 Sum = 0;             // their sum modulo 256
        quint8 Last = 0;            // the last of them
        quint8 BeforeLast = 0;      // and the one before
        quint8 LengthField[2] = {}; // those at offsets 2 and 3
        quint8 StxPairs = 0;        // pairs taken, modulo 256
        quint8 EtxPairs = 0;
        bool StxOpen = false; // the last byte passed on was an unpaired STX
        bool EtxOpen = false;
        void Push(quint8 b);
        void PushToEtxStage(quint8 b);
        void Keep(quint8 b);
    };
    enum class TStep { More, Over, MayComplete };
    TStep Take(quint8 b);
    void TryComplete();
    bool Broken() const;
    bool UnstuffedChecksumHolds() const;
    bool ReceivedChecksumHolds() const;
    static bool Valid(const TCollapse &u);

    QByteArray FRaw;  // the frame as received, or the stray byte
    QByteArray FDone; // the completed frame
    // Reset() sets each of the following back to its initial value.
    bool FFinished = false;
    bool FCompleted = false;
    int FCount = 0;         // frame bytes taken
    quint8 FRawSum = 0;     // their sum
    quint8 FLast = 0;       // the last of them
    quint8 FBeforeLast = 0; // and the one before
    // Collapsed length (data length + 6) from which a frame that has not
    // completed is broken; 0 when the length bytes announce no length up to 255.
    int FBrokenAt = 0;
    // The collapse of the frame so far and of the frame without its last
    // one, two and three bytes, in a ring: Collapse(k) is the one without k.
    TCollapse FStates[4];
    int FAt = 0;
    const TCollapse &Collapse(int k) const { return FStates[(FAt - k) & 3]; }
};

struct TReadFrameResult {
    QByteArray Frame;
    QByteArray Raw;
    qsizetype Consumed = 0;
    bool Finished = false;  // false: the input ran out before the read was over
    bool Completed = false; // Frame is un-stuffed and validated
};
// One read over a buffer of received bytes.
TReadFrameResult ReadFrame(QByteArrayView input);

// STX, code, data length, data, checksum, ETX; markers in the data are sent
// as they are. Throws EncodeError for data longer than 9999 bytes.
QByteArray PackFrame(quint8 code, const QByteArray &data);
// The frame of a command whose DoPacking has run.
QByteArray PackFrame(const TBaseDeviceCmd &cmd);
// A frame as the door station sends it: every 0x02 and 0x03 of the data
// doubled, the checksum counting both copies.
QByteArray PackStuffedFrame(quint8 code, const QByteArray &data);

// The reply object for a received (un-stuffed, validated) frame: the reply
// class registered under "R" for its code, with CmdCode and CmdData set and
// DoParse run. Nothing when no class is registered or the data cannot be
// decoded; then why (when given) receives the reason, empty when no class is
// registered for the code.
std::unique_ptr<TBaseDeviceCmd> ParseFrame(const QByteArray &frame,
                                           const TDeviceCmdManager &registry = GetCmdManager(),
                                           QString *why = nullptr);

// Sent by the PC after every valid frame it receives, except those whose
// code is in NoAckCodes(): 02 B1 30 31 30 44 03.
QByteArray PcAckFrame();
// Codes the PC does not acknowledge: the trace record and the device's own
// acknowledgement.
const std::bitset<256> &NoAckCodes();
// Code of a frame (offset 1); 0 for a frame shorter than 2 bytes.
quint8 FrameCode(const QByteArray &frame);
// A device acknowledgement: code 0xB0, data beginning with "0".
bool IsDeviceAck(const QByteArray &frame);
