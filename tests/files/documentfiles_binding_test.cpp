// A document stays bound to the host file it was retrieved from or last
// saved to. Its DOS name is an alias when the host name is long, and an
// alias may move to another file when a twin appears or goes beside it; a
// save that followed the alias once overwrote the wrong file and left the
// right one as it was. Each case: retrieve, change the folder behind the
// program's back, Save under the document's name with Yes to everything.
#include <gtest/gtest.h>

#include "files/documentfiles_fixture.h"
#include "platform/dosfiles.h"

namespace {

namespace fs = std::filesystem;

// Four hex digits of "report june.txt" and "report a14178.txt" are the same
// (6349); the first in name order keeps the value, the other gets 634A.
// "report a201.txt" had the same two digits as "report june.txt" (0F).
constexpr const char* JUNE = "report june.txt";
constexpr const char* TWIN = "report a14178.txt";
const std::string JUNE_TEXT = "The June report.\r";
const std::string EDIT = "Edited. ";

class DocumentBinding : public testsupport::DocumentFiles {
protected:
    void retrieve(const std::string& dosName) {
        load("");
        type("N" + dosName + "<Enter>");
        retrieveDocument();
        ASSERT_EQ(backend.keysLeft(), 0u) << messageRows();
        ASSERT_EQ(documentText(), JUNE_TEXT);
        // An edit at the start, so the save has something new to write.
        load(EDIT + JUNE_TEXT);
        textSaved = false;
    }
    void saveAnswering(const std::string& keys) {
        type(keys);
        saveDocument();
        EXPECT_EQ(backend.keysLeft(), 0u) << messageRows();
    }
};

TEST_F(DocumentBinding, ANewTwinOfTheAliasLeavesItsOwnTextAndTheSaveReachesTheFileRetrieved) {
    for (const char* twin : {TWIN, "report a201.txt"}) {
        SCOPED_TRACE(twin);
        for (const auto& e : fs::directory_iterator(docs)) fs::remove_all(e.path());
        writeHostFile(docs / JUNE, JUNE_TEXT);
        const std::string alias = host::shortNameFor(docs.string(), JUNE);
        retrieve(alias);
        writeHostFile(docs / twin, "Another program's file.\r");
        if (std::string(twin) == TWIN) {
            EXPECT_NE(host::shortNameFor(docs.string(), JUNE), alias);
        }
        saveAnswering("YYY");
        EXPECT_TRUE(textSaved);
        EXPECT_EQ(readHostFile(docs / twin), "Another program's file.\r");
        EXPECT_EQ(readHostFile(docs / JUNE), EDIT + JUNE_TEXT);
        EXPECT_EQ(entries(docs), (std::set<std::string>{JUNE, twin}));
        // The document now goes by the alias its file has now.
        EXPECT_STREQ(currentDocumentName.text, host::shortNameFor(docs.string(), JUNE).c_str());
    }
}

TEST_F(DocumentBinding, ATwinThatGoesMovesTheAliasBackAndTheSaveStillReachesTheFileRetrieved) {
    writeHostFile(docs / JUNE, JUNE_TEXT);
    writeHostFile(docs / TWIN, "Twin.\r");
    const std::string alias = host::shortNameFor(docs.string(), JUNE);
    EXPECT_EQ(alias, "REP~634A.TXT");
    retrieve(alias);
    fs::remove(docs / TWIN);
    saveAnswering("YYY");
    EXPECT_EQ(readHostFile(docs / JUNE), EDIT + JUNE_TEXT);
    // Not a new file under the alias that no longer names anything.
    EXPECT_EQ(entries(docs), std::set<std::string>{JUNE});
}

// When the file itself left its name (deleted, or replaced by another
// program's save), the name no longer means what the user had: asked first.
TEST_F(DocumentBinding, AFileThatLeftItsNameIsToldAndAsked) {
    struct Case {
        const char* what;
        bool replaced;     // another file now under the host name; else none
        const char* keys;  // after "Y" (all of the text) and "Y" (under its name)
        bool written;
    };
    const Case cases[] = {
        {"replaced, saved anyway", true, "Y", true},
        {"replaced, another name chosen", true, "N<snap>NOTHER.TXT<Enter>", false},
        {"replaced, Esc", true, "<Esc>", false},
        {"deleted, saved anyway", false, "Y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(docs)) fs::remove_all(e.path());
        resetDocumentFiles();
        writeHostFile(docs / JUNE, JUNE_TEXT);
        const std::string alias = host::shortNameFor(docs.string(), JUNE);
        retrieve(alias);
        // Another program's save: its new file renamed over the old one.
        if (c.replaced) {
            writeHostFile(docs / "elsewhere", "Someone else's.\r");
            fs::rename(docs / "elsewhere", docs / JUNE);
        } else {
            fs::remove(docs / JUNE);
        }
        const size_t shown = backend.snapshots().size();
        saveAnswering(std::string("YY<snap>") + c.keys);
        ASSERT_GT(backend.snapshots().size(), shown);
        EXPECT_EQ(backend.snapshots()[shown].rowText(MESSAGE_ROW).rfind(
                      "THE FILE " + alias + " IS NOT THE ONE YOU OPENED OR SAVED. SAVE ANYWAY (Y/N)?", 0),
                  0u);
        // Yes writes under the host name the document came from, nowhere else.
        if (c.written) {
            EXPECT_EQ(readHostFile(docs / JUNE), EDIT + JUNE_TEXT);
            EXPECT_EQ(entries(docs), std::set<std::string>{JUNE});
            EXPECT_TRUE(textSaved);
        } else if (c.replaced) {
            EXPECT_EQ(readHostFile(docs / JUNE), "Someone else's.\r");
        }
    }
}

}  // namespace
