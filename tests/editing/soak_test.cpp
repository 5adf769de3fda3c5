// Random runs of the editing functions on a random document: erase, unerase,
// move, copy, unmove, clear of a part and find/replace, each on random
// cursor keys and answers. After every function the text must be laid out
// as a fresh layout of the whole document lays it out, the cursor must stand
// where a fresh walk puts it, and the records must point into the text.
//
// QLN_SOAK_RUNS sets the number of functions run; QLN_TEST_SEED replays a run.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "../document/seed.h"
#include "editing_fixture.h"

namespace editingtest {
namespace {

unsigned functionsPerRun() {
    const char* text = std::getenv("QLN_SOAK_RUNS");
    const unsigned long n = text ? std::strtoul(text, nullptr, 10) : 0;
    return n > 0 ? static_cast<unsigned>(n) : 400;
}

const char* const CURSOR_KEYS[] = {"<Left>",   "<Right>",  "<Up>",    "<Down>",     "<PgUp>",   "<PgDn>",
                                   "<Home>",   "<End>",    "<C-Left>", "<C-Right>", "<C-Home>", "<C-End>"};

class EditingSoak : public EditingFixture {
protected:
    std::mt19937 rng{randomTestSeed("EditingSoak")};

    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng); }

    std::string word() {
        static const char LETTERS[] = "abcdeAB'";
        std::string w;
        const unsigned n = 1 + below(8);
        for (unsigned i = 0; i < n; ++i) w.push_back(LETTERS[below(sizeof LETTERS - 1)]);
        return w;
    }

    // Words and paragraph ends, with now and then an indent at a paragraph
    // start and a bold stretch: several screens of text.
    std::string document() {
        std::string t;
        const unsigned words = 150 + below(350);
        bool paragraphStart = true;
        for (unsigned i = 0; i < words; ++i) {
            if (paragraphStart && below(5) == 0) t.push_back(static_cast<char>(INDENT_CODE));
            paragraphStart = false;
            if (below(20) == 0) {
                t += bytes({BOLD_ON}) + word() + bytes({BOLD_OFF});
            } else {
                t += word();
            }
            if (below(30) == 0) {
                t.push_back(static_cast<char>(PARA_END));
                paragraphStart = true;
            } else {
                t.push_back(' ');
            }
        }
        return t;
    }

    std::string moves() {
        std::string keys;
        const unsigned n = below(6);
        for (unsigned i = 0; i < n; ++i) keys += CURSOR_KEYS[below(std::size(CURSOR_KEYS))];
        return keys;
    }
    std::string answer() { return below(3) == 0 ? "N" : "Y"; }

    // A key script for one function, ending in enough Esc keys to leave it
    // from wherever it is waiting.
    std::string scriptFor(unsigned function) {
        std::string keys;
        switch (function) {
            case 0:  // erase
                keys = moves() + "<Enter>" + moves() + "<Enter>" + answer();
                break;
            case 1:  // unerase
            case 4:  // unmove
                keys = answer();
                break;
            case 2:  // move
            case 3:  // copy
                keys = moves() + "<Enter>" + moves() + "<Enter>" + moves() + "<Enter>" + answer();
                break;
            case 5:  // clear a part
                keys = "N" + moves() + "<Enter>" + moves() + "<Enter>" + answer();
                break;
            default: {  // find or replace
                const std::string replacement = below(2) == 0 ? "" : word();
                keys = word().substr(0, 2) + "<Enter>" + replacement + "<Enter>";
                keys += below(2) == 0 ? "N<Enter>" : "<Enter>";
                keys += below(2) == 0 ? "N<Enter>" : "<Enter>";
                const bool everywhere = !replacement.empty() && below(2) == 0;
                if (!replacement.empty()) keys += everywhere ? "Y<Enter>" : "<Enter>";
                if (everywhere) {
                    // Its report beeps, which throws away keys typed ahead of it.
                    keys += "<snap>";
                } else {
                    for (unsigned i = 0; i < 4; ++i) keys += answer();
                }
                keys += "<Enter>";
                break;
            }
        }
        for (int i = 0; i < 12; ++i) keys += "<Esc>";
        return keys;
    }

