// The options read before the word processor starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commandline/options.h"

namespace {

TEST(Options, EachOptionChoosesItsActionAndTheRestGoesToTheWordProcessor) {
    struct Case {
        std::vector<std::string> args;
        CommandAction action;
        std::vector<std::string> left;
    } cases[] = {
        {{}, CommandAction::RUN, {}},
        {{"letter.txt", "/P"}, CommandAction::RUN, {"letter.txt", "/P"}},
        {{"--help"}, CommandAction::HELP, {}},
        {{"--version"}, CommandAction::VERSION, {}},
        {{"letter.txt", "--help"}, CommandAction::HELP, {"letter.txt"}},
        // The first action asked for wins.
        {{"--version", "--help"}, CommandAction::VERSION, {}},
        {{"-l"}, CommandAction::LIST_MISSPELLED, {}},
        {{"-a"}, CommandAction::SPELL_PIPE, {}},
        // The flags ispell's clients pass along with -a (Perl's Lingua::Ispell
        // starts "ispell -a -S") are taken: the answers are the same.
        {{"-a", "-S"}, CommandAction::SPELL_PIPE, {}},
        {{"-m", "-B", "-a", "-C"}, CommandAction::SPELL_PIPE, {}},
        // Emacs asks "ispell -vv" for the version before it starts the pipe.
        {{"-v"}, CommandAction::ISPELL_VERSION, {}},
        {{"-vv"}, CommandAction::ISPELL_VERSION, {}},
        // After "--" nothing is an option: a file may be named --help or -l.
        {{"--", "--help"}, CommandAction::RUN, {"--help"}},
        {{"/!", "--", "-l", "--"}, CommandAction::RUN, {"/!", "-l", "--"}},
        // --export takes every word after it, options too.
        {{"--export", "md", "letter.txt", "-o", "out.md"}, CommandAction::EXPORT, {"md", "letter.txt", "-o", "out.md"}},
        {{"--export", "txt", "--help"}, CommandAction::EXPORT, {"txt", "--help"}},
        {{"--help", "--export", "md"}, CommandAction::HELP, {}},
        // A lone "-" and the switches are no options.
        {{"-", "/P/!"}, CommandAction::RUN, {"-", "/P/!"}},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        const std::string label = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(line.action, c.action) << label;
        EXPECT_EQ(line.arguments, c.left) << label;
        EXPECT_EQ(line.error, "") << label;
    }
}

TEST(Options, AnUnknownOptionOrAFileForTheSpellerIsAUsageErrorOnOneLine) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    } cases[] = {
        {{"--frobnicate"}, "'--frobnicate'"},
        {{"letter.txt", "-x"}, "'-x'"},
        {{"--help=all"}, "'--help=all'"},
        // An unknown option is refused even after an action was chosen.
        {{"--version", "--frobnicate"}, "'--frobnicate'"},
        {{"-l", "letter.txt"}, "'letter.txt'"},
        // Those flags mean nothing without -a.
        {{"-S"}, "'-S'"},
        {{"-l", "-S"}, "'-S'"},
        {{"-a", "--", "x"}, "'x'"},
        {{"letter.txt", "--export", "md"}, "--export"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.action, CommandAction::USAGE_ERROR) << c.named;
        EXPECT_NE(line.error.find(c.named), std::string::npos) << line.error;
        EXPECT_EQ(line.error.rfind("qln: ", 0), 0u) << line.error;
        EXPECT_EQ(line.error.find('\n'), std::string::npos) << line.error;
    }
}

TEST(Options, TheHelpNamesEveryOptionAndTheVersionItsNumber) {
    const std::string help = usageText();
    for (const char* option : {"--help", "--version", "--", "--export", "-l", "-a", "/P", "/!", "QLN_HOME", "qln(1)"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_EQ(versionText().rfind("qln (Quillon) ", 0), 0u) << versionText();
    EXPECT_GT(versionText().size(), std::string("qln (Quillon) \n").size());
}

}  // namespace
