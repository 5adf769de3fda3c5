// Start-up cost of the real program in a pseudo-terminal of 80 x 25: the
// time until the first screen is complete, and the bytes sent to the
// terminal for it. Prints figures; nothing passes or fails.
//
//   startup_bench PATH-TO-QLN [RUNS]
//
// For instructions, run the program under callgrind the same way:
//   startup_bench PATH-TO-QLN 1 valgrind --tool=callgrind --callgrind-out-file=/tmp/qln.cg
// and read the total with callgrind_annotate.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double firstScreenMs = 0;
    size_t bytes = 0;
};

// Starts the program, reads until the terminal has been quiet for a while,
// then quits it with the given keys (each sent on its own, a little apart).
Run runOnce(const std::vector<std::string>& command, const std::string& home, const std::string& quit) {
    Run run;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    int master = -1;
    const auto start = Clock::now();
    const pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) {
        std::perror("forkpty");
        return run;
    }
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("QLN_HOME", home.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& s : command) argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    auto lastByte = start;
    char buffer[4096];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        const int quietMs = 300;
        if (poll(&p, 1, quietMs) <= 0) break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        run.bytes += static_cast<size_t>(n);
        lastByte = Clock::now();
    }
    run.firstScreenMs = std::chrono::duration<double, std::milli>(lastByte - start).count();
    for (char c : quit) {
        if (write(master, &c, 1) != 1) break;
        usleep(100000);  // a lone Esc must be seen as Esc, not as Alt
    }
    for (int i = 0; i < 30; ++i) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0 && read(master, buffer, sizeof buffer) <= 0) break;
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            close(master);
            return run;
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(master);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-QLN [RUNS] [WRAPPER...]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::vector<std::string> command;
    for (int i = 3; i < argc; ++i) command.push_back(argv[i]);
    command.push_back(argv[1]);

    char homeTemplate[] = "/tmp/qln-bench-XXXXXX";
    if (!mkdtemp(homeTemplate)) return 1;
    const std::string home = std::string(homeTemplate) + "/home";

    struct Program {
        const char* name;
        std::vector<std::string> command;
        std::string quit;
    };
    std::vector<Program> programs = {{"quillon", command, "\x1bQY"}};
    // Peers on the same terminal in the same run, when they are installed.
    if (access("/usr/bin/vim", X_OK) == 0) programs.push_back({"vim -u NONE", {"/usr/bin/vim", "-u", "NONE", "-N"}, "\x1b:q!\r"});
    if (access("/usr/bin/nano", X_OK) == 0) programs.push_back({"nano -I", {"/usr/bin/nano", "-I"}, "\x18"});
    std::printf("start-up, %d runs each at 80 x 25: bytes sent for the first screen, and the time from\n"
                "the start to the last byte of it (median)\n", runs);
    for (const Program& program : programs) {
        std::vector<Run> results;
        for (int i = 0; i < runs; ++i) results.push_back(runOnce(program.command, home, program.quit));
        std::vector<double> times;
        for (const Run& r : results) times.push_back(r.firstScreenMs);
        std::sort(times.begin(), times.end());
        std::printf("  %-12s %6zu bytes  %7.2f ms\n", program.name, results.back().bytes, times[times.size() / 2]);
    }
    std::string cleanup = std::string("rm -rf ") + homeTemplate;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
