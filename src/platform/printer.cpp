#include "platform/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/cp437.h"
#include "platform/signals.h"

namespace host {

namespace {

// ---- waiting with a deadline ----

long long nowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int remainingMs(long long deadline) {
    const long long left = deadline - nowMs();
    return left <= 0 ? 0 : static_cast<int>(left);
}

// poll on one descriptor, again after a signal, until the deadline.
short waitFor(int fd, short events, long long deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, remainingMs(deadline));
        if (n > 0) return p.revents;
        if (n == 0 || errno != EINTR) return 0;
    }
}

// ---- parallel printers ----

struct Sink {
    int fd = -1;
    pid_t command = -1;  // the process reading a pipe sink
    bool text = false;   // takes UTF-8 text: each byte goes as its glyph
    bool used = false;   // a byte was written to it
};
Sink sinks[PRINTER_COUNT];
unsigned printerTimeoutMs = PRINTER_WRITE_TIMEOUT_MS;
constexpr unsigned STOP_GRACE_MS = 1000;

bool onPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string dirs = path;
    size_t from = 0;
    for (;;) {
        const size_t colon = dirs.find(':', from);
        const std::string dir = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) return false;
        from = colon + 1;
    }
}

// The job CUPS's text filter prints on any queue it can drive: the stream
// as UTF-8 text, with no margins of CUPS's own (ours make the page) and 10
// characters an inch, 6 lines an inch, so a 66-line page fills a sheet as on
// the PC's printer. The lp run is watched until the job is done, for a few
// seconds at most: a job CUPS aborts at once or ends with errors (a filter
// that failed), or a queue that stops with it, is a failed job as much as an lp that could not queue it (no default
// destination, no scheduler). A job still waiting after that is CUPS's to
// print (a printer out of paper is no hang of ours).
constexpr char CUPS_TEXT_JOB[] = R"sh(export LC_ALL=C
out=$(lp -o document-format=text/plain -o page-top=0 -o page-bottom=0 -o page-left=0 \
      -o page-right=0 -o cpi=10 -o lpi=6) || exit 1
id=$(printf '%s\n' "$out" | sed -n 's/^request id is \([^ ]*\).*/\1/p')
[ -n "$id" ] || exit 0
queue=${id%-*}
n=0
while [ $n -lt 20 ]; do
    if lpstat -W completed -o "$queue" 2>/dev/null | grep -q "^$id "; then
        lpstat -W completed -l -o "$queue" 2>/dev/null |
            awk -v id="$id" '$1 == id { mine = 1; next } /^[^ \t]/ { mine = 0 }
                             mine && /Alerts:.*(abort|with-errors)/ { bad = 1 } END { exit bad }'
        exit $?
    fi
    if lpstat -p "$queue" 2>/dev/null | grep -q disabled; then exit 1; fi
    sleep 0.2
    n=$((n + 1))
done
)sh";

struct SinkChoice {
    std::string name;  // "|command" or a path; empty: there is none
    bool text = false;
};

SinkChoice sinkOf(uint8_t printer) {
    const char* setting = std::getenv(printer == 0 ? "QLN_LPT1" : "QLN_LPT2");
    if (setting && *setting) return {setting, false};
    if (printer == 0 && onPath("lp")) return {std::string("|") + CUPS_TEXT_JOB, true};
    return {};
}

bool startCommand(Sink& sink, const std::string& command) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on. The command is a
        // process group of its own, so that stopping it stops whatever its
        // shell started too.
        setpgid(0, 0);
        defaultSignalsForChild();
        const int devNull = open("/dev/null", O_RDWR);
        dup2(fds[0], STDIN_FILENO);
        if (devNull >= 0) {
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    setpgid(pid, pid);  // as the child does, whichever runs first
    close(fds[0]);
    sink.fd = fds[1];
    sink.command = pid;
    return true;
}

bool openSink(Sink& sink, uint8_t printer) {
    const SinkChoice choice = sinkOf(printer);
    const std::string& name = choice.name;
    if (name.empty()) return false;
    sink.text = choice.text;
    // A command or a pipe whose reader went away must show as a failed
    // write, not end us.
    std::signal(SIGPIPE, SIG_IGN);
    // Writes never block: a printer that takes nothing times out (and a
    // FIFO nobody reads is not ready) instead of hanging the program.
    if (name[0] == '|') {
        if (!startCommand(sink, name.substr(1))) return false;
        (void)fcntl(sink.fd, F_SETFL, fcntl(sink.fd, F_GETFL) | O_NONBLOCK);
        return true;
    }
    sink.fd = open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
    return sink.fd >= 0;
}

