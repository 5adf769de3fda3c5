// Retrieve: the clean-up of a loaded file on byte strings, the size limits
// and a failed read through the real function. The rescue file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/buffer.h"
#include "files/documentfiles.h"
#include "files/documentfiles_fixture.h"
#include "platform/host.h"

namespace {

namespace fs = std::filesystem;

std::string clean(std::string bytes) {
    const uint16_t count = static_cast<uint16_t>(bytes.size());
    const uint16_t kept = cleanLoadedText(reinterpret_cast<uint8_t*>(bytes.data()), count);
    bytes.resize(kept);
    return bytes;
}

const std::string CR = "\r";
const std::string PS = "\xFB";  // printer codes start
const std::string PE = "\xFC";  // printer codes end

struct Case {
    const char* what;
    std::string file;
    std::string text;
};

TEST(RetrieveCleanUp, TurnsForeignFilesIntoParagraphs) {
    const Case cases[] = {
        {"DOS text file: CR LF ends, end-of-file mark trimmed", "ab\r\ncd\r\n\x1A", "ab" + CR + "cd" + CR},
        {"Unix text file: a lone LF ends a paragraph", "ab\ncd\n", "ab" + CR + "cd" + CR},
        {"tab outside printer codes becomes a space", "a\tb", "a b"},
        {"tab and LF inside printer codes stay", "x" + PS + "\t\n" + PE + "y", "x" + PS + "\t\n" + PE + "y"},
        {"control characters become spaces", std::string("a\x01\x07z"), "a  z"},
        {"foreign letters stay, graphics become spaces", "\x82\xA5\xA8\xAD\xB0\xDB\xFD\x7F", "\x82\xA5\xA8\xAD"},
        {"format codes and soft breaks stay", "\xF2\xF7x\xF9\xF1y", "\xF2\xF7x\xF9\xF1y"},
        {"trailing blanks are cut", "word   ", "word"},
        {"a file of blanks keeps nothing", "   \x1A", ""},
        {"blank lines stay as empty paragraphs", "a\n\nb", "a" + CR + CR + "b"},
        {"mixed ends", "a\r\nb\nc\r", "a" + CR + "b" + CR + "c" + CR},
        {"a leading line feed is an empty paragraph", "\nab", CR + "ab"},
        // Plain text passes a stretch at a time, moved down whole behind
        // what the clean-up took out.
        {"long lines after dropped line feeds move down whole",
         "the first line of a file\r\nand its second line, longer than the first\r\n\x1A",
         "the first line of a file" + CR + "and its second line, longer than the first" + CR},
        {"CR LF with the CR inside printer codes", "x" + PS + "\r" + PE + "\ny", "x" + PS + "\r" + PE + CR + "y"},
        // Only control characters are raw printer bytes: a gap marker or a
        // graphics byte there would break the document.
        {"inside printer codes foreign bytes above 0x20 become spaces", "a" + PS + "\x1B\xF0\xB0\x7F" + PE,
         "a" + PS + "\x1B   " + PE},
    };
    for (const Case& c : cases) EXPECT_EQ(clean(c.file), c.text) << c.what;
}

// ---- Retrieve through the menu function ----

class RetrieveFiles : public testsupport::DocumentFiles {};

// size bytes of words, the last one not a space (so nothing is trimmed).
std::string wordsOfSize(size_t size) {
    std::string text;
    while (text.size() < size) text += "word ";
    text.resize(size);
    text.back() = 'x';
    return text;
}

TEST_F(RetrieveFiles, TheLargestFileThatFitsIsTakenAndOneByteMoreRefused) {
    struct SizeCase {
        const char* what;
        const char* existing;  // the text in memory
        bool inserting;
        size_t size;
        bool taken;
    };
    // 30720 bytes of memory: the text starts at 1 and 2 bytes stay free.
    const SizeCase cases[] = {
        {"replacing, the largest", "", false, 30717, true},
        {"replacing, one byte more", "", false, 30718, false},
        // The file does not fit beside the text it replaces.
        {"replacing 10 bytes, the largest", "123456789\r", false, 30717, true},
        {"inserting into 10 bytes, the largest", "123456789\r", true, 30707, true},
        {"inserting into 10 bytes, one byte more", "123456789\r", true, 30708, false},
    };
    ASSERT_EQ(documentBuffer.capacity, 30720);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetDocumentFolder();
        resetDocumentFiles();
        load(c.existing);
        const std::string file = wordsOfSize(c.size);
        writeHostFile(docs / "big.txt", file);
        // Replacing unsaved text takes a second Yes.
        const std::string answers = c.existing[0] == '\0' ? "" : c.inserting ? "N" : "YY";
        type(answers + "NBIG.TXT<Enter>" + (c.taken ? "" : "<snap><Esc>"));
        retrieveDocument();
        EXPECT_EQ(backend.keysLeft(), 0u);
        const std::string expected =
            c.taken ? file + (c.inserting ? c.existing : "") : std::string(c.existing);
        EXPECT_EQ(documentText().size(), expected.size());
        EXPECT_TRUE(documentText() == expected);
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
        if (!c.taken) {
            ASSERT_FALSE(backend.snapshots().empty());
            EXPECT_NE(backend.snapshots().back().rowText(PROMPT_ROW).find("TOO LARGE"), std::string::npos);
        }
    }
}

