// Start-up cost of the real program in a pseudo-terminal of 80 x 25: the
// time until the first screen is complete, and the bytes sent to the
// terminal for it, beside vim and nano. Prints figures; nothing passes or
// fails.
//
//   startup_bench PATH-TO-QLN [RUNS]
//
// For instructions, run the program under callgrind the same way:
//   startup_bench PATH-TO-QLN 1 valgrind --tool=callgrind --callgrind-out-file=/tmp/qln.cg
// and read the total with callgrind_annotate.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "benchkit.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-QLN [RUNS] [WRAPPER...]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    std::vector<std::string> wrapper;
    for (int i = 3; i < argc; ++i) wrapper.push_back(argv[i]);

    char homeTemplate[] = "/tmp/qln-bench-XXXXXX";
    if (!mkdtemp(homeTemplate)) return 1;
    const std::string folder = homeTemplate;
    // Every editor gets an empty home of its own kind: no settings file of
    // the user's is read.
    const bench::Environment env = {{"QLN_HOME", folder + "/home"}, {"HOME", folder}};

    std::vector<bench::Editor> programs = bench::editors(argv[1], "", false);
    programs[0].command.insert(programs[0].command.begin(), wrapper.begin(), wrapper.end());
    std::printf("start-up, %d runs each at 80 x 25: bytes sent for the first screen, and the time from\n"
                "the start to the last byte of it (median, quartiles)\n", runs);
    for (const bench::Editor& program : programs) {
        std::vector<double> times;
        size_t bytes = 0;
        for (int i = 0; i < runs; ++i) {
            const bench::StartUp run = bench::startOnce(program, env, folder);
            times.push_back(run.ms);
            bytes = run.bytes;
        }
        const bench::Spread t = bench::spreadOf(times);
        std::printf("  %-12s %6zu bytes  %7.2f ms  (%.2f to %.2f)\n", program.name.c_str(), bytes, t.median, t.low,
                    t.high);
    }
    std::string cleanup = "rm -rf " + folder;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
