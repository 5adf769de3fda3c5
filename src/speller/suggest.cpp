#include "speller/suggest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

SuggestionsResult scanSuggestions(const SpellerWord& key) {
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

// ---------------------------------------------------------------- nearness

namespace {

constexpr int COST_EDIT = 10;         // a letter replaced, inserted or left out
constexpr int COST_CLOSE_LETTER = 7;  // replaced by a keyboard neighbour, or a vowel by a vowel
constexpr int COST_DOUBLING = 5;      // a letter doubled, or one of a pair left out
constexpr int COST_APOSTROPHE = 4;    // an apostrophe inserted or left out
constexpr int COST_EXCHANGE = 6;      // two neighbouring letters exchanged
constexpr int COST_FIRST_LETTER = 3;  // more when the first letter differs
constexpr int LONGEST = MAX_WORD_LETTERS + 2;

// The QWERTY rows: letters side by side, and those above and below in the
// rows' usual stagger, are neighbours.
constexpr const char* KEY_ROWS[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};

struct Neighbours {
    std::array<uint32_t, 26> of{};
    constexpr Neighbours() {
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; KEY_ROWS[r][i] != '\0'; ++i) {
                const int a = KEY_ROWS[r][i] - 'A';
                auto link = [&](int row, int column) {
                    if (row < 0 || row > 2 || column < 0) return;
                    int length = 0;
                    while (KEY_ROWS[row][length] != '\0') ++length;
                    if (column >= length) return;
                    of[a] |= 1u << (KEY_ROWS[row][column] - 'A');
                };
                link(r, i - 1);
                link(r, i + 1);
                link(r - 1, i);
                link(r - 1, i + 1);
                link(r + 1, i - 1);
                link(r + 1, i);
            }
        }
    }
};
constexpr Neighbours NEIGHBOURS;