// A file that cannot be read never costs the text in memory, not even when
// it was to replace it: an earlier version emptied the document before the
// read and left it empty when the read failed.
TEST_F(RetrieveFiles, AFileThatCannotBeReadLeavesTheTextAndTheFunctionStartsAgain) {
    writeHostFile(docs / "locked.txt", "secret\r");
    fs::permissions(docs / "locked.txt", fs::perms::none);
    struct ReadCase {
        const char* what;
        const char* keys;       // to the disk error, then Enter, then Esc at the new start
        const char* textAfter;  // what stays in memory
    };
    const ReadCase cases[] = {
        {"replacing: the text is as it was", "YNLOCKED.TXT<Enter><snap><Enter><snap><Esc>", "Old text\r"},
        {"inserting: the text is as it was", "NNLOCKED.TXT<Enter><snap><Enter><snap><Esc>", "Old text\r"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetDocumentFolder();
        load("Old text\r");
        textSaved = true;
        // 0 when all went as it should; the bits say what did not.
        // Root reads anything: the function runs as an ordinary user.
        const int outcome = testsupport::inChildProcess([&] {
            type(c.keys);
            retrieveDocument();
            const auto& shots = backend.snapshots();
            int wrong = 0;
            if (documentText() != c.textAfter || !invariantsHold()) wrong |= 1;
            if (shots.size() != 2 || shots[0].rowText(PROMPT_ROW).find("DISK ERROR") == std::string::npos) wrong |= 2;
            // Started again: the title, then the replace question once more.
            if (shots.size() == 2 && shots[1].rowText(0).find("RETRIEVE") == std::string::npos) wrong |= 4;
            if (backend.keysLeft() != 0) wrong |= 8;
            // The question asked again stands alone: the error it followed
            // is gone from the prompt row. (It once stayed there under it.)
            if (shots.size() == 2 && shots[1].rowText(PROMPT_ROW).find_first_not_of(' ') != std::string::npos)
                wrong |= 16;
            return wrong;
        }, true);
        EXPECT_EQ(outcome, 0) << "1: text in memory, 2: no disk error, 4: not started again, 8: keys left, "
                                 "16: the error still shown under the question";
    }
}

TEST_F(RetrieveFiles, MarksAndCodesOutOfPlaceAreRepaired) {
    struct RepairCase {
        const char* what;
        std::string existing;  // the text in memory; the file goes in at its start
        std::string file;
        std::string text;  // the document afterwards
    };
    const RepairCase cases[] = {
        {"an underline never ended", "", "a\xF7" "bc", "abc"},
        {"an end mark without a start", "", "a\xF9" "b", "ab"},
        {"printer codes never ended: their control bytes go too", "", "a\xFB\x1B\nb", "a  b"},
        {"a paragraph code inside a line", "", "ab\xF4" "cd\r", "abcd\r"},
        {"pairs and codes in place stay", "", "\xF5" "a\xF7" "b\xF9\r", "\xF5" "a\xF7" "b\xF9\r"},
        {"inserted before a paragraph code, which is then inside the line", "\xF5" "text\r", "new,",
         "new,text\r"},
        // The file's own lone mark goes; the text's bold stretch keeps both
        // of its marks (the walk alone took its start for illegal).
        {"inserted with a bold start of its own", "x\xF8" "y\xFA", "a\xF8" "b", "abx\xF8" "y\xFA"},
    };
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.what);
        resetDocumentFolder();
        load(c.existing);
        writeHostFile(docs / "part.txt", c.file);
        type(std::string(c.existing.empty() ? "" : "N") + "NPART.TXT<Enter>");
        retrieveDocument();
        EXPECT_EQ(documentText(), c.text);
        EXPECT_TRUE(invariantsHold()) << invariantFailure();
        EXPECT_EQ(documentBuffer.cursor, documentBuffer.textStart);
    }
}

