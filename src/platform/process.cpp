#include "platform/process.h"

#include <curses.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

// The shell starts on a clear screen: the terminal's own screen, which the
// screen library gives back, still shows what the last visit left there.
void clearTerminal() {
    if (!::isatty(STDOUT_FILENO)) return;
    const char* clear = tigetstr("clear");
    if (clear != nullptr && clear != reinterpret_cast<char*>(-1))
        (void)putp(clear);
    else
        std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
}

// bash and zsh read start-up files, which commonly set a prompt of their
// own over the PS1 they were given: the reminder would never show. They get
// a start-up file of ours instead, which reads theirs as the shell itself
// would and then sets the reminder. Other shells (sh) read none for an
// interactive shell that is not a login shell, and run as they are. The
// prompt is written into the file: the system's start-up file, which bash
// may read before ours, sets PS1 too.
std::string quotedForShell(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Read once: the shell removes the folder of our files at once, so that none
// is left behind should the program end while the shell runs (a hang-up).
std::string removal(const std::string& folder) {
    return "command rm -rf -- " + quotedForShell(folder) + " 2>/dev/null\n";
}

std::string bashStartUp(const std::string& prompt, const std::string& folder) {
    return "# The start-up file of Quillon's temporary exit: bash's own, then the reminder.\n" + removal(folder) +
           "[ -f ~/.bashrc ] && . ~/.bashrc\n"
           "PS1=" + quotedForShell(prompt) + "\n";
}

// zsh finds its files in ZDOTDIR: ours read the user's from their own folder
// (home, or what their .zshenv makes ZDOTDIR), ours coming back for .zshrc.
constexpr char ZSH_ENV[] =
    "__qln_here=$ZDOTDIR\n"
    "ZDOTDIR=$HOME\n"
    "[ -f \"$ZDOTDIR/.zshenv\" ] && . \"$ZDOTDIR/.zshenv\"\n"
    "__qln_user=$ZDOTDIR\n"
    "ZDOTDIR=$__qln_here\n";

std::string zshStartUp(const std::string& prompt, const std::string& folder) {
    return removal(folder) + "ZDOTDIR=$__qln_user\n"
           "[ -f \"$ZDOTDIR/.zshrc\" ] && . \"$ZDOTDIR/.zshrc\"\n"
           "PS1=" + quotedForShell(prompt) + "\n"
           "[ \"$ZDOTDIR\" = \"$HOME\" ] && unset ZDOTDIR\n"
           "unset __qln_here __qln_user\n";
}

// A private folder holding our start-up files while the shell runs.
struct StartUpFiles {
    std::string folder;
    std::vector<std::string> files;

    bool write(const char* name, const std::string& text) {
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        files.push_back(path);
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        return ::close(fd) == 0 && written;
    }
    void remove() {
        for (const std::string& f : files) ::unlink(f.c_str());
        files.clear();
        if (!folder.empty()) ::rmdir(folder.c_str());
        folder.clear();
    }
    ~StartUpFiles() { remove(); }
};

std::string baseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Sets up the start-up files for bash or zsh: the arguments and the
// environment the shell is run with. Nothing for another shell, or when no
// private folder can be made (the shell then runs as it is).
void arrangeStartUp(const std::string& program, StartUpFiles& files, std::vector<std::string>& arguments,
                    std::vector<std::string>& environment) {
    const std::string name = baseName(program);
    if (name != "bash" && name != "zsh") return;
    // The reminder the shell is given; without one there is nothing to keep.
    std::string prompt;
    bool found = false;
    for (const std::string& v : environment) {
        if (v.rfind("PS1=", 0) != 0) continue;
        prompt = v.substr(4);
        found = true;
    }
    if (!found) return;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qln-shell-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    files.folder = pattern;
    if (name == "bash") {
        if (files.write("bashrc", bashStartUp(prompt, files.folder))) arguments = {program, "--rcfile", files.folder + "/bashrc"};
        return;
    }
    if (files.write(".zshenv", ZSH_ENV) && files.write(".zshrc", zshStartUp(prompt, files.folder)))
        environment.push_back("ZDOTDIR=" + files.folder);
}

// fork and exec with a pipe that carries exec's errno back: it closes
// unread when the exec works.
DosError runForReal(const ShellRequest& shell) {
    std::vector<std::string> strings = shell.environment;
    std::vector<std::string> words = {shell.program};
    StartUpFiles startUp;
    arrangeStartUp(shell.program, startUp, words, strings);
    std::vector<char*> environment;
    for (std::string& s : strings) environment.push_back(s.data());
    environment.push_back(nullptr);
    std::string program = shell.program;
    std::vector<char*> arguments;
    for (std::string& w : words) arguments.push_back(w.data());
    arguments.push_back(nullptr);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return EXEC_NO_MEMORY;
    suspendTerminal();
    clearTerminal();
    const pid_t pid = ::fork();
    if (pid == 0) {
        defaultSignalsForChild();
        ::close(report[0]);
        if (!shell.directory.empty()) (void)!::chdir(shell.directory.c_str());
        ::execve(program.c_str(), arguments.data(), environment.data());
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
        do got = ::read(report[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof error)) result = execErrorFor(error);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(report[0]);
    // Gone before anything here can end the program (a terminal lost with
    // the shell ends it while the screen is taken back).
    startUp.remove();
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
