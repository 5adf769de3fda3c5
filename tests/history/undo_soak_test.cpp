// Random changes of every kind on documents from empty to full: bursts of
// Write-mode keys (typing, Backspace, Del, marks and paragraph codes, tabs,
// accents, pastes, the calculator's result, undo and redo in between) and the
// editing functions (erase, unerase, move, copy, unmove, clear of a part,
// replace). Then Alt-Z until nothing is left to undo must give the starting
// bytes exactly, and Alt-Y until nothing is left to redo the bytes after the
// last change. After every change and every undo or redo the buffer's
// invariants hold and the log agrees with the text; after every undo and
// redo the window is what a full redraw shows.
//
// QLN_SOAK_RUNS sets the number of changes of each document; QLN_TEST_SEED
// replays a run.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>

#include "../document/seed.h"
#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/reset.h"
#include "document/writemode.h"
#include "editing/find.h"
#include "editing/move.h"
#include "editing/stretch.h"
#include "history/history.h"
#include "menu/handlers.h"
#include "platform/headless.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "support/document_program.h"
#include "support/keyscript.h"

namespace historytest {
namespace {

constexpr unsigned DEFAULT_CHANGES = SANITIZED_BUILD ? 60 : 150;

unsigned changesPerRun() {
    const char* text = std::getenv("QLN_SOAK_RUNS");
    const unsigned long n = text ? std::strtoul(text, nullptr, 10) : 0;
    return n > 0 ? static_cast<unsigned>(n) : DEFAULT_CHANGES;
}

DocumentBuffer& doc = documentBuffer;

// Keys one at a time, each only once the program waits for it; a hook looks
// at the state at that moment. Without keys left the run ends.
class StepBackend : public host::HeadlessBackend {
public:
    struct Key {
        host::KeyStroke stroke;
        std::string paste;  // the text of a paste
    };
    std::deque<Key> keys;
    void (*atWait)(void*) = nullptr;
    void* hookData = nullptr;

    bool keyAvailable() override { return ready_; }
    void flushKeyboardBuffer() override {}
    void waitForInput() override {
        HeadlessBackend::pauseMilliseconds(0);
        if (atWait) atWait(hookData);
        ready_ = true;
    }
    host::KeyStroke readKeyStroke() override {
        ready_ = false;
        if (keys.empty()) throw host::KeysExhausted{};
        const Key k = keys.front();
        keys.pop_front();
        paste_ = k.paste;
        return k.stroke;
    }
    bool takePastedText(std::string& text) override {
        if (paste_.empty()) return false;
        text = std::move(paste_);
        paste_.clear();
        return true;
    }
    void push(const std::string& script) {
        for (const testsupport::ScriptItem& item : testsupport::parseKeyScript(script)) {
            if (item.isPaste)
                keys.push_back(Key{host::PASTE_KEYSTROKE, item.paste});
            else
                keys.push_back(Key{item.key, ""});
        }
    }

private:
    bool ready_ = false;
    std::string paste_;
};

// The text with soft breaks read as spaces: what Save writes.
std::string asSaved(const std::string& t) {
    std::string out = t;
    for (char& c : out)
        if (static_cast<uint8_t>(c) == SOFT_BREAK) c = ' ';
    return out;
}

class UndoSoak : public testsupport::DocumentProgramTest {
protected:
    StepBackend steps;
    std::mt19937 rng;
    std::string failure;
    std::string doing;  // what ran last, for the report

    void SetUp() override {
        DocumentProgramTest::SetUp();
        host::useBackend(&steps);
    }

    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng); }

    std::string word() {
        static const char LETTERS[] = "abcdeAB'";
        std::string w;
        const unsigned n = 1 + below(7);
        for (unsigned i = 0; i < n; ++i) w.push_back(LETTERS[below(sizeof LETTERS - 1)]);
        return w;
    }

    // Words, paragraph ends, indents at paragraph starts, bold and underlined
    // words, filled up to length with letters so that no mark pair is cut.
    std::string document(unsigned length) {
        std::string t;
        bool paragraphStart = true;
        for (;;) {
            std::string piece;
            if (paragraphStart && below(5) == 0) piece.push_back(static_cast<char>(INDENT_CODE));
            if (below(15) == 0) {
                piece += testsupport::bytes({BOLD_ON}) + word() + testsupport::bytes({BOLD_OFF});
            } else if (below(25) == 0) {
                piece += testsupport::bytes({UNDERLINE_ON}) + word() + " " + word() + testsupport::bytes({UNDERLINE_OFF});
            } else {
                piece += word();
            }
            paragraphStart = below(20) == 0;
            piece.push_back(paragraphStart ? static_cast<char>(PARA_END) : ' ');
            if (t.size() + piece.size() > length) break;
            t += piece;
        }
        while (t.size() < length) t.push_back('x');
        return t;
    }

