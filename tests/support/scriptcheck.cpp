/*
 * Runs each script of a table over video memory filled with one marker character, then reads the
 * memory back to find cells that were touched. Screen, attribute and output position are shared
 * state, so each pass sets them afresh before decoding.
 */
#include "support/scriptcheck.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host.h"
#include "screen/output.h"
#include "screen/script.h"

namespace testsupport {

namespace {

constexpr uint8_t SENTINEL = 0xB0;

std::string rowText(int r) {
    std::string s;
    for (int c = 0; c < host::SCREEN_COLUMNS; ++c)
        s.push_back(static_cast<char>(host::videoMemory()[r * host::SCREEN_COLUMNS + c].character));
    return s;
}

}  // namespace

void expectScriptTableKeepsItsRules(const MessageTableView& table) {
    // An empty table fails here instead of passing with nothing checked.
    ASSERT_GT(table.count, 0u);
    for (size_t i = 0; i < table.count; ++i) {
        const MessageTableEntry& e = table.entries[i];
        SCOPED_TRACE(e.name);
        for (int c = 0; c < host::SCREEN_CELLS; ++c) host::videoMemory()[c] = host::Cell{SENTINEL, 0x07};
        setAttributeState(ATTR_UNDERLINE);
        screenState.windowLeft = 1;
        gotoRowCol(e.row, e.column);
        ScreenScriptSink sink;
        const ScriptRun run = decodeScript(sink, e.script);
        EXPECT_TRUE(run.ended);
        EXPECT_FALSE(run.faulty);
        for (int r = 0; r < host::SCREEN_ROWS; ++r) {
            if (r >= e.row && r <= e.lastRow) continue;
            EXPECT_EQ(rowText(r), std::string(80, static_cast<char>(SENTINEL))) << "row " << r;
        }
        // A script starting at column 10 must leave the ten markers before it.
        EXPECT_EQ(rowText(e.row).substr(0, e.column), std::string(e.column, static_cast<char>(SENTINEL)));
        // Row 25 is accepted only at column 0, the position just after the last cell.
        EXPECT_TRUE(screenState.outputRow < 25 || (screenState.outputRow == 25 && screenState.outputColumn == 0));
        if (!(e.roles & ROLE_CHANGES_ATTRIBUTE)) {
            EXPECT_EQ(screenState.attributeState, ATTR_UNDERLINE);
        }
    }
}

}  // namespace testsupport
