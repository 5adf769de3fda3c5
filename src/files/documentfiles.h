// Document files: Save (the whole document or a marked part) and Retrieve
// (replacing the text or inserted at the cursor), the choice of a file name,
// whether the text in memory is saved, and the rescue file written when the
// program is ended with unsaved text.
//
// A document file is the text byte for byte with every soft break written as
// a space; there is no header. Plain text files are cleaned up on the way in.
#pragma once
#include <cstdint>

#include "interchange/textfile.h"
#include "menu/prompts.h"

// True when the text in memory is what was last saved or retrieved whole.
// Edits clear it; what asks whether the text is saved calls documentIsSaved.
extern bool textSaved;
// Retrieve: insert the file at the cursor (true) or replace the text.
extern bool insertMode;
// The size found on disk, and what remained after the clean-up.
extern uint16_t fileSize;
extern uint16_t bytesKept;

// Whether the text is on disk: textSaved, or else the bytes Save would write
// now (soft breaks as spaces) are the very bytes last saved or retrieved
// whole. So a print layout that only moved soft breaks, or an edit taken back,
// leaves the text saved. While the gap is open only textSaved counts.
bool documentIsSaved();
// The whole text as it stands is now what the document's file holds.
void noteTextSaved();
// The document's file no longer holds the text (a part was saved over it, it
// was erased, the document became a new one).
void forgetSavedText();

// The menu functions (items 6 and 7).
void saveDocument();
void retrieveDocument();

// Asks whether to look at the catalog first; Yes is to show it (for picking,
// or for viewing only when saving, after which the name is typed all the
// same), No asks for the name. The name ends up in enteredName. CANCEL on
// Esc.
YesNoAnswer chooseFileName(bool forSave);

// Cleans loaded bytes in place, as Retrieve does with a file: foreign bytes
// become spaces; control characters become spaces too, except between the
// printer-code marks, where they stay; a line feed after a carriage return
// is dropped (a DOS line end) and a lone one ends a paragraph; trailing
// spaces are cut. Gives the number of bytes kept.
uint16_t cleanLoadedText(uint8_t* bytes, uint16_t count);

// The in-memory half of Retrieve: count bytes read into room opened at `at`
// (textEnd already counts them) are cleaned (a document's bytes; a text
// file's converted text is clean already), the room closes over what was
// dropped, the marks are repaired and the whole text is re-broken. Gives the
// number of bytes kept. The screen is not touched.
uint16_t takeInLoadedText(uint16_t at, uint16_t count, bool clean = true);

// The form of the document's file (a Quillon document or a text file, with
// its line ends and byte-order mark), and for a text file the file as it was
// read or last saved, so Save writes its own bytes back where the text was
// not edited. A new or cleared document has the Quillon form.
extern interchange::TextFileForm documentForm;
extern interchange::TextOrigin textOrigin;
// The document becomes a new one in the Quillon form.
void forgetTextForm();

// Writes the document in the document file format to a new rescue file
// (NAME.SAV, or RESCUE.SAV; numbered when taken; in the documents directory,
// else the program's home). Nothing when the text is saved or empty. Safe to
// call once while the program is being ended.
void writeRescueFile();

// A fresh program's records of this file.
void resetDocumentFiles();

// The scripts of Save and Retrieve, for the checks of the message table.
struct MessageTableView;
MessageTableView documentFileScriptTable();