constexpr bool isLetter(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool isVowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U' || c == 'Y'; }

// The cost of replacing one character by another, for the letters A-Z and
// the apostrophe (index 26).
constexpr int CHARACTERS = 27;
struct ReplaceCosts {
    std::array<std::array<uint8_t, CHARACTERS>, CHARACTERS> cost{};
    constexpr ReplaceCosts() {
        for (int a = 0; a < CHARACTERS; ++a) {
            for (int b = 0; b < CHARACTERS; ++b) {
                const bool letters = a < 26 && b < 26;
                const bool close = letters && ((isVowel(static_cast<char>('A' + a)) && isVowel(static_cast<char>('A' + b))) ||
                                               (NEIGHBOURS.of[a] >> b & 1u) != 0);
                cost[a][b] = a == b ? 0 : close ? COST_CLOSE_LETTER : COST_EDIT;
            }
        }
    }
};
constexpr ReplaceCosts REPLACE;
int characterIndex(char c) { return isLetter(c) ? c - 'A' : 26; }

// The cost of letter i of w standing alone in w (inserted into, or left out
// of, the other word).
int loneCost(std::string_view w, size_t i) {
    if (w[i] == '\'') return COST_APOSTROPHE;
    if ((i > 0 && w[i - 1] == w[i]) || (i + 1 < w.size() && w[i + 1] == w[i])) return COST_DOUBLING;
    return COST_EDIT;
}

// A word's letters as bits: one for each letter it holds, one more for each
// letter it holds twice or more, one for an apostrophe. A letter count that
// differs by one between two words flips at most one bit, so the bits that
// differ never outnumber the changes of letter counts.
uint64_t letterBits(std::string_view w) {
    uint64_t once = 0, twice = 0;
    for (char c : w) {
        const uint64_t bit = uint64_t{1} << characterIndex(c);
        twice |= once & bit;
        once |= bit;
    }
    return once | twice << 27;
}

// How many times each letter (and the apostrophe, last) is in a word.
using LetterCounts = std::array<int8_t, CHARACTERS>;

// The letter counts that differ between the key's and the candidate's, each
// by as much as it differs.
int countChanges(const LetterCounts& key, std::string_view candidate) {
    LetterCounts counts = key;
    for (char c : candidate) --counts[characterIndex(c)];
    int changes = 0;
    for (int8_t d : counts) changes += d < 0 ? -d : d;
    return changes;
}

// Every word of the main dictionary, by length, decoded once and kept while
// the dictionary stays the same one (its header and anchors tell, and the
// file, which another may replace between two reopenings).
struct NearWords {
    bool built = false;
    uint32_t file = 0;  // dictionaryFileVersion
    DictionaryHeader header{};
    std::vector<uint8_t> anchors;
    std::vector<char> letters[LONGEST];     // the words of each length, one after another
    std::vector<uint64_t> masks[LONGEST];   // their letterBits
    // Where the words of each length and initial begin (the stream is in
    // byte order, so each length keeps it): [length][byte], one past for the end.
    std::vector<std::array<uint32_t, 257>> initials;
};
NearWords nearWords;

bool sameDictionary() {
    return nearWords.built && nearWords.file == dictionaryFileVersion() &&
           std::memcmp(&nearWords.header, &dictionaryHeader, sizeof dictionaryHeader) == 0 &&
           nearWords.anchors.size() == sizeof anchorTable.bytes &&
           std::memcmp(nearWords.anchors.data(), anchorTable.bytes, sizeof anchorTable.bytes) == 0;
}

void addNearWord(std::string_view w) {
    if (w.empty() || w.size() >= LONGEST) return;
    nearWords.letters[w.size()].insert(nearWords.letters[w.size()].end(), w.begin(), w.end());
    nearWords.masks[w.size()].push_back(letterBits(w));
}

void buildNearWords() {
    if (sameDictionary()) return;
    nearWords = NearWords{};
    if (wordForOrdinal(1)) {
        do {
            addNearWord(textOf(dictionaryCursor.word));
        } while (nextStreamWord());
    }
    nearWords.initials.assign(LONGEST, {});
    for (int m = 1; m < LONGEST; ++m) {
        auto& starts = nearWords.initials[m];
        const size_t count = nearWords.masks[m].size();
        size_t w = 0;
        for (int c = 0; c <= 256; ++c) {
            while (w < count && static_cast<uint8_t>(nearWords.letters[m][w * m]) < c) ++w;
            starts[c] = static_cast<uint32_t>(w);
        }
    }
    nearWords.file = dictionaryFileVersion();
    nearWords.header = dictionaryHeader;
    nearWords.anchors.assign(anchorTable.bytes, anchorTable.bytes + sizeof anchorTable.bytes);
    nearWords.built = true;
}

struct Near {
    int cost;
    int order;  // the scan's order among equals: the scan's own candidates first, then the alphabet
    std::string word;
};

// The best few, cheapest first, each word once.
class NearestList {
public:
    explicit NearestList(size_t room) : room_(room) {}
    // The largest cost that can still get in.
    int worstKept(int budget) const { return best_.size() < room_ ? budget : std::min(budget, best_.back().cost); }
    void offer(int cost, int order, std::string_view word) {
        if (best_.size() == room_ && !before(cost, order, best_.back())) return;
        for (const Near& n : best_) {
            if (n.word == word) return;
        }
        auto at = std::find_if(best_.begin(), best_.end(), [&](const Near& n) { return before(cost, order, n); });
        best_.insert(at, Near{cost, order, std::string(word)});
        if (best_.size() > room_) best_.pop_back();
    }
    const std::vector<Near>& words() const { return best_; }

private:
    static bool before(int cost, int order, const Near& n) { return cost != n.cost ? cost < n.cost : order < n.order; }
    size_t room_;
    std::vector<Near> best_;
};

// The same letters, apostrophes aside.
bool sameLetters(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;; ++i, ++j) {
        while (i < a.size() && a[i] == '\'') ++i;
        while (j < b.size() && b[j] == '\'') ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (a[i] != b[j]) return false;
    }
}

bool listedAlready(std::string_view word, uint8_t strong) {
    for (uint8_t i = 0; i < strong; ++i) {
        if (suggestionWord(i) == word) return true;
    }
    return false;
}

}  // namespace

