#include "speller/suggest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "speller/dialog.h"

namespace {

constexpr int PREFIX_WORD_ROOM = 30;
constexpr uint8_t SHORTEST_SUGGESTED_KEY = 3;
constexpr uint8_t SHORTEST_SECOND_PART = 2;
constexpr uint8_t SLOT_LETTERS = SUGGESTION_SLOT_SIZE - 1;

std::string_view textOf(const SpellerWord& w) { return wordText(w); }

bool stopsTheSearch(host::KeyStroke key) { return isEscStroke(key) || key.character == 'I' || key.character == 'i'; }

// The lengths of candidates that are a proper beginning of the key, in the
// order found; each length once (the main dictionary and the additions may
// both hold the word, and one split of the key is enough).
struct PrefixWords {
    uint8_t count = 0;
    uint8_t lengths[PREFIX_WORD_ROOM] = {};

    void record(uint8_t length) {
        if (count == PREFIX_WORD_ROOM || std::find(lengths, lengths + count, length) != lengths + count) return;
        lengths[count++] = length;
    }
};

// "FIRST SECOND": the key cut after p letters, when the second part is a word.
void addSplitSuggestions(const SpellerWord& key, const PrefixWords& prefixes) {
    for (uint8_t i = 0; i < prefixes.count; ++i) {
        const uint8_t p = prefixes.lengths[i];
        if (p >= key.length || key.length - p < SHORTEST_SECOND_PART) continue;
        SpellerWord second;
        second.length = static_cast<uint8_t>(key.length - p);
        std::memcpy(second.letters, key.letters + p, second.length);
        if (!lookupWord(second).found) continue;
        char text[MAX_WORD_LETTERS + 1];
        std::memcpy(text, key.letters, p);
        text[p] = ' ';
        std::memcpy(text + p + 1, second.letters, second.length);
        addSuggestion(std::string_view(text, key.length + 1u), PRIORITY_EXCHANGED);
    }
}

}  // namespace

void addSuggestion(std::string_view word, int8_t priority) {
    SuggestionList& list = suggestionList;
    uint8_t at = 0;
    while (at < list.count && list.priority[at] >= priority) ++at;
    if (at == SUGGESTION_LIST_SIZE) return;  // full, and nothing lower to push out

    // The slot of the entry that falls off (or a free one) takes the word.
    uint8_t slot = 0;
    if (list.count == SUGGESTION_LIST_SIZE) {
        slot = list.slotOf[SUGGESTION_LIST_SIZE - 1];
    } else {
        // Nothing falls off before the list is full, so slots 0..count-1
        // are the ones in use.
        slot = list.count;
        ++list.count;
    }
    for (uint8_t i = static_cast<uint8_t>(list.count - 1); i > at; --i) {
        list.priority[i] = list.priority[i - 1];
        list.slotOf[i] = list.slotOf[i - 1];
    }
    list.priority[at] = priority;
    list.slotOf[at] = slot;
    const auto length = static_cast<uint8_t>(std::min<size_t>(word.size(), SLOT_LETTERS));
    list.slots[slot][0] = length;
    std::memcpy(list.slots[slot] + 1, word.data(), length);
}

uint8_t lengthTolerance(uint8_t keyLength) {
    if (keyLength <= 6) return 1;
    if (keyLength <= 13) return 2;
    if (keyLength <= 21) return 3;
    return 4;
}

int scoreCandidate(std::string_view key, std::string_view candidate) {
    const int n = static_cast<int>(key.size());
    const int m = static_cast<int>(candidate.size());
    int front = 0;
    while (front < n && front < m && key[front] == candidate[front]) ++front;
    int back = 0;
    // From the back only after a difference; the back never reaches into
    // the equal letters of the front. When one word begins the other, the
    // front has them all and the back none.
    if (front < n && front < m) {
        while (n - 1 - back >= front && m - 1 - back >= front && key[n - 1 - back] == candidate[m - 1 - back]) ++back;
    }
    const int k = n - front - back;  // the key's letters left in the middle
    const int c = m - front - back;  // the candidate's
    if (k == 0 && c == 0) return PRIORITY_SAME;
    if (k == 1 && c == 1) return PRIORITY_REPLACED;
    if (k + c == 1) return PRIORITY_ONE_LETTER;
    if (k == 2 && c == 2 && candidate[front] == key[front + 1] && candidate[front + 1] == key[front]) {
        return PRIORITY_EXCHANGED;
    }
    const int score = 2 * front + back - k - c - std::abs(k - c);
    return score < 0 ? NO_SUGGESTION : score;
}

void advanceScanState() {
    ScanState& s = dictionaryCursor.scanState;
    if (s == ScanState::MAIN) {
        s = ScanState::SWITCH_TO_ADDITIONS;
    } else if (s == ScanState::ADDITIONS) {
        s = ScanState::FINISHED;
    }
}

SuggestionsResult generateSuggestions(const SpellerWord& key) {
    clearSuggestionList();
    PrefixWords prefixes;
    const uint8_t n = key.length;
    if (n < SHORTEST_SUGGESTED_KEY || n > MAX_WORD_LETTERS) return SuggestionsResult::DONE;
    positionAtLetter(key.letters[0]);
    const int tolerance = lengthTolerance(n);
    const std::string_view keyText = textOf(key);
    const SpellerWord& candidate = dictionaryCursor.word;
    for (;;) {
        host::KeyStroke pressed{};
        if (pollSpellerKey(pressed) && stopsTheSearch(pressed)) {
            pushBackSpellerKey(pressed);
            clearSuggestionList();
            return SuggestionsResult::INTERRUPTED;
        }
        if (!nextWord()) break;
        const uint8_t m = candidate.length;
        if (m == 0) continue;
        if (m < n && std::memcmp(candidate.letters, key.letters, m) == 0) prefixes.record(m);
        if (std::abs(int{m} - int{n}) > tolerance) continue;
        if (candidate.letters[0] > key.letters[0]) {
            // Past the key's initial: this part of the scan has no more to give.
            advanceScanState();
            continue;
        }
        const int score = scoreCandidate(keyText, textOf(candidate));
        if (score != NO_SUGGESTION) addSuggestion(textOf(candidate), static_cast<int8_t>(score));
    }
    addSplitSuggestions(key, prefixes);
    return SuggestionsResult::DONE;
}
