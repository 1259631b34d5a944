#pragma once
#include "protocol/Encoding.h"

#include <QAnyStringView>
#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

// Base of every command object. A request fills CmdData from its own fields
// in DoPacking before it is sent; a reply fills its fields from CmdData in
// DoParse after the frame parser has created it.
//
// Every subclass passes its own class to the base constructor, so that a new
// object takes its code from the registry, however it is created:
//     TDeviceCmd_31_S() : TBaseDeviceCmd(typeid(TDeviceCmd_31_S)) {}
//
// Decoding convention: DoParse throws DecodeError when the data cannot be
// decoded, in particular when it is shorter than the layout needs. It never
// reads past CmdData: use the checked accessors DataByte/DataBytes/DataFrom.
// Overrides call the inherited DoParse/DoPacking first.
class TBaseDeviceCmd {
public:
    virtual ~TBaseDeviceCmd() = default;

    QByteArray CmdData;    // the frame's data bytes
    quint8 CmdCode = 0;    // the command code
    int TimeOutLen = 2000; // ms, handed to the command cache
    bool WantReturnData = false;
    char ParamVer = '0'; // first data byte of requests and replies

    virtual void DoParse() {}
    virtual void DoPacking() {}

    // Whether a reply's data answers this request. Requests whose replies echo
    // what they answer (a monitor address, a page, a record) check the echo, so
    // a late reply to an earlier request is not taken for this one's; for the
    // rest any reply with the request's code answers (empty matcher). Call after
    // DoPacking; the matcher keeps its own copy of what it compares.
    using TReplyMatcher = std::function<bool(const QByteArray &replyData)>;
    virtual TReplyMatcher ReplyMatcher() const { return {}; }

protected:
    // Sets the defaults and CmdCode = the registry's code for ownClass (0 if
    // the class is not registered).
    explicit TBaseDeviceCmd(std::type_index ownClass);
    TBaseDeviceCmd(const TBaseDeviceCmd &) = default;
    TBaseDeviceCmd &operator=(const TBaseDeviceCmd &) = default;

    // Positions count from 1 within CmdData; all throw DecodeError when the
    // bytes asked for lie beyond the data.
    quint8 DataByte(int pos) const;
    char DataChar(int pos) const { return char(DataByte(pos)); }
    QByteArray DataBytes(int pos, int count) const;
    // The same bytes without a copy, for a field decoded on the spot.
    QByteArrayView DataView(int pos, int count) const;
    // All bytes from pos on (empty when the data ends before pos).
    QByteArray DataFrom(int pos) const;
    void RequireDataLength(int count) const;
    // Matches a reply whose count bytes from replyPos equal this request's data
    // from requestPos. A reply too short to carry them is left to its decoding,
    // which reports it.
    TReplyMatcher EchoMatcher(int requestPos, int replyPos, int count) const;
};

// Simple reply: version byte and success code ('1' = carried out).
class TDeviceCmd_Ret : public TBaseDeviceCmd {
public:
    TDeviceCmd_Ret() : TBaseDeviceCmd(typeid(TDeviceCmd_Ret)) {}
    char SuccCode = 0;
    void DoParse() override;

protected:
    explicit TDeviceCmd_Ret(std::type_index ownClass) : TBaseDeviceCmd(ownClass) {}
};

// Class reference: identity of a command class and how to create one.
struct TDeviceCmdClass {
    std::type_index Type;
    std::unique_ptr<TBaseDeviceCmd> (*Create)();
};

template <class T> TDeviceCmdClass CmdClassOf()
{
    return {typeid(T), []() -> std::unique_ptr<TBaseDeviceCmd> { return std::make_unique<T>(); }};
}

// One registry entry: key "S31", "R91", "SC4"... with its class.
struct TCmdClassEntry {
    QString Key;
    TDeviceCmdClass CmdClass;
};

class TDeviceCmdManager {
public:
    // Appends the key for (aTransType, aCode) with the class attached.
    void AddCmdClass(const QString &aTransType, quint8 aCode, const TDeviceCmdClass &aCmdClass);
    template <class T> void AddCmdClass(const QString &aTransType, quint8 aCode)
    {
        AddCmdClass(aTransType, aCode, CmdClassOf<T>());
    }
    // The class of the first entry whose key matches, or nothing.
    std::optional<TDeviceCmdClass> GetCmdClass(QAnyStringView aTransType, quint8 aCode) const;
    // The code of the first entry of that class; 0 for an unregistered class.
    quint8 GetCmdClassCode(std::type_index aClass) const;
    template <class T> quint8 GetCmdClassCode() const { return GetCmdClassCode(typeid(T)); }
    // Transfer type followed by the code as two uppercase hex digits.
    static QString CmdKey(const QString &aTransType, quint8 aCode);
    // The entries in registration order.
    const std::vector<TCmdClassEntry> &Entries() const { return FCmdClassList; }

private:
    std::vector<TCmdClassEntry> FCmdClassList;
    // Every command object asks for its code when it is created, and every
    // received frame for its class: both answers are kept as entries are
    // added, so neither lookup walks the list or builds a key.
    std::unordered_map<std::type_index, quint8> FCodeOfClass; // first entry of each class
    struct TTransTypeIndex {
        QString TransType;
        std::array<int, 256> FirstOfCode; // index into FCmdClassList; -1: none
    };
    std::vector<TTransTypeIndex> FByTransType;
};

// Registers every command class of the system, in protocol order.
void RegisterDeviceCmds(TDeviceCmdManager &manager);

// The program's one registry, filled with RegisterDeviceCmds on first use
// (safe from any thread; read-only afterwards).
const TDeviceCmdManager &GetCmdManager();
extern const TDeviceCmdManager &CmdManager;

// Creates a command with its code from the registry (same as constructing one).
template <class T> std::unique_ptr<T> NewCmd()
{
    return std::make_unique<T>();
}
