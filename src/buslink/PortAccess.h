#pragma once
#include <QString>

// Whether the user running the program may open a serial device, and if not,
// what would let them. The advice is worked out from plain facts so that every
// case can be tried without a device; ReadPortAccessFacts gathers the facts
// from the system.

// What the system says about one device and the user.
struct TPortAccessFacts {
    QString device;                 // "/dev/ttyUSB0"
    int accessErrno = 0;            // errno of access(R_OK | W_OK); 0 when allowed
    QString groupName;              // the device's group; its number when it has no name
    bool groupMayReadWrite = false; // the device's mode lets its group read and write
    bool inGroupDatabase = false;   // the group database lists the user in that group
    bool inSession = false;         // this login session already carries the group
};

enum class TPortAccessProblem {
    None,             // may be opened, or the trouble is not one of permission
    NotFound,         // no such device
    JoinGroup,        // join the device's group, then log in again
    LogInAgain,       // already joined, but the session started before that
    AskAdministrator, // joining the group would not help
};

struct TPortAccessAdvice {
    TPortAccessProblem problem = TPortAccessProblem::None;
    QString device;
    QString group;
    // The command that fixes it, for a terminal; empty when none can be built
    // safely (the group's name is not a plain one).
    QString command;
};

// A group name that can stand in a shell command unquoted:
// [a-z_][a-z0-9_-]*, at most 32 characters.
bool IsPlainGroupName(const QString &name);

TPortAccessAdvice AdvisePortAccess(const TPortAccessFacts &facts);

// The reason shown beside the port when it cannot be opened for lack of
// permission (English, as the system's own reasons are).
QString PortAccessReason(const TPortAccessAdvice &advice);

// The facts for a device path, read now. On systems without device files the
// device counts as allowed.
TPortAccessFacts ReadPortAccessFacts(const QString &device);
