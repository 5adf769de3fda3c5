/*
 * Builds the environment block a DOS program sees, derives a Linux shell's environment from such a
 * block, and runs the shell. runShell stores each call's details in the one shared request, then
 * either just checks the program file or, on the terminal backend, hands the request to
 * runForReal. There the terminal is suspended, a child execs the shell, and a pipe tells the
 * parent if the exec failed. The parent waits for the child, takes the foreground back and resumes
 * the screen, in that order.
 */
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace host {

namespace {

ShellRequest request;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Appends "text" and its zero byte when they fit before the block's closing
// zero; false when they do not.
bool putString(uint8_t* out, size_t size, size_t& at, const char* head, const char* value) {
    const size_t headLength = std::strlen(head), valueLength = std::strlen(value);
    // The 2 is this string's zero byte plus the block's closing one: "PATH=" with "/bin" needs 5 +
    // 4 + 2 = 11 free bytes and uses 10.
    if (at + headLength + valueLength + 2 > size) return false;
    std::memcpy(out + at, head, headLength);
    std::memcpy(out + at + headLength, value, valueLength);
    at += headLength + valueLength;
    out[at++] = 0;
    return true;
}

std::string blockString(const uint8_t* block, const BlockValue& value) {
    return std::string(reinterpret_cast<const char*>(block) + value.offset, value.length);
}

bool isExecutableFile(const char* path) {
    // Directories can pass the X_OK test too, hence the check for a regular file.
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode) && ::access(path, X_OK) == 0;
}

DosError execErrorFor(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case EACCES:
        case EPERM:
        case ELOOP:
        case ENAMETOOLONG:
        case EISDIR: return EXEC_NOT_FOUND;
        case ENOEXEC: return EXEC_BAD_FORMAT;
        // The shell gets no arguments beyond its own name, so the environment is what made the
        // list too big.
        case E2BIG: return EXEC_BAD_ENVIRONMENT;
        case ENOMEM:
        case EAGAIN: return EXEC_NO_MEMORY;
        default: return EXEC_GENERAL_FAILURE;
    }
}