// A signal to the command's whole process group.
void stopCommand(pid_t command, int signal) {
    if (kill(-command, signal) != 0) kill(command, signal);
}

// The command's end, waited for until the deadline or until stopWanted
// says yes; false when it is still running then.
bool commandEndsBy(pid_t command, long long deadline, int& status, bool (*stopWanted)() = nullptr) {
    for (;;) {
        const pid_t waited = waitpid(command, &status, WNOHANG);
        if (waited == command) return true;
        if (waited < 0 && errno != EINTR) {
            status = 0;  // not ours to wait for any more
            return true;
        }
        if (remainingMs(deadline) == 0 || (stopWanted != nullptr && stopWanted())) return false;
        usleep(5000);
    }
}

// The command's end, waited for until the printer time-out (or until the
// user wants it stopped); after that it is stopped. False when it had to
// be stopped.
bool commandEnds(pid_t command, int& status, bool (*stopWanted)() = nullptr) {
    const long long deadline = nowMs() + printerTimeoutMs;
    if (commandEndsBy(command, deadline, status, stopWanted)) return true;
    // Stopped on the user's word, it has a moment to end, not the whole
    // time-out again.
    const unsigned grace = remainingMs(deadline) > 0 ? std::min(printerTimeoutMs, STOP_GRACE_MS) : printerTimeoutMs;
    stopCommand(command, SIGTERM);
    if (!commandEndsBy(command, nowMs() + grace, status)) {
        stopCommand(command, SIGKILL);
        while (waitpid(command, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return false;
}

// False when a command took the job and then failed with it (lp that
// cannot queue it reads it all first), or did not end once its input had
// within the printer time-out: then it is stopped. A command sink opened to
// ask for the status and then not printed to (the user stopped at the ready
// prompt) had no job, so nothing that can fail: it is stopped, and a
// spooler that would refuse an empty job is never asked.
bool closeSink(Sink& sink, bool (*stopWanted)() = nullptr) {
    bool ok = true;
    if (sink.fd >= 0 && close(sink.fd) != 0) ok = false;
    sink.fd = -1;
    if (sink.command > 0) {
        int status = 0;
        if (!sink.used) {
            if (waitpid(sink.command, &status, WNOHANG) != sink.command) {
                stopCommand(sink.command, SIGTERM);
                (void)commandEnds(sink.command, status);
            }
        } else if (!commandEnds(sink.command, status, stopWanted) ||
                   !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            ok = false;
        }
    }
    sink.command = -1;
    sink.used = false;
    return ok;
}

// After a failed write: a command that no longer reads its input is of no
// more use, and must not keep us waiting.
void dropSink(Sink& sink) {
    if (sink.command > 0) {
        int status = 0;
        if (waitpid(sink.command, &status, WNOHANG) == sink.command)
            sink.command = -1;
        else
            stopCommand(sink.command, SIGTERM);
    }
    (void)closeSink(sink);
}

// A command that has ended takes no more bytes.
bool commandEnded(Sink& sink) {
    if (sink.command <= 0) return false;
    int status = 0;
    if (waitpid(sink.command, &status, WNOHANG) != sink.command) return false;
    sink.command = -1;
    return true;
}

// A byte as a text sink takes it: the page's own controls (backspace, line
// feed, form feed, carriage return: the overstrike passes and the page ends)
// as they are; a tab, which the page gave one column, as a space, since a
// text filter would take it to its own tab stop and leave the underline
// pass behind; every other byte as its code page glyph in UTF-8.
std::string textOf(uint8_t byte) {
    switch (byte) {
        case 0x08: case 0x0A: case 0x0C: case 0x0D: return std::string(1, static_cast<char>(byte));
        case 0x09: return " ";
        default: return cp437ToUtf8(std::string(1, static_cast<char>(byte)));
    }
}

// ---- serial ports ----

struct Port {
    int fd = -1;
    uint8_t parameters = SERIAL_BAUD_1200 | SERIAL_SEVEN_BITS | SERIAL_TWO_STOP_BITS;
    bool held = false;  // the printer sent XOFF and no XON since
};
Port ports[SERIAL_COUNT];
unsigned handshakeTimeoutMs = SERIAL_HANDSHAKE_TIMEOUT_MS;
unsigned xonTimeoutMs = SERIAL_XON_TIMEOUT_MS;

constexpr uint8_t XON = 0x11;
constexpr uint8_t XOFF = 0x13;

speed_t baudOf(uint8_t parameters) {
    switch (parameters & SERIAL_BAUD_MASK) {
        case SERIAL_BAUD_300: return B300;
        case SERIAL_BAUD_2400: return B2400;
        case SERIAL_BAUD_4800: return B4800;
        case SERIAL_BAUD_9600: return B9600;
        case 0x00: return B110;
        case 0x20: return B150;
        case 0x60: return B600;
        default: return B1200;
    }
}

// A device that is no terminal (a file standing in for the port) is written
// as it is.
void configure(const Port& port) {
    termios t{};
    if (tcgetattr(port.fd, &t) != 0) return;
    cfmakeraw(&t);
    t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
    t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS));
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag |= (port.parameters & SERIAL_WORD_MASK) == SERIAL_EIGHT_BITS ? CS8 : CS7;
    const uint8_t parity = port.parameters & SERIAL_PARITY_MASK;
    if (parity == SERIAL_PARITY_ODD) t.c_cflag |= PARENB | PARODD;
    if (parity == SERIAL_PARITY_EVEN) t.c_cflag |= PARENB;
    if (port.parameters & SERIAL_TWO_STOP_BITS) t.c_cflag |= CSTOPB;
    cfsetispeed(&t, baudOf(port.parameters));
    cfsetospeed(&t, baudOf(port.parameters));
    (void)tcsetattr(port.fd, TCSANOW, &t);
}

bool openPort(Port& port, uint8_t number) {
    if (port.fd >= 0) return true;
    const char* setting = std::getenv(number == 0 ? "QLN_COM1" : "QLN_COM2");
    const char* path = setting && *setting ? setting : (number == 0 ? "/dev/ttyS0" : "/dev/ttyS1");
    port.fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port.fd < 0) return false;
    port.held = false;
    configure(port);
    return true;
}

