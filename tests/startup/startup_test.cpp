// Start-up: the command line, the DOS version refusal, the document memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "platform/dosfiles.h"
#include "screen/output.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "startup/startup.h"

namespace fs = std::filesystem;

namespace {

// Gives every test its own temporary folder with a home and a drive A, named to the program
// through environment variables. These must be set before prepareHost runs, and prepareHost must
// succeed before start() is called. A test may start the program several times in one process; it
// then resets the keyboard and start-up state itself.
class StartUp : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/quXXXXXX";  // an 8.3 name: see the scenario runner
        ASSERT_NE(mkdtemp(dir), nullptr);
        root_ = dir;
        fs::create_directories(root_ / "a");
        setenv("QLN_HOME", (root_ / "home").c_str(), 1);
        setenv("QLN_DRIVE_A", (root_ / "a").c_str(), 1);
        // Variables last as long as the process, so a memory size or DOS version set by an earlier
        // test or by the shell would otherwise reach this one.
        unsetenv("QLN_MEMORY_KB");
        unsetenv("QLN_DOS_VERSION");
        std::string error;
        ASSERT_TRUE(prepareHost("", error)) << error;
        host::useBackend(&backend_);
    }
    void TearDown() override {
        // With an error code remove_all reports a failure instead of throwing, so a folder that
        // can't be removed doesn't fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    // Runs start-up in this process; false when it ended the program.
    bool start(const std::string& tail) {
        // Called anew for every start, as tests change the memory size and DOS version variables
        // between two starts.
        host::readMachineFacts();
        try {
            startUp(tail);
        } catch (const host::ProgramEnded&) {
            return false;
        }
        return true;
    }
    static std::vector<KeyCode> queued() {
        std::vector<KeyCode> keys;
        // Walks the ring from the read to the write index without moving either, so the keys stay
        // queued. Equal indices mean an empty queue, and the step after the last slot goes back to
        // 0.
        for (uint8_t i = keyQueue.readIndex; i != keyQueue.writeIndex; i = (i + 1) % KEY_QUEUE_SIZE)
            keys.push_back(keyQueue.bytes[i]);
        return keys;
    }
    static std::vector<KeyCode> openKeys(const std::string& name) {
        // For MEMO this gives eleven codes: the macro's begin, Esc, F, R, N, the four letters,
        // Enter and the macro's end.
        std::vector<KeyCode> keys{MACRO_BEGIN, KEY_ESC, 'F', 'R', 'N'};
        for (char c : name) keys.push_back(static_cast<KeyCode>(c));
        keys.push_back(KEY_ENTER);
        keys.push_back(MACRO_END);
        return keys;
    }

    fs::path root_;
    host::HeadlessBackend backend_;
};

TEST_F(StartUp, AFileNameQueuesTheKeysThatRetrieveIt) {
    ASSERT_TRUE(start(" letter.txt"));
    EXPECT_EQ(queued(), openKeys("LETTER.TXT"));
    EXPECT_TRUE(macroPlaying);
}

TEST_F(StartUp, OnlyTheNameAndExtensionOfTheFirstWordAreUsed) {
    // A drive letter is dropped, and the name and extension are cut to eight and three characters:
    // VERYLONGNAME.TEXT becomes VERYLONG.TEX. A second name or a switch after the first word adds
    // no keys.
    struct Case {
        const char* tail;
        const char* name;
    } cases[] = {
        {" B:LETTER", "LETTER"},
        {" VERYLONGNAME.TEXT", "VERYLONG.TEX"},
        {" NOTE.TXT OTHER.TXT", "NOTE.TXT"},
        {" MEMO /P", "MEMO"},
        // DOS skips the blanks before the first name.
        {"   LETTER.TXT", "LETTER.TXT"},
        {" \tNOTE", "NOTE"},
    };
    for (const Case& c : cases) {
        // The queue and the start-up state are global and queued() takes nothing out, so both are
        // reset before the next case.
        resetKeyboard();
        resetStartup();
        ASSERT_TRUE(start(c.tail)) << c.tail;
        EXPECT_EQ(queued(), openKeys(c.name)) << c.tail;
    }
}

