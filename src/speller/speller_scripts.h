// The speller's texts: its display scripts (in the format of the program's
// message table) and its BoxText messages.
#pragma once
#include <cstdint>

#include "screen/script.h"

// Shown on the prompt row while DICT.QLN is read into memory.
extern const DisplayScript LOADING_DICTIONARY_SCRIPT;
// The display scripts above, for the checks of the message table.
struct MessageTableView;
MessageTableView spellerScriptTable();

// BoxText, shown from row 1: it begins with a line break, so it stands on row 2.
extern const uint8_t CANNOT_FIND_DICTIONARY_TEXT[50];
