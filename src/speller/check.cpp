/*
 * Walks text from a start position and, by mode, counts the words, checks their spelling, or hands
 * the one at the cursor to the thesaurus or the word search. runSpeller sets up the shared record
 * spellerRun and calls scanWords, whose loop extracts a word, has it handled, puts in a
 * replacement with replaceWord and moves on to the next letter. The handlers leave their new text
 * in spellerRun.replacement and return a WordOutcome, which scanWords alone turns into a change of
 * the document or the end of the run. A dictionary failure leaves this loop as a SpellerAbandoned
 * exception, caught in runSpeller.
 */
#include "speller/check.h"

#include <algorithm>
#include <array>

#include "document/buffer.h"
#include "document/layout.h"
#include "history/history.h"
#include "menu/prompts.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "speller/additions.h"
#include "speller/checkscripts.h"
#include "speller/dialog.h"
#include "speller/ignorelist.h"
#include "speller/speller_screen.h"
#include "speller/suggest.h"
#include "speller/wordsearch.h"
#include "thesaurus/thesaurus.h"

SuggestionList suggestionList;
SpellerRun spellerRun;

namespace {

DocumentBuffer& doc = documentBuffer;

// The bytes of a word run, by table: the test is one load in the loops
// that read a document's words.
constexpr std::array<bool, 256> RUN_BYTES = [] {
    std::array<bool, 256> t{};
    for (unsigned b = 0; b < 256; ++b) t[b] = isAsciiLetter(static_cast<uint8_t>(b)) || b == APOSTROPHE;
    return t;
}();
constexpr bool isRunByte(uint8_t b) { return RUN_BYTES[b]; }
constexpr bool isUpperLetter(uint8_t b) { return b >= 'A' && b <= 'Z'; }
constexpr bool isLowerLetter(uint8_t b) { return b >= 'a' && b <= 'z'; }
constexpr bool isLetterS(uint8_t b) { return b == 'S' || b == 's'; }
// Bytes outside a to z come back unchanged, so an apostrophe passes through a lookup key
// untouched.
constexpr uint8_t upperOf(uint8_t b) { return isLowerLetter(b) ? static_cast<uint8_t>(b - 0x20) : b; }
constexpr uint8_t lowerOf(uint8_t b) { return isUpperLetter(b) ? static_cast<uint8_t>(b + 0x20) : b; }

// What one word's step of the run ends with.
enum class WordOutcome : uint8_t { OK, REPLACE, CANCELLED };

bool documentCheck() { return spellerRun.mode == CHECK_DOCUMENT; }

// The speller's messages are answered with the cursor hidden, as all of its
// run but the word editor is.
KeyCode answerEnterOrEsc() {
    // The earlier setting is put back rather than cleared, so a call made while the cursor is
    // already hidden leaves it hidden.
    const bool suppressed = suppressCursor;
    suppressCursor = true;
    const KeyCode answer = waitEnterOrEsc();
    suppressCursor = suppressed;
    return answer;
}

uint8_t runHint() { return documentCheck() ? HINT_FOR_MENU : HINT_TO_WRITE; }

// ---- the speller's other parts ----
// The suggestion search, the thesaurus, the word search and adding a word
// to UPDATE.QLN have their own files; these put their answers in the
// run's terms.

struct SuggestionSearch {
    bool interrupted;  // the user pressed I, i or Esc (pushed back for the dialog)
};
SuggestionSearch searchSuggestions(const SpellerWord& key) {
    return SuggestionSearch{generateSuggestions(key) == SuggestionsResult::INTERRUPTED};
}
// The thesaurus gets the key without its possessive ending and the ending separately. The
// replacement is copied whatever the outcome, but scanWords reads it only on REPLACE.
WordOutcome runThesaurusOn(const ExtractedWord& found) {
    const LookupKey key = makeLookupKey(found.word.text());
    const ThesaurusOutcome outcome = runThesaurus(key.key, found.word, found.word.caseClass, key.suffix);
    spellerRun.replacement = outcome.replacement;
    if (outcome.result == ThesaurusResult::REPLACE) return WordOutcome::REPLACE;
    return outcome.result == ThesaurusResult::CANCELLED ? WordOutcome::CANCELLED : WordOutcome::OK;
}
// There is no OK here: a search that ends without a replacement counts as cancelled, so the run
// then returns CANCELLED.
WordOutcome runWordSearchOn(const ExtractedWord& found) {
    const WordSearchOutcome outcome = runWordSearch(found.word);
    spellerRun.replacement = outcome.replacement;
    return outcome.replace ? WordOutcome::REPLACE : WordOutcome::CANCELLED;
}

// ---- the run ----

void showProgress(uint16_t wordEnd) {
    // At least 1, so an empty text does not divide by zero.
    const uint16_t textEnd = std::max<uint16_t>(doc.textEnd, 1);
    // The product is formed in 32 bits, as 60000 * 100 would not fit in 16. A word ending at 700
    // in a text of 9000 gives 70000 / 9000 = 7.
    const auto percent = static_cast<uint8_t>(std::min<uint32_t>(uint32_t{wordEnd} * 100u / textEnd, 100u));
    // The prompt is drawn again only when the whole percentage changes, not for every word.
    if (percent == spellerRun.lastPercent) return;
    spellerRun.lastPercent = percent;
    // Only two digits are drawn, so 100 is shown as 99; 0 is shown as 1. lastPercent keeps the
    // real value, which the comparison above needs.
    const uint8_t shown = percent > 99 ? 99 : (percent == 0 ? 1 : percent);
    showPrompt(PROGRESS_TEXT, HINT_FOR_MENU);
    const uint8_t tens = shown / 10;
    const std::array<uint8_t, 3> digits{static_cast<uint8_t>(tens == 0 ? ' ' : '0' + tens),
                                        static_cast<uint8_t>('0' + shown % 10), BOX_END};
    showBoxText(digits.data(), digits.size(), MESSAGE_ROW_OF_PROMPTS, PROGRESS_TENS_COLUMN, spellerColours.normal);
}

// Longer text is cut at REPLACEMENT_MAX, the same limit above which replaceWord refuses a text.
void setReplacement(std::string_view text) {
    ReplacementText& r = spellerRun.replacement;
    r.length = static_cast<uint8_t>(std::min<size_t>(text.size(), REPLACEMENT_MAX));
    std::copy_n(text.begin(), r.length, r.letters);
}

// The spelling dialog for a word that is not in the dictionary.
WordOutcome spellingDialog(const DocumentWord& word, const LookupKey& key) {
    markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
    // The answer picks the side for the box: true puts it in the right-side column, so that it
    // stays clear of the word being asked about.
    const bool leftHalf = showWordBright(word.start, word.end, documentCheck());
    const DialogOrigin origin{DIALOG_TOP_ROW, leftHalf ? DIALOG_RIGHT_SIDE_COLUMN : DIALOG_LEFT_SIDE_COLUMN};
    (void)pushScreenRect(origin.row, origin.column, 0, 0);

    showPrompt(CHOOSE_TEXT, runHint());
    showBoxText(SPELLING_DIALOG_TEXT.data(), SPELLING_DIALOG_TEXT.size(), origin.row, origin.column,
                spellerColours.normal);
    showBoxWord(origin, DIALOG_WORD_ROW, DIALOG_TEXT_COLUMN, word.text(), true);
    showBoxText(SEARCHING_TEXT.data(), SEARCHING_TEXT.size(), origin.row + DIALOG_FIRST_LIST_ROW,
                origin.column + DIALOG_TEXT_COLUMN, spellerColours.normal);

    // The search works on the bare key; the word's case and possessive ending are put back only
    // when a suggestion is shown or chosen.
    const SuggestionSearch search = searchSuggestions(key.key);
    // An interrupted search offers nothing, even if the list already holds some entries.
    const uint8_t count = search.interrupted ? 0 : std::min<uint8_t>(suggestionList.count, DIALOG_LIST_ROWS);
    // Every list row is cleared, which also removes the searching message from the first one.
    for (uint8_t i = 0; i < DIALOG_LIST_ROWS; ++i) clearBoxLine(origin, static_cast<uint8_t>(DIALOG_FIRST_LIST_ROW + i));
    for (uint8_t i = 0; i < count; ++i) {
        // For Helo's the key is HELO, and a suggestion HELLO is shown as Hello's.
        const ReplacementText shown = applyCasePattern(suggestionWord(i), word.caseClass, key.suffix);
        showBoxWord(origin, static_cast<uint8_t>(DIALOG_FIRST_LIST_ROW + i), DIALOG_TEXT_COLUMN, shown.text(), false);
    }
    // An interrupted search has not shown that there are no suggestions, so the rows then stay
    // blank.
    if (count == 0 && !search.interrupted) {
        showBoxText(NO_SUGGESTIONS_TEXT.data(), NO_SUGGESTIONS_TEXT.size(), origin.row + DIALOG_FIRST_LIST_ROW,
                    origin.column + DIALOG_TEXT_COLUMN, spellerColours.normal);
    }

    // The options are numbered from the full number of list rows, not from count, so each keeps
    // its number however many suggestions there are. The numbers must stay above count, because
    // the loop tests for a suggestion first.
    constexpr uint8_t IGNORE_CHOICE = optionChoice(DIALOG_LIST_ROWS, 0);
    constexpr uint8_t ADD_CHOICE = optionChoice(DIALOG_LIST_ROWS, 1);
    constexpr uint8_t TYPE_IN_CHOICE = optionChoice(DIALOG_LIST_ROWS, 2);
    uint8_t initial = count > 0 ? 1 : IGNORE_CHOICE;
    WordOutcome outcome = WordOutcome::OK;
    for (bool choosing = true; choosing;) {
        const uint8_t choice = chooseInBox(SPELLING_HOT_LETTERS, DIALOG_LIST_ROWS, count, DIALOG_OPTION_COUNT, origin,
                                           initial);
        choosing = false;
        // Esc is tested before the range test, so that CHOICE_ESC can never be used as a
        // suggestion number in choice - 1.
        if (choice == CHOICE_ESC) {
            outcome = WordOutcome::CANCELLED;
        } else if (choice <= count) {
            // The pattern is applied with the same arguments as for the display, so the text put
            // in is the one the user saw.
            const ReplacementText chosen = applyCasePattern(suggestionWord(choice - 1), word.caseClass, key.suffix);
            setReplacement(chosen.text());
            outcome = WordOutcome::REPLACE;
        } else if (choice == IGNORE_CHOICE) {
            // The outcome stays OK and the text is untouched. The word is remembered by its key,
            // so ignoring JOHN'S also passes JOHN for the rest of the run; the other modes handle
            // a single word and have no use for the list.
            if (documentCheck()) (void)rememberIgnoredWord(key.key);
        } else if (choice == ADD_CHOICE) {
            // A failed rewrite throws from here past popScreenRect and clearWordHighlight below;
            // the catch in runSpeller does that clearing instead.
            const AdditionOutcome added = addToDictionary(word.text());
            if (added.result == AdditionResult::ADDED) {
                // With the key on the ignore list too, checkOneWord passes the word later in this
                // run even if a lookup should miss it.
                if (documentCheck()) (void)rememberIgnoredWord(key.key);
            } else if (added.escPressed) {
                outcome = WordOutcome::CANCELLED;
            } else {
                // The disk message has taken the place of the prompt. It is drawn again and the
                // choice repeated, starting on the same option.
                showPrompt(CHOOSE_TEXT, runHint());
                initial = choice;
                choosing = true;
            }
        } else if (choice == TYPE_IN_CHOICE) {
            const EditedWord typed = editWord(word.text(), " ", EDIT_WORD_TEXT, choice);
            if (typed.accepted) {
                // Typed text is taken as it stands, without the case pattern, and may hold several
                // words.
                setReplacement(typed.text());
                outcome = WordOutcome::REPLACE;
            } else {
                showPrompt(CHOOSE_TEXT, runHint());
                initial = choice;
                choosing = true;
            }
        }
    }
    popScreenRect();
    clearWordHighlight();
    return outcome;
}

// The dictionary is asked first and the ignore list only after a miss. The chime belongs to the
// single-word check; a document check passes correct words in silence.
WordOutcome checkOneWord(const DocumentWord& word) {
    const LookupKey key = makeLookupKey(word.text());
    if (lookupWord(key.key).found) {
        if (spellerRun.mode == CHECK_WORD) chimeCorrect();
        return WordOutcome::OK;
    }
    if (documentCheck() && ignoreListHas(key.key)) return WordOutcome::OK;
    return spellingDialog(word, key);
}

// Only a document check announces the cancellation; the other modes return at once.
SpellerResult cancelRun() {
    if (documentCheck()) {
        showPrompt(CHECK_CANCELLED_TEXT, HINT_NONE, true);
        delayTenths(10);
    }
    return SpellerResult::CANCELLED;
}

// The word too long to check: told, then Enter goes on (in a document
// check) and Esc stops.
bool tooLongGoesOn(const DocumentWord& word) {
    (void)showWordBright(word.start, word.end, documentCheck());
    beep();
    showPrompt(WORD_TOO_LONG_TEXT, runHint());
    const KeyCode answer = answerEnterOrEsc();
    clearPromptRows();
    clearWordHighlight();
    // Only the key is reported; scanWords decides what it means in the current mode.
    return answer != KEY_ESC;
}

// The first letter at or after pos, or the text end.
uint16_t nextLetterFrom(uint16_t pos) {
    const std::span<uint8_t> text = documentSpan(0, doc.textEnd);
    // Without a span over the text the bytes are read one at a time through docByte. An empty text
    // also comes this way, and the loop then ends at once.
    if (text.empty()) {
        while (pos < doc.textEnd && !isAsciiLetter(docByte(pos))) ++pos;
        return pos;
    }
    while (pos < doc.textEnd && !isAsciiLetter(text[pos])) ++pos;
    return pos;
}

// Each round handles the word at pos. It ends in a return, in a continue that takes up replaced
// text again, or in the step to the next letter at the bottom. The modes outside oneWord go round
// until the text ends or the user stops them.
SpellerResult scanWords(uint16_t pos, SpellerOutcome& out) {
    const SpellerMode mode = spellerRun.mode;
    const bool oneWord = mode == CHECK_WORD || mode == THESAURUS_WORD || mode == WORD_SEARCH;
    KeyLooksBetweenWords keyLooks;
    for (;;) {
        const ExtractedWord found = extractWord(pos);
        const DocumentWord& word = found.word;
        uint16_t scanFrom = word.end;
        WordOutcome outcome = WordOutcome::OK;
        bool handled = false;  // the word went through a check or a dialog

        // This test comes before the modes are told apart, because such a word has no copy of its
        // letters to work on. A count includes it and goes on; a document check goes on after
        // Enter; the single-word modes end here whichever key is pressed.
        if (found.found == WordFound::TOO_LONG) {
            out.lastWordEnd = word.end;
            if (mode == COUNT_WORDS) {
                ++spellerRun.wordCount;
            } else if (!tooLongGoesOn(word)) {
                return documentCheck() ? cancelRun() : SpellerResult::CANCELLED;
            } else if (!documentCheck()) {
                return SpellerResult::CANCELLED;
            }
        } else if (mode == WORD_SEARCH) {
            // The word search also runs where no word was found. Start and end are then equal, so
            // a replacement is inserted there without removing anything.
            outcome = runWordSearchOn(found);
            handled = true;
        } else if (found.found == WordFound::NONE) {
            // With no word at the position the single-word check and the thesaurus beep and end,
            // while a document check or a count goes on to the next letter.
            if (mode == CHECK_WORD || mode == THESAURUS_WORD) {
                beep();
                return SpellerResult::DONE;
            }
        } else if (mode == THESAURUS_WORD) {
            outcome = runThesaurusOn(found);
            handled = true;
        } else {
            ++spellerRun.wordCount;
            out.lastWordEnd = word.end;
            if (mode != COUNT_WORDS) {
                // The dialog marks the files for reopening before it waits for the user, so this
                // must come before the lookup in checkOneWord.
                reopenDictionaryIfNeeded();
                if (documentCheck()) showProgress(word.end);
                outcome = checkOneWord(word);
                handled = true;
            }
        }

        if (handled) {
            if (outcome == WordOutcome::CANCELLED) return cancelRun();
            if (outcome == WordOutcome::REPLACE) {
                const std::string_view text = spellerRun.replacement.text();
                if (!replaceWord(word.start, static_cast<uint16_t>(word.end - word.start), text)) {
                    // The text had no room and replaceWord has already waited for an answer.
                    // lastKey still holds that key, and the run ends either way.
                    return lastKey == KEY_ESC ? SpellerResult::CANCELLED : SpellerResult::DONE;
                }
                // The end moves with the new length, so the caller gets a position that fits the
                // changed text.
                out.lastWordEnd = static_cast<uint16_t>(word.start + text.size());
                if (!documentCheck()) return SpellerResult::DONE;
                // The new text is looked up again: a typed replacement of
                // two words is checked as two words.
                pos = word.start;
                continue;
            }
            if (oneWord) return SpellerResult::DONE;
        }

        // On to the next letter.
        scanFrom = nextLetterFrom(scanFrom);
        if (scanFrom >= doc.textEnd) {
            if (!documentCheck()) return SpellerResult::DONE;
            showPrompt(CHECK_FINISHED_TEXT, HINT_FOR_MENU);
            return answerEnterOrEsc() == KEY_ESC ? SpellerResult::CANCELLED : SpellerResult::DONE;
        }
        // One look at the keyboard between words lets Esc stop a long check or a count. The
        // continue after a replacement passes this by.
        host::KeyStroke waiting{};
        if (keyLooks.poll(waiting) && isEscStroke(waiting)) return cancelRun();
        // This cannot lead back to the same word: its run ended at a byte that is neither letter
        // nor apostrophe, and extractWord does not step back across such a byte.
        pos = scanFrom;
    }
}

}  // namespace

