#pragma once
// A command executor for tests of the device sequences: it records every
// command it is given and answers like a door station whose state is a
// SimState (the simulator's command logic, without any bus in between).
// Single commands can be made to fail in the ways ExecuteCmd reports failure.
#include "buslink/CmdExecutor.h"
#include "protocol/DeviceCmd.h"
#include "sim/SimCommands.h"
#include "sim/SimState.h"

#include <QList>
#include <QMap>

#include <functional>

struct TSentCmd {
    quint8 Code = 0;
    QByteArray Data;
    int TimeOut = 0;
    bool WantReturn = false;
};

class FakeExecutor : public ICmdExecutor {
public:
    enum class Outcome {
        Normal,
        TimeOut,       // not acknowledged: ExecuteSucc false, nothing executed
        NoReplyObject, // executed, but the reply could not be decoded
        WrongReply,    // executed, answered by a reply of another class
    };

    SimState State = SimState::Defaults();
    QList<TSentCmd> Sent;
    // Outcome of the n-th command (counted from 0 over all commands).
    QMap<int, Outcome> FailAt;
    // Outcome of every command with that code.
    QMap<quint8, Outcome> FailCode;
    // Replaces the reply data of every command with that code.
    QMap<quint8, QByteArray> ReplyData;
    TLinkState Link{true, true, QStringLiteral("KSV50"), {}};
    bool TracingOn = false;
    bool DetectDevOn = true;
    QList<bool> DetectDevChanges;
    // Called after each command (for example to queue trace records).
    std::function<void(const TSentCmd &)> AfterCommand;

    TCmdExecuteResult ExecuteCmd(TBaseDeviceCmd &cmd) override
    {
        const int index = int(Sent.size());
        Sent.append(TSentCmd{cmd.CmdCode, cmd.CmdData, cmd.TimeOutLen, cmd.WantReturnData});
        Outcome outcome = FailAt.value(index, FailCode.value(cmd.CmdCode, Outcome::Normal));
        TCmdExecuteResult result;
        if (outcome == Outcome::TimeOut || !Link.DeviceLinked) {
            result.ExecuteTimeOut = true;
        } else {
            std::optional<QByteArray> reply = SimCommands::Execute(State, cmd.CmdCode, cmd.CmdData);
            if (ReplyData.contains(cmd.CmdCode))
                reply = ReplyData.value(cmd.CmdCode);
            if (!cmd.WantReturnData) {
                result.ExecuteSucc = true;
            } else if (reply) {
                result.ExecuteSucc = true;
                if (outcome == Outcome::Normal)
                    result.ReturnCmd = decode(cmd.CmdCode, *reply);
                else if (outcome == Outcome::WrongReply)
                    result.ReturnCmd =
                        cmd.CmdCode == 0x84 ? decode(0x95, "010") : decode(0x84, "000");
            } else {
                result.ExecuteTimeOut = true; // the device never answers that command
            }
        }
        if (AfterCommand)
            AfterCommand(Sent.last());
        return result;
    }

    TLinkState LinkState() const override { return Link; }
    bool Tracing() const override { return TracingOn; }
    void SetTracing(bool on) override { TracingOn = on; }
    bool DetectDev() const override { return DetectDevOn; }
    void SetDetectDev(bool on) override
    {
        DetectDevOn = on;
        DetectDevChanges.append(on);
    }

    QList<quint8> Codes() const
    {
        QList<quint8> codes;
        for (const TSentCmd &s : Sent)
            codes.append(s.Code);
        return codes;
    }
    int CountOf(quint8 code) const { return int(Codes().count(code)); }

    static std::unique_ptr<TBaseDeviceCmd> decode(quint8 code, const QByteArray &data)
    {
        const std::optional<TDeviceCmdClass> cls = GetCmdManager().GetCmdClass("R", code);
        if (!cls)
            return nullptr;
        std::unique_ptr<TBaseDeviceCmd> reply = cls->Create();
        reply->CmdCode = code;
        reply->CmdData = data;
        try {
            reply->DoParse();
        } catch (const DecodeError &) {
            return nullptr;
        }
        return reply;
    }
};
