/*
 * Turns the first SIGINT or SIGTERM into a shared stop request that callers can check through
 * StopRequest. A second signal ends the program at once with status 1, after writing the note
 * given to the constructor. The catcher installs the handler for its own lifetime and puts the
 * previous handlers back when it is destroyed.
 */
#include "cli/CliInterrupt.h"

#include "cli/CliCommands.h"

#include <cstring>
#include <unistd.h>

namespace {
TCancelFlag stopRequest;
// What a second request, which ends the program at once, leaves behind.
const char *volatile secondInterruptNote = "";

void writeStderr(const char *text)
{
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

void onInterrupt(int)
{
    // Only async-signal-safe calls here.
    if (stopRequest.Requested()) {
        writeStderr("\nksv50ctl: interrupted again, ended at once");
        writeStderr(secondInterruptNote);
        writeStderr("\n");
        ::_exit(CliDeviceFailed);
    }
    stopRequest.Request();
    writeStderr("\nksv50ctl: stopping after the command under way (interrupt again to end at "
                "once)\n");
}
} // namespace

TInterruptCatcher::TInterruptCatcher(const char *secondNote)
{
    stopRequest.Reset();
    secondInterruptNote = secondNote;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by the first signal resume instead of failing.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &m_int);
    sigaction(SIGTERM, &action, &m_term);
}

TInterruptCatcher::~TInterruptCatcher()
{
    sigaction(SIGINT, &m_int, nullptr);
    sigaction(SIGTERM, &m_term, nullptr);
}

TCancelFlag *TInterruptCatcher::StopRequest() const
{
    return &stopRequest;
}
