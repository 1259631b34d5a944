#pragma once
// The door station's card reader keeps the number of the card last held to it
// until its buffer is emptied. The scanning dialogs and the card list editor
// poll it while they are open, so a card can be held to the reader instead of
// typing its number.
#include "buslink/CmdExecutor.h"

#include <QString>

#include <optional>

constexpr int ScanTimerInterval = 200; // ms between two polls
constexpr int ScanResetTimeOut = 10000;
constexpr int ScanPollTimeOut = 500;

// 0xC9: empties the reader's buffer. True when the device answered with
// success code "1".
bool ResetScan(ICmdExecutor &executor);

struct TScannedCard {
    QString CardNo;
    // The buffer was emptied after the card was read.
    bool ResetOk = true;
};

// One poll, 0xC8. Nothing when the poll failed or no card was held to the
// reader; a poll never raises for the bus. After a card was read the buffer is
// emptied (ResetScan), so the same card is not taken twice.
std::optional<TScannedCard> PollScannedCard(ICmdExecutor &executor);
