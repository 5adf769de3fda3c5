// Rescue files: where text that could not be saved the ordinary way is kept.
// Their names are NAME.SAV after the document (RESCUE.SAV without one),
// numbered NAME1.SAV ... when taken, and they never replace a file.
//
// A save that was cut short (the program killed while writing) leaves its
// hidden temporary beside the file, maybe holding the only copy of the
// newest text. The next save in that folder, or the next start, makes each
// such temporary whose writer is gone a rescue file named after the file it
// was for, and tells the user; nothing is deleted.
#pragma once
#include <cstddef>

#include "files/fileservices.h"

// Writes text to a new rescue file named after stem, readable by the owner
// alone: in the documents directory, else the home (the start directory),
// else the temporary folder ($TMPDIR, or /tmp). Leaves the line that says
// where it went, or that it could not be written anywhere, for standard
// error (host::setRescueReport).
void writeRescueText(const char* stem, const uint8_t* text, uint16_t length);

constexpr int RESCUE_NAME_COUNT = 100;
constexpr size_t RESCUE_NAME_SIZE = FILE_NAME_SIZE + 4;
// The number-th rescue name of stem (0: STEM.SAV; then STEM1.SAV ...,
// the stem cut so that eight characters stand before the dot).
void rescueFileName(const char* stem, int number, char (&name)[RESCUE_NAME_SIZE]);

// The left temporaries of the current directory become rescue files; their
// names are kept for tellKeptSaves.
void keepLeftSaves();
// The same for the documents directory, then back to the start directory
// (at start-up), and the user told.
void keepLeftSavesAtStart();
// One message for each rescue file keepLeftSaves made since the last call,
// each answered with Enter or Esc. Nothing when there are none.
void tellKeptSaves();

// A fresh program's records.
void resetRescueFiles();