// ---- words ----

namespace {

// The word rules over any run of bytes: the document's (through docByte)
// or a line of text given on the command line.
template <class ByteAt>
ExtractedWord extractWordFrom(ByteAt byteAt, uint16_t first, uint16_t end, uint16_t pos) {
    ExtractedWord result;
    DocumentWord& word = result.word;
    // The start goes back to the beginning of the run, then forward over leading apostrophes. In
    // 'hello' with pos 4 it goes to 0 and then to 1; the run stops at 7, the closing quote is
    // dropped, and the word is 1 to 6 with length 5.
    uint16_t start = std::clamp(pos, first, end);
    while (start > first && isRunByte(byteAt(static_cast<uint16_t>(start - 1)))) --start;
    while (start < end && byteAt(start) == APOSTROPHE) ++start;
    word.start = word.end = start;
    if (start >= end || !isAsciiLetter(byteAt(start))) return result;

    // The run is copied as it is read (as far as a word can go).
    uint16_t stop = start;
    unsigned copied = 0;
    // The bound is tested before the byte is read. Copying stops at MAX_WORD_LETTERS but stop runs
    // on, so that the true end of an overlong word is known.
    for (uint8_t b; stop < end && isRunByte(b = byteAt(stop)); ++stop) {
        if (copied < MAX_WORD_LETTERS) word.letters[copied++] = b;
    }
    // A closing quote is not part of the word: an apostrophe stays only
    // after an S (the possessive BOYS').
    while (byteAt(static_cast<uint16_t>(stop - 1)) == APOSTROPHE &&
           !isLetterS(byteAt(static_cast<uint16_t>(stop - 2)))) {
        // The loop cannot pass the start, since the first byte is a letter. BOYS'' loses one
        // apostrophe and keeps the other, which follows the S.
        --stop;
    }
    word.end = stop;
    // Measured after the closing quotes are dropped, so a quoted word of exactly MAX_WORD_LETTERS
    // still fits.
    if (stop - start > MAX_WORD_LETTERS) {
        result.found = WordFound::TOO_LONG;
        std::fill_n(word.letters, copied, uint8_t{0});  // a word too long is not copied
        return result;
    }
    result.found = WordFound::WORD;
    word.length = static_cast<uint8_t>(stop - start);
    for (unsigned i = word.length; i < copied; ++i) word.letters[i] = 0;  // a closing quote left out
    // HELLO and a lone A are UPPER, Hello and HeLLO are CAPITALISED, and hELLO is LOWER, because a
    // lower-case first letter settles it.
    word.caseClass = isLowerLetter(word.letters[0]) ? CaseClass::LOWER : CaseClass::UPPER;
    if (word.caseClass == CaseClass::UPPER) {
        for (uint8_t i = 1; i < word.length; ++i) {
            if (isLowerLetter(word.letters[i])) {
                word.caseClass = CaseClass::CAPITALISED;
                break;
            }
        }
    }
    return result;
}

}  // namespace

