#include "commandline/spellpipe.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <vector>

#include "files/fileservices.h"
#include "interchange/textfile.h"
#include "platform/cp437.h"
#include "platform/dosfiles.h"
#include "platform/headless.h"
#include "speller/additions.h"
#include "speller/check.h"
#include "speller/checkscripts.h"
#include "speller/dictionary.h"
#include "speller/ignorelist.h"
#include "speller/suggest.h"
#include "startup/startup.h"

#ifndef QLN_VERSION
#define QLN_VERSION "0"
#endif

namespace {

// A message the program left on its screen, as one line of text: a start-up
// refusal stands at the top, the speller's messages on the prompt rows.
// What the message asks a user to press means nothing here and is left off.
std::string screenMessage(const host::HeadlessBackend& backend, int firstRow) {
    const host::ScreenSnapshot shot = backend.snapshot();
    std::string message;
    for (int row = firstRow; row < 3; ++row) {
        std::string text = host::cp437ToUtf8(shot.rowText(row));
        const size_t press = text.find("PRESS ");
        if (press != std::string::npos) text.erase(press);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        const size_t first = text.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (!message.empty()) message += ' ';
        message += text.substr(first);
    }
    return message;
}
constexpr int TOP_ROW = 0, PROMPT_ROWS = 1;

// A line of input as the document check sees the same line in a retrieved
// text file: UTF-8 composed and turned into the code page by the one
// transliteration table (a curly apostrophe is the apostrophe of a word),
// with the way back
// to the line's own bytes. A line that is not UTF-8 is taken as code-page
// bytes, as a Quillon document is.
struct InputLine {
    std::string line;
    std::string text;
    std::vector<interchange::SourceUnit> units;  // empty: text is line

