#include "commandline/export.h"

#include <cstdio>

int runExportCommand(const std::vector<std::string>& args) {
    (void)args;
    std::fputs("qln: --export: not built yet\n", stderr);
    return 2;
}
