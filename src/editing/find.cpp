// Find and Replace.
#include "editing/find.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/writemode_scripts.h"
#include "editing/editing_scripts.h"
#include "history/history.h"
#include "files/documentfiles.h"
#include "menu/handlers.h"
#include "menu/menu.h"
#include "screen/keyboard.h"
#include "screen/output.h"

FindState findState;
bool replaceEverywhereShortcut = true;

namespace {

DocumentBuffer& doc = documentBuffer;
FindState& fs = findState;

constexpr uint8_t QUOTE = '"';
constexpr uint8_t CASE_BIT = 0x20;
// Bytes compared without their case bit when case need not match: the ASCII
// letters (and the few signs between them, which have no partner in range).
constexpr uint8_t FOLD_FIRST = 0x41;
constexpr uint8_t FOLD_LAST = 0x7A;

bool foldable(uint8_t b) { return b >= FOLD_FIRST && b <= FOLD_LAST; }

bool bytesAgree(uint8_t wanted, uint8_t seen) {
    if (wanted == seen) return true;
    // A space of the search text matches where the layout broke a line.
    if (wanted == SPACE_BYTE && seen == SOFT_BREAK) return true;
    return fs.matchCase == NO_LETTER && foldable(wanted) && foldable(seen) &&
           (wanted & ~CASE_BIT) == (seen & ~CASE_BIT);
}

bool matchesAt(uint16_t b, uint16_t m) {
    // From the last character back: most candidates fail at once.
    for (uint16_t i = m; i-- > 0;)
        if (!bytesAgree(fs.searchText[i], doc.bytes[b + i])) return false;
    return true;
}

// How far the next candidate can be from one whose last byte is c: to the
// nearest earlier character of the search text that c agrees with, or past
// c altogether (the candidates in between would put c under a character it
// disagrees with). Kept for the search text and case rule it was made for.
struct SkipTable {
    uint8_t text[SEARCH_TEXT_MAX];
    uint16_t length = 0;
    uint8_t matchCase = 0;
    uint8_t shift[256];
    bool endsMatch[256];  // agrees with the last character: worth comparing
};
SkipTable skipTable;

// Every byte of the text that bytesAgree lets stand for the character wanted.
template <typename F>
void forEachAgreeingByte(uint8_t wanted, F f) {
    f(wanted);
    if (wanted == SPACE_BYTE) f(SOFT_BREAK);
    const uint8_t partner = wanted ^ CASE_BIT;
    if (fs.matchCase == NO_LETTER && foldable(wanted) && foldable(partner)) f(partner);
}

const SkipTable& skipTableFor(uint16_t m) {
    SkipTable& t = skipTable;
    if (t.length == m && t.matchCase == fs.matchCase && std::equal(fs.searchText, fs.searchText + m, t.text))
        return t;
    std::fill(std::begin(t.shift), std::end(t.shift), static_cast<uint8_t>(m));
    for (uint16_t j = 0; j + 1 < m; ++j)
        forEachAgreeingByte(fs.searchText[j], [&](uint8_t c) { t.shift[c] = static_cast<uint8_t>(m - 1 - j); });
    std::fill(std::begin(t.endsMatch), std::end(t.endsMatch), false);
    forEachAgreeingByte(fs.searchText[m - 1], [&](uint8_t c) { t.endsMatch[c] = true; });
    std::copy(fs.searchText, fs.searchText + m, t.text);
    t.length = m;
    t.matchCase = fs.matchCase;
    return t;
}

bool isWholeWordAt(uint16_t b, uint16_t m) {
    if (b > doc.textStart && isWordChar(doc.bytes[b - 1])) return false;
    const uint32_t after = uint32_t{b} + m;
    return !(after < doc.textEnd && isWordChar(doc.bytes[after]));
}

void putQuoted(const uint8_t (&field)[SEARCH_FIELD_SIZE]) {
    putChar(QUOTE);
    putString(std::span<const uint8_t>(field, SEARCH_FIELD_SIZE));
}

// The question on the message line, the text in quotes on the prompt line
// after it, and the answer at the mark behind them.
YesNoAnswer askAbout(DisplayScript question, const uint8_t (&field)[SEARCH_FIELD_SIZE]) {
    showMessage(question);
    putQuoted(field);
    showScriptHere(QUESTION_TAIL);
    return askYesNo();
}

void highlightOccurrence(uint16_t b, uint16_t m) {
    layout.highlightMode = HighlightMode::INVERSE;
    layout.highlightStart = b;
    layout.highlightEnd = static_cast<uint16_t>(b + m);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
}

// How many digits the count on the prompt line has, with its label after them.
size_t shownCountDigits = 0;

// "REPLACED " on the message line, the count on the prompt line. While the
// count keeps its width only its digits change: the label after it, and the
// mark it sets, stay where they are.
void showCount(bool firstTime) {
    if (firstTime) showMessage(REPLACED_LABEL);
    gotoRowCol(PROMPT_ROW, REPLACED_COUNT_COLUMN);
    // In decimal, the digits filled in from the right.
    char digits[8];
    char* first = std::end(digits) - 1;
    *first = 0;
    unsigned n = fs.replacedCount;
    do {
        *--first = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    putString(first);
    const size_t width = static_cast<size_t>(std::end(digits) - 1 - first);
    if (firstTime || width != shownCountDigits) showScriptHere(OCCURRENCES_LABEL);
    shownCountDigits = width;
}

// The window shows the text as it stands, drawn by the end report with no
// misplaced code taken out under it: the function's last redraw would draw
// the same again.
bool windowDrawnAtReport = false;

// The search ran out: what was found, and a wait for Enter or Esc.
void reportEnd(bool replacing) {
    layout.highlightMode = HighlightMode::NONE;
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    const unsigned deletedBefore = layout.codesDeleted;
    redrawWindow();
    windowDrawnAtReport = layout.codesDeleted == deletedBefore;
    DisplayScript continuePrompt = CONTINUE_PROMPT;
    if (!fs.foundAny) {
        showMessage(NOT_FOUND_MESSAGE);
        beep();
    } else if (!replacing) {
        showMessage(NO_MORE_MESSAGE);
    } else {
        showCount(true);
        continuePrompt = CONTINUE_PROMPT_NO_BLANK;
        beep();
    }
    gotoMark();
    showScriptHere(continuePrompt);
    (void)waitEnterOrEscAtMark();
}

// The next occurrence after `from`, with the cursor put on it, measured from
// the reference. Measuring takes out misplaced paragraph codes on the way,
// which moves the occurrence (and can make one of the bytes they parted):
// it is then looked for again in the text as it stands, from the same place,
// since none went before it.
FindResult putCursorOnNext(uint16_t from) {
    for (;;) {
        const FindResult r = findNext(from);
        if (!r.found) return r;
        const unsigned deletedBefore = layout.codesDeleted;
        const ScreenPlace place = placeMeasuredFrom(fs.reference, r.position);
        if (layout.codesDeleted == deletedBefore) {
            putCursor(r.position, place);
            return r;
        }
    }
}

void searchLoop() {
    uint16_t from = doc.beforeStart;
    for (;;) {
        const FindResult r = putCursorOnNext(from);
        if (!r.found) return reportEnd(false);
        highlightOccurrence(r.position, fs.searchLength);
        fs.reference = cursorKnownPlace();
        if (askAbout(FOUND_QUESTION, fs.searchText) != YesNoAnswer::YES) return;
        // The next candidate is the byte after this one's first: overlapping
        // occurrences are found too.
        from = r.position;
    }
}

// Esc pressed while replacements run without questions stops them.
bool escapeWaiting() {
    const std::optional<KeyCode> k = pollKey();
    if (!k) return false;
    if (*k == KEY_ESC) {
        lastKey = KEY_ESC;
        return true;
    }
    ungetKey(*k);
    return false;
}

// Puts the replacement text in place of the occurrence at the cursor.
void putReplacement() {
    const uint16_t b = doc.cursor;
    const uint16_t m = fs.searchLength, r = fs.replaceLength;
    textSaved = false;
    forgetUneraseAndUnmove();
    if (m < r) {
        openRoom(b, doc.textEnd, static_cast<uint16_t>(r - m));
        doc.textEnd = static_cast<uint16_t>(doc.textEnd + (r - m));
    } else if (m > r) {
        closeRoom(static_cast<uint16_t>(b + (m - r)), doc.textEnd, static_cast<uint16_t>(m - r));
        doc.textEnd = static_cast<uint16_t>(doc.textEnd - (m - r));
    }
    copyBytes(std::span<const uint8_t>(fs.replaceText, r), documentSpan(b, r), r);
}

// The cursor on the replacement's last byte, so that the search goes on
// after it; start is the replacement's start with its place.
void putCursorOnReplacementEnd(const KnownPlace& start) {
    const uint16_t last = static_cast<uint16_t>(start.pos + fs.replaceLength - 1);
    doc.cursor = last;
    setCursorPlace(placeFrom(start.pos, start.place, last));
}

// Replaces the occurrence at the cursor; afterwards the cursor stands on the
// last replaced byte, so the search goes on after the replacement. Returns
// the replacement's start with its place as the text now stands: the run
// measures the next occurrence from it and goes back to it at the end.
KnownPlace replaceAtCursor(bool redraw) {
    const uint16_t b = doc.cursor;
    putReplacement();
    // Nothing before b changed, so its place holds for the re-break.
    const uint16_t from = rebreakAroundCursor();
    const ScreenPlace fromPlace = cursorPlace();
    const KnownPlace start{b, placeFrom(from, fromPlace, b), layout.scrollTop};
    const uint16_t last = static_cast<uint16_t>(b + fs.replaceLength - 1);
    doc.cursor = last;
    if (redraw) {
        layout.highlightMode = HighlightMode::NONE;
        layout.redrawMode = REDRAW_BELOW_CLEAR;
        layout.drawFrom = from;
        layout.cursorTarget = last;
        drawText();
        if (layout.cursorPassed) return start;
    }
    // The replacement's own place is known now: measure the rest from it.
    putCursorOnReplacementEnd(start);
    return start;
}

// A replacement as long as the text it replaces, whose characters all lay
// out as one column each and none of them a space, breaks no line
// differently. When every occurrence is replaced without a question, the
// lines then need breaking again only where they have not been broken since
// the run began: re-breaking a stretch that was broken afresh gives the same
// breaks, as its lines start where they started before. The run keeps the
// stretch it broke afresh, [start, end), which always ends just past a
// paragraph end (or at the end of the text).
struct FreshLines {
    bool known = false;
    uint16_t start = 0;
    uint16_t end = 0;
};

bool laysOutAsOneColumn(uint8_t b) { return !isLineEnd(b) && !isFormatCode(b) && b != GAP_MARK && b != SPACE_BYTE; }

bool replacementKeepsLines() {
    if (fs.searchLength != fs.replaceLength || layout.printLayout) return false;
    const uint8_t* const search = fs.searchText;
    const uint8_t* const replacement = fs.replaceText;
    return std::all_of(search, search + fs.searchLength, laysOutAsOneColumn) &&
           std::all_of(replacement, replacement + fs.replaceLength, laysOutAsOneColumn);
}

// The bytes a re-break may change before the replacement, kept to see
// whether it did; from further back the change counts as reaching back to
// the re-break's start.
constexpr uint16_t COMPARED_BYTES_MAX = 512;

// replaceAtCursor(false) for a replacement made without a question, with the
// cursor's place right, no misplaced paragraph code before it (measuring
// took them all out) and `previous` (the last replacement, or the document
// start) a place that every earlier re-break left true. The bytes, the
// breaks and the places come out as replaceAtCursor's, with less work: the
// lines are broken again from two line ends back to the paragraph's end
// (only beyond the fresh stretch when the replacement keeps the lines), and
// the replacement's place, known before, is measured again only when the
// re-break changed a byte before it, from the nearest place that the change
// left true.
KnownPlace replaceWithoutQuestion(const KnownPlace& previous, FreshLines& fresh, bool keepsLines) {
    const uint16_t b = doc.cursor;
    KnownPlace start{b, cursorPlace(), layout.scrollTop};
    putReplacement();
    const RebreakReach reach = rebreakReach(b, b);
    layout.drawFrom = reach.start;
    const bool inFresh = keepsLines && fresh.known && reach.start >= fresh.start;
    if (!(inFresh && reach.limit <= fresh.end)) {
        // Lines from the fresh stretch on are broken alike from either start.
        const bool extend = inFresh && reach.start <= fresh.end;
        const uint16_t from = extend ? fresh.end : reach.start;
        uint8_t kept[COMPARED_BYTES_MAX];
        const uint16_t compared = static_cast<uint16_t>(b - from);
        const bool comparable = compared <= COMPARED_BYTES_MAX;
        if (comparable) std::copy(doc.bytes + from, doc.bytes + b, kept);
        rebreakLines(extend ? static_cast<uint16_t>(fresh.end - 1) : reach.after, reach.limit);
        if (keepsLines) fresh = FreshLines{true, extend ? fresh.start : reach.start, reach.limit};
        // The first byte before the replacement that the re-break changed.
        uint16_t changed = from;
        if (comparable) {
            changed = std::memcmp(kept, doc.bytes + from, compared) == 0
                          ? b
                          : static_cast<uint16_t>(from + (std::mismatch(kept, kept + compared, doc.bytes + from).first - kept));
        }
        if (changed < b) {
            if (changed >= previous.pos) {
                start.place = placeMeasuredFrom(previous, b);
            } else {
                locateCursor(b);
                start.place = cursorPlace();
            }
        }
    }
    // The search goes on after the replacement. The cursor's place is not
    // needed there: the next occurrence is measured from `start`, and the
    // end of the run goes back to the last start.
    doc.cursor = static_cast<uint16_t>(b + fs.replaceLength - 1);
    return start;
}

void replaceLoop() {
    const uint16_t m = fs.searchLength, r = fs.replaceLength;
    const bool everywhere = fs.everywhere == YES_LETTER;
    // Measuring takes out misplaced paragraph codes, moving what follows;
    // once it has, every replacement is re-broken and placed in full.
    const unsigned codesDeletedBefore = layout.codesDeleted;
    const bool shortcut = everywhere && replaceEverywhereShortcut;
    const bool keepsLines = replacementKeepsLines();
    FreshLines fresh;
    uint16_t from = doc.beforeStart;
    bool countShown = false;
    for (;;) {
        const FindResult found = putCursorOnNext(from);
        if (!found.found) {
            putCursor(fs.reference);
            return reportEnd(true);
        }
        const uint16_t b = found.position;
        if (r > m && uint32_t{doc.textEnd} + (r - m) + 2 > doc.capacity) {
            (void)showError(MEMORY_FULL_ERROR);
            return;
        }
        if (everywhere) {
            showCount(!countShown);
            countShown = true;
        } else {
            highlightOccurrence(b, m);
            const YesNoAnswer answer = askAbout(REPLACE_QUESTION, fs.replaceText);
            if (answer == YesNoAnswer::CANCEL) return;
            if (answer == YesNoAnswer::NO) {
                from = b;
                continue;
            }
        }
        if (escapeWaiting()) return;
        // Each replacement asked about is an undo step; everywhere, the whole run is one.
        if (!everywhere) beginStep();
        if (shortcut && layout.codesDeleted == codesDeletedBefore)
            fs.reference = replaceWithoutQuestion(fs.reference, fresh, keepsLines);
        else
            fs.reference = replaceAtCursor(!everywhere);
        ++fs.replacedCount;
        from = doc.cursor;
    }
}

// Draws the options box and asks the options; false on Esc.
bool askOptions(bool replacing) {
    const uint8_t windowLeft = screenState.windowLeft;
    screenState.windowLeft = 0;
    drawBox(OPTIONS_BOX_TOP, OPTIONS_BOX_LEFT, OPTIONS_BOX_BOTTOM, OPTIONS_BOX_RIGHT, BOX_DOUBLE);
    screenState.windowLeft = windowLeft;
    showScriptAt(MATCH_CASE_LABEL, MATCH_CASE_ROW, OPTION_LABEL_COLUMN);
    showScriptAt(WHOLE_WORDS_LABEL, WHOLE_WORDS_ROW, OPTION_LABEL_COLUMN);
    if (replacing) showScriptAt(EVERYWHERE_LABEL, EVERYWHERE_ROW, OPTION_LABEL_COLUMN);

    const std::optional<uint8_t> matchCase = askLetter(MATCH_CASE_QUESTION, YES_LETTER, NO_LETTER, YES_LETTER);
    if (!matchCase) return false;
    const std::optional<uint8_t> wholeWords = askLetter(WHOLE_WORDS_QUESTION, YES_LETTER, NO_LETTER, YES_LETTER);
    if (!wholeWords) return false;
    fs.matchCase = *matchCase;
    fs.wholeWords = *wholeWords;
    fs.everywhere = NO_LETTER;
    if (replacing) {
        const std::optional<uint8_t> everywhere = askLetter(EVERYWHERE_QUESTION, YES_LETTER, NO_LETTER, NO_LETTER);
        if (!everywhere) return false;
        fs.everywhere = *everywhere;
    }
    return true;
}

// Reads one text into its field at the mark; false on Esc.
bool readText(DisplayScript prompt, bool allowEmpty, uint8_t (&field)[SEARCH_FIELD_SIZE], uint16_t& length) {
    showMessage(prompt);
    gotoMark();
    lineInput.allowEmpty = allowEmpty;
    const KeyCode k = inputLine(std::span<uint8_t>(field, SEARCH_TEXT_MAX));
    lineInput.allowEmpty = false;
    if (k == KEY_ESC) return false;
    setFindText(field, length, field, lineInput.resultLength);
    return true;
}

}  // namespace

FindResult findNext(uint16_t from) {
    const uint16_t m = fs.searchLength;
    if (m == 0 || m > SEARCH_TEXT_MAX || doc.textEnd < m) return FindResult{false, from};
    const SkipTable& table = skipTableFor(m);
    const uint8_t* const bytes = doc.bytes;
    const uint32_t lastCandidate = doc.textEnd - m;
    uint32_t b = uint32_t{from} + 1;
    if (b < doc.textStart) b = doc.textStart;
    while (b <= lastCandidate) {
        const uint8_t c = bytes[b + m - 1];
        const uint16_t at = static_cast<uint16_t>(b);
        if (table.endsMatch[c] && matchesAt(at, m) && (fs.wholeWords != YES_LETTER || isWholeWordAt(at, m))) {
            fs.foundAny = true;
            return FindResult{true, at};
        }
        b += table.shift[c];
    }
    return FindResult{false, from};
}

void setFindText(uint8_t (&field)[SEARCH_FIELD_SIZE], uint16_t& length, const uint8_t* text, uint16_t count) {
    const uint16_t n = count < SEARCH_TEXT_MAX ? count : SEARCH_TEXT_MAX;
    for (uint16_t i = 0; i < n; ++i) field[i] = text[i];
    field[n] = QUOTE;
    field[n + 1] = 0;
    length = n;
}

void resetFindRecords() {
    fs = FindState{};
    fs.matchCase = YES_LETTER;
    fs.wholeWords = YES_LETTER;
    fs.everywhere = NO_LETTER;
}

void findCommand() {
    const KnownPlace before = cursorKnownPlace();
    auto cancel = [&] {
        layout.scrollTop = before.scrollTop;
        putCursor(before);
        redrawWindow();
        finishMenuFunction();
    };
    fs.replacedCount = 0;
    showScriptAtTop(FIND_TITLE);
    if (documentIsEmpty()) {
        (void)showError(EMPTY_DOCUMENT_ERROR);
        return finishMenuFunction();
    }
    fs.foundAny = false;
    // The search covers the whole document; its start is where measuring begins.
    moveCursor(CURSOR_DOCUMENT_START);
    fs.reference = cursorKnownPlace();

    if (!readText(FIND_SEARCH_PROMPT, false, fs.searchText, fs.searchLength)) return cancel();
    if (!readText(FIND_REPLACEMENT_PROMPT, true, fs.replaceText, fs.replaceLength)) return cancel();
    const bool replacing = fs.replaceLength > 0;
    if (!askOptions(replacing)) return cancel();

    windowDrawnAtReport = false;
    if (replacing)
        replaceLoop();
    else
        searchLoop();

    if (!windowDrawnAtReport) {
        layout.highlightMode = HighlightMode::NONE;
        (void)keepCursorVisible(CURSOR_HOME_ROW);
        redrawWindow();
    }
    finishMenuFunction();
}
