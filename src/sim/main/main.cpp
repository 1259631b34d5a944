// ksv50-sim: a simulated KSV50 door station on a pseudo-terminal or a serial device.
#include "sim/SimControl.h"
#include "sim/SimStateFile.h"
#include "sim/SimulatorHost.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

// Writes one line and flushes at once, so a program reading this pipe sees the port name and each
// command reply as soon as it is printed, not when a buffer fills.
void Print(const QString &line)
{
    std::fputs(qPrintable(line + '\n'), stdout);
    std::fflush(stdout);
}

// Stops the process the same way a signal does, so main has one way out.
void RequestQuit()
{
    ::kill(::getpid(), SIGTERM);
}

// Used both by the "save" control command and by the save at exit. A failure is reported on stderr
// with the path and the store's message, and then false is returned.
bool SaveState(SimulatorHost &host, const QString &path)
{
    QString error;
    if (SimStateFile::Save(host.state(), path, &error))
        return true;
    std::fprintf(stderr, "ksv50-sim: cannot save %s: %s\n", qPrintable(path), qPrintable(error));
    return false;
}

// Answers one control line on stdout; false when the line asks to quit.
bool HandleLine(SimulatorHost &host, const QString &line, const QString &statePath)
{
    // Returning false makes ControlLoop raise SIGTERM, so a typed quit shuts down through the same
    // sigwait path in main as Ctrl-C.
    if (line == "quit" || line == "exit")
        return false;
    if (line == "help")
        Print(SimControl::Help());
    else if (line == "save")
        Print(statePath.isEmpty()          ? "error: no state file (--state)"
              : SaveState(host, statePath) ? "ok"
                                           : "error: cannot save");
    else
        Print(host.control(line));
    return true;
}

// Reads control commands from stdin until they end or stopFd becomes readable.
void ControlLoop(SimulatorHost &host, const QString &statePath, bool quitOnEof, int stopFd)
{
    // Holds the bytes of an unfinished line across reads. A command split over two reads is
    // answered only once its newline arrives.
    QByteArray pending;
    for (;;) {
        // Rebuilt on every pass so both revents start at 0. A poll interrupted by EINTR then
        // leaves them 0, and the loop simply polls again.
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // The stop pipe is checked before stdin, so once main writes its byte the thread ends even
        // if more input is waiting.
        if (fds[1].revents)
            return;
        if (!fds[0].revents)
            continue;
        char buf[512];
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        // n == 0 is end of input, and a read error ends the loop too. Without --quit-on-eof the
        // simulator keeps serving until a signal arrives.
        if (n <= 0) {
            if (quitOnEof)
                RequestQuit();
            return;
        }
        pending.append(buf, n);
        // Handles every complete line in the buffer and keeps the rest. Example: with pending
        // "help\nsa", "help" is answered and "sa" waits for its newline.
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
            const QString line = QString::fromLocal8Bit(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (!line.isEmpty() && !HandleLine(host, line, statePath)) {
                RequestQuit();
                return;
            }
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // SIGINT and SIGTERM are taken by sigwait below; block them in every thread.
    sigset_t stopSignals;
    // The mask must be set before QCoreApplication and the control thread exist, because new
    // threads inherit it. That way SIGINT and SIGTERM stay pending for sigwait in every thread
    // instead of taking their default action.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("ksv50-sim");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated KSV50 door station. The first line of output is the port to open.\n"
        "Control commands on standard input: " +
        SimControl::Help());
    parser.addHelpOption();
    const QCommandLineOption pty("pty", "Serve on a new pseudo-terminal.");
    const QCommandLineOption port("port", "Serve on the serial device PATH.", "PATH");
    const QCommandLineOption state("state", "Load the state from FILE; save it there on exit.",
                                   "FILE");
    const QCommandLineOption paced("paced", "Spend the wire time of every byte at 9615 baud.");
    const QCommandLineOption latency("latency", "Milliseconds from acknowledgement to reply.",
                                     "MS");
    const QCommandLineOption traceInterval("trace-interval", "Milliseconds between trace records.",
                                           "MS");
    const QCommandLineOption quitOnEof("quit-on-eof", "Stop when standard input ends.");
    parser.addOptions({pty, port, state, paced, latency, traceInterval, quitOnEof});
    parser.process(app);

    // Equal results mean both options or neither were given. Both are usage errors and exit with
    // 2.
    if (parser.isSet(pty) == parser.isSet(port)) {
        std::fprintf(stderr, "ksv50-sim: give exactly one of --pty and --port PATH\n");
        return 2;
    }
    const QString statePath = parser.value(state);
    SimState initial = SimState::Defaults();
    // A missing state file is not an error: the run starts from the defaults, and the file is
    // written at exit.
    if (!statePath.isEmpty() && QFileInfo::exists(statePath)) {
        QString error;
        const auto loaded = SimStateFile::Load(statePath, &error);
        if (!loaded) {
            std::fprintf(stderr, "ksv50-sim: %s: %s\n", qPrintable(statePath), qPrintable(error));
            return 1;
        }
        initial = *loaded;
    }
    if (parser.isSet(traceInterval))
        initial.traceIntervalMs = qMax(0, parser.value(traceInterval).toInt());

    SimulatorHost host(initial);
    host.setPaced(parser.isSet(paced));
    if (parser.isSet(latency)) {
        const int ms = qMax(0, parser.value(latency).toInt());
        host.access([ms](Ksv50Simulator &sim, qint64) { sim.faults().replyLatencyMs = ms; });
    }
    QString error;
    const bool started =
        parser.isSet(pty) ? host.startPty(&error) : host.startSerial(parser.value(port), &error);
    if (!started) {
        std::fprintf(stderr, "ksv50-sim: %s\n", qPrintable(error));
        return 1;
    }
    // Printed only after the port has started, so the first output line is a port that can already
    // be opened.
    Print(host.portName());

    int stopPipe[2];
    if (::pipe(stopPipe) != 0) {
        std::perror("ksv50-sim: pipe");
        return 1;
    }
    // std::ref is needed because std::thread copies its arguments. Without it the loop would not
    // work on this same host.
    std::thread control(ControlLoop, std::ref(host), statePath, parser.isSet(quitOnEof),
                        stopPipe[0]);
    int signal = 0;
    // Returns for Ctrl-C, an external SIGTERM, or the SIGTERM that RequestQuit sends to this
    // process.
    sigwait(&stopSignals, &signal);
    // The byte wakes the control thread's poll. Joining before host.stop means no control command
    // is still running when the host stops.
    [[maybe_unused]] auto written = ::write(stopPipe[1], "x", 1);
    control.join();

    host.stop();
    // The state is saved after the host has stopped. A save failure turns the exit code into 1.
    if (!statePath.isEmpty() && !SaveState(host, statePath))
        return 1;
    return 0;
}