ExtractedWord extractWord(uint16_t pos) {
    // The text is read in place: the run's bytes lie inside the block.
    const std::span<uint8_t> text = documentSpan(0, doc.textEnd);
    // An empty span means the text cannot be read as one block here, and docByte is used instead;
    // the word rules are the same both ways.
    if (text.empty()) return extractWordFrom(docByte, doc.textStart, doc.textEnd, pos);
    const uint8_t* bytes = text.data();
    return extractWordFrom([bytes](uint16_t p) { return bytes[p]; }, doc.textStart, doc.textEnd, pos);
}

ExtractedWord extractWordInText(std::string_view text, uint16_t pos) {
    // The limit keeps the length within 16 bits; without it the cast would wrap for a longer text.
    const auto end = static_cast<uint16_t>(std::min<size_t>(text.size(), TEXT_WORDS_MAX));
    return extractWordFrom([text](uint16_t p) { return static_cast<uint8_t>(text[p]); }, 0, end, pos);
}

LookupKey makeLookupKey(std::string_view word) {
    LookupKey result;
    SpellerWord& key = result.key;
    const auto n = static_cast<uint8_t>(std::min<size_t>(word.size(), MAX_WORD_LETTERS));
    for (uint8_t i = 0; i < n; ++i) key.letters[i] = upperOf(static_cast<uint8_t>(word[i]));
    key.length = n;
    // John's becomes JOHN'S with n = 6, and cutting two leaves JOHN. The test n > 2 makes sure
    // that at least one character remains. The bytes cut off stay in letters, so a key must be
    // read by its length.
    if (n > 2 && key.letters[n - 2] == APOSTROPHE && key.letters[n - 1] == 'S') {
        key.length = static_cast<uint8_t>(n - 2);
        result.suffix = PossessiveSuffix::SUFFIX_APOSTROPHE_S;
    } else if (n > 1 && key.letters[n - 2] == 'S' && key.letters[n - 1] == APOSTROPHE) {
        key.length = static_cast<uint8_t>(n - 1);
        result.suffix = PossessiveSuffix::SUFFIX_APOSTROPHE;
    }
    return result;
}