    std::string writeKeys() {
        static const char* const MOVES[] = {"<Left>", "<Right>", "<Up>", "<Down>", "<C-Left>", "<C-Right>",
                                            "<Home>", "<End>", "<PgUp>", "<PgDn>", "<C-Home>", "<C-End>"};
        static const char* const CODES[] = {"<A-u>", "<A-b>", "<A-f>", "<A-q>", "<A-p>", "<A-c>", "<A-i>", "<A-m>"};
        std::string keys;
        const unsigned n = 1 + below(30);
        for (unsigned i = 0; i < n; ++i) {
            const unsigned roll = below(100);
            if (roll < 40) keys += word() + (below(3) == 0 ? " " : "");
            else if (roll < 48) keys += " ";
            else if (roll < 53) keys += "<Enter>";
            else if (roll < 62) keys += "<BS>";
            else if (roll < 68) keys += "<Del>";
            else if (roll < 80) keys += MOVES[below(std::size(MOVES))];
            else if (roll < 87) keys += CODES[below(std::size(CODES))];
            else if (roll < 89) keys += "<Tab>";
            else if (roll < 91) keys += "e<Ins>'";
            else if (roll < 92) keys += below(2) == 0 ? "<A-3>12*3=<Enter>" : "<paste:" + word() + " " + word() + "\n" + word() + ">";
            else if (roll < 94) keys += "<A-e><C-a>";
            else if (roll < 97) keys += "<A-z>";
            else keys += "<A-y>";
        }
        return keys + "<Esc><Esc><Esc>";
    }

    std::string moves() {
        static const char* const KEYS[] = {"<Left>", "<Right>", "<Up>", "<Down>", "<C-Left>", "<C-Right>"};
        std::string keys;
        const unsigned n = below(6);
        for (unsigned i = 0; i < n; ++i) keys += KEYS[below(std::size(KEYS))];
        return keys;
    }
    std::string answer() { return below(3) == 0 ? "N" : "Y"; }

    std::string editKeys(unsigned function) {
        std::string keys;
        switch (function) {
            case 0: keys = moves() + "<Enter>" + moves() + "<Enter>" + answer(); break;              // erase
            case 1: case 4: keys = answer(); break;                                                // unerase, unmove
            case 2: case 3: keys = moves() + "<Enter>" + moves() + "<Enter>" + moves() + "<Enter>" + answer(); break;
            case 5: keys = "N" + moves() + "<Enter>" + moves() + "<Enter>" + answer(); break;        // clear a part
            default: {                                                                             // replace
                keys = word().substr(0, 2) + "<Enter>" + word() + "<Enter><Enter><Enter>";
                keys += below(2) == 0 ? "Y<Enter><Enter>" : "<Enter>" + answer() + answer() + answer() + "<Enter>";
                break;
            }
        }
        for (int i = 0; i < 12; ++i) keys += "<Esc>";
        return keys;
    }

    void fail(const std::string& what) {
        if (failure.empty()) failure = what + " (after " + doing + ")";
    }

    // At rest (no stretch waiting for its end) every invariant holds.
    void checkBuffer() {
        if (const char* broken = invariantFailure(InvariantScope::STRUCTURE)) return fail(broken);
        if (historyFaults != 0) return fail(std::string("the log disagreed with the text: ") + historyFault);
        if (!historyFollowsText()) return fail("the text's length is not the log's");
        if (!doc.gapOpen && writeMode.openStretch == OpenStretch::NONE) {
            const char* all = invariantFailure(InvariantScope::ALL);
            if (all) fail(all);
        }
    }

    // The window against a full redraw of the same text at the same scroll.
    void checkScreen() {
        host::Cell* cells = host::videoMemory();
        host::Cell shown[host::SCREEN_CELLS];
        std::copy(cells, cells + host::SCREEN_CELLS, shown);
        static DocumentBuffer savedDoc;
        savedDoc = doc;
        const LayoutState savedLayout = layout;
        const TrackedPositions savedTracked = trackedPositions;
        redrawAll();
        for (int r = TEXT_TOP_ROW; r <= TEXT_BOTTOM_ROW; ++r)
            for (int c = TEXT_LEFT_COLUMN; c <= TEXT_RIGHT_COLUMN; ++c) {
                const host::Cell want = cells[r * host::SCREEN_COLUMNS + c], got = shown[r * host::SCREEN_COLUMNS + c];
                if (want.character != got.character || want.attribute != got.attribute) {
                    fail("row " + std::to_string(r) + " column " + std::to_string(c) + " is not what a full redraw shows");
                    r = TEXT_BOTTOM_ROW + 1;
                    break;
                }
            }
        std::copy(shown, shown + host::SCREEN_CELLS, cells);
        doc = savedDoc;
        layout = savedLayout;
        trackedPositions = savedTracked;
        if (layout.cursorRow < TEXT_TOP_ROW || layout.cursorRow > TEXT_BOTTOM_ROW) fail("the cursor is out of view");
    }

