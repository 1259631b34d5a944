#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

class TBaseDeviceCmd;

// What ExecuteCmd hands back. The caller owns ReturnCmd.
struct TCmdExecuteResult {
    // The decoded reply; empty when no reply was wanted, none came, or it could not be decoded.
    std::unique_ptr<TBaseDeviceCmd> ReturnCmd;
    // Acknowledged and, when a reply was wanted, a reply frame arrived.
    bool ExecuteSucc = false;
    // Ended without success.
    bool ExecuteTimeOut = false;
    // Kept for callers that print it; always empty.
    QByteArray ErrorStr;
};

// One consistent copy of what the link status shows.
struct TLinkState {
    bool Connected = false;    // the port is open
    bool DeviceLinked = false; // the door station answered the last link check
    QString DeviceType;        // model text, empty until known
    QString PortError;         // why the port could not be opened, empty while it is open
};

// The one way device operations reach the door station. The communication thread
// implements it; tests of the device sequences use a scripted fake.
class ICmdExecutor {
public:
    virtual ~ICmdExecutor() = default;

    // Sends cmd (already packed with DoPacking) and blocks until it was acknowledged and,
    // when cmd.WantReturnData(), its reply came, or until it timed out. Never throws for
    // bus failures; the flags of the result tell.
    virtual TCmdExecuteResult ExecuteCmd(TBaseDeviceCmd &cmd) = 0;

    virtual TLinkState LinkState() const = 0;
    bool Connected() const { return LinkState().Connected; }
    bool DeviceLinked() const { return LinkState().DeviceLinked; }
    QString DeviceType() const { return LinkState().DeviceType; }

    // Bus trace running: no link checks, trace records are queued.
    virtual bool Tracing() const = 0;
    virtual void SetTracing(bool on) = 0;
    // Link checks and device-type queries allowed.
    virtual bool DetectDev() const = 0;
    virtual void SetDetectDev(bool on) = 0;
};