// Reads what the printer sent; the last of XOFF and XON decides.
void takeFlowControl(Port& port) {
    uint8_t buffer[64];
    for (;;) {
        const ssize_t n = read(port.fd, buffer, sizeof buffer);
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == XOFF) port.held = true;
            if (buffer[i] == XON) port.held = false;
        }
    }
}

// The modem lines: both DSR and CTS up. A device that has no modem lines
// (a pseudo-terminal) never lowers them.
bool handshakeRaised(const Port& port) {
    int lines = 0;
    if (ioctl(port.fd, TIOCMGET, &lines) != 0) return true;
    return (lines & (TIOCM_DSR | TIOCM_CTS)) == (TIOCM_DSR | TIOCM_CTS);
}

uint8_t lineStatusOf(const Port& port) {
    if (port.fd < 0) return SERIAL_TIMEOUT;
    pollfd p{port.fd, POLLOUT | POLLIN, 0};
    if (poll(&p, 1, 0) < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return SERIAL_TIMEOUT;
    uint8_t status = 0;
    if (p.revents & POLLOUT) status |= SERIAL_HOLDING_EMPTY | SERIAL_SHIFT_EMPTY;
    if (p.revents & POLLIN) status |= SERIAL_DATA_READY;
    return status;
}

}  // namespace

// ---- parallel printers ----

uint8_t printerStatus(uint8_t printer) {
    if (printer >= PRINTER_COUNT) return PRINTER_STATUS_FAILED;
    Sink& sink = sinks[printer];
    if (sink.fd < 0 && !openSink(sink, printer)) return PRINTER_STATUS_FAILED;
    if (commandEnded(sink)) {
        (void)closeSink(sink);
        return PRINTER_STATUS_FAILED;
    }
    // Busy while the sink has no room for a byte.
    pollfd p{sink.fd, POLLOUT, 0};
    if (poll(&p, 1, 0) < 0 || !(p.revents & POLLOUT)) return PRINTER_SELECTED;
    return PRINTER_STATUS_READY;
}

