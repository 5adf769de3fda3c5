// The whole program back to a fresh start: every folder's reset routine, so
// that one test process can run scenario after scenario without one leaving
// state for the next.
#include "calculator/calculator.h"
#include "document/reset.h"
#include "dosexit/dosexit.h"
#include "editing/reset.h"
#include "editing/wordfunctions.h"
#include "files/catalog.h"
#include "files/documentfiles.h"
#include "files/fileservices.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "menu/status.h"
#include "platform/dosfiles.h"
#include "platform/process.h"
#include "print/printjob.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "speller/check.h"
#include "speller/dialog.h"
#include "speller/dictionary.h"
#include "speller/speller_screen.h"
#include "speller/wordsearch.h"
#include "startup/startup.h"
#include "thesaurus/thesaurus.h"

void resetProgram() {
    resetStartup();
    host::resetDosFiles();
    resetFiles();
    resetSettings();
    resetScreen();
    resetScriptState();
    resetMessageTable();
    resetKeyboard();
    resetMenu();
    resetPrompts();
    resetStatusLine();
    resetDocumentFolder();
    resetEditingFolder();
    resetWordFunctions();
    resetDocumentFiles();
    resetCatalog();
    resetDictionary();
    resetSpellerScreen();
    resetSpellerCheck();
    resetSpellerDialog();
    resetWordSearch();
    resetCalculator();
    resetPrint();
    resetDosExit();
    host::resetProcess();
    resetThesaurus();
}