int nearnessBudget(size_t keyLength) {
    if (keyLength <= 4) return 12;
    if (keyLength <= 7) return 20;
    if (keyLength <= 10) return 26;
    return 32;
}

int nearnessCost(std::string_view key, std::string_view candidate, int budget) {
    const size_t n = key.size(), m = candidate.size();
    if (n >= LONGEST || m >= LONGEST) return budget + 1;
    int keyIndex[LONGEST], keyLone[LONGEST], candidateIndex[LONGEST], candidateLone[LONGEST];
    for (size_t i = 0; i < n; ++i) {
        keyIndex[i] = characterIndex(key[i]);
        keyLone[i] = loneCost(key, i);
    }
    for (size_t j = 0; j < m; ++j) {
        candidateIndex[j] = characterIndex(candidate[j]);
        candidateLone[j] = loneCost(candidate, j);
    }
    const int first = (n > 0 && m > 0 && key[0] != candidate[0]) ? COST_FIRST_LETTER : 0;
    // Three rows of the table of costs (optimal string alignment: each
    // letter takes part in at most one exchange).
    int rows[3][LONGEST + 1];
    int* before = rows[0];
    int* previous = rows[1];
    int* current = rows[2];
    previous[0] = first;
    for (size_t j = 1; j <= m; ++j) previous[j] = previous[j - 1] + candidateLone[j - 1];
    for (size_t i = 1; i <= n; ++i) {
        const int a = keyIndex[i - 1];
        const auto& replace = REPLACE.cost[a];
        const int lone = keyLone[i - 1];
        current[0] = previous[0] + lone;
        int rowBest = current[0];
        for (size_t j = 1; j <= m; ++j) {
            const int b = candidateIndex[j - 1];
            int cost = std::min(previous[j - 1] + replace[b], previous[j] + lone);
            cost = std::min(cost, current[j - 1] + candidateLone[j - 1]);
            if (i > 1 && j > 1 && a == candidateIndex[j - 2] && keyIndex[i - 2] == b && a != b) {
                cost = std::min(cost, before[j - 2] + COST_EXCHANGE);
            }
            current[j] = cost;
            rowBest = std::min(rowBest, cost);
        }
        if (rowBest > budget) return budget + 1;
        int* spare = before;
        before = previous;
        previous = current;
        current = spare;
    }
    return std::min(previous[m], budget + 1);
}

