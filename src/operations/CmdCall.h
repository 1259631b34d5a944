#pragma once
// Small helpers that send one command through the executor and judge the
// outcome the way every device sequence does.
#include "buslink/CmdExecutor.h"
#include "protocol/DeviceCmd.h"

#include <memory>
#include <optional>

// Packs cmd, sends it with the reply wanted and returns the reply when the
// execution succeeded and the reply is of class R; nothing otherwise.
template <class R> std::unique_ptr<R> ExecuteForReply(ICmdExecutor &executor, TBaseDeviceCmd &cmd)
{
    cmd.WantReturnData = true;
    cmd.DoPacking();
    TCmdExecuteResult result = executor.ExecuteCmd(cmd);
    if (!result.ExecuteSucc || !result.ReturnCmd)
        return nullptr;
    R *typed = dynamic_cast<R *>(result.ReturnCmd.get());
    if (!typed)
        return nullptr;
    result.ReturnCmd.release();
    return std::unique_ptr<R>(typed);
}

// Packs cmd and sends it without wanting a reply; true when acknowledged.
bool ExecuteAcknowledged(ICmdExecutor &executor, TBaseDeviceCmd &cmd);

// The success code of a simple reply of class R (a TDeviceCmd_Ret); nothing
// when the execution failed or another reply came back.
template <class R = TDeviceCmd_Ret>
std::optional<char> ExecuteForSuccCode(ICmdExecutor &executor, TBaseDeviceCmd &cmd)
{
    std::unique_ptr<R> reply = ExecuteForReply<R>(executor, cmd);
    if (!reply)
        return std::nullopt;
    return reply->SuccCode;
}

// Raises "Download failed,Please try again!" unless code is '1'; a code that
// came back is appended as " Code:" and two uppercase hex digits.
void RequireDownloadSucc(const std::optional<char> &code);

// " Code:" and the byte as two uppercase hex digits.
QString SuccCodeSuffix(char code);
