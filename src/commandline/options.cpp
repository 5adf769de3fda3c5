/*
 * Settles what the program is asked to do and starts it. runCommandLine collects the words after
 * the program name, parseCommandLine turns them into one action with its leftover arguments, and a
 * switch hands these to the export, the speller or the word processor. Parsing prints nothing: a
 * mistake comes back as a USAGE_ERROR with its message, which the switch writes to standard error.
 */
#include "commandline/options.h"

#include <cstddef>
#include <cstdio>

#include "commandline/export.h"
#include "commandline/spellpipe.h"
#include "startup/startup.h"

#ifndef QLN_VERSION
// Has to be a string literal, because versionText joins it to its neighbours at compile time.
#define QLN_VERSION "0"
#endif

namespace {

struct OptionName {
    const char* name;
    CommandAction action;
};
// Names are matched whole, so -la is unknown, not -l with -a. The words --, --export and the
// ispell flags are dealt with before this table is searched.
constexpr OptionName OPTIONS[] = {
    {"--help", CommandAction::HELP},
    {"--version", CommandAction::VERSION},
    {"-l", CommandAction::LIST_MISSPELLED},
    {"-a", CommandAction::SPELL_PIPE},
    {"-v", CommandAction::ISPELL_VERSION},
    {"-vv", CommandAction::ISPELL_VERSION},
};

// Flags of ispell's own that its clients pass along with -a (Perl's
// Lingua::Ispell starts "ispell -a -S", editors add -m or -B): sorted
// suggestions, the expansion and compound-word choices. They change nothing
// here, where suggestions come in their one order, so with -a they are taken
// and without it they are unknown.
bool isIspellFlag(const std::string& arg) { return arg == "-S" || arg == "-m" || arg == "-B" || arg == "-C"; }

// A lone "-" and an empty word are plain arguments, and so is /P, which starts with a slash.
bool looksLikeOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Starts from a fresh CommandLine, so arguments gathered before the mistake are dropped.
CommandLine usageError(const std::string& message) {
    CommandLine line;
    line.action = CommandAction::USAGE_ERROR;
    line.error = "qln: " + message + " (qln --help lists the options)";
    return line;
}

}  // namespace

// One pass from left to right, then two checks that need the final action. An unknown option is an
// error even after an action is chosen: "--help --bogus" gives USAGE_ERROR, not HELP.
CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool optionsEnded = false;
    bool actionChosen = false;
    std::string ispellFlag;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (optionsEnded || !looksLikeOption(arg)) {
            line.arguments.push_back(arg);
            continue;
        }
        // Only the first -- is swallowed; a second one finds optionsEnded set and is kept as an
        // argument.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--export") {
            // The earlier action stands and the rest stays unread, so in "--version --export md a
            // -o b" the -o is not reported as unknown.
            if (actionChosen) break;
            if (!line.arguments.empty()) return usageError("--export comes before its format and file");
            line.action = CommandAction::EXPORT;
            // Copied unparsed, so -o reaches runExportCommand. With nothing after --export the
            // list is empty and that function answers with its usage line.
            line.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            return line;
        }
        if (isIspellFlag(arg)) {
            // The flag cannot be judged yet, since in "-S -a" the -a is still to come. The first
            // one is kept for the message.
            if (ispellFlag.empty()) ispellFlag = arg;
            continue;
        }
        const OptionName* known = nullptr;
        for (const OptionName& option : OPTIONS) {
            if (arg == option.name) known = &option;
        }
        if (known == nullptr) return usageError("unknown option '" + arg + "'");
        // Later actions must be known names but change nothing: "-a -v" stays SPELL_PIPE, while
        // "-v -a" gives ISPELL_VERSION.
        if (!actionChosen) {
            line.action = known->action;
            actionChosen = true;
        }
    }
    if (!ispellFlag.empty() && line.action != CommandAction::SPELL_PIPE) {
        return usageError("unknown option '" + ispellFlag + "'");
    }
    // The speller modes read standard input only.
    if ((line.action == CommandAction::LIST_MISSPELLED || line.action == CommandAction::SPELL_PIPE) &&
        !line.arguments.empty()) {
        // Switches count as arguments too, so "-a /P" is refused here. The help and version
        // actions ignore leftover arguments instead.
        return usageError(std::string(line.action == CommandAction::LIST_MISSPELLED ? "-l" : "-a") +
                          " reads standard input and takes no file, but '" + line.arguments.front() + "' was given");
    }
    return line;
}

// Kept by hand beside OPTIONS and the format words of the export, so a change there needs one
// here. The -v and -vv options and the ispell flags are not listed.
std::string usageText() {
    return "Usage: qln [FILE] [/P] [/!]\n"
           "       qln --export txt|md|html FILE [-o OUT]\n"
           "       qln -l | -a\n"
           "       qln --help | --version\n"
           "Quillon, a menu-driven word processor for the terminal (80 x 25).\n"
           "\n"
           "  FILE       the document to open at start; a FILE with a folder part makes\n"
           "             that folder drive A\n"
           "  /P         print without waiting for the printer to say it is ready\n"
           "  /!         keep the dictionary on disk instead of in memory\n"
           "  --export FORMAT FILE [-o OUT]\n"
           "             write FILE as plain text (txt), Markdown (md) or HTML (html)\n"
           "             to OUT, or to standard output\n"
           "  -l         list the misspelled words of standard input, each once a line\n"
           "  -a         check standard input through the ispell pipe protocol\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "  --         end of the options: what follows is a file name\n"
           "\n"
           "Drive A is the folder qln is started from (or QLN_DRIVE_A). Settings, key\n"
           "texts, the dictionary and your own words (UPDATE.QLN) are kept in QLN_HOME,\n"
           "by default ~/.local/share/quillon. Printing goes to QLN_LPT1: a file, or\n"
           "'|command'. The manual page qln(1) tells the rest.\n";
}

std::string versionText() {
    return "qln (Quillon) " QLN_VERSION "\n";
}

int runCommandLine(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.action) {
        case CommandAction::HELP:
            std::fputs(usageText().c_str(), stdout);
            // Standard output is buffered, so fputs can succeed and the write still fails; the
            // flush turns that into status 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandAction::VERSION:
            std::fputs(versionText().c_str(), stdout);
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandAction::ISPELL_VERSION:
            std::printf("@(#) %s\n", ispellBanner().c_str());
            return std::fflush(stdout) == 0 ? 0 : 1;
        case CommandAction::USAGE_ERROR:
            // The message can quote a user's word with a percent sign in it, so it goes through
            // "%s" and never serves as the format.
            std::fprintf(stderr, "%s\n", line.error.c_str());
            return USAGE_STATUS;
        case CommandAction::EXPORT:
            return runExportCommand(line.arguments);
        case CommandAction::LIST_MISSPELLED:
            return runSpellerCommand(SpellerCommand::LIST);
        case CommandAction::SPELL_PIPE:
            return runSpellerCommand(SpellerCommand::PIPE);
        case CommandAction::RUN:
            break;
    }
    return runQuillon(line.arguments);
}
