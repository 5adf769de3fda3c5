// The temporary exit: the command processor's environment as a function of
// the parent's alone, the question and its note, and the exit through the
// headless backend (which records the shell it would run): the environment
// refusals, the error messages, and the screen and document afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dosexit/dosexit.h"
#include "files/documentfiles_fixture.h"
#include "menu/menu.h"
#include "platform/process.h"
#include "settings/settings.h"
#include "speller/dictionary.h"

namespace {

// Lays the strings out as an environment block: each with its own zero, then one more zero as the
// closing empty string. block({"A"}) gives 'A', 0, 0; block({}) gives a single zero, the empty
// environment of the refusal cases.
std::vector<uint8_t> block(const std::vector<std::string>& strings) {
    std::vector<uint8_t> bytes;
    for (const std::string& s : strings) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    bytes.push_back(0);
    return bytes;
}

// The strings of a built environment, up to the empty one that closes it.
std::vector<std::string> strings(const ChildEnvironment& child) {
    // Reads back what buildChildEnvironment wrote. The walk ends at the first empty string or at
    // child.length, whichever comes first, so a length of 0 gives an empty list without looking at
    // the bytes.
    std::vector<std::string> out;
    size_t at = 0;
    while (at < child.length && child.bytes[at] != 0) {
        std::string s;
        while (at < child.length && child.bytes[at] != 0) s += static_cast<char>(child.bytes[at++]);
        out.push_back(s);
        // Steps over the zero that ended this string; without it the outer loop would take that
        // zero for the closing one and stop after the first string.
        ++at;
    }
    return out;
}

// The first string expected in each environment that gets built. In DOS prompt codes $_ is a new
// line, $n the current drive and $g the '>' sign.
const std::string PROMPT = "PROMPT=Type EXIT and press ENTER to return to the Quillon$_$n$g";

// The outcome of one build with a copy of its strings, so it stays valid when the next build
// overwrites the shared childEnvironment.
struct Built {
    ChildEnvironmentResult result;
    std::vector<std::string> strings;
};
Built build(const std::vector<uint8_t>& parent) {
    // Builds into the global childEnvironment, which the tests then inspect directly for its
    // length and raw bytes. A check on it has to come before the next call of build.
    const ChildEnvironmentResult result = buildChildEnvironment(parent.data(), parent.size(), childEnvironment);
    return Built{result, strings(childEnvironment)};
}

TEST(ChildEnvironment, OnlyThePromptComspecAndPathArePassed) {
    const std::string longPath(2000, 'p');
    struct Case {
        const char* what;
        std::vector<std::string> parent;
        std::vector<std::string> child;  // after the prompt
    };
    // In each row child[0] is the COMSPEC string, on which the childComspec check below relies.
    // The longest COMSPEC value here is 127 characters, '/' and 126 more; the refusal test takes
    // up at 128.
    const Case cases[] = {
        {"the parent's other variables stay behind",
         {"HOME=/home/ann", "PROMPT=$p$g", "COMSPEC=/bin/bash", "TERM=xterm", "PATH=/usr/bin:/bin"},
         {"COMSPEC=/bin/bash", "PATH=/usr/bin:/bin"}},
        {"in the child COMSPEC comes first", {"PATH=/bin", "COMSPEC=/bin/sh"}, {"COMSPEC=/bin/sh", "PATH=/bin"}},
        {"an empty PATH stays empty", {"COMSPEC=/bin/sh", "PATH="}, {"COMSPEC=/bin/sh", "PATH="}},
        {"the first of two is taken", {"COMSPEC=/a", "COMSPEC=/b", "PATH=/1", "PATH=/2"}, {"COMSPEC=/a", "PATH=/1"}},
        // DOS would empty a PATH over 122 characters; here it goes whole.
        {"PATH of 122", {"COMSPEC=/bin/sh", "PATH=" + std::string(122, 'p')},
         {"COMSPEC=/bin/sh", "PATH=" + std::string(122, 'p')}},
        {"PATH of 123", {"COMSPEC=/bin/sh", "PATH=" + std::string(123, 'p')},
         {"COMSPEC=/bin/sh", "PATH=" + std::string(123, 'p')}},
        {"PATH of 2000", {"COMSPEC=/bin/sh", "PATH=" + longPath}, {"COMSPEC=/bin/sh", "PATH=" + longPath}},
        {"COMSPEC of 127", {"COMSPEC=/" + std::string(126, 'c'), "PATH=/bin"},
         {"COMSPEC=/" + std::string(126, 'c'), "PATH=/bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Built b = build(block(c.parent));
        ASSERT_EQ(b.result, ChildEnvironmentResult::BUILT);
        std::vector<std::string> expected = {PROMPT};
        expected.insert(expected.end(), c.child.begin(), c.child.end());
        EXPECT_EQ(b.strings, expected);
        // The strings, their zeros and the closing zero; nothing after it.
        size_t size = 1;
        // For COMSPEC=/bin/sh and PATH=/bin the sum is 1 + 64 + 16 + 10 = 91: the closing zero,
        // then the prompt of 63 characters, 15 and 9, each with its zero.
        for (const std::string& s : expected) size += s.size() + 1;
        EXPECT_EQ(childEnvironment.length, size);
        EXPECT_EQ(childEnvironment.bytes[childEnvironment.length - 1], 0);
        // The last two bytes are the zero of the PATH string and the closing one. This holds for
        // an empty PATH too, since the string "PATH=" still stands before its zero.
        EXPECT_EQ(childEnvironment.bytes[childEnvironment.length - 2], 0);
        // Skips the 8 characters of "COMSPEC=", so that the value alone is compared.
        EXPECT_STREQ(childComspec(childEnvironment), c.child[0].c_str() + 8);
    }
}

TEST(ChildEnvironment, WithoutComspecOrPathTheExitIsRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> parent;
        ChildEnvironmentResult result;
    };
    // Two whole blocks end to end: HOME=/h, its zero and the closing zero, then a COMSPEC and a
    // PATH that would do if the search ran on past that closing zero.
    std::vector<uint8_t> afterTheEnd = block({"HOME=/h"});
    const std::vector<uint8_t> rest = block({"COMSPEC=/bin/sh", "PATH=/bin"});
    afterTheEnd.insert(afterTheEnd.end(), rest.begin(), rest.end());
    const Case cases[] = {
        {"no PATH", block({"COMSPEC=/bin/sh", "HOME=/h"}), ChildEnvironmentResult::ENVIRONMENT_CHANGED},
        {"no COMSPEC", block({"PATH=/bin"}), ChildEnvironmentResult::ENVIRONMENT_CHANGED},
        {"names are matched in their case", block({"comspec=/bin/sh", "Path=/bin"}),
         ChildEnvironmentResult::ENVIRONMENT_CHANGED},
        {"a name must start the string", block({"XCOMSPEC=/bin/sh", "MYPATH=/bin"}),
         ChildEnvironmentResult::ENVIRONMENT_CHANGED},
        {"nothing after the closing empty string counts", afterTheEnd, ChildEnvironmentResult::ENVIRONMENT_CHANGED},
        {"an empty environment", block({}), ChildEnvironmentResult::ENVIRONMENT_CHANGED},
        {"COMSPEC of 128", block({"COMSPEC=/" + std::string(127, 'c'), "PATH=/bin"}),
         ChildEnvironmentResult::COMSPEC_TOO_LONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Built b = build(c.parent);
        EXPECT_EQ(b.result, c.result);
        EXPECT_TRUE(b.strings.empty());
        // Checked apart from the strings, because a block that merely began with a zero would also
        // read back as an empty list.
        EXPECT_EQ(childEnvironment.length, 0u);
    }
}

TEST(ChildEnvironment, ABlockCutShortEndsItsLastValue) {
    // No zero after the PATH value and no closing zero: the block's end is
    // the value's end, and nothing is read beyond it.
    const std::string text = std::string("COMSPEC=/bin/sh") + '\0' + "PATH=/usr/bin";
    // Copies just the characters of text, not the terminator std::string keeps behind them, so the
    // last byte of the block is the 'n' of bin.
    const std::vector<uint8_t> parent(text.begin(), text.end());
    const Built b = build(parent);
    ASSERT_EQ(b.result, ChildEnvironmentResult::BUILT);
    EXPECT_EQ(b.strings, (std::vector<std::string>{PROMPT, "COMSPEC=/bin/sh", "PATH=/usr/bin"}));
}

TEST(ChildEnvironment, ABuildLeavesNothingOfTheOneBefore) {
    ASSERT_EQ(build(block({"COMSPEC=/bin/bash", "PATH=" + std::string(500, 'x')})).result,
              ChildEnvironmentResult::BUILT);
    ASSERT_EQ(build(block({"COMSPEC=/bin/sh", "PATH=/bin"})).result, ChildEnvironmentResult::BUILT);
    // The first build fills 589 bytes and the second 91, so remains of the long PATH would show
    // from byte 91 on. The check runs to the end of the array, not just to the old length.
    for (size_t i = childEnvironment.length; i < sizeof childEnvironment.bytes; ++i)
        ASSERT_EQ(childEnvironment.bytes[i], 0) << i;
}

// ---- the menu function ----

// Sets or removes environment variables for one test and puts them back.
class ScopedEnvironment {
public:
    // With no value the variable is removed, which is not the same as setting it to an empty
    // string. Several calls may be made on one object, for the same name too.
    void set(const char* name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name);
        // The old value is copied before the change, because setenv and unsetenv may invalidate
        // the pointer getenv returned.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        // Undone newest first. If one name was set twice, the second entry holds the value of the
        // first set; going forwards would leave that value behind instead of the one from before
        // the test.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    // One entry for each call of set, in order. An empty optional means the variable did not exist
    // and has to be removed again.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class DosExit : public testsupport::DocumentFiles {
protected:
    // Each test starts from the same loaded document, a block cursor, cleared process and speller
    // records, and a SHELL and PATH fit for an exit. A test then changes just what it is about.
    void SetUp() override {
        DocumentFiles::SetUp();
        resetDosExit();
        host::resetProcess();
        resetSpellerFilesFlags();
        settings.cursorShape = Choice::CURSOR_BLOCK;
        computeCursorShapes();
        load("Dear Ann,\rThe text stays as it is.\r");
        // Taken after load, so that the rows compared later hold the document's text.
        before = backend.snapshot();
        environment.set("SHELL", "/bin/sh");
        environment.set("PATH", "/usr/bin:/bin");
    }
    // Starts from zero so that REOPEN_DICT, when a test finds it set, comes from the exit itself.
    static void resetSpellerFilesFlags() { spellerFiles.reopenFlags = 0; }
    // Rows 1..24 as they were before the exit (row 0 is Write mode's or the menu's).
    void expectScreenAsBefore(const host::ScreenSnapshot& now) const {
        for (int r = 1; r < host::SCREEN_ROWS; ++r) EXPECT_EQ(now.rowText(r), before.rowText(r)) << "row " << r;
    }
    std::string shownRow(const host::ScreenSnapshot& s, int r) const {
        std::string t = s.rowText(r);
        while (!t.empty() && t.back() == ' ') t.pop_back();
        return t;
    }

    host::ScreenSnapshot before;
    // Destroyed with the fixture object, which GoogleTest makes anew for each test, so changes to
    // the variables do not reach the next test.
    ScopedEnvironment environment;
};

TEST_F(DosExit, TheQuestionShowsTheNoteAndNoLeavesEverythingAsItWas) {
    for (const char* answer : {"N", "<Esc>"}) {
        SCOPED_TRACE(answer);
        // The checkpoint comes before the answer, so it catches the question and its note while
        // they are still on the screen.
        type(std::string("<snap>") + answer);
        exitToDos();
        ASSERT_FALSE(backend.snapshots().empty());
        const host::ScreenSnapshot& q = backend.snapshots().back();
        EXPECT_EQ(shownRow(q, 0), "EXIT TO USE DOS FUNCTIONS");
        EXPECT_EQ(q.cells[0].attribute, screenState.attributeTable[ATTR_INVERSE]);
        EXPECT_EQ(shownRow(q, 1), "DO YOU WANT TO EXIT TO DOS (Y/N)?");
        // The double box from column 5 to 70, over the text window.
        EXPECT_EQ(q.rowText(7).substr(4, 68), " \xC9" + std::string(64, '\xCD') + "\xBB ");
        // The 68 columns from 4 are a blank, the corner at column 5, 64 bars, the corner at column
        // 70 and a blank. With the borders on rows 7 and 15, rows 8 to 14 are left for the seven
        // lines of the note.
        EXPECT_EQ(q.rowText(15).substr(4, 68), " \xC8" + std::string(64, '\xCD') + "\xBC ");
        const char* note[] = {
            "This function \"suspends\" the Quillon and allows you to use",
            "DOS.  Both the Quillon and your text will remain in memory.",
            "",
            "Do not attempt to run any programs that stay \"memory",
            "resident\" while using this function; such programs may",
            "interfere with the operation of the Quillon if run during",
            "this temporary exit to DOS.",
        };
        for (int i = 0; i < 7; ++i) {
            const std::string row = q.rowText(8 + i);
            EXPECT_EQ(row.substr(5, 3), "\xBA  ");
            // Columns 8 to 69: what lies between the left wall with its two blanks and the right
            // wall at column 70.
            std::string text = row.substr(8, 62);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            EXPECT_EQ(text, note[i]);
            EXPECT_EQ(row.substr(70, 1), "\xBA");
        }
        expectScreenAsBefore(backend.snapshot());
        EXPECT_EQ(host::lastShellRequest().count, 0u);
        // N goes back to Write mode, Esc does not. As N is tried first and leaves the flag set,
        // the Esc pass also shows that an old value does not survive.
        EXPECT_EQ(menuState.returnToWriteMode, std::string(answer) == "N");
    }
}

TEST_F(DosExit, TheShellGetsItsEnvironmentAndTheScreenComesBack) {
    environment.set("TERM", "xterm-256color");
    environment.set("HOME", "/home/ann");
    environment.set("USER", "ann");
    environment.set("LANG", std::nullopt);
    environment.set("SECRET", "not for the shell");
    type("Y");
    exitToDos();
    const host::ShellRequest& shell = host::lastShellRequest();
    EXPECT_EQ(shell.count, 1u);
    EXPECT_EQ(shell.program, "/bin/sh");
    // In the documents folder, where the user's files are (drive A here),
    // not the program's home where it started.
    EXPECT_EQ(std::filesystem::weakly_canonical(shell.directory), std::filesystem::weakly_canonical(docs));
    // The whole list is compared, order included, so SECRET or an entry for the unset LANG would
    // fail the test. The prompt travels as PS1 here, with the new line and drive letter already
    // written out.
    const std::vector<std::string> expected = {
        "PATH=/usr/bin:/bin",
        "PS1=Type exit and press ENTER to return to the Quillon\nA>",
        "TERM=xterm-256color",
        "HOME=/home/ann",
        "USER=ann",
    };
    EXPECT_EQ(shell.environment, expected);
    // Back: the document and its screen as before, the cursor of the
    // settings, the speller told to open its files again.
    EXPECT_EQ(documentText(), "Dear Ann,\rThe text stays as it is.\r");
    expectScreenAsBefore(backend.snapshot());
    EXPECT_EQ(screenState.shownCursorShape,
              screenState.screenType == MONOCHROME ? MONO_CURSOR_BLOCK : COLOUR_CURSOR_BLOCK);
    EXPECT_EQ(settings.cursorShape, Choice::CURSOR_BLOCK);
    // Tests the one bit, so other reopen flags may be set beside it.
    EXPECT_TRUE(spellerFiles.reopenFlags & REOPEN_DICT);
    EXPECT_TRUE(menuState.returnToWriteMode);
}

TEST_F(DosExit, FailuresShowTheirMessageAndTheTextStays) {
    struct Case {
        const char* what;
        const char* variable;
        std::optional<std::string> value;
        const char* message;
        unsigned shellsAsked;
    };
    // A shell that does not exist is still asked for and fails then, hence the count of 1. A
    // missing PATH and a name of 128 characters are refused before a request is made.
    const Case cases[] = {
        {"no PATH", "PATH", std::nullopt, "DOS ENVIRONMENT HAS BEEN CHANGED.  CANNOT EXIT.", 0},
        {"a shell that is not there", "SHELL", "/nonexistent/shell", "CANNOT FIND DOS COMMAND PROCESSOR.", 1},
        {"a shell name over 127 characters", "SHELL", "/" + std::string(127, 's'),
         "CANNOT FIND DOS COMMAND PROCESSOR.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lives for one pass of the loop: its destructor puts the fixture's values back, so the
        // missing PATH of the first case does not spoil the next ones.
        ScopedEnvironment change;
        change.set(c.variable, c.value);
        // Clears the record of the previous case; the last one expects a count of 0 right after a
        // case that counted 1.
        host::resetProcess();
        type("Y<snap><Enter>");
        exitToDos();
        // No key left over means that the message waited for the Enter and took it.
        EXPECT_EQ(backend.keysLeft(), 0u);
        ASSERT_FALSE(backend.snapshots().empty());
        const std::string shown = shownRow(backend.snapshots().back(), PROMPT_ROW);
        // Position 0: the message starts the row, and the request to press a key follows it.
        EXPECT_EQ(shown.find(c.message), 0u) << shown;
        EXPECT_NE(shown.find("PRESS"), std::string::npos) << shown;
        EXPECT_EQ(host::lastShellRequest().count, c.shellsAsked);
        EXPECT_EQ(documentText(), "Dear Ann,\rThe text stays as it is.\r");
        expectScreenAsBefore(backend.snapshot());
        // The error is cleared once it has been shown, so it cannot be reported again at a later
        // exit.
        EXPECT_EQ(execError, NO_EXEC_ERROR);
    }
}

TEST(DosExitMessages, EachCodeHasItsText) {
    host::HeadlessBackend backend;
    // This test has no fixture, so it installs its own backend before the program is reset and the
    // screen set up.
    host::useBackend(&backend);
    resetProgram();
    setVideoMode();
    initScreen();
    struct Case {
        uint16_t code;
        const char* text;
    };
    // Codes 3 and 31 stand for those without a text of their own, which share one message.
    const Case cases[] = {
        {1, "INVALID FUNCTION."},      {2, "CANNOT FIND DOS COMMAND PROCESSOR."},
        {7, "MEMORY ARENA TRASHED."},  {8, "NOT ENOUGH MEMORY TO USE THIS FUNCTION."},
        {9, "INVALID MEMORY BLOCK."},  {16, "BAD ENVIRONMENT."},
        {17, "BAD .EXE FORMAT."},      {3, "UNKNOWN ERROR CODE."},
        {31, "UNKNOWN ERROR CODE."},
    };
    for (const Case& c : cases) {
        showPrompt(execErrorMessage(c.code));
        std::string row = backend.snapshot().rowText(PROMPT_ROW);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        EXPECT_EQ(row, c.text) << c.code;
    }
    // The backend is a local variable: it has to be withdrawn before the function returns, or the
    // host would keep a pointer to a destroyed object.
    host::useBackend(nullptr);
}

}  // namespace