    // Where a position of the text comes from in the line: a word's first
    // position from its character, its end from the character after it.
    size_t lineOffset(size_t textPos, bool wordEnd) const {
        if (units.empty()) return std::min(textPos, line.size());
        auto before = [](size_t pos, const interchange::SourceUnit& u) { return pos < u.textAt; };
        auto it = std::upper_bound(units.begin(), units.end(), textPos, before);
        if (wordEnd) {
            it = std::lower_bound(units.begin(), units.end(), textPos,
                                  [](const interchange::SourceUnit& u, size_t pos) { return u.textAt < pos; });
            return it == units.end() ? line.size() : std::min<size_t>(it->fileAt, line.size());
        }
        return it == units.begin() ? 0 : std::min<size_t>((it - 1)->fileAt, line.size());
    }
    std::string original(size_t textStart, size_t textEnd) const {
        const size_t from = lineOffset(textStart, false);
        return line.substr(from, lineOffset(textEnd, true) - from);
    }
};

InputLine readInputLine(std::string line) {
    InputLine in;
    in.line = std::move(line);
    const interchange::TextFileForm form = interchange::detectFileForm(in.line);
    if (form.form == interchange::FileForm::TEXT) {
        interchange::TextReading reading = interchange::readTextFile(in.line, form);
        in.units = interchange::characterUnits(reading);
        in.text = std::move(reading.text);
    } else {
        in.text = in.line;
    }
    return in;
}

// One word of a line as the document check takes it, where it starts in the
// line (in bytes) and what the speller says of it.
struct CheckedWord {
    std::string text;  // as the line has it
    size_t offset = 0;
    bool correct = false;
    std::vector<std::string> suggestions;  // in the dialog's order and case
};

// The words of a text by the document check's rules, with where each starts
// and ends in it: a text longer than the word reader takes is read in pieces
// cut where no word runs.
template <class Visit>
void forEachWord(const std::string& text, Visit visit) {
    size_t base = 0;
    while (base < text.size()) {
        size_t length = std::min<size_t>(text.size() - base, TEXT_WORDS_MAX);
        if (base + length < text.size()) {
            size_t cut = length;
            while (cut > 0 && (isAsciiLetter(static_cast<uint8_t>(text[base + cut])) || text[base + cut] == '\''))
                --cut;
            if (cut > 0) length = cut;
        }
        const std::string_view piece(text.data() + base, length);
        uint16_t pos = 0;
        for (;;) {
            while (pos < piece.size() && !isAsciiLetter(static_cast<uint8_t>(piece[pos]))) ++pos;
            if (pos >= piece.size()) break;
            const ExtractedWord found = extractWordInText(piece, pos);
            if (found.found == WordFound::NONE) break;
            visit(found, base + found.word.start, base + found.word.end);
            pos = std::max<uint16_t>(found.word.end, static_cast<uint16_t>(pos + 1));
        }
        base += length;
    }
}

// The speller's verdict on one word: the dictionary and the additions, then
// the words accepted for this run; for a misspelled word the suggestions
// the spelling dialog would list, in the word's own case. A word too long
// to check is misspelled without suggestions.
CheckedWord checkWord(const ExtractedWord& found, const InputLine& in, size_t start, size_t end, bool withSuggestions) {
    CheckedWord checked;
    checked.text = in.original(start, end);
    checked.offset = in.lineOffset(start, false);
    if (found.found == WordFound::TOO_LONG) return checked;
    const LookupKey key = makeLookupKey(found.word.text());
    reopenDictionaryIfNeeded();
    checked.correct = lookupWord(key.key).found || ignoreListHas(key.key);
    if (checked.correct || !withSuggestions) return checked;
    if (generateSuggestions(key.key) == SuggestionsResult::DONE) {
        const uint8_t count = std::min<uint8_t>(suggestionList.count, DIALOG_LIST_ROWS);
        for (uint8_t i = 0; i < count; ++i)
            checked.suggestions.emplace_back(applyCasePattern(suggestionWord(i), found.word.caseClass, key.suffix).text());
    }
    return checked;
}

// Where a byte of the line stands in characters: clients count UTF-8
// characters, not bytes.
size_t characterOffset(const std::string& line, size_t byteOffset) {
    size_t characters = 0;
    for (size_t i = 0; i < byteOffset && i < line.size(); ++i) {
        if ((static_cast<uint8_t>(line[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

// The first word of a command line's rest (*word, @word) in the code page,
// or empty.
std::string firstWord(const std::string& rest) {
    std::string word;
    bool taken = false;
    forEachWord(readInputLine(rest).text, [&](const ExtractedWord& found, size_t, size_t) {
        if (taken) return;
        taken = true;
        if (found.found == WordFound::WORD) word = std::string(found.word.text());
    });
    return word;
}

}  // namespace

std::string ispellBanner() { return "International Ispell Version 3.2.06 (but really Quillon " QLN_VERSION ")"; }

bool startSpellerWithoutTerminal(host::HeadlessBackend& backend, std::string& error) {
    if (!prepareHost("", error)) return false;
    host::useBackend(&backend);
    host::readMachineFacts();
    try {
        startUp("");
        // As the word functions do before each use.
        (void)goToDictionaryDirectory();
        if (dictionaryState != 0) dictionaryState = initialiseSpeller();
    } catch (const host::ProgramEnded&) {
        error = "qln: " + screenMessage(backend, TOP_ROW);
        return false;
    } catch (const host::KeysExhausted&) {
        error = "qln: " + screenMessage(backend, TOP_ROW);
        return false;
    }
    if (dictionaryState != 0) {
        error = "qln: cannot read the dictionary DICT.QLN in " + host::currentHostDirectory() +
                " (the dictionary directory of the settings)";
        return false;
    }
    clearIgnoreList();
    return true;
}

bool listMisspelled(std::istream& in, std::ostream& out, std::string& error) {
    std::set<std::string> told;
    std::string line;
    try {
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const InputLine input = readInputLine(line);
            forEachWord(input.text, [&](const ExtractedWord& found, size_t start, size_t end) {
                const CheckedWord checked = checkWord(found, input, start, end, false);
                if (!checked.correct && told.insert(checked.text).second) out << checked.text << '\n';
            });
        }
    } catch (const host::KeysExhausted&) {
        error = "qln: the dictionary could not be read";
        return false;
    } catch (const SpellerAbandoned&) {
        error = "qln: the dictionary could not be read";
        return false;
    }
    out.flush();
    return true;
}

bool runIspellPipe(host::HeadlessBackend& backend, std::istream& in, std::ostream& out, std::string& error) {
    out << "@(#) " << ispellBanner() << '\n' << std::flush;
    bool terse = false;
    std::vector<std::string> toAdd;  // *word: written to UPDATE.QLN by #
    std::string line;
    try {
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const char command = line.empty() ? '\0' : line[0];
            switch (command) {
                case '*':
                case '&': {
                    // Our dictionary knows no case: both add the word as it is.
                    const std::string word = firstWord(line.substr(1));
                    if (word.empty()) break;
                    toAdd.push_back(word);
                    (void)rememberIgnoredWord(makeLookupKey(word).key);
                    break;
                }
                case '@': {
                    const std::string word = firstWord(line.substr(1));
                    if (!word.empty()) (void)rememberIgnoredWord(makeLookupKey(word).key);
                    break;
                }
                case '#':
                    for (const std::string& word : toAdd) {
                        // A failure shows its message and waits: Esc answers it.
                        backend.pushKey(host::KeyStroke{0x1B, 0x01});
                        bool added = false;
                        try {
                            added = addToDictionary(word).result == AdditionResult::ADDED;
                        } catch (const SpellerAbandoned&) {
                        }
                        while (backend.keysLeft() > 0) (void)backend.readKeyStroke();
                        if (!added) std::cerr << "qln: cannot add " << word << " to UPDATE.QLN: " << screenMessage(backend, PROMPT_ROWS) << '\n';
                    }
                    toAdd.clear();
                    break;
                case '!':
                    terse = true;
                    break;
                case '%':
                    terse = false;
                    break;
                case '+':
                case '-':
                case '~':
                    break;  // formatter and character-set modes: plain text only
                default: {
                    const size_t skip = command == '^' ? 1 : 0;
                    const InputLine input = readInputLine(line.substr(skip));
                    forEachWord(input.text, [&](const ExtractedWord& found, size_t start, size_t end) {
                        const CheckedWord checked = checkWord(found, input, start, end, true);
                        // The offset counts the line as it came, "^" included.
                        const size_t at = skip + characterOffset(input.line, checked.offset);
                        if (checked.correct) {
                            if (!terse) out << "*\n";
                        } else if (checked.suggestions.empty()) {
                            out << "# " << checked.text << ' ' << at << '\n';
                        } else {
                            out << "& " << checked.text << ' ' << checked.suggestions.size() << ' ' << at << ':';
                            for (size_t i = 0; i < checked.suggestions.size(); ++i)
                                out << (i == 0 ? " " : ", ") << checked.suggestions[i];
                            out << '\n';
                        }
                    });
                    out << '\n' << std::flush;
                }
            }
        }
    } catch (const host::KeysExhausted&) {
        error = "qln: " + screenMessage(backend, PROMPT_ROWS);
        return false;
    } catch (const SpellerAbandoned&) {
        error = "qln: " + screenMessage(backend, PROMPT_ROWS);
        return false;
    }
    return true;
}

int runSpellerCommand(SpellerCommand command) {
    host::HeadlessBackend backend;
    std::string error;
    bool ok = startSpellerWithoutTerminal(backend, error);
    if (ok) {
        std::ios::sync_with_stdio(false);
        ok = command == SpellerCommand::LIST ? listMisspelled(std::cin, std::cout, error)
                                              : runIspellPipe(backend, std::cin, std::cout, error);
    }
    std::cout.flush();
    host::useBackend(nullptr);
    if (!ok) {
        std::cerr << error << '\n';
        return REFUSED_STATUS;
    }
    return std::cout.good() ? 0 : 1;
}
