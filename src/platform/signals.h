// Signals and the way out. Hang-up, SIGTERM, SIGINT and SIGQUIT only set a
// flag; host::checkPendingSignals (called from every wait for input) then runs
// the rescue handler once, puts the terminal back and ends the program. A
// terminal that is gone (a read gives end of file or EIO) takes the same road.
// Asked a second time before that (a program that does not get back to
// waiting), the handler rescues and ends at once, as for a crash.
// A crash signal rescues from the handler itself, as well as it can. Any
// signal that arrives while a rescue runs ends the program at once.
// host::setRescueHandler and host::checkPendingSignals are in host.h.
#pragma once

namespace host {

// Installs every handler; call before the terminal library starts, so it
// leaves the signals to us. SIGPIPE is ignored: a printer command that went
// away shows as a failed write.
void installSignalHandlers();

// How the terminal is put back: `normal` from ordinary code (may use the
// terminal library), `emergency` from inside a signal handler (only
// async-signal-safe calls). Either may be null.
void setTerminalRestorer(void (*normal)(), void (*emergency)());

// Reads on the terminal gave end of file or EIO: the user is gone.
void noteTerminalLost();

// Any of the flags below, or an ending request or a lost terminal, is set:
// the wait for input must not go to sleep.
[[nodiscard]] bool signalWaiting();

// Window-size change (SIGWINCH) and job control (SIGTSTP, SIGCONT) since the
// last call; each call clears its flag.
[[nodiscard]] bool takeResizeRequest();
[[nodiscard]] bool takeStopRequest();
[[nodiscard]] bool takeContinueNotice();

// While the terminal is handed to a shell, Ctrl-C, Ctrl-\ and Ctrl-Z in that
// shell reach us too (same process group): they are not for us, so they are
// ignored. The handlers stay installed, so the shell itself starts with the
// default actions.
void setSignalsSuspended(bool suspended);

// For a child process between fork and exec (the shell, a printer
// command): every signal back to its default action and none blocked, so
// the child does not inherit our ignored SIGPIPE. Async-signal-safe.
void defaultSignalsForChild();

// Back to a fresh program's state: no handler, no restorer, nothing pending.
void resetSignals();

}  // namespace host