// An interactive shell may have made its own process group the terminal's
// foreground and left it so; ours gets it back. SIGTTOU would stop us for
// asking from the background, so it is held off meanwhile.
void takeTerminalForeground() {
    if (!::isatty(STDIN_FILENO)) return;
    sigset_t hold, previous;
    sigemptyset(&hold);
    sigaddset(&hold, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &hold, &previous);
    (void)::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// fork and exec with a pipe that carries exec's errno back: it closes
// unread when the exec works.
DosError runForReal(const ShellRequest& shell) {
    // execve wants writable char pointers, so the strings are copied. The pointers lead into these
    // copies, which must not change or go away before the exec.
    std::vector<std::string> strings = shell.environment;
    std::vector<char*> environment;
    for (std::string& s : strings) environment.push_back(s.data());
    environment.push_back(nullptr);
    std::string program = shell.program;
    char* arguments[] = {program.data(), nullptr};

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return EXEC_NO_MEMORY;
    suspendTerminal();
    const pid_t pid = ::fork();
    if (pid == 0) {
        defaultSignalsForChild();
        ::close(report[0]);
        if (!shell.directory.empty()) (void)!::chdir(shell.directory.c_str());
        ::execve(program.c_str(), arguments, environment.data());
        // Saved at once, since the write may change errno.
        const int error = errno;
        (void)!::write(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    DosError result = DOS_OK;
    if (pid < 0) {
        result = EXEC_NO_MEMORY;
    } else {
        int error = 0;
        ssize_t got = 0;
        // Our write end is closed by now and a working exec closes the child's, so the read then
        // gives 0 bytes and result stays DOS_OK.
        do got = ::read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof error)) result = execErrorFor(error);
        // The shell's own exit status is not passed on: one that started and ended with an error
        // still gives DOS_OK.
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(report[0]);
    // Must come before resumeTerminal, which changes terminal settings: doing that from the
    // background would stop us with SIGTTOU.
    takeTerminalForeground();
    resumeTerminal();
    return result;
}

const char* inheritedVariable(const char* name) { return std::getenv(name); }

}  // namespace

size_t environmentBlock(const char* shell, const char* path, uint8_t* out, size_t size) {
    if (size == 0) return 0;
    size_t at = 0;
    // PATH is tried only once COMSPEC is in. If COMSPEC does not fit, the block is just the
    // closing zero, for which putString leaves room.
    if (putString(out, size, at, "COMSPEC=", shell) && path) (void)putString(out, size, at, "PATH=", path);
    out[at++] = 0;
    return at;
}

size_t parentEnvironment(uint8_t* out, size_t size) {
    const char* shell = std::getenv("SHELL");
    return environmentBlock(shell && *shell ? shell : DEFAULT_SHELL, std::getenv("PATH"), out, size);
}

BlockValue findInBlock(const uint8_t* block, size_t size, const char* nameAndEquals) {
    const size_t nameLength = std::strlen(nameAndEquals);
    size_t at = 0;
    while (at < size && block[at] != 0) {
        size_t end = at;
        while (end < size && block[end] != 0) ++end;
        // In a block starting "PATH=/bin", at is 0 and end is 9, so the value has offset 5 and
        // length 4.
        if (end - at >= nameLength && std::memcmp(block + at, nameAndEquals, nameLength) == 0)
            return BlockValue{true, at + nameLength, end - at - nameLength};
        at = end + 1;
    }
    return BlockValue{};
}

std::string promptToPs1(const std::string& prompt, char driveLetter) {
    std::string out;
    for (size_t i = 0; i < prompt.size(); ++i) {
        if (prompt[i] != '$') {
            out += prompt[i];
            continue;
        }
        // A lone $ at the end of the prompt is dropped.
        if (++i == prompt.size()) break;
        switch (prompt[i]) {
            case '_': out += '\n'; break;
            case 'n': case 'N': out += driveLetter; break;
            case 'g': case 'G': out += '>'; break;
            case 'l': case 'L': out += '<'; break;
            case 'b': case 'B': out += '|'; break;
            case 'q': case 'Q': out += '='; break;
            case '$': out += '$'; break;
            default: break;
        }
    }
    // Runs on the expanded text, so "$nEXIT" on drive C is "CEXIT" and stays as it is. Both words
    // have four letters, so at + 4 is right after a replacement too.
    for (size_t at = out.find("EXIT"); at != std::string::npos; at = out.find("EXIT", at + 4)) {
        const bool wordStart = at == 0 || !isLetter(out[at - 1]);
        const bool wordEnd = at + 4 == out.size() || !isLetter(out[at + 4]);
        if (wordStart && wordEnd) out.replace(at, 4, "exit");
    }
    return out;
}

std::vector<std::string> shellEnvironment(const uint8_t* block, size_t size, char driveLetter,
                                          EnvironmentLookup inherited) {
    std::vector<std::string> environment;
    const BlockValue path = findInBlock(block, size, "PATH=");
    if (path.found) environment.push_back("PATH=" + blockString(block, path));
    const BlockValue prompt = findInBlock(block, size, "PROMPT=");
    if (prompt.found) environment.push_back("PS1=" + promptToPs1(blockString(block, prompt), driveLetter));
    // A variable that is not set is left out, not passed as empty.
    for (const char* name : {"TERM", "HOME", "USER", "LANG"}) {
        const char* value = inherited(name);
        if (value) environment.push_back(std::string(name) + "=" + value);
    }
    return environment;
}

DosError runShell(const char* program, const uint8_t* block, size_t size) {
    const char driveLetter = static_cast<char>('A' + currentDrive());
    std::string directory = currentHostDirectory();
    if (directory.empty()) {
        const char* home = std::getenv("HOME");
        directory = home ? home : "";
    }
    // Counted and recorded before anything can fail, so refused requests show in the record too.
    ++request.count;
    request.program = program;
    request.directory = directory;
    request.environment = shellEnvironment(block, size, driveLetter, inheritedVariable);
    if (!dynamic_cast<TerminalBackend*>(&backend())) return isExecutableFile(program) ? DOS_OK : EXEC_NOT_FOUND;
    return runForReal(request);
}

// Refers to the live record: the next runShell or resetProcess changes what the caller sees.
const ShellRequest& lastShellRequest() { return request; }

void resetProcess() { request = ShellRequest{}; }

}  // namespace host
