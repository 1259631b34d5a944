/*
 * Polls the card reader once with 0xC8 and, when a number came back, empties its buffer with 0xC9
 * so the next poll does not return the same card. A failed reset does not drop the card read; it
 * is reported in ResetOk.
 */
#include "operations/CardScan.h"

#include "operations/CmdCall.h"
#include "protocol/CardCmds.h"

bool ResetScan(ICmdExecutor &executor)
{
    TDeviceCmd_C9_S cmd;
    cmd.TimeOutLen = ScanResetTimeOut;
    // A missing reply gives nullopt, which is not '1', so any failure yields false.
    return ExecuteForSuccCode<TDeviceCmd_Ret>(executor, cmd) == '1';
}

std::optional<TScannedCard> PollScannedCard(ICmdExecutor &executor)
{
    TDeviceCmd_C8_S cmd;
    cmd.TimeOutLen = ScanPollTimeOut;
    const std::unique_ptr<TDeviceCmd_C8_R> reply = ExecuteForReply<TDeviceCmd_C8_R>(executor, cmd);
    // An empty card number in a valid reply means nothing was held to the reader.
    if (!reply || reply->CardNo.isEmpty())
        return std::nullopt;
    TScannedCard card;
    card.CardNo = reply->CardNo;
    card.ResetOk = ResetScan(executor);
    return card;
}
