#pragma once
#include <QString>

class ICmdExecutor;
class QWidget;

// What the workspace needs from the window that holds it: the link state and
// the way to the bus. The main window implements it; tests may use a fake.
class IWorkspaceHost {
public:
    virtual ~IWorkspaceHost() = default;
    // A door station of the right model answers on the bus.
    virtual bool DeviceLinked() const = 0;
    // The bus, or nullptr while no communication thread exists.
    virtual ICmdExecutor *CmdExecutor() = 0;
    // The caption of the main window and the application title.
    virtual void SetTitle(const QString &title) = 0;
};
