// The word functions' common entry (the spelling check of the word at the
// cursor or of the document, the thesaurus, the word search), the two
// document-check items of the Spell group and the word count.
#pragma once
#include <cstdint>

// Set for the two document-check items while they run, clear for the
// Write-mode keys: the cursor then stays where the check left it, and the
// word under examination is brought into view.
extern bool wholeDocumentRun;

// Mode: CHECK_WORD (0), CHECK_DOCUMENT (1), THESAURUS_WORD (2) or
// WORD_SEARCH (4) of the speller. Drops the keys typed ahead, makes the
// dictionary ready (the cannot-find-dictionary error when it is not), runs
// the speller from the cursor and puts the view back. True when the function
// was cancelled; lastKey is then Esc. The gap must be closed.
bool runWordFunction(uint8_t mode);

// The menu items of the Spell group (declared with the other handlers).
void checkFromStartCommand();
void checkFromCursorCommand();
void wordCountCommand();

// A fresh program's records of this file.
void resetWordFunctions();

// The word count's and the check items' scripts, for the checks of the message table.
struct MessageTableView;
MessageTableView wordFunctionScriptTable();
