// The two forms of a file: a Quillon document (code-page bytes, CR paragraph
// ends, the text codes) and a text file of today's systems (UTF-8, LF or
// CR LF line ends, perhaps a byte-order mark). Reading a text file gives the
// code-page text Write mode works on, with a map back to the file's own
// bytes; writing one puts the file's own bytes back wherever the text was
// not edited, so a text read and saved unchanged is the same file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace interchange {

enum class FileForm : uint8_t { QUILLON, TEXT };
enum class LineEnd : uint8_t { LF, CRLF };

struct TextFileForm {
    FileForm form = FileForm::QUILLON;
    LineEnd lineEnd = LineEnd::LF;  // a text file's style, from its first line end
    bool byteOrderMark = false;
};

// A text file: valid UTF-8 holding a multi-byte character, or plain ASCII in
// which every CR is followed by LF. Anything else is a Quillon document.
TextFileForm detectFileForm(std::string_view bytes);

// How a character of the file stands in the text: as itself (its text
// written back gives its own bytes); kept (a tab, a line end of the other
// style, a DOS end-of-file mark: the file's own bytes are written back where
// the text around them was not edited); or replaced (transliterated, or
// composed: written back as the text it became).
enum class UnitKind : uint8_t { EXACT, KEPT, REPLACED };

// One character of the file (a CR LF pair counts as one), or a run of
// characters that are each one byte in the text and one in the file (the
// same byte, but for a line feed): where its code-page bytes start in the
// text and where its own bytes start in the file.
struct SourceUnit {
    uint32_t textAt;
    uint32_t fileAt;
    UnitKind kind;
};

struct TextReading {
    std::string text;               // code-page bytes, PARA_END line ends
    std::vector<SourceUnit> units;  // in order, runs joined; one more at the end for the ends
    uint32_t replaced = 0;          // characters that did not come through as themselves
};

// Composes (NFC) and converts a text file's bytes (the form detectFileForm
// found) to the code page. Line ends become PARA_END, tabs and other control
// characters spaces; every other character is its own byte or its
// transliteration.
// Plain ASCII is copied as a block, and makes one unit.
TextReading readTextFile(std::string_view file, const TextFileForm& form);
// The same reading a character at a time, every character a unit of its own:
// what readTextFile's blocks and runs must come to.
TextReading readTextFileByCharacter(std::string_view file, const TextFileForm& form);
// A reading's units with its runs taken apart: one for every character.
std::vector<SourceUnit> characterUnits(const TextReading& reading);

// A text file as it was read (or last written), to write an edited text
// against.
struct TextOrigin {
    std::string file;
    TextReading reading;
};

struct TextWriting {
    std::string file;
    uint32_t replacements = 0;  // characters of the file written otherwise than they were read
    bool codesDropped = false;  // the text held text codes, which a text file cannot hold
};

// Writes document text (code-page bytes with text codes; soft breaks count as
// spaces) as a text file of the form. Where the text is what the origin read
// (its unchanged start and end, every line still in it, the unchanged start
// and end of a changed line) the characters kept keep the origin's own
// bytes; the rest is converted: UTF-8, the form's line ends, marks and
// paragraph codes left out, printer-code stretches left out with their
// contents. replacements counts the characters of the origin that the file
// gets otherwise than they were read: those replaced on reading, and those
// kept that stood where the text was edited.
TextWriting writeTextFile(std::string_view text, const TextFileForm& form, const TextOrigin* origin);

// True when text holds a text code a text file cannot hold.
bool holdsTextCodes(std::string_view text);

}  // namespace interchange
