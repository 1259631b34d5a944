#pragma once
#include <QMap>

#include <cstdint>

// Misbehaviour that tests switch on to see how the PC side copes. Counters
// count down as they take effect; zero means "behave".
struct SimFaults {
    struct ForcedCode {
        char code = '0';   // the success code to answer instead of carrying the command out
        int remaining = 0; // commands still affected; 0 means every command
    };

    bool ignorePolls = false;  // polls go unanswered; frames are still served
    qint64 offlineUntilMs = 0; // deaf and mute (drops everything) until this time
    int unackedFrames = 0;     // valid frames that get no acknowledgement and are not executed
    int badAckChecksums = 0;   // acknowledgements sent with a wrong checksum
    int badReplyChecksums = 0; // replies sent with a wrong checksum
    int droppedReplies = 0;    // replies not sent at all (the acknowledgement is)
    int nextReplyDelayMs = 0;  // extra delay of the next reply only
    int heldReplies = 0;       // replies kept back until Ksv50Simulator::releaseHeldReplies
    int replyLatencyMs = 2;    // time between acknowledgement and reply, every reply
    QMap<uint8_t, ForcedCode> forcedCodes; // card commands answering another success code
};

// What the simulated door station has seen and done.
struct SimStats {
    int pollsAnswered = 0;
    int pollsIgnored = 0;
    int framesReceived = 0; // valid frames, acknowledged or not
    int framesAcked = 0;
    int badFrames = 0; // wrong length, checksum or end mark
    int strayBytes = 0;
    int pcAcks = 0; // acknowledgements the PC sent for our replies
    int repliesSent = 0;
    int traceRecordsSent = 0;
    QMap<uint8_t, int> executed; // commands carried out, by code
};