SuggestionsResult generateSuggestions(const SpellerWord& key) {
    if (scanSuggestions(key) == SuggestionsResult::INTERRUPTED) return SuggestionsResult::INTERRUPTED;
    const uint8_t n = key.length;
    if (n < SHORTEST_SUGGESTED_KEY || n > MAX_WORD_LETTERS) return SuggestionsResult::DONE;
    const std::string_view keyText = textOf(key);

    uint8_t strong = 0;
    while (strong < suggestionList.count && suggestionList.priority[strong] >= PRIORITY_ONE_LETTER) ++strong;

    // The scan's weaker candidates compete by the same measure, before the
    // words of equal cost that only the measure found.
    const int budget = nearnessBudget(n);
    // Room for every near word even when the strong ones fill the list: the
    // key's own letters with an apostrophe more or less go before them all.
    NearestList nearest(SUGGESTION_LIST_SIZE);
    int order = 0;
    for (uint8_t i = strong; i < suggestionList.count; ++i, ++order) {
        const std::string_view w = suggestionWord(i);
        nearest.offer(nearnessCost(keyText, w, 4 * budget), order, w);  // never one of the strong
    }
    buildNearWords();
    // Two cheap bounds pass over most words before the table of costs: a
    // replacement changes two letter counts by one and costs at least
    // COST_CLOSE_LETTER; an insertion or a missing letter changes one and
    // costs at least COST_DOUBLING; an exchange changes none. So a cost
    // within `limit` changes the counts by at most 2 x limit /
    // COST_CLOSE_LETTER, and the letterBits by no more.
    const uint64_t keyMask = letterBits(keyText);
    LetterCounts keyCounts{};
    for (char c : keyText) ++keyCounts[characterIndex(c)];
    // The words of the key's own length and initial first, then outwards:
    // the near ones are found early, and the bar they set passes over more
    // of the others.
    const int spread = budget / COST_DOUBLING;
    for (const bool sameInitial : {true, false}) {
        for (int step = 0; step <= 2 * spread; ++step) {
            const int m = int{n} + (step % 2 == 0 ? step / 2 : -(step + 1) / 2);
            if (m < 1 || m >= LONGEST) continue;
            const std::vector<char>& letters = nearWords.letters[m];
            const std::vector<uint64_t>& masks = nearWords.masks[m];
            const int lengthOrder = SUGGESTION_LIST_SIZE + std::abs(m - int{n}) * (1 << 20);
            // The words of the key's initial, or those before and after them.
            const auto& starts = nearWords.initials[m];
            const uint8_t initial = static_cast<uint8_t>(keyText[0]);
            const std::pair<size_t, size_t> ranges[2] = {
                sameInitial ? std::pair<size_t, size_t>{starts[initial], starts[initial + 1]}
                            : std::pair<size_t, size_t>{0, starts[initial]},
                sameInitial ? std::pair<size_t, size_t>{0, 0}
                            : std::pair<size_t, size_t>{starts[initial + 1], masks.size()}};
            for (const auto& [from, to] : ranges) {
                for (size_t w = from; w < to; ++w) {
                    const int limit = nearest.worstKept(budget);
                    const int changes = 2 * limit / COST_CLOSE_LETTER;
                    if (std::abs(m - int{n}) > changes) break;
                    if (std::popcount(masks[w] ^ keyMask) > changes) continue;
                    const std::string_view candidate(letters.data() + w * m, static_cast<size_t>(m));
                    if (countChanges(keyCounts, candidate) > changes) continue;
                    const int cost = nearnessCost(keyText, candidate, limit);
                    if (cost <= limit && !listedAlready(candidate, strong)) {
                        nearest.offer(cost, lengthOrder + static_cast<int>(w), candidate);
                    }
                }
            }
        }
    }
    if (rewindAdditions()) {
        while (readAdditionsWord()) {
            const std::string_view candidate = textOf(dictionaryCursor.word);
            const int limit = nearest.worstKept(budget);
            const int cost = nearnessCost(keyText, candidate, limit);
            if (cost <= limit && !listedAlready(candidate, strong)) nearest.offer(cost, 1 << 30, candidate);
        }
    }

    // The list again: the key's own letters with an apostrophe more or less
    // (DON'T for DONT: as near as a word gets, and the scan, which counts
    // the apostrophe as a letter, may leave it out of a full list), then
    // the strong candidates as the scan had them, each once (the scan finds
    // a word of both the dictionary and the additions twice), then the
    // near words.
    std::string kept[SUGGESTION_LIST_SIZE];
    int8_t keptPriority[SUGGESTION_LIST_SIZE];
    for (uint8_t i = 0; i < strong; ++i) {
        kept[i] = std::string(suggestionWord(i));
        keptPriority[i] = suggestionList.priority[i];
    }
    clearSuggestionList();
    for (uint8_t i = 0; i < strong; ++i) {
        if (sameLetters(kept[i], keyText)) addSuggestion(kept[i], PRIORITY_SAME);
    }
    for (const Near& near : nearest.words()) {
        if (sameLetters(near.word, keyText)) addSuggestion(near.word, PRIORITY_SAME);
    }
    for (uint8_t i = 0; i < strong; ++i) {
        if (std::find(kept, kept + i, kept[i]) == kept + i && !sameLetters(kept[i], keyText)) {
            addSuggestion(kept[i], keptPriority[i]);
        }
    }
    int8_t priority = PRIORITY_ONE_LETTER - 1;
    for (const Near& near : nearest.words()) {
        if (!sameLetters(near.word, keyText)) addSuggestion(near.word, priority--);
    }
    return SuggestionsResult::DONE;
}
