/*
 * Provides the data access shared by every device command and the registry that maps command
 * classes to codes. Each command's constructor asks the single TDeviceCmdManager for the code of
 * its own class. Parsers read CmdData through 1-based positions that throw DecodeError when the
 * data is too short, and EchoMatcher ties a reply to its request by comparing echoed bytes.
 * RegisterDeviceCmds builds the registry on the first call of GetCmdManager.
 */
#include "protocol/DeviceCmd.h"

#include <algorithm>
#include <string>

// A class that was never registered gets code 0.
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
    return DataView(pos, count).toByteArray();
}

QByteArrayView TBaseDeviceCmd::DataView(int pos, int count) const
{
    if (pos < 1 || count < 0)
        throw DecodeError("bad data range");
    // Position pos is byte pos - 1, so DataView(2, 2) needs at least 3 bytes.
    RequireDataLength(pos - 1 + count);
    // The view does not own the bytes and stays valid only while CmdData is unchanged; DataBytes
    // copies them.
    return QByteArrayView(CmdData).sliced(pos - 1, count);
}

QByteArray TBaseDeviceCmd::DataFrom(int pos) const
{
    // Unlike DataView, an out-of-range start gives an empty array instead of throwing.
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
    // Code 0xC0 gives the transfer type followed by "C0", and code 5 gives it followed by "05".
    return aTransType + QString::number(aCode, 16).toUpper().rightJustified(2, u'0');
}

void TDeviceCmdManager::AddCmdClass(const QString &aTransType, quint8 aCode,
                                    const TDeviceCmdClass &aCmdClass)
{
    const int index = int(FCmdClassList.size());
    FCmdClassList.push_back({CmdKey(aTransType, aCode), aCmdClass});
    // Characters 2 and 3 of the key are the code in hex.
    bool ok = false;
    const uint code = FCmdClassList.back().Key.mid(1, 2).toUInt(&ok, 16);
    FCodeOfClass.emplace(aCmdClass.Type, ok ? quint8(code) : 0); // the first entry stays
    auto byType = std::find_if(FByTransType.begin(), FByTransType.end(),
                               [&](const TTransTypeIndex &t) { return t.TransType == aTransType; });
    if (byType == FByTransType.end()) {
        byType = FByTransType.insert(FByTransType.end(), {aTransType, {}});
        byType->FirstOfCode.fill(-1);
    }
    // Only the first class registered for a transfer type and code is found by GetCmdClass; later
    // ones stay in FCmdClassList.
    if (byType->FirstOfCode[aCode] < 0)
        byType->FirstOfCode[aCode] = index;
}

std::optional<TDeviceCmdClass> TDeviceCmdManager::GetCmdClass(QAnyStringView aTransType,
                                                              quint8 aCode) const
{
    // Keys are the transfer type and always two hex digits, so equal keys
    // mean an equal transfer type and code.
    for (const TTransTypeIndex &t : FByTransType) {
        if (QAnyStringView::equal(t.TransType, aTransType)) {
            const int index = t.FirstOfCode[aCode];
            if (index < 0)
                return std::nullopt;
            return FCmdClassList[size_t(index)].CmdClass;
        }
    }
    return std::nullopt;
}

quint8 TDeviceCmdManager::GetCmdClassCode(std::type_index aClass) const
{
    const auto found = FCodeOfClass.find(aClass);
    return found == FCodeOfClass.end() ? 0 : found->second;
}

const TDeviceCmdManager &GetCmdManager()
{
    // RegisterDeviceCmds must not construct a command: each constructor calls GetCmdManager while
    // this initializer is still running.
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
    // echo is copied into the matcher, so later changes to CmdData do not affect it; a reply too
    // short to hold the echo is accepted, otherwise its bytes at replyPos must equal it.
    return [echo, replyPos](const QByteArray &reply) {
        return reply.size() < replyPos - 1 + echo.size() ||
               reply.mid(replyPos - 1, echo.size()) == echo;
    };
}