    // Bytes 60 before to 30 after a position, with soft breaks as ~,
    // paragraph ends as | and other codes as #.
    static std::string around(const std::string& t, size_t at) {
        std::string out;
        for (size_t k = at < 60 ? 0 : at - 60; k < t.size() && k < at + 30; ++k) {
            const uint8_t c = static_cast<uint8_t>(t[k]);
            out.push_back(c == SOFT_BREAK ? '~' : c == PARA_END ? '|' : (c < 0x20 || c > 0x7E) ? '#' : t[k]);
        }
        return out;
    }

    static void checkState(const std::string& what) {
        const DocumentBuffer& doc = documentBuffer;
        ASSERT_FALSE(doc.gapOpen) << what;
        ASSERT_FALSE(doc.narrowed) << what;
        ASSERT_LE(uint32_t{doc.textEnd} + 2, doc.capacity) << what;
        ASSERT_GE(doc.cursor, doc.textStart) << what;
        ASSERT_LE(doc.cursor, doc.textEnd) << what;
        const TrackedPositions& t = trackedPositions;
        if (t.eraseLength > 0) {
            ASSERT_LE(t.eraseLength, ERASE_BUFFER_SIZE) << what;
            ASSERT_LE(t.erasePoint, doc.textEnd) << what;
        }
        if (moveOrigin != 0) {
            ASSERT_LE(uint32_t{moveOrigin} + movedLength, doc.textEnd) << what;
            ASSERT_LE(uint32_t{movedTo} + movedLength, doc.textEnd) << what;
        }
        // The lines as they stand are the lines a fresh layout gives.
        const std::string laidOut = text();
        const ScreenPlace place = cursorPlace();
        rebreakAll();
        const std::string fresh = text();
        if (laidOut != fresh) {
            size_t i = 0;
            while (i < laidOut.size() && i < fresh.size() && laidOut[i] == fresh[i]) ++i;
            FAIL() << what << "lines differ from position " << i + 1 << "\n  laid out: " << around(laidOut, i)
                   << "\n  afresh:   " << around(fresh, i);
        }
        // The cursor stands where a walk from the start puts it, in view.
        locateCursor(doc.cursor);
        ASSERT_EQ(place.row, cursorPlace().row) << what;
        ASSERT_EQ(place.col, cursorPlace().col) << what;
        ASSERT_GE(place.row, TEXT_TOP_ROW) << what;
        ASSERT_LE(place.row, TEXT_BOTTOM_ROW) << what;
    }
};

TEST_F(EditingSoak, RandomEditsKeepTheLayoutTheCursorAndTheRecordsRight) {
    void (*const functions[])() = {eraseCommand, uneraseCommand, moveCommand, copyCommand,
                                   unmoveCommand, clearCommand,  findCommand};
    const char* const names[] = {"erase", "unerase", "move", "copy", "unmove", "clear", "find"};
    unsigned changed = 0;
    const unsigned runs = functionsPerRun();
    for (unsigned i = 0; i < runs && !HasFatalFailure(); ++i) {
        if (i % 300 == 0 || documentBuffer.textEnd - documentBuffer.textStart < 200) {
            // A new document, as Retrieve brings one: nothing to put back.
            // Narrow lines now and then, so that more of them wrap.
            settings.screenLineWidth = static_cast<uint8_t>(below(3) == 0 ? 40 + below(40) : 80);
            load(document(), static_cast<uint16_t>(1 + below(100)));
            forgetUneraseAndUnmove();
        }
        const unsigned f = below(std::size(functions));
        const std::string keys = scriptFor(f);
        const std::string what = "function " + std::to_string(i) + ": " + names[f] + " " + keys + "\n";
        const std::string before = plainText();
        ASSERT_TRUE(run(functions[f], keys)) << what << "still waiting at: " << screenRow(PROMPT_ROW);
        if (plainText() != before) ++changed;
        // The Esc keys the function did not need are not the next one's.
        while (backend.keysLeft() > 0) (void)backend.readKeyStroke();
        flushKeys();
        checkState(what);
    }
    // About a fifth of the runs change the text; scripts that always ended
    // early would change next to none and prove nothing.
    EXPECT_GT(changed, runs / 10);
}

}  // namespace
}  // namespace editingtest