    // Alt-Z (or Alt-Y) while there is something to take back (or make
    // again), at most limit times, each checked; then Esc.
    unsigned historyKeys(bool back, unsigned limit = ~0u) {
        struct Walk {
            UndoSoak* soak;
            bool back;
            unsigned limit;
            unsigned moves;
            bool first;
        } walk{this, back, limit, 0, true};
        steps.hookData = &walk;
        steps.atWait = [](void* data) {
            Walk& w = *static_cast<Walk*>(data);
            if (!w.first) {
                ++w.moves;
                w.soak->checkBuffer();
                w.soak->checkScreen();
            }
            w.first = false;
            const bool more = w.moves < w.limit && (w.back ? canUndo() : canRedo());
            w.soak->steps.push(more && w.soak->failure.empty() ? (w.back ? "<A-z>" : "<A-y>") : "<Esc>");
        };
        try {
            runWriteMode();
        } catch (const host::KeysExhausted&) {
            fail("Write mode still waited");
        }
        steps.atWait = nullptr;
        return walk.moves;
    }

    // While a change runs, the log must follow the text key by key.
    static void followKeys(void* data) {
        UndoSoak& soak = *static_cast<UndoSoak*>(data);
        if (!historyFollowsText() && soak.failure.empty())
            soak.fail("the text's length is not the log's, " + std::to_string(soak.steps.keys.size()) + " keys before the end");
    }

    void runChange() {
        steps.atWait = followKeys;
        steps.hookData = this;
        void (*const functions[])() = {eraseCommand,  uneraseCommand, moveCommand, copyCommand,
                                       unmoveCommand, clearCommand,   findCommand};
        const unsigned kind = below(10);
        std::string keys;
        try {
            if (kind < 4) {
                keys = writeKeys();
                doing = "write " + keys;
                steps.push(keys);
                runWriteMode();
            } else {
                const unsigned f = below(std::size(functions));
                keys = editKeys(f);
                doing = "function " + std::to_string(f) + " " + keys;
                steps.push(keys);
                // As the menu runs every function.
                beginFunctionStep();
                functions[f]();
                endFunctionStep();
            }
        } catch (const host::KeysExhausted&) {
            fail("still waiting for a key");
        }
        steps.keys.clear();
        steps.atWait = nullptr;
        flushKeys();
        checkBuffer();
    }

    void soak(const char* name, uint16_t capacity, unsigned length, uint8_t lineWidth) {
        SCOPED_TRACE(name);
        resetDocumentFolder(capacity);
        resetCursorMoves();
        resetWriteMode();
        settings.screenLineWidth = lineWidth;
        failure.clear();
        load(document(length), static_cast<uint16_t>(1 + below(length + 1)));
        const std::string start = text();
        const unsigned changes = changesPerRun();
        uint32_t mostUsed = 0;
        for (unsigned i = 0; i < changes && failure.empty(); ++i) {
            runChange();
            mostUsed = std::max(mostUsed, historyBytesUsed());
        }
        ASSERT_EQ(failure, "");
        const std::string end = asSaved(text());
        // The log never filled: every step since the start is still in it.
        ASSERT_LT(mostUsed, HISTORY_LOG_BYTES - 65536);

        const unsigned undone = historyKeys(true);
        ASSERT_EQ(failure, "");
        EXPECT_FALSE(canUndo());
        EXPECT_EQ(text(), start) << undone << " steps undone";
        // The last burst may have ended on an undo: what redo could make again
        // then lies beyond the end.
        const unsigned redone = historyKeys(false, undone);
        ASSERT_EQ(failure, "");
        EXPECT_EQ(redone, undone);
        EXPECT_EQ(asSaved(text()), end);
        if (asSaved(text()) != end) {
            const std::string now = asSaved(text());
            size_t i = 0;
            while (i < now.size() && i < end.size() && now[i] == end[i]) ++i;
            auto show = [](const std::string& t, size_t at) {
                std::string out;
                for (size_t k = at < 40 ? 0 : at - 40; k < t.size() && k < at + 40; ++k) {
                    const uint8_t c = static_cast<uint8_t>(t[k]);
                    out += (c == PARA_END) ? '|' : (c < 0x20 || c > 0x7E) ? '#' : t[k];
                }
                return out;
            };
            ADD_FAILURE() << "redone differs from position " << i + 1 << "\n  redone: " << show(now, i)
                          << "\n  end:    " << show(end, i);
        }
        totalSteps += undone;
        if (std::getenv("QLN_SOAK_VERBOSE"))
            std::printf("%s: %u steps, %u bytes of log, end length %zu\n", name, undone, mostUsed, end.size());
    }
    unsigned totalSteps = 0;
};

TEST_F(UndoSoak, UndoToTheStartAndRedoToTheEndGiveTheirBytesExactly) {
    const unsigned seed = randomTestSeed("UndoSoak");
    rng.seed(seed);
    soak("empty document", DOC_CAPACITY_LARGE, 0, 80);
    soak("a page of prose", DOC_CAPACITY_LARGE, 3000, 80);
    soak("a narrow screen line", DOC_CAPACITY_LARGE, 1500, 47);
    soak("nearly full small buffer", 600, 560, 80);
    soak("full small capacity", DOC_CAPACITY_SMALL, DOC_CAPACITY_SMALL - 4, 80);
    // Runs whose changes never reached the log would prove nothing.
    EXPECT_GT(totalSteps, 5 * changesPerRun() / 2);
}

}  // namespace
}  // namespace historytest
