#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/host.h"

namespace host {

namespace {

// Status of a program that ended because its terminal went away.
constexpr int LOST_TERMINAL_STATUS = 1;

constexpr int ENDING_SIGNALS[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
constexpr int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// The crash handler runs on its own stack, so a stack overflow can still
// be rescued; the rescue writes a file, which wants some room.
constexpr size_t CRASH_STACK_BYTES = 256 * 1024;
alignas(16) char crashStack[CRASH_STACK_BYTES];

volatile sig_atomic_t pendingSignal = 0;
volatile sig_atomic_t terminalLost = 0;
volatile sig_atomic_t rescuing = 0;
volatile sig_atomic_t resizeRequested = 0;
volatile sig_atomic_t stopRequested = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t suspended = 0;

RescueHandler rescueHandler = nullptr;
// What the rescue did, told on standard error once the terminal is back.
char rescueReport[4096 + 128] = "";
size_t rescueReportLength = 0;

// Async-signal-safe: one write of the line the rescue left.
void tellRescueReport() {
    size_t done = 0;
    while (done < rescueReportLength) {
        const ssize_t n = ::write(STDERR_FILENO, rescueReport + done, rescueReportLength - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    rescueReportLength = 0;
}
void (*normalRestore)() = nullptr;
void (*emergencyRestore)() = nullptr;

// Ends the process the way the signal would have, so the parent sees it.
[[noreturn]] void dieBy(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
    _exit(128 + sig);  // for a signal whose default is to be ignored
}

void onEndingSignal(int sig) {
    if (rescuing) {
        // A closing terminal hangs up more than once (the window, then the
        // shell that ran us): that is still the same hang-up, and the rescue
        // it started must finish. Any other request while the text is being
        // saved just ends the program.
        if (sig == SIGHUP) return;
        if (emergencyRestore) emergencyRestore();
        _exit(128 + sig);
    }
    if (suspended && (sig == SIGINT || sig == SIGQUIT)) return;
    if (!pendingSignal) {
        pendingSignal = sig;
        return;
    }
    // Asked again before the wait for input acted on the first request: the
    // program is stuck or too busy to listen, so it rescues and ends from
    // here, as for a crash. A closing terminal's repeated hang-up is still
    // the one request.
    if (sig == SIGHUP && pendingSignal == SIGHUP) return;
    rescuing = 1;
    if (rescueHandler) rescueHandler();
    if (emergencyRestore) emergencyRestore();
    tellRescueReport();
    dieBy(sig);
}

void onCrash(int sig) {
    if (!rescuing) {
        rescuing = 1;
        if (rescueHandler) rescueHandler();
    }
    if (emergencyRestore) emergencyRestore();
    tellRescueReport();
    dieBy(sig);
}

void onResize(int) { resizeRequested = 1; }
void onStop(int) {
    if (!suspended) stopRequested = 1;
}
void onContinue(int) { continued = 1; }

void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

}  // namespace

void installSignalHandlers() {
    stack_t stack{};
    stack.ss_sp = crashStack;
    stack.ss_size = sizeof crashStack;
    sigaltstack(&stack, nullptr);
    for (int sig : ENDING_SIGNALS) {
        // A signal ignored from the start stays ignored: under nohup the
        // user asked to outlive the terminal (its loss still rescues).
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        install(sig, onEndingSignal, SA_RESTART);
    }
    // SA_NODEFER: a crash inside the rescue comes back here and ends at once
    // instead of killing the process with the terminal still raw.
    for (int sig : CRASH_SIGNALS) install(sig, onCrash, SA_ONSTACK | SA_NODEFER);
    install(SIGWINCH, onResize, SA_RESTART);
    install(SIGTSTP, onStop, SA_RESTART);
    install(SIGCONT, onContinue, SA_RESTART);
    install(SIGPIPE, SIG_IGN, 0);
}

void setTerminalRestorer(void (*normal)(), void (*emergency)()) {
    normalRestore = normal;
    emergencyRestore = emergency;
}

void setRescueHandler(RescueHandler handler) { rescueHandler = handler; }

void setRescueReport(const char* line) {
    size_t n = 0;
    while (line != nullptr && line[n] != '\0' && n + 1 < sizeof rescueReport) {
        rescueReport[n] = line[n];
        ++n;
    }
    if (n > 0 && rescueReport[n - 1] != '\n') rescueReport[n++] = '\n';
    rescueReportLength = n;
}

const char* rescueReportText() {
    rescueReport[rescueReportLength < sizeof rescueReport ? rescueReportLength : sizeof rescueReport - 1] = '\0';
    return rescueReport;
}

void setSignalsSuspended(bool value) { suspended = value; }

void noteTerminalLost() { terminalLost = 1; }

void checkPendingSignals() {
    const int sig = pendingSignal;
    if (!sig && !terminalLost) return;
    rescuing = 1;
    if (rescueHandler) rescueHandler();
    if (normalRestore) normalRestore();
    std::fflush(nullptr);
    tellRescueReport();
    if (sig) dieBy(sig);
    _exit(LOST_TERMINAL_STATUS);
}

void defaultSignalsForChild() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &dfl, nullptr);  // SIGKILL and SIGSTOP refuse: fine
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

bool signalWaiting() { return pendingSignal || terminalLost || resizeRequested || stopRequested || continued; }

bool takeResizeRequest() {
    const bool was = resizeRequested;
    resizeRequested = 0;
    return was;
}

bool takeStopRequest() {
    const bool was = stopRequested;
    stopRequested = 0;
    return was;
}

bool takeContinueNotice() {
    const bool was = continued;
    continued = 0;
    return was;
}

void resetSignals() {
    pendingSignal = 0;
    terminalLost = 0;
    rescuing = 0;
    resizeRequested = 0;
    stopRequested = 0;
    continued = 0;
    suspended = 0;
    rescueHandler = nullptr;
    rescueReportLength = 0;
    normalRestore = nullptr;
    emergencyRestore = nullptr;
}

}  // namespace host