// A text file fits or not by what it becomes: 32,000 bytes of é are 16,000
// characters and fit; 16,000 em dashes (48,000 bytes) become 32,000 and do
// not, and nothing of them is inserted.
TEST_F(RetrieveFiles, ATextFileIsMeasuredAfterConversion) {
    std::string accents;
    for (int i = 0; i < 16000; ++i) accents += "\xC3\xA9";
    writeHostFile(docs / "accents.txt", accents);
    type("NACCENTS.TXT<Enter>");
    retrieveDocument();
    EXPECT_EQ(documentText(), std::string(16000, '\x82'));
    EXPECT_TRUE(invariantsHold()) << invariantFailure();

    resetDocumentFiles();
    load("kept\r");
    std::string dashes;
    for (int i = 0; i < 16000; ++i) dashes += "\xE2\x80\x94";
    writeHostFile(docs / "dashes.txt", dashes);
    type("NNDASHES.TXT<Enter><snap><Esc>");
    retrieveDocument();
    EXPECT_EQ(documentText(), "kept\r");
    ASSERT_FALSE(backend.snapshots().empty());
    EXPECT_NE(backend.snapshots().back().rowText(PROMPT_ROW).find("TOO LARGE"), std::string::npos);
}

class SaveAndRetrieve : public testsupport::DocumentFiles {};

TEST_F(SaveAndRetrieve, AfterAFailureEnterGoesBackToTheChoiceOfAFile) {
    // Retrieve: a name that is not there, then one that is.
    writeHostFile(docs / "good.txt", "good\r");
    type("NMISSING.TXT<Enter><snap><Enter><snap>NGOOD.TXT<Enter>");
    retrieveDocument();
    ASSERT_EQ(backend.snapshots().size(), 2u);
    EXPECT_NE(backend.snapshots()[0].rowText(PROMPT_ROW).find("FILE ERROR"), std::string::npos);
    EXPECT_NE(backend.snapshots()[1].rowText(MESSAGE_ROW).find("LOOK AT THE CATALOG"), std::string::npos);
    EXPECT_EQ(documentText(), "good\r");
    EXPECT_TRUE(textSaved);

    // Save: a file that cannot be replaced, then another name.
    fs::permissions(docs / "good.txt", fs::perms::owner_read);
    load("New text\r");
    textSaved = false;
    type("YYY<snap><Enter>NOTHER.DOC<Enter>");
    saveDocument();
    EXPECT_EQ(backend.keysLeft(), 0u);
    EXPECT_NE(backend.snapshots().back().rowText(PROMPT_ROW).find("DISK ERROR"), std::string::npos);
    EXPECT_EQ(readHostFile(docs / "good.txt"), "good\r");
    EXPECT_EQ(readHostFile(docs / "other.doc"), "New text\r");
    EXPECT_STREQ(currentDocumentName.text, "OTHER.DOC");
    EXPECT_TRUE(textSaved);
}

TEST_F(SaveAndRetrieve, ADocumentsDriveWithoutADiskKeepsTheTypedNameForTheDocument) {
    settings.documentDirectory.drive = Choice::DOCUMENT_DRIVE_BASE + Choice::DRIVE_B;
    load("Text\r");
    type("YNLETTER.DOC<Enter><snap><Enter><snap><Esc>");
    saveDocument();
    ASSERT_EQ(backend.snapshots().size(), 2u);
    EXPECT_NE(backend.snapshots()[0].rowText(PROMPT_ROW).find("DISK ERROR"), std::string::npos);
    EXPECT_NE(backend.snapshots()[1].rowText(MESSAGE_ROW).find("LOOK AT THE CATALOG"), std::string::npos);
    EXPECT_TRUE(documentHasName);
    EXPECT_STREQ(currentDocumentName.text, "LETTER.DOC");
    EXPECT_FALSE(textSaved);
    EXPECT_TRUE(entries(docs).empty());
}