// HELLO for a CAPITALISED word with an apostrophe-S ending gives Hello's. Inner capitals are not
// kept: any word classed CAPITALISED gets one capital followed by lower case.
ReplacementText applyCasePattern(std::string_view dictionaryWord, CaseClass caseClass, PossessiveSuffix suffix) {
    ReplacementText r;
    auto append = [&r](uint8_t c) {
        // A word of 24 characters with a two-character ending just fills the 26 bytes; anything
        // beyond is dropped.
        if (r.length < REPLACEMENT_MAX) r.letters[r.length++] = c;
    };
    for (char ch : dictionaryWord) {
        const auto c = static_cast<uint8_t>(ch);
        const bool first = r.length == 0;
        if (caseClass == CaseClass::UPPER || (caseClass == CaseClass::CAPITALISED && first)) {
            append(upperOf(c));
        } else {
            append(lowerOf(c));
        }
    }
    if (suffix == PossessiveSuffix::SUFFIX_APOSTROPHE_S) {
        append(APOSTROPHE);
        append(caseClass == CaseClass::UPPER ? 'S' : 's');
    } else if (suffix == PossessiveSuffix::SUFFIX_APOSTROPHE) {
        append(APOSTROPHE);
    }
    return r;
}

bool replaceWord(uint16_t start, uint16_t oldLength, std::string_view newText) {
    const uint16_t oldEnd = static_cast<uint16_t>(start + oldLength);
    // A stretch outside the text is a caller's fault: refused, nothing changes.
    if (start < doc.textStart || oldEnd > doc.textEnd || newText.size() > REPLACEMENT_MAX) return false;
    // Signed, because the new text may be shorter than the old.
    const int growth = static_cast<int>(newText.size()) - oldLength;
    // With a capacity of 1000 and a text end of 990, a growth of 7 gives 997 and passes, while 8
    // gives 998 and is refused. Replacements that do not lengthen the text skip this test, so they
    // work in a full document too.
    if (growth > 0 && int{doc.textEnd} + growth >= int{doc.capacity} - 2) {
        beep();
        showPrompt(TEXT_TOO_LONG_TEXT, runHint());
        (void)answerEnterOrEsc();
        clearWordHighlight();
        return false;
    }
    // Each word replaced is an undo step of its own.
    beginStep();
    // Where the word starts on the screen, measured before the text moves.
    const ScreenPlace startPlace = placeFrom(savedView.cursor, savedView.place, start);
    // The text after the word is shifted while textEnd still has its old value, which both calls
    // need as the end of the bytes to move; only then is it updated.
    if (growth > 0) {
        openRoom(start, doc.textEnd, static_cast<uint16_t>(growth));
        doc.textEnd = static_cast<uint16_t>(doc.textEnd + growth);
    } else if (growth < 0) {
        const auto shrink = static_cast<uint16_t>(-growth);
        // Replacing hello by hi gives a shrink of 3: the bytes from start + 3 move down to start,
        // and the two old letters left there are overwritten below.
        closeRoom(static_cast<uint16_t>(start + shrink), doc.textEnd, shrink);
        doc.textEnd = static_cast<uint16_t>(doc.textEnd - shrink);
    }
    for (size_t i = 0; i < newText.size(); ++i)
        setDocByte(static_cast<uint16_t>(start + i), static_cast<uint8_t>(newText[i]));

    // The view the run returns to keeps the cursor on the same text.
    const auto newEnd = static_cast<uint16_t>(start + newText.size());
    uint16_t kept = savedView.cursor;
    // For a word at 10 to 15 replaced by two letters, a cursor at 20 moves to 17, one at 14 is
    // pulled back to the new end 12, and one at 11 stays.
    if (kept >= oldEnd) {
        kept = static_cast<uint16_t>(kept + growth);
    } else if (kept > newEnd) {
        kept = newEnd;
    }
    // The document cursor goes to the word for the redraw only as a working position; the user's
    // own cursor is kept in savedView.
    doc.cursor = start;
    setCursorPlace(startPlace);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    layout.highlightMode = HighlightMode::NONE;
    redisplayAfterWordChange();
    // The place is worked out from the old saved cursor and place, so savedView.cursor may be
    // changed only after this line.
    savedView.place = placeFrom(savedView.cursor, savedView.place, kept);
    savedView.cursor = kept;
    return true;
}

