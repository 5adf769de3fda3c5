// A fresh program with the text window drawn as Write mode and the editing
// functions find it (paragraph marks not shown, windowLeft 1), and a document
// to put in place for a test.
#pragma once
#include <initializer_list>
#include <string>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "history/history.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "support/headless_program.h"

namespace testsupport {

// Bytes given as numbers, for texts with codes in them.
inline std::string bytes(std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out.push_back(static_cast<char>(b));
    return out;
}

class DocumentProgramTest : public HeadlessProgramTest<> {
protected:
    void SetUp() override {
        HeadlessProgramTest::SetUp();
        settings.showCarriageReturns = Choice::SHOW_RETURNS_NO;
        screenState.windowLeft = TEXT_LEFT_COLUMN;
        drawTextFrame();
    }

    // The document holds t as it stands (not laid out, nothing drawn).
    static void store(const std::string& t, uint16_t pos = 1) {
        DocumentBuffer& doc = documentBuffer;
        for (size_t i = 0; i < t.size() && 1 + i < DOC_CAPACITY_LARGE; ++i) doc.bytes[1 + i] = static_cast<uint8_t>(t[i]);
        doc.textEnd = static_cast<uint16_t>(1 + t.size());
        doc.cursor = pos;
        // Put in place, not typed: the history starts from it.
        startNewHistory();
    }
    // The document holds t, laid out and drawn, the cursor at pos.
    static void load(const std::string& t, uint16_t pos = 1) {
        store(t, pos);
        forgetDesiredColumn();
        rebreakAll();
        locateCursor(pos);
        (void)keepCursorVisible(CURSOR_HOME_ROW);
        redrawWindow();
    }

    // The document text, with the insertion gap's two sides joined.
    static std::string text() {
        const DocumentBuffer& doc = documentBuffer;
        std::string out;
        for (uint16_t p = doc.textStart; p < doc.textEnd; ++p) {
            if (doc.gapOpen && p == doc.cursor) p = doc.afterGap + (doc.temporaryEnd ? 1 : 0);
            if (p >= doc.textEnd) break;
            out.push_back(static_cast<char>(doc.bytes[p]));
        }
        return out;
    }
    // The text with soft breaks read as the spaces they stand for.
    static std::string plainText() {
        std::string t = text();
        for (char& c : t)
            if (static_cast<uint8_t>(c) == SOFT_BREAK) c = ' ';
        return t;
    }
    // A screen row as characters, trailing blanks dropped.
    static std::string screenRow(int r) {
        std::string out;
        for (int c = 0; c < host::SCREEN_COLUMNS; ++c) out.push_back(static_cast<char>(cell(r, c).character));
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
    // A text row: document columns 0..77.
    static std::string textRow(int r) {
        std::string out;
        for (int c = TEXT_LEFT_COLUMN; c <= TEXT_RIGHT_COLUMN; ++c) out.push_back(static_cast<char>(cell(r, c).character));
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
};

}  // namespace testsupport