uint8_t printerPrintChar(uint8_t printer, uint8_t byte) {
    if (printer >= PRINTER_COUNT) return PRINTER_STATUS_FAILED;
    Sink& sink = sinks[printer];
    if (sink.fd < 0 && !openSink(sink, printer)) return PRINTER_STATUS_FAILED;
    const std::string out = sink.text ? textOf(byte) : std::string(1, static_cast<char>(byte));
    sink.used = true;
    size_t sent = 0;
    const long long deadline = nowMs() + printerTimeoutMs;
    while (sent < out.size()) {
        const ssize_t n = write(sink.fd, out.data() + sent, out.size() - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (waitFor(sink.fd, POLLOUT, deadline) & POLLOUT) continue;
            // Timed out: the sink stays, and takes the next byte once it
            // has room again. (A glyph cut short is a printer error all
            // the same, and the user is told.)
            if (remainingMs(deadline) == 0) return PRINTER_STATUS_FAILED;
        }
        // The next status call tries afresh.
        dropSink(sink);
        return PRINTER_STATUS_FAILED;
    }
    return PRINTER_STATUS_READY;
}

bool printerTakesText(uint8_t printer) {
    if (printer >= PRINTER_COUNT) return false;
    // An open sink is what the bytes go to, whatever the environment says now.
    return sinks[printer].fd >= 0 ? sinks[printer].text : sinkOf(printer).text;
}

bool printerIsJob(uint8_t printer) {
    if (printer >= PRINTER_COUNT) return false;
    const std::string name = sinkOf(printer).name;
    return !name.empty() && name[0] == '|';
}

bool printerRelease(uint8_t printer, bool (*stopWanted)()) {
    return printer >= PRINTER_COUNT || closeSink(sinks[printer], stopWanted);
}

// ---- serial ports ----

uint8_t serialInitialise(uint8_t number, uint8_t parameters) {
    if (number >= SERIAL_COUNT) return SERIAL_TIMEOUT;
    Port& port = ports[number];
    port.parameters = parameters;
    if (port.fd >= 0)
        configure(port);
    else if (!openPort(port, number))
        return SERIAL_TIMEOUT;
    return lineStatusOf(port);
}

uint8_t serialLineStatus(uint8_t number) {
    if (number >= SERIAL_COUNT) return SERIAL_TIMEOUT;
    return lineStatusOf(ports[number]);
}

SerialSend serialSendByte(uint8_t number, uint8_t byte) {
    if (number >= SERIAL_COUNT) return SerialSend::NO_PORT;
    Port& port = ports[number];
    if (!openPort(port, number)) return SerialSend::NO_PORT;
    int raise = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(port.fd, TIOCMBIS, &raise);

    long long deadline = nowMs() + handshakeTimeoutMs;
    while (!handshakeRaised(port)) {
        if (remainingMs(deadline) == 0) return SerialSend::NO_HANDSHAKE;
        usleep(1000);
    }
    deadline = nowMs() + handshakeTimeoutMs;
    if (!(waitFor(port.fd, POLLOUT, deadline) & POLLOUT)) return SerialSend::NOT_EMPTY;

    takeFlowControl(port);
    deadline = nowMs() + xonTimeoutMs;
    while (port.held) {
        if (!(waitFor(port.fd, POLLIN, deadline) & POLLIN)) return SerialSend::NO_XON;
        takeFlowControl(port);
    }

    for (;;) {
        const ssize_t n = write(port.fd, &byte, 1);
        if (n == 1) return SerialSend::SENT;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN && (waitFor(port.fd, POLLOUT, nowMs() + handshakeTimeoutMs) & POLLOUT)) continue;
        return SerialSend::WRITE_FAILED;
    }
}

void serialRelease(uint8_t number) {
    if (number >= SERIAL_COUNT) return;
    Port& port = ports[number];
    if (port.fd >= 0) close(port.fd);
    port.fd = -1;
    port.held = false;
}

void setPrinterTimeout(unsigned ms) { printerTimeoutMs = ms; }

void setSerialTimeouts(unsigned handshakeMs, unsigned xonMs) {
    handshakeTimeoutMs = handshakeMs;
    xonTimeoutMs = xonMs;
}

void resetPrinterPorts() {
    for (uint8_t i = 0; i < PRINTER_COUNT; ++i) (void)printerRelease(i);
    for (uint8_t i = 0; i < SERIAL_COUNT; ++i) {
        serialRelease(i);
        ports[i] = Port{};
    }
    setSerialTimeouts(SERIAL_HANDSHAKE_TIMEOUT_MS, SERIAL_XON_TIMEOUT_MS);
    setPrinterTimeout(PRINTER_WRITE_TIMEOUT_MS);
}

}  // namespace host