// ---- suggestions ----

std::string_view suggestionWord(uint8_t i) {
    // Both the entry number and the slot it names are checked, so an index out of range gives an
    // empty word instead of a read outside the list.
    if (i >= suggestionList.count || i >= SUGGESTION_LIST_SIZE) return {};
    const uint8_t slot = suggestionList.slotOf[i];
    if (slot >= SUGGESTION_LIST_SIZE) return {};
    const uint8_t* bytes = suggestionList.slots[slot];
    // The first byte of a slot is its length, capped at 24 so that the view cannot run into the
    // next slot. The view points into suggestionList itself and holds only until the list changes.
    const uint8_t length = std::min<uint8_t>(bytes[0], SUGGESTION_SLOT_SIZE - 1);
    return {reinterpret_cast<const char*>(bytes + 1), length};
}

void clearSuggestionList() { suggestionList = SuggestionList{}; }

// ---- the run ----

SpellerOutcome runSpeller(SpellerMode mode, uint16_t start) {
    // NO_PERCENT differs from every real percentage, so the first call of showProgress always
    // draws, even at 0.
    spellerRun = SpellerRun{mode, 0, NO_PERCENT, {}};
    clearIgnoreList();
    discardScreenRects();
    forgetShownPrompt();
    setSpellerColours(screenState.attributeTable[0]);

    SpellerOutcome out;
    // A run that meets no word still hands back a usable position.
    out.lastWordEnd = start;
    // Counting needs no dictionary and so goes ahead even when the speller could not be
    // initialised.
    if (mode != COUNT_WORDS && spellerFiles.initialisationFailed) {
        out.result = SpellerResult::CANCELLED;
        return out;
    }
    setPromptRowsKeepTitle(mode == CHECK_DOCUMENT);
    try {
        // scanWords writes lastWordEnd straight into out, so the position reached is kept even
        // when an exception ends the run and no result is returned.
        out.result = scanWords(start, out);
    } catch (const SpellerAbandoned& abandoned) {
        // The dictionary could not be read and the user has been told: the
        // dialog goes with the redraw, and the changes made so far stay.
        discardScreenRects();
        clearWordHighlight();
        out.result = abandoned.escPressed ? SpellerResult::CANCELLED : SpellerResult::DONE;
    }
    // Reached after a normal end and after the catch alike, so the setting made for the document
    // check does not outlast the run.
    setPromptRowsKeepTitle(false);
    out.wordCount = spellerRun.wordCount;
    return out;
}

// Unlike the start of a run, which leaves the suggestion list alone, this also empties that list
// and resets the dialog's own state.
void resetSpellerCheck() {
    spellerRun = SpellerRun{CHECK_WORD, 0, NO_PERCENT, {}};
    clearSuggestionList();
    clearIgnoreList();
    resetSpellerDialog();
}