// The message after a save names what was written, every word whole: an
// export, with the printer-code stretches it left out, or the document.
TEST_F(SaveAndRetrieve, TheSavedMessageSaysWhatWasWritten) {
    const struct {
        const char* keys;
        const char* message;
    } cases[] = {
        {"YNOUT.MD<Enter>", "YOUR TEXT IS EXPORTED. PRINTER CODES LEFT OUT: 1."},
        {"YNOUT.HTM<Enter>", "YOUR TEXT IS EXPORTED. PRINTER CODES LEFT OUT: 1."},
        {"YNLETTER.DOC<Enter>", "YOUR TEXT IS SAVED."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        load("Bold \xF8word\xFA and \xFBx\xFC.\r");
        type(c.keys);
        saveDocument();
        EXPECT_EQ(backend.keysLeft(), 0u);
        const std::string shown = row(MESSAGE_ROW);
        EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), c.message);
    }
}

// ---- the rescue file ----

class RescueFile : public testsupport::DocumentFiles {};

TEST_F(RescueFile, TheTextGoesToANewOwnerOnlyFileThatNeverReplacesOne) {
    struct RescueCase {
        const char* what;
        const char* name;  // the document's name, or nullptr
        std::vector<const char*> taken;
        const char* written;
    };
    const RescueCase cases[] = {
        {"no name", nullptr, {}, "rescue.sav"},
        {"named", "LETTER.DOC", {}, "letter.sav"},
        {"its name taken", "LETTER.DOC", {"letter.sav"}, "letter1.sav"},
        {"eight letters, taken", "ABCDEFGH.TXT", {"abcdefgh.sav"}, "abcdefg1.sav"},
        {"nine taken", nullptr,
         {"rescue.sav", "rescue1.sav", "rescue2.sav", "rescue3.sav", "rescue4.sav", "rescue5.sav", "rescue6.sav",
          "rescue7.sav", "rescue8.sav", "rescue9.sav"},
         "rescue10.sav"},
    };
    // Wrapped lines: the soft breaks go to the file as spaces.
    const std::string text = std::string("Dear Ann,\r") + "\xF7" + std::string(30, 'w') + "\xF9" +
                             " and a line long enough to wrap on the screen, with more words after it.\r";
    for (const RescueCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(docs)) fs::remove(e.path());
        for (const char* t : c.taken) writeHostFile(docs / t, "taken");
        resetFiles();
        resetDocumentFiles();
        resetDocumentFolder();
        if (c.name) nameDocument(c.name);
        load(text);
        writeRescueFile();
        EXPECT_EQ(readHostFile(docs / c.written), text);
        EXPECT_EQ(fs::status(docs / c.written).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        for (const char* t : c.taken) EXPECT_EQ(readHostFile(docs / t), "taken") << t;
        EXPECT_EQ(entries(docs).size(), c.taken.size() + 1);
        // The line told on standard error names the file.
        EXPECT_EQ(std::string(host::rescueReportText()),
                  "Quillon: unsaved text written to " + fs::canonical(docs / c.written).string() + "\n");
    }
}

TEST_F(RescueFile, NothingIsWrittenWhenNothingIsUnsaved) {
    load("Saved text.\r");
    textSaved = true;
    writeRescueFile();
    resetDocumentFiles();
    load("");
    writeRescueFile();
    EXPECT_TRUE(entries(docs).empty());
    EXPECT_TRUE(entries(driveC).empty());
}

