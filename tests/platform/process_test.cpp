// The shell's side of the temporary exit: our environment in DOS's form,
// the search of a DOS block, the prompt a shell shows, the environment the
// shell gets, and what the headless backend records instead of running it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "platform/process.h"

namespace {

// The size is passed in because a block has NULs inside it: a string built from the pointer alone
// would end at the first entry.
std::string blockText(const uint8_t* bytes, size_t size) { return std::string(reinterpret_cast<const char*>(bytes), size); }

TEST(ProcessEnvironment, OurEnvironmentInDosForm) {
    struct Case {
        const char* shell;
        const char* path;
        size_t room;
        std::string block;
    };
    // One NUL as a string object: appending the literal "\0" would add nothing, since it reads as
    // an empty C string. Each entry ends in one NUL, and one more closes the block.
    const std::string z(1, '\0');
    // A null path gives no PATH entry, an empty one gives "PATH=" with no value. COMSPEC=/bin/sh
    // takes 15 bytes, 16 with its NUL and 17 with the closing one, so it fits in 20; PATH=/usr/bin
    // would add 14 and make 31. In 10 bytes not even COMSPEC fits, and the closing NUL is all that
    // is left.
    const Case cases[] = {
        {"/bin/bash", "/usr/bin:/bin", 100, "COMSPEC=/bin/bash" + z + "PATH=/usr/bin:/bin" + z + z},
        {"/bin/sh", nullptr, 100, "COMSPEC=/bin/sh" + z + z},
        {"/bin/sh", "", 100, "COMSPEC=/bin/sh" + z + "PATH=" + z + z},
        // A PATH that does not fit is left out; COMSPEC too, when it cannot fit.
        {"/bin/sh", "/usr/bin", 20, "COMSPEC=/bin/sh" + z + z},
        {"/bin/sh", "/usr/bin", 10, z},
    };
    for (const Case& c : cases) {
        // The filler makes a stray write visible: whatever lies past the returned size must still
        // be 0xEE.
        std::vector<uint8_t> out(c.room, 0xEE);
        const size_t used = host::environmentBlock(c.shell, c.path, out.data(), out.size());
        EXPECT_EQ(blockText(out.data(), used), c.block) << c.room;
        for (size_t i = used; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "written past the block";
    }
}

// An empty SHELL counts as no shell at all, so the second pass expects the default.
TEST(ProcessEnvironment, TheUsersShellOrTheDefault) {
    const char* oldShell = std::getenv("SHELL");
    const std::string saved = oldShell ? oldShell : "";
    uint8_t out[host::ENVIRONMENT_BLOCK_MAX];
    for (const char* shell : {"/usr/bin/zsh", ""}) {
        setenv("SHELL", shell, 1);
        const size_t used = host::parentEnvironment(out, sizeof out);
        const host::BlockValue comspec = host::findInBlock(out, used, "COMSPEC=");
        ASSERT_TRUE(comspec.found);
        // The offset counts from the start of the block and points past "COMSPEC=", at the value
        // itself; the length leaves out the closing NUL.
        EXPECT_EQ(blockText(out + comspec.offset, comspec.length), *shell ? shell : host::DEFAULT_SHELL);
    }
    // Unset and empty are different states, so a variable that was not there is removed again. The
    // value comes from the copy, as setenv may have invalidated the pointer from getenv; that
    // pointer is only tested for null here.
    if (oldShell)
        setenv("SHELL", saved.c_str(), 1);
    else
        unsetenv("SHELL");
}

TEST(ProcessEnvironment, PromptCodesBecomeAShellPrompt) {
    struct Case {
        const char* prompt;
        const char* ps1;
    };
    // Codes work in either case: $N and $n both give the drive letter passed in, here C. An
    // unknown code vanishes together with its letter, and so does a $ at the very end.
    const Case cases[] = {
        {"Type EXIT and press ENTER to return to the Quillon$_$n$g",
         "Type exit and press ENTER to return to the Quillon\nC>"},
        {"$N$G $l$b$q$$", "C> <|=$"},
        {"unknown $x and a lone $", "unknown  and a lone "},
        // Only the word EXIT is the command.
        {"EXITS EXIT. NEXIT", "EXITS exit. NEXIT"},
    };
    for (const Case& c : cases) EXPECT_EQ(host::promptToPs1(c.prompt, 'C'), c.ps1) << c.prompt;
}

// Kept outside the test because lookUp is passed as a plain function and cannot capture a local.
// Like getenv, it answers null for a name that is not there.
std::map<std::string, std::string> inheritedVariables;
const char* lookUp(const char* name) {
    const auto it = inheritedVariables.find(name);
    return it == inheritedVariables.end() ? nullptr : it->second.c_str();
}

TEST(ProcessEnvironment, TheShellGetsPathPromptAndTheTerminalVariables) {
    const std::string z(1, '\0');
    const std::string dos = "PROMPT=Hi$g" + z + "COMSPEC=/bin/sh" + z + "PATH=/opt/bin" + z + z;
    inheritedVariables = {{"TERM", "xterm"}, {"HOME", "/home/ann"}, {"LANG", "C.UTF-8"}, {"SECRET", "x"}};
    const std::vector<std::string> env = host::shellEnvironment(reinterpret_cast<const uint8_t*>(dos.data()),
                                                                dos.size(), 'A', lookUp);
    // The order is fixed: PATH comes first although PROMPT leads the block, then the prompt as
    // PS1, then the inherited variables. COMSPEC and SECRET are not handed on.
    const std::vector<std::string> expected = {"PATH=/opt/bin", "PS1=Hi>", "TERM=xterm", "HOME=/home/ann",
                                               "LANG=C.UTF-8"};
    EXPECT_EQ(env, expected);
}

TEST(ProcessShell, HeadlessRecordsTheRequestInTheCurrentDirectory) {
    host::HeadlessBackend backend;
    host::useBackend(&backend);
    host::resetDosFiles();
    host::resetProcess();
    std::string name = (std::filesystem::temp_directory_path() / "qln-process-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);  // its own: the test may run twice at once
    const std::filesystem::path folder = name;
    // Drive 0 is A:, which is why the recorded directory is this folder and the prompt's $n
    // becomes A.
    host::mapDrive(0, folder.string());
    const std::string z(1, '\0');
    const std::string dos = "PROMPT=$n$g" + z + "COMSPEC=/bin/sh" + z + "PATH=/bin" + z + z;
    const auto* bytes = reinterpret_cast<const uint8_t*>(dos.data());

    EXPECT_EQ(host::runShell("/bin/sh", bytes, dos.size()), host::DOS_OK);
    // A reference, not a copy: the later calls show through it, so the count can be read again
    // below.
    const host::ShellRequest& r = host::lastShellRequest();
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(r.program, "/bin/sh");
    EXPECT_EQ(std::filesystem::path(r.directory), folder);
    ASSERT_GE(r.environment.size(), 2u);
    EXPECT_EQ(r.environment[1], "PS1=A>");

    // Not a program: what the real execute call would say.
    for (const std::string& program : {std::string("/nonexistent/sh"), folder.string()})
        EXPECT_EQ(host::runShell(program.c_str(), bytes, dos.size()), host::EXEC_NOT_FOUND) << program;
    // Requests that fail are counted too: one that succeeded and two that were not found.
    EXPECT_EQ(r.count, 3u);

    // The backend is a local object, so it has to be deregistered before the test returns, or the
    // host would keep a dangling pointer.
    host::resetDosFiles();
    host::resetProcess();
    host::useBackend(nullptr);
    std::filesystem::remove_all(folder);
}

}  // namespace
