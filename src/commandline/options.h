// The options of the command line, read before anything else: what the
// program is asked to do, in the GNU style (--help, --version, --, the
// speller's -l and -a). Whatever is not an option goes on to the word
// processor as its command tail.
#pragma once
#include <string>
#include <vector>

enum class CommandAction {
    RUN,           // the word processor, with the arguments left
    HELP,          // usage on standard output
    VERSION,       // name and version on standard output
    EXPORT,        // --export: an export written without a terminal
    LIST_MISSPELLED,  // -l: the misspelled words of standard input
    SPELL_PIPE,    // -a: the ispell pipe protocol
    ISPELL_VERSION,  // -v, -vv: the pipe's banner, as ispell gives its version
    USAGE_ERROR,   // a wrong option: the message, status 2
};

struct CommandLine {
    CommandAction action = CommandAction::RUN;
    std::vector<std::string> arguments;  // RUN: files and switches, in their order;
                                         // EXPORT: every word after --export
    std::string error;                   // USAGE_ERROR: one line, ready to print
};

// The first option that asks for an action decides it; "--" ends the
// options, so that a file named --help can be opened. --export takes every
// word after it as its own.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The text of --help and --version.
std::string usageText();
std::string versionText();

// The program's entry: the options, then the action they ask for.
int runCommandLine(int argc, const char* const* argv);
