// The program's texts are one message table kept in several folders: every
// list of display scripts, wherever it lives, keeps the table's rules where
// the program shows its scripts.
#include <gtest/gtest.h>

#include "calculator/calc_scripts.h"
#include "document/writemode_scripts.h"
#include "editing/editing_scripts.h"
#include "editing/wordfunctions.h"
#include "dosexit/dosexit.h"
#include "files/catalog.h"
#include "files/documentfiles.h"
#include "files/filemanagement.h"
#include "menu/status_scripts.h"
#include "platform/headless.h"
#include "print/print_scripts.h"
#include "screen/output.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "settings/settings_scripts.h"
#include "speller/speller_scripts.h"
#include "startup/startup.h"
#include "support/scriptcheck.h"

namespace {

struct NamedTable {
    const char* folder;
    MessageTableView (*table)();
};

// The tables are held as functions and not as views, so none is fetched before the loop in the
// test calls it, after the program is reset and the screen set up. A further list of scripts is
// checked only once it has a row here; the folder text is just the label of a failure.
const NamedTable TABLES[] = {
    {"screen", messageTable},
    {"document", writeModeScriptTable},
    {"editing", editingScriptTable},
    {"editing/word functions", wordFunctionScriptTable},
    {"files", documentFileScriptTable},
    {"menu/status", statusScriptTable},
    {"calculator", calculatorScriptTable},
    {"speller", spellerScriptTable},
    {"files/catalog", catalogScriptTable},
    {"files/file management", fileManagementScriptTable},
    {"dosexit", dosExitScriptTable},
    {"settings", settingsScriptTable},
    {"print", printScriptTable},
};

TEST(MessageTables, EveryFoldersScriptsKeepTheTablesRules) {
    host::HeadlessBackend backend;
    host::useBackend(&backend);
    resetProgram();
    settings.monitorType = Choice::MONITOR_MONOCHROME;
    setVideoMode();
    initScreen();
    for (const NamedTable& t : TABLES) {
        // The trace lasts for one pass of the loop, so a failure inside the shared check names the
        // folder it came from.
        SCOPED_TRACE(t.folder);
        testsupport::expectScriptTableKeepsItsRules(t.table());
    }
    // The backend is a local of this test, so the host must let go of its address before the test
    // returns.
    host::useBackend(nullptr);
}

}  // namespace
