#include "protocol/DeviceCmd.h"

#include <string>

TBaseDeviceCmd::TBaseDeviceCmd(std::type_index ownClass)
    : CmdCode(GetCmdManager().GetCmdClassCode(ownClass))
{
}

void TBaseDeviceCmd::RequireDataLength(int count) const
{
    if (CmdData.size() < count)
        throw DecodeError("command data of " + std::to_string(CmdData.size()) +
                          " bytes, layout needs " + std::to_string(count));
}

quint8 TBaseDeviceCmd::DataByte(int pos) const
{
    if (pos < 1)
        throw DecodeError("data position below 1");
    RequireDataLength(pos);
    return quint8(CmdData.at(pos - 1));
}

QByteArray TBaseDeviceCmd::DataBytes(int pos, int count) const
{
    if (pos < 1 || count < 0)
        throw DecodeError("bad data range");
    RequireDataLength(pos - 1 + count);
    return CmdData.mid(pos - 1, count);
}

QByteArray TBaseDeviceCmd::DataFrom(int pos) const
{
    if (pos < 1 || pos > CmdData.size())
        return {};
    return CmdData.mid(pos - 1);
}

void TDeviceCmd_Ret::DoParse()
{
    TBaseDeviceCmd::DoParse();
    ParamVer = DataChar(1);
    SuccCode = DataChar(2);
}

QString TDeviceCmdManager::CmdKey(const QString &aTransType, quint8 aCode)
{
    return aTransType + QString::number(aCode, 16).toUpper().rightJustified(2, u'0');
}

void TDeviceCmdManager::AddCmdClass(const QString &aTransType, quint8 aCode,
                                    const TDeviceCmdClass &aCmdClass)
{
    FCmdClassList.push_back({CmdKey(aTransType, aCode), aCmdClass});
}

std::optional<TDeviceCmdClass> TDeviceCmdManager::GetCmdClass(const QString &aTransType,
                                                              quint8 aCode) const
{
    const QString key = CmdKey(aTransType, aCode);
    for (const TCmdClassEntry &e : FCmdClassList)
        if (e.Key == key)
            return e.CmdClass;
    return std::nullopt;
}

quint8 TDeviceCmdManager::GetCmdClassCode(std::type_index aClass) const
{
    for (const TCmdClassEntry &e : FCmdClassList) {
        if (e.CmdClass.Type == aClass) {
            // Characters 2 and 3 of the key are the code in hex.
            bool ok = false;
            const uint code = e.Key.mid(1, 2).toUInt(&ok, 16);
            return ok ? quint8(code) : 0;
        }
    }
    return 0;
}

const TDeviceCmdManager &GetCmdManager()
{
    static const TDeviceCmdManager manager = [] {
        TDeviceCmdManager m;
        RegisterDeviceCmds(m);
        return m;
    }();
    return manager;
}

const TDeviceCmdManager &CmdManager = GetCmdManager();

TBaseDeviceCmd::TReplyMatcher TBaseDeviceCmd::EchoMatcher(int requestPos, int replyPos,
                                                          int count) const
{
    if (requestPos < 1 || CmdData.size() < requestPos - 1 + count) {
        return {}; // not packed: nothing to compare
    }
    const QByteArray echo = CmdData.mid(requestPos - 1, count);
    return [echo, replyPos](const QByteArray &reply) {
        return reply.size() < replyPos - 1 + echo.size() ||
               reply.mid(replyPos - 1, echo.size()) == echo;
    };
}