// The bytes the file holds decide, not the flag edits clear: soft breaks
// moved by the print layout, or a word typed and rubbed out again, leave
// nothing to rescue. (A saved and then printed document used to be written
// to a rescue file identical to its own.)
TEST_F(RescueFile, TextWhoseFileBytesAreThoseSavedIsNotRescued) {
    const std::string saved = "One two three four\rfive six\r";
    std::string moved = saved;
    moved[7] = '\xF1';  // a soft break where a space stood
    struct SavedCase {
        const char* what;
        std::string now;  // the text after the save
        bool gapTyping;   // "x" typed at 3 and rubbed out, the program ended in Write mode
        bool rescued;
    };
    const SavedCase cases[] = {
        {"soft breaks moved", moved, false, false},
        {"typed and rubbed out", saved, true, false},
        {"a byte changed", "One two three four\rfive sex\r", false, true},
        {"a byte more", saved + "x", false, true},
    };
    for (const SavedCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(docs)) fs::remove(e.path());
        resetDocumentFiles();
        load(saved);
        noteTextSaved();
        load(c.now);
        textSaved = false;
        EXPECT_EQ(documentIsSaved(), !c.rescued);
        if (c.gapTyping) {
            openGap(3);
            ASSERT_FALSE(typeByte('x'));
            uint8_t removed = 0;
            ASSERT_FALSE(rubOutBefore(removed));
        }
        writeRescueFile();
        EXPECT_EQ(entries(docs).size(), c.rescued ? 1u : 0u);
    }
    // A file that no longer holds the text: any text is unsaved.
    resetDocumentFiles();
    load(saved);
    noteTextSaved();
    forgetSavedText();
    EXPECT_FALSE(documentIsSaved());
}

TEST_F(RescueFile, ADocumentsDriveWithoutADiskSendsItToTheStartDirectory) {
    settings.documentDirectory.drive = Choice::DOCUMENT_DRIVE_BASE + Choice::DRIVE_B;
    load("Unsaved.\r");
    writeRescueFile();
    EXPECT_EQ(readHostFile(driveC / "rescue.sav"), "Unsaved.\r");
    EXPECT_TRUE(entries(docs).empty());
}

// Neither the documents folder nor the home takes it: the temporary folder
// does, as the owner's alone; with no folder at all left, the user is told
// the text is lost, never nothing. Run as an ordinary user, for whom a
// read-only folder really is one.
TEST_F(RescueFile, WhenNoFolderOfOursTakesItTheTemporaryFolderDoesAndElseTheLossIsTold) {
    const fs::path tmp = driveC / "tmp";
    fs::create_directories(tmp);
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(tmp, fs::perms::all);
    const char* savedTmp = std::getenv("TMPDIR");
    const std::string savedTmpValue = savedTmp != nullptr ? savedTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    fs::permissions(docs, readOnly);
    fs::permissions(driveC, readOnly);
    for (bool tmpWritable : {true, false}) {
        SCOPED_TRACE(tmpWritable ? "the temporary folder takes it" : "nowhere");
        fs::permissions(tmp, tmpWritable ? fs::perms::all | fs::perms::sticky_bit : readOnly);
        resetDocumentFiles();
        load("Unsaved.\r");
        const int outcome = testsupport::inChildProcess(
            [] {
                writeRescueFile();
                const std::string report = host::rescueReportText();
                if (report.find("could not be written anywhere") != std::string::npos) return 2;
                if (report.find("unsaved text written to ") != std::string::npos) return 1;
                return 0;
            },
            true);
        EXPECT_EQ(outcome, tmpWritable ? 1 : 2);
        EXPECT_TRUE(entries(docs).empty());
        if (tmpWritable) {
            EXPECT_EQ(readHostFile(tmp / "rescue.sav"), "Unsaved.\r");
            EXPECT_EQ(fs::status(tmp / "rescue.sav").permissions(), fs::perms::owner_read | fs::perms::owner_write);
        } else {
            EXPECT_TRUE(entries(tmp).size() <= 1u);  // only the rescue of the case before
        }
    }
    fs::permissions(docs, fs::perms::owner_all);
    fs::permissions(driveC, fs::perms::owner_all);
    fs::permissions(tmp, fs::perms::owner_all);
    if (savedTmp != nullptr)
        setenv("TMPDIR", savedTmpValue.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(RescueFile, TextBeingTypedIsRescuedWhole) {
    // The program is ended in Write mode, the gap open in the middle.
    load("Hello world\r");
    openGap(7);
    for (char ch : std::string("there ")) ASSERT_FALSE(typeByte(static_cast<uint8_t>(ch)));
    writeRescueFile();
    EXPECT_EQ(readHostFile(docs / "rescue.sav"), "Hello there world\r");
}

}  // namespace
