// How the synonyms of a word fill the synonym box: after the word and ": "
// on the first line, then on whole lines, each synonym with its part-of-
// speech label (on a group's first) and its separator, never split. Shared
// by the box and by the builder of THES.QLN, which keeps every list to what
// the box can show for its word.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "thesaurus/thesaurus_format.h"

constexpr uint8_t SYNONYM_LINE_WIDTH = 72;
constexpr uint8_t SYNONYM_MAX_BODY_ROWS = 14;
constexpr uint8_t KEY_SEPARATOR_WIDTH = 2;   // ": "
constexpr uint8_t WORD_SEPARATOR_WIDTH = 2;  // ", " or "; "
constexpr std::string_view PART_LABELS[] = {"", "(n.) ", "(v.) ", "(adj.) "};
static_assert(std::size(PART_LABELS) == PART_ADJECTIVE + 1u);

// The place of the next synonym: its line (from 0) and the room left there.
class SynonymPlacer {
public:
    explicit SynonymPlacer(size_t keyLength)
        : remaining_(SYNONYM_LINE_WIDTH - KEY_SEPARATOR_WIDTH - static_cast<int>(keyLength)) {}
    // Takes a synonym of `width` characters, label and separator included:
    // false when it does not fit the box (nothing changes then).
    bool place(size_t width) {
        const int needed = static_cast<int>(width);
        if (needed > remaining_) {
            if (line_ + 1 >= SYNONYM_MAX_BODY_ROWS) return false;
            ++line_;
            remaining_ = SYNONYM_LINE_WIDTH;
        }
        remaining_ -= needed;
        return true;
    }
    int line() const { return line_; }

private:
    int line_ = 0;
    int remaining_;
};

// The width a synonym takes: its label when it begins a group, its letters
// and the separator after it.
constexpr size_t synonymWidth(size_t letters, bool groupFirst, uint8_t partOfSpeech) {
    return letters + WORD_SEPARATOR_WIDTH + (groupFirst ? PART_LABELS[partOfSpeech & 3u].size() : 0);
}
