#pragma once
#include "operations/CancelFlag.h"

#include <csignal>

// While a trace or a destructive card command runs, Ctrl-C or a termination
// request stops the operation between two commands instead of ending the
// program, so that the door station is left in a known state and the program
// says which. A second request ends the program at once, printing
// secondNote (what that leaves behind) after its message.
class TInterruptCatcher {
public:
    explicit TInterruptCatcher(const char *secondNote);
    ~TInterruptCatcher();
    TInterruptCatcher(const TInterruptCatcher &) = delete;
    TInterruptCatcher &operator=(const TInterruptCatcher &) = delete;

    // Raised by the first request; the operation polls it between commands.
    TCancelFlag *StopRequest() const;

private:
    struct sigaction m_int {};
    struct sigaction m_term {};
};