TEST_F(StartUp, SwitchesSetTheirFlagsAndOpenNothing) {
    struct Case {
        const char* tail;
        bool keepOnDisk, ignoreStatus;
    } cases[] = {
        {" /P", false, true}, {" /!", true, false}, {" /p/!", true, true}, {" ", false, false}, {" /", false, false},
        {" /X", false, false},
        // Blanks alone name no document: no Retrieve is started.
        {"   ", false, false}, {" \t", false, false},
    };
    for (const Case& c : cases) {
        resetKeyboard();
        resetStartup();
        ASSERT_TRUE(start(c.tail)) << c.tail;
        EXPECT_TRUE(queued().empty()) << c.tail;
        EXPECT_FALSE(macroPlaying) << c.tail;
        EXPECT_EQ(keepDictionaryOnDisk, c.keepOnDisk) << c.tail;
        EXPECT_EQ(ignorePrinterStatus, c.ignoreStatus) << c.tail;
    }
}

TEST_F(StartUp, MemorySizeChoosesTheDocumentCapacity) {
    // The cases 129 and 128 stand on either side of the limit between the two capacities. At 64
    // the program refuses to start, so the capacity of 0 in that row is not compared.
    struct Case {
        const char* kilobytes;
        bool starts;
        uint16_t capacity;
    } cases[] = {{"640", true, DOC_CAPACITY_LARGE}, {"129", true, DOC_CAPACITY_LARGE},
                 {"128", true, DOC_CAPACITY_SMALL}, {"96", true, DOC_CAPACITY_SMALL},
                 {"64", false, 0}};
    for (const Case& c : cases) {
        setenv("QLN_MEMORY_KB", c.kilobytes, 1);
        resetKeyboard();
        resetStartup();
        // The backend's bell count runs on through the cases, so the refusal is checked as one
        // more than before the start.
        const unsigned bellsBefore = backend_.bells();
        EXPECT_EQ(start(""), c.starts) << c.kilobytes;
        if (c.starts) {
            EXPECT_EQ(documentBuffer.capacity, c.capacity) << c.kilobytes;
            // The text begins at index 1 and textEnd is one past its last byte, so both being 1
            // means an empty document.
            EXPECT_EQ(documentBuffer.textStart, 1);
            EXPECT_EQ(documentBuffer.textEnd, 1);
        } else {
            // rfind from position 0 can match only at the start of the row, so whatever follows
            // the message on the row doesn't matter.
            EXPECT_EQ(backend_.snapshot().rowText(0).rfind("NOT ENOUGH MEMORY TO RUN THIS PROGRAM.", 0), 0u)
                << backend_.snapshot().rowText(0);
            EXPECT_EQ(backend_.bells(), bellsBefore + 1);
        }
    }
}

TEST_F(StartUp, TheDocumentsDriveOfTheSettingsIsNamedFromTheStart) {
    // The settings file the program seeded, with the documents on drive C.
    const fs::path file = root_ / "home" / "settings.qln";
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The file must be exactly one Settings structure, or the offset used next would not point at
    // the field.
    ASSERT_EQ(bytes.size(), SETTINGS_SIZE);
    bytes[offsetof(Settings, documentDirectory)] = static_cast<char>(Choice::DOCUMENT_DRIVE_BASE + Choice::DRIVE_C);
    // The unnamed stream closes at the end of this statement, so the changed bytes are in the file
    // before start-up reads it.
    std::ofstream(file, std::ios::binary) << bytes;
    ASSERT_TRUE(start(""));
    EXPECT_EQ(FILE_DRIVE_INDICATOR_LABEL[FILE_DRIVE_LETTER_AT], 'C');
    EXPECT_EQ(CATALOG_PRINTER_PROMPT[CATALOG_DRIVE_LETTER_AT], 'C');
}

