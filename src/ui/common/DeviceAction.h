#pragma once
#include "buslink/CmdExecutor.h"

#include <QObject>
#include <QString>

#include <functional>

// What a window needs from the main window to reach the door station.
class IDeviceLink {
public:
    virtual ~IDeviceLink() = default;
    // A door station of the right model answers on the bus.
    virtual bool DeviceLinked() const = 0;
    // The bus, or nullptr while no communication thread exists.
    virtual ICmdExecutor *CmdExecutor() = 0;
};

// How a device action treats a missing door station.
enum class TLinkCheck {
    None,  // runs whenever the bus exists
    Quiet, // does nothing while no valid door station is linked
    Report // shows "The device not connected" while none is linked
};

// The body of a device action. It returns the text of the information box
// shown once the operation has ended (empty: no box) and fails by throwing.
using TDeviceAction = std::function<QString(ICmdExecutor &)>;

// The one way a window runs a device action: nothing while another operation
// runs, the link check, the operation scope (busy flag, wait cursor, input
// discarded) around the body, whose bus waits keep the window painting; then,
// with the scope ended and the cursor restored, one error box for a failure
// or the body's information box. Returns true when the body ran to its end.
bool RunDeviceAction(IDeviceLink *link, TLinkCheck check, const TDeviceAction &action);

// Tells when the last device action has ended (its result box closed), so
// that work held back meanwhile can run.
class TDeviceActionEvents : public QObject {
    Q_OBJECT
public:
    static TDeviceActionEvents &Instance();

signals:
    void Idle();
};

// Hands each command to the bus from a helper thread while the interface
// thread waits in a paint-only loop: the window repaints, input is dropped,
// and the bytes and timing on the bus are those of the executor it wraps.
class TPaintingExecutor : public ICmdExecutor {
public:
    explicit TPaintingExecutor(ICmdExecutor &inner) : m_inner(inner) {}

    TCmdExecuteResult ExecuteCmd(TBaseDeviceCmd &cmd) override;
    TLinkState LinkState() const override { return m_inner.LinkState(); }
    bool Tracing() const override { return m_inner.Tracing(); }
    void SetTracing(bool on) override { m_inner.SetTracing(on); }
    bool DetectDev() const override { return m_inner.DetectDev(); }
    void SetDetectDev(bool on) override { m_inner.SetDetectDev(on); }

private:
    ICmdExecutor &m_inner;
};
