// ADD TO DICTIONARY: the word goes into the user's additions, UPDATE.QLN,
// which stays sorted and free of duplicates because it is written anew each
// time, through UPDATE.$$$. DICT.QLN is never changed.
#pragma once
#include <cstdint>
#include <string_view>

constexpr const char* ADDITIONS_FILE_NAME = "UPDATE.QLN";
constexpr const char* NEW_ADDITIONS_FILE_NAME = "UPDATE.$$$";
constexpr uint16_t ADDITIONS_OUTPUT_SIZE = 256;

enum class AdditionResult : uint8_t {
    ADDED,         // the word is in UPDATE.QLN and lookups find it
    DISK_MISSING,  // DICT.QLN is not in the current directory: told, nothing written
};
struct AdditionOutcome {
    AdditionResult result = AdditionResult::ADDED;
    bool escPressed = false;  // DISK_MISSING: the user answered the message with Esc
};

// Adds the document word (upper case, without its possessive ending) to
// UPDATE.QLN in the current directory. A failure to write ends the whole
// speller run: the message, a wait for Enter or Esc, then SpellerAbandoned
// is thrown; UPDATE.QLN is then as it was.
AdditionOutcome addToDictionary(std::string_view documentWord);