TEST_F(StartUp, DosOlderThanTwoIsRefusedWithItsMessage) {
    // A file name is given on purpose: the empty queue below then shows that the refusal comes
    // before the command line is handled.
    setenv("QLN_DOS_VERSION", "1", 1);
    EXPECT_FALSE(start(" LETTER.TXT"));
    EXPECT_EQ(backend_.snapshot().rowText(0).rfind("THIS PROGRAM REQUIRES DOS 2.0 OR ABOVE.", 0), 0u)
        << backend_.snapshot().rowText(0);
    EXPECT_EQ(backend_.bells(), 1u);
    // Nothing of the command line was looked at.
    EXPECT_TRUE(queued().empty());
    // Version 2 is the lowest that is accepted, so 1 and 2 together fix the limit.
    setenv("QLN_DOS_VERSION", "2", 1);
    resetKeyboard();
    resetStartup();
    EXPECT_TRUE(start(""));
}

TEST_F(StartUp, QuitYesLeavesAGreyScreenABlackBorderAndTheStartDirectory) {
    ASSERT_TRUE(start(""));
    // Drive and directory are noted before the test moves away from both, to be compared after
    // quitting.
    const uint8_t startDrive = host::currentDrive();
    char startDirectory[68] = {};
    ASSERT_EQ(host::getCurrentDirectory(0, startDirectory, sizeof startDirectory), host::DOS_OK);
    ASSERT_NE(startDirectory[0], '\0') << "the start directory is the home folder, not the root";
    // Running in colour with a block cursor, C: moved to its root and the
    // documents drive current.
    settings.monitorType = Choice::MONITOR_COLOUR;
    settings.cursorShape = Choice::CURSOR_BLOCK;
    setVideoMode();
    initScreen();
    computeCursorShapes();
    ASSERT_EQ(host::borderColour(), COLOUR_BORDER);
    ASSERT_EQ(host::changeDirectory("\\"), host::DOS_OK);
    ASSERT_TRUE(host::selectDrive(0));
    // The answer is queued beforehand, since quitProgram asks its question and takes the key
    // within the call.
    backend_.pushKey(host::KeyStroke{'Y', 0x15});
    try {
        quitProgram();
        // Reached only if quitProgram returns; the expected way out is the ProgramEnded exception
        // with status 0.
        ADD_FAILURE() << "Yes at the Quit question did not end the program";
    } catch (const host::ProgramEnded& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(host::borderColour(), 0);
    for (int i = 0; i < host::SCREEN_CELLS; ++i) {
        const host::Cell c = host::videoMemory()[i];
        // ASSERT stops at the first wrong cell instead of reporting the whole screen cell by cell.
        ASSERT_TRUE(c.character == ' ' && c.attribute == 0x07) << "cell " << i;
    }
    EXPECT_EQ(host::cursorShape(), COLOUR_CURSOR_UNDERLINE);
    // The start values are no valid position, so a call that left them untouched would fail the
    // checks.
    int row = -1, column = -1;
    host::cursorPosition(row, column);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(host::currentDrive(), startDrive);
    char directory[68] = {};
    // Drive 0 means the current drive here, as in DOS, so this comparison relies on the drive
    // check just above.
    ASSERT_EQ(host::getCurrentDirectory(0, directory, sizeof directory), host::DOS_OK);
    EXPECT_STREQ(directory, startDirectory);
}

TEST_F(StartUp, TheFileArgumentLeadsTheTailWhereverItStandsAmongTheSwitches) {
    struct Case {
        std::vector<std::string> args;
        const char* tail;
    } cases[] = {
        {{}, ""},
        {{"letter.txt"}, " LETTER.TXT"},
        {{"/P", "letter.txt"}, " LETTER.TXT /P"},
        {{"/!", "/p", "letter.txt"}, " LETTER.TXT /! /p"},
        {{"letter.txt", "/!"}, " LETTER.TXT /!"},
        {{"/P"}, " /P"},
        // Two switches in one argument are switches, not a path.
        {{"/P/!"}, " /P/!"},
        {{"/!/p", "letter.txt"}, " LETTER.TXT /!/p"},
        // Blanks and a lone "/" are nothing at all.
        {{""}, ""},
        {{" "}, ""},
        {{"/"}, ""},
        {{"", "/P", " \t"}, " /P"},
    };
    for (const Case& c : cases) {
        const CommandTail got = commandTailFor(c.args);
        EXPECT_EQ(got.tail, c.tail) << c.tail;
        EXPECT_EQ(got.driveA, "") << c.tail;
        EXPECT_EQ(got.error, "") << c.tail;
    }
    // Such a tail opens the document and sets both switches.
    ASSERT_TRUE(start(commandTailFor({"/P/!", "letter.txt"}).tail));
    EXPECT_EQ(queued(), openKeys("LETTER.TXT"));
    EXPECT_TRUE(ignorePrinterStatus);
    EXPECT_TRUE(keepDictionaryOnDisk);
    // A second file is a mistake of the command line, not a document.
    const CommandTail two = commandTailFor({"one.txt", "two.txt"});
    EXPECT_EQ(two.errorStatus, USAGE_STATUS);
    EXPECT_NE(two.error.find("two.txt"), std::string::npos) << two.error;
}

// Starts the program with the arguments as the real entry does (drive A
// from the file's folder) and returns the text it retrieved.
class StartWithArguments : public StartUp {
protected:
    std::string openedText(const std::vector<std::string>& args) {
        const CommandTail tail = commandTailFor(args);
        EXPECT_EQ(tail.error, "");
        resetProgram();
        std::string error;
        EXPECT_TRUE(prepareHost(tail.driveA, error)) << error;
        host::useBackend(&backend_);
        try {
            if (start(tail.tail)) runMainLoop();
        } catch (const host::KeysExhausted&) {
        }
        std::string text;
        for (uint16_t p = documentBuffer.textStart; p < documentBuffer.textEnd; ++p)
            text.push_back(static_cast<char>(documentBuffer.bytes[p]));
        return text;
    }
};

TEST_F(StartWithArguments, TheFileNameIsMatchedWithoutRegardToCase) {
    struct Case {
        const char* onDisk;
        const char* typed;
    } cases[] = {
        {"Notes.txt", "notes.txt"},
        {"UPPER.TXT", "upper.txt"},
        {"my long letter.txt", "My Long Letter.txt"},
    };
    for (const Case& c : cases) {
        std::ofstream(root_ / "a" / c.onDisk) << "text of " << c.onDisk;
        EXPECT_EQ(openedText({c.typed}).substr(0, 8), "text of ") << c.typed;
        EXPECT_NE(openedText({c.typed}).find(c.onDisk), std::string::npos) << c.typed;
    }
}

TEST_F(StartWithArguments, AFileArgumentsFolderBecomesDriveAWhateverQlnDriveASays) {
    // QLN_DRIVE_A is set (to a/) by the fixture; the file is elsewhere.
    fs::create_directories(root_ / "docs");
    std::ofstream(root_ / "docs" / "Letter.txt") << "from docs";
    const std::string file = (root_ / "docs" / "letter.txt").string();
    const CommandTail tail = commandTailFor({file});
    EXPECT_EQ(tail.tail, " LETTER.TXT");
    EXPECT_EQ(tail.driveA, (root_ / "docs").string());
    EXPECT_EQ(openedText({file}), "from docs");
    EXPECT_EQ(host::currentDrive(), 0);
    EXPECT_EQ(host::currentHostDirectory(), fs::canonical(root_ / "docs").string());
    // Without a folder part the name is looked for on drive A as set.
    std::ofstream(root_ / "a" / "Mine.txt") << "from a";
    EXPECT_EQ(openedText({"mine.txt"}), "from a");
}

TEST_F(StartUp, AFileInAFolderThatIsNotThereIsRefusedNamingTheFolder) {
    const std::string missing = (root_ / "nonexistent").string();
    std::ofstream(root_ / "plain") << "a file, not a folder";
    for (const std::string& folder : {missing, (root_ / "plain").string()}) {
        const CommandTail tail = commandTailFor({"/P", folder + "/x.txt"});
        EXPECT_EQ(tail.errorStatus, REFUSED_STATUS) << folder;
        EXPECT_NE(tail.error.find("there is no folder " + folder), std::string::npos) << tail.error;
    }
    // A folder alone (the name left off) becomes drive A and opens nothing.
    const CommandTail folderOnly = commandTailFor({(root_ / "a").string() + "/"});
    EXPECT_EQ(folderOnly.error, "");
    EXPECT_EQ(folderOnly.tail, "");
    EXPECT_EQ(folderOnly.driveA, (root_ / "a").string());
}

// A new home's settings fit the printer LPT1 has without a setting: CUPS
// (lp on the PATH) prints every glyph and starts a sheet at a form feed;
// any other printer keeps the built-in defaults.
TEST_F(StartUp, TheSeededSettingsFitTheDefaultPrinter) {
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "lp") << "#!/bin/sh\ncat > /dev/null\n";
    fs::permissions(bin / "lp", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const std::string savedPath = path ? path : "";
    const char* lpt1 = std::getenv("QLN_LPT1");
    const std::string savedLpt1 = lpt1 ? lpt1 : "";
    struct Case {
        const char* label;
        const char* lpt1;  // null: no setting
        bool lpThere;
        uint8_t altChars, formFeed;
    };
    const Case cases[] = {
        {"CUPS", nullptr, true, Choice::ALT_CHARS_YES, Choice::FORM_FEED_YES},
        {"a file", "/dev/null", true, Choice::ALT_CHARS_NO, Choice::FORM_FEED_NO},
        {"no printer", nullptr, false, Choice::ALT_CHARS_NO, Choice::FORM_FEED_NO},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path home = root_ / ("h" + std::to_string(n++));
        setenv("QLN_HOME", home.c_str(), 1);
        setenv("PATH", c.lpThere ? bin.c_str() : (root_ / "a").c_str(), 1);
        if (c.lpt1)
            setenv("QLN_LPT1", c.lpt1, 1);
        else
            unsetenv("QLN_LPT1");
        std::string error;
        EXPECT_TRUE(prepareHost("", error)) << error;
        std::ifstream in(home / "settings.qln", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(bytes.size(), sizeof(Settings));
        EXPECT_EQ(static_cast<uint8_t>(bytes[offsetof(Settings, printerHasAltChars)]), c.altChars);
        EXPECT_EQ(static_cast<uint8_t>(bytes[offsetof(Settings, printerHasFormFeed)]), c.formFeed);
    }
    setenv("PATH", savedPath.c_str(), 1);
    if (lpt1)
        setenv("QLN_LPT1", savedLpt1.c_str(), 1);
    else
        unsetenv("QLN_LPT1");
}

// A home others can change would let them plant settings or read rescued
// text: refused with a message that says why, before anything is written.
TEST_F(StartUp, AHomeFolderOthersCanWriteIsRefusedWithAMessage) {
    const fs::path home = root_ / "shared-home";
    fs::create_directories(home);
    fs::permissions(home, fs::perms::all);
    setenv("QLN_HOME", home.c_str(), 1);
    std::string error;
    EXPECT_FALSE(prepareHost("", error));
    EXPECT_NE(error.find("other users can write"), std::string::npos) << error;
    EXPECT_NE(error.find(home.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(home));
    fs::permissions(home, fs::perms::owner_all);
    EXPECT_TRUE(prepareHost("", error)) << error;
    EXPECT_EQ(fs::status(home / "settings.qln").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(StartUp, AHomeFolderTooDeepForADosPathIsRefusedAtOnce) {
    // Deeper than DOS's 63-character directory path: the program could not
    // come back to it, and would look for its files in C:'s root instead.
    fs::path deep = root_ / "home2";
    for (int i = 0; i < 8; ++i) deep /= "abcdefgh";
    setenv("QLN_HOME", deep.c_str(), 1);
    std::string error;
    EXPECT_FALSE(prepareHost("", error));
    EXPECT_NE(error.find(deep.string()), std::string::npos) << error;
    // Refused before anything was made (it was made and filled first, once).
    EXPECT_FALSE(fs::exists(root_ / "home2"));
    // A home folder whose path fits is used.
    setenv("QLN_HOME", (root_ / "home").c_str(), 1);
    EXPECT_TRUE(prepareHost("", error)) << error;
}

}  // namespace
