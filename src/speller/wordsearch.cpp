/*
 * Runs the word-search dialog and its three searches of the dictionary: by wildcard pattern, by
 * sound and by anagram. Phonetic units and their sound-alike pairs are built into tables at
 * compile time; a key becomes a trie of its possible cuts into units, and dictionary words are
 * matched against that trie. The searches read words through the shared dictionaryCursor and put
 * their finds in suggestionList, which the dialog then displays. Wildcard results come in pages,
 * so the cursor and the held word must stay untouched between one page and the next.
 */
#include "speller/wordsearch.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "document/layout.h"
#include "speller/dialog.h"
#include "speller/speller_screen.h"
#include "speller/suggest.h"
#include "speller/suggest_scripts.h"

namespace {

// ---- the phonetic units ----

// The letter groups, those of one initial together and the shorter first.
constexpr std::string_view GROUP_UNITS =
    "AE AH AI AL AO AR AU AW AY BB CC CE CH CI CK CQ CU CCH CQUE DD DG DI EA ED EE EI EL EO ER EU EW EX EY EAR EAU "
    "FF GG GH GU IA IE IL IR IEU IEW LE LL MM NG NN OA OE OH OI OL OO OR OU OW OY PH PP QU RH RR SC SE SH SI SK SS "
    "SCH SCI SSI TA TE TH TI TT TCH UE UI UL UR UY ULL VV WC WH WO YR YEW YOU ZI ZZ";

// Units that may stand for the same sound. Each row: one or more units, a
// bar, and the units each of them sounds like (itself included). A unit with
// no row (WC) sounds only like itself.
constexpr std::string_view SOUND_ALIKE_ROWS =
    "E|E EA A O I IE U Y EE AE EO OE EI EY AY UI AI;"
    "EA|E EA A O I IE U EE AE EO OE EI EY AY AI AO AU;"
    "A|E EA A O I IE U AE EO OE EI AY AI AU OU OO IA OI OA AH AL AW;"
    "O|E EA A O I IE U Y EE EO OE EI UI AI AU OU OO IA OI OA AH AL AW OH OW EAU EW;"
    "I|E EA A O I IE U Y EE AE EO OE EI EY AY UI AI OU OO IA OI J UY;"
    "IE|E EA A O I IE U Y EE AE EO OE EI EY AY UI AI UY;"
    "U|E EA A O I IE U Y W EE AE EO OE EI UI AI OU OO IA OI;"
    "Y|E O I IE U Y EE EI EY AY UI AI J UY;"
    "W|U W WH;"
    "P PP|P PP;"
    "T|T ED TH TT CH TI TCH TE;"
    "C|C CC CQ Q S SS SC CCH CK CH CQUE CU K QU SCH;"
    "CC CQ Q CCH CK CQUE CU K QU|C CC CQ Q CCH CK CH CQUE CU K QU;"
    "B BB|B BB;"
    "D|D G J ED DD GG DG DI;"
    "G|D G S Z J GG GH GU SI ZI DG DI;"
    "F PH|F V GH FF PH VV;"
    "V VV|F V PH VV;"
    "S|C G S SS SC Z CH SCH SH CE CI SCI SE SI SSI TI ZZ X ZI;"
    "SS|C S SS SC Z CH SCH SH CE CI SCI SE SI SSI TI ZZ X;"
    "SC|C S SS SC Z SCH ZZ X;"
    "Z|G S SS SC Z SI ZZ X ZI;"
    "M MM|M MM;"
    "N|N NN NG;"
    "L LL|L LL;"
    "R RR RH|R RR RH;"
    "UL ULL OL IL EL LE|UL AL ULL OL IL EL LE;"
    "EE|E EA O I IE U Y EE AE EO OE EI EY AY UI;"
    "AE|E EA A I IE U EE AE EO OE EI EY AY AI;"
    "EO|E EA A O I IE U EE AE EO OE EI EY AY AI AU OU OO IA OI OA OH OW EAU EW;"
    "OE|E EA A O I IE U EE AE EO OE EI EY AY UI AI AU OU OO IA OI OA OH OW EAU EW UE EU WO;"
    "EI|E EA A O I IE U Y EE AE EO OE EI EY AY AI AO AU OU OO IA OI UY;"
    "EY|E EA I IE Y EE AE EO OE EI EY AY AI AO AU UY;"
    "AY|E EA A I IE Y EE AE EO OE EI EY AY AI AO AU UY;"
    "UI|E O I IE U Y EE OE UI OU EW UE EU WO;"
    "AI|E EA A O I IE U Y AE EO OE EI EY AY AI AO AU OU OO IA OI UY;"
    "AO|EA EI EY AY AI AO AU;"
    "AU|EA A O EO OE EI EY AY AI AO AU OU OA AH AL AW OH OW EAU EW;"
    "OU|A O I U EO OE EI UI AI AU OU OO IA OI OA AH AL AW OH OW EAU EW UE EU WO;"
    "OO IA|A O I U EO OE EI AI OU OO IA OI;"
    "OI|A O I U EO OE EI AI OU OO IA OI OY;"
    "OA|A O EO OE AU OU OA AH AL AW OH OW EAU EW;"
    "AH AW|A O AU OU OA AH AL AW;"
    "AL|A O UL AU OU OA AH AL AW ULL OL IL EL LE;"
    "OH OW|O EO OE AU OU OA OH OW EAU EW;"
    "EAU|O EO OE AU OU OA OH OW EAU EW UE EU IEU IEW YEW YOU;"
    "EW|O EO OE UI AU OU OA OH OW EAU EW UE EU WO IEU IEW YEW YOU;"
    "UE EU|OE UI OU EAU EW UE EU WO IEU IEW YEW YOU;"
    "WO|OE UI OU EW UE EU WO;"
    "J|I Y D G J GG DG DI;"
    "ED|T D ED TH TT DD;"
    "TH TT|T ED TH TT;"
    "CH|T C CC CQ Q S SS CCH CK CH CQUE CU K QU SCH SH CE CI SCI SE SI SSI TI TCH TE;"
    "DD|D ED DD;"
    "GG|D G J GG GH GU DG DI;"
    "GH|G F GG GH GU FF PH;"
    "GU|G GG GH GU;"
    "FF|F GH FF PH;"
    "SCH|C S SS SC CH SCH SH CE CI SCI SE SI SSI TI SK;"
    "SH CE CI SCI SE SSI|S SS CH SCH SH CE CI SCI SE SI SSI TI;"
    "SI|G S SS Z CH SCH SH CE CI SCI SE SI SSI TI ZI;"
    "TI|T S SS CH SCH SH CE CI SCI SE SI SSI TI TCH TE TA;"
    "SK|SCH SK;"
    "ZZ|S SS SC Z ZZ X;"
    "X|S SS SC Z ZZ X EX;"
    "ZI|G S Z SI ZI;"
    "TCH TE|T CH TI TCH TE;"
    "TA|TI TA;"
    "DG DI|D G J GG DG DI;"
    "NN|N NN;"
    "NG|N NG;"
    "H|H WH;"
    "WH|W H WH;"
    "UY|I IE Y EI EY AY AI UY;"
    "OY|OI OY;"
    "IEU IEW YEW YOU|EAU EW UE EU IEU IEW YEW YOU;"
    "ER EAR IR OR YR AR UR|ER EAR IR OR YR AR UR;"
    "EX|X EX";

constexpr bool isUnitLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Unit numbers start with the single letters, A as 0, and go on with the groups in the order of
// GROUP_UNITS. The text has no terminator, so length says how many characters count. A letter's
// groups are the groupCount units from firstGroup, which works because groups of one initial stand
// together.
struct UnitTable {
    std::array<std::array<char, MAX_UNIT_LETTERS>, PHONETIC_UNIT_COUNT> text{};
    std::array<uint8_t, PHONETIC_UNIT_COUNT> length{};
    // The groups of each initial: the first one's unit number and how many.
    std::array<uint8_t, LETTER_UNIT_COUNT> firstGroup{};
    std::array<uint8_t, LETTER_UNIT_COUNT> groupCount{};
    int groupsRead = 0;
    bool wellFormed = true;  // groups of an initial together, shorter first, 2..4 letters
};

constexpr UnitTable makeUnitTable() {
    UnitTable t;
    for (int letter = 0; letter < LETTER_UNIT_COUNT; ++letter) {
        t.text[letter][0] = static_cast<char>('A' + letter);
        t.length[letter] = 1;
    }
    int unit = LETTER_UNIT_COUNT;
    int previousInitial = -1;
    size_t previousLength = 0;
    for (size_t at = 0; at < GROUP_UNITS.size() && unit < PHONETIC_UNIT_COUNT;) {
        size_t end = GROUP_UNITS.find(' ', at);
        if (end == std::string_view::npos) end = GROUP_UNITS.size();
        const std::string_view group = GROUP_UNITS.substr(at, end - at);
        at = end + 1;
        if (group.size() < 2 || group.size() > MAX_UNIT_LETTERS || !isUnitLetter(group[0])) {
            t.wellFormed = false;
            continue;
        }
        const int initial = group[0] - 'A';
        // A new initial starts a new run and a new order of lengths. If it already has groups, its
        // run is broken in two and firstGroup with groupCount could not describe it.
        if (initial != previousInitial) {
            if (t.groupCount[initial] != 0) t.wellFormed = false;  // this initial's groups are split
            t.firstGroup[initial] = static_cast<uint8_t>(unit);
            previousLength = 0;
        } else if (group.size() < previousLength) {
            t.wellFormed = false;
        }
        previousInitial = initial;
        previousLength = group.size();
        ++t.groupCount[initial];
        for (size_t i = 0; i < group.size(); ++i) {
            if (!isUnitLetter(group[i])) t.wellFormed = false;
            t.text[unit][i] = group[i];
        }
        t.length[unit] = static_cast<uint8_t>(group.size());
        ++unit;
        ++t.groupsRead;
    }
    return t;
}
constexpr UnitTable UNITS = makeUnitTable();
static_assert(UNITS.wellFormed && UNITS.groupsRead == GROUP_UNIT_COUNT);

constexpr std::string_view textOfUnit(int unit) {
    return std::string_view(UNITS.text[unit].data(), UNITS.length[unit]);
}

// The unit spelled exactly by text, or -1.
constexpr int findUnit(std::string_view text) {
    // A single letter's number is its distance from A; a longer text is compared with the groups
    // of its initial. CK is the fifth C group, after CC, CE, CH and CI, so it gives C's firstGroup
    // plus 4.
    if (text.empty() || !isUnitLetter(text[0])) return -1;
    if (text.size() == 1) return text[0] - 'A';
    const int initial = text[0] - 'A';
    for (int g = 0; g < UNITS.groupCount[initial]; ++g) {
        const int unit = UNITS.firstGroup[initial] + g;
        if (textOfUnit(unit) == text) return unit;
    }
    return -1;
}

// Which units sound alike, one bit per pair.
constexpr int COMPAT_WORDS = (PHONETIC_UNIT_COUNT + 63) / 64;
// Row a holds the units that sound like a, 64 to a word: unit 70 is bit 70 % 64 = 6 of word 70 /
// 64 = 1. set writes one direction; the other must come from the other unit's row.
struct SoundAlikeTable {
    std::array<std::array<uint64_t, COMPAT_WORDS>, PHONETIC_UNIT_COUNT> bits{};
    bool wellFormed = true;  // every name is a unit, each row holds its own units, no unit has two rows
    bool symmetric = true;
    constexpr bool get(int a, int b) const { return (bits[a][b / 64] >> (b % 64)) & 1u; }
    constexpr void set(int a, int b) { bits[a][b / 64] |= uint64_t{1} << (b % 64); }
};

// Gives the units left of a bar a row each, holding the units at its right: "TH TT|T ED TH TT"
// sets the same four bits in row TH and in row TT. Symmetry is judged last, since the two halves
// of a pair may come from rows far apart.
constexpr SoundAlikeTable makeSoundAlikeTable() {
    SoundAlikeTable t;
    std::array<bool, PHONETIC_UNIT_COUNT> hasRow{};
    auto names = [](std::string_view list, auto&& each) {
        for (size_t at = 0; at < list.size();) {
            size_t end = list.find(' ', at);
            if (end == std::string_view::npos) end = list.size();
            if (end > at) each(list.substr(at, end - at));
            at = end + 1;
        }
    };
    for (size_t at = 0; at < SOUND_ALIKE_ROWS.size();) {
        size_t end = SOUND_ALIKE_ROWS.find(';', at);
        if (end == std::string_view::npos) end = SOUND_ALIKE_ROWS.size();
        const std::string_view row = SOUND_ALIKE_ROWS.substr(at, end - at);
        at = end + 1;
        const size_t bar = row.find('|');
        if (bar == std::string_view::npos) {
            t.wellFormed = false;
            continue;
        }
        const std::string_view units = row.substr(0, bar);
        const std::string_view alike = row.substr(bar + 1);
        names(units, [&](std::string_view name) {
            const int u = findUnit(name);
            // An unknown name gives -1, so that test must come before hasRow is indexed. A second
            // row for a unit is refused, as its bits would merge unnoticed with the first row's.
            if (u < 0 || hasRow[u]) {
                t.wellFormed = false;
                return;
            }
            hasRow[u] = true;
            names(alike, [&](std::string_view other) {
                const int v = findUnit(other);
                if (v < 0) {
                    t.wellFormed = false;
                    return;
                }
                t.set(u, v);
            });
            if (!t.get(u, u)) t.wellFormed = false;
        });
    }
    for (int u = 0; u < PHONETIC_UNIT_COUNT; ++u) {
        // A unit without a row must still match itself, or its own spelling would not agree as
        // that unit.
        if (!hasRow[u]) t.set(u, u);
    }
    for (int u = 0; u < PHONETIC_UNIT_COUNT; ++u)
        for (int v = 0; v < PHONETIC_UNIT_COUNT; ++v)
            if (t.get(u, v) != t.get(v, u)) t.symmetric = false;
    return t;
}
constexpr SoundAlikeTable SOUND_ALIKE = makeSoundAlikeTable();
static_assert(SOUND_ALIKE.wellFormed, "a row of the sound-alike table names no unit, or a unit twice");
static_assert(SOUND_ALIKE.symmetric, "the sound-alike table must say the same of a pair both ways round");

// The first letters tried for a key's initial, the initial first.
constexpr std::array<std::string_view, LETTER_UNIT_COUNT> FIRST_LETTER_ALTERNATIVES = {
    "AEO", "B", "CK", "D", "EAI", "FP", "GJ", "H", "IE", "JG", "KC", "L", "M",
    "N",   "OA", "PF", "Q", "R", "S", "T", "U", "V", "W", "XE", "Y", "Z"};
// phoneticSearch picks a string by the key's initial, so the string at index i must begin with 'A'
// + i. A string left out or swapped would send keys to the wrong sections.
constexpr bool alternativesStartWithTheirLetter() {
    for (int i = 0; i < LETTER_UNIT_COUNT; ++i)
        if (FIRST_LETTER_ALTERNATIVES[i].empty() || FIRST_LETTER_ALTERNATIVES[i][0] != 'A' + i) return false;
    return true;
}
static_assert(alternativesStartWithTheirLetter());

// The letters of a word that belong to units: A-Z only.
struct UnitLetters {
    uint8_t length = 0;
    char letters[WORD_BUFFER_SIZE] = {};
    std::string_view text() const { return {letters, length}; }
};
// Drops what is not A-Z, so DON'T is matched as DONT. The cut at MAX_WORD_LETTERS also bounds the
// positions that PhoneticSearch keeps as bits of a 32-bit number.
UnitLetters unitLettersOf(std::string_view word) {
    UnitLetters u;
    for (char c : word) {
        if (isUnitLetter(c) && u.length < MAX_WORD_LETTERS) u.letters[u.length++] = c;
    }
    return u;
}

// ---- the phonetic trie and the match ----

bool addCuts(PhoneticTrie& trie, std::string_view key, uint8_t node, size_t position) {
    // Adds below node the cuts of the key from position on, recursing after a unit while letters
    // remain. The key CH gives the root two children: C, with the leaf H below it, and the leaf
    // CH. The units on a path spell out the key's beginning, so a node fixes the position reached
    // and is a leaf exactly when the key ends there.
    const UnitsAt units = unitsAt(key, position);
    for (uint8_t i = 0; i < units.count; ++i) {
        // The child for this unit, or a new one behind the others.
        uint8_t child = trie.nodes[node].firstChild;
        // Node 0 is the root and is nobody's child, so 0 can mean "none" here and in the links of
        // the nodes.
        uint8_t last = 0;
        while (child != 0 && trie.nodes[child].unit != units.unit[i]) {
            last = child;
            child = trie.nodes[child].nextSibling;
        }
        if (child == 0) {
            if (trie.count >= PHONETIC_TRIE_NODES) return false;
            child = static_cast<uint8_t>(trie.count++);
            trie.nodes[child] = PhoneticNode{static_cast<uint8_t>(trie.nodes[node].depth + 1), units.unit[i], 0, 0};
            if (last == 0) {
                trie.nodes[node].firstChild = child;
            } else {
                trie.nodes[last].nextSibling = child;
            }
        }
        const size_t next = position + units.length[i];
        if (next < key.size() && !addCuts(trie, key, child, next)) return false;
    }
    return true;
}

// A depth-first search for the first cut of the word that follows a path
// of the trie to a leaf. A node and a word position that once failed fail
// again whatever the path to them, so they are not searched twice.
struct PhoneticSearch {
    const PhoneticTrie& trie;
    std::string_view word;
    uint32_t failed[PHONETIC_TRIE_NODES] = {};  // bit p: no match from this node at word position p
    static_assert(MAX_WORD_LETTERS < 32);

    // Tries the word's units at position against the children of node and returns the first full
    // match, not the best one. The score is 1 + 2 * same, where same counts units that are equal
    // and not merely alike: TIM against the key TIM goes T, I, M and gives 1 + 2 * 3 = 7. equal
    // changes the score but not whether a match exists, so failed need not take it into account.
    int from(uint8_t node, size_t position, int equal) {
        if (failed[node] >> position & 1u) return NO_PHONETIC_MATCH;
        const UnitsAt units = unitsAt(word, position);
        for (uint8_t i = 0; i < units.count; ++i) {
            const uint8_t u = units.unit[i];
            const size_t end = position + units.length[i];
            for (uint8_t child = trie.nodes[node].firstChild; child != 0; child = trie.nodes[child].nextSibling) {
                const PhoneticNode& k = trie.nodes[child];
                if (!unitsSoundAlike(u, k.unit)) continue;
                const int same = equal + (u == k.unit ? 1 : 0);
                // A leaf ends the key, so it counts if the word ends there too; an inner node
                // needs more of the word to go on with. Otherwise the next child or unit is tried.
                if (k.firstChild == 0) {
                    if (end == word.size()) return 1 + 2 * same;
                } else if (end < word.size()) {
                    const int score = from(child, end, same);
                    if (score != NO_PHONETIC_MATCH) return score;
                }
            }
        }
        failed[node] |= 1u << position;
        return NO_PHONETIC_MATCH;
    }
};

// The phonetic score of a dictionary word, trying it without a final E
// when it does not match as it is (TIME for TIM).
int soundAlikeScore(const PhoneticTrie& trie, std::string_view word) {
    // The word as it stands comes first, and the shorter form is tried when that fails. A
    // one-letter word is not cut, as nothing would be left to match.
    const int score = phoneticMatch(trie, word);
    if (score != NO_PHONETIC_MATCH || word.size() < 2 || word.back() != 'E') return score;
    return phoneticMatch(trie, word.substr(0, word.size() - 1));
}

// ---- the wildcard pages ----

// Does the pattern piece agree with the word's letters from `at` on?
bool agrees(std::string_view piece, std::string_view word, size_t at) {
    // There is no bounds test here: the caller must see to it that at + piece.size() stays within
    // the word. A ? agrees with whatever letter stands there.
    for (size_t i = 0; i < piece.size(); ++i) {
        if (piece[i] != '?' && piece[i] != word[at + i]) return false;
    }
    return true;
}

// The eighth match of a page, waiting for the next page; the dictionary
// scan stands just after it.
struct WildcardPaging {
    bool moreMatches = false;
    SpellerWord held;
};
// Lives on between calls of wildcardSearch and belongs with the position of dictionaryCursor.
// Another scan in between makes it stale, so runWordSearch empties it when a dialog opens.
WildcardPaging paging;

constexpr int8_t FIRST_PAGE_PRIORITY = SUGGESTION_LIST_SIZE;  // 8, 7, ... keeps the order found

std::string_view cursorWord() { return wordText(dictionaryCursor.word); }

// ---- anagrams ----

struct LetterCounts {
    uint8_t count[256] = {};
};

// Takes letters off a copy of the counts, so the key's own counts serve the next word too. As the
// lengths are equal, no letter running short means that none is left over. Key TEA, word TEE: T
// and E go to 0, the second E finds 0 and the word fails.
bool isAnagram(const LetterCounts& key, uint8_t keyLength, const SpellerWord& word) {
    if (word.length != keyLength) return false;
    LetterCounts left = key;
    for (uint8_t i = 0; i < word.length; ++i) {
        uint8_t& n = left.count[word.letters[i]];
        if (n == 0) return false;
        --n;
    }
    return true;
}

}  // namespace

// ---- units ----

UnitsAt unitsAt(std::string_view letters, size_t position) {
    // Finds the units that fit at position: for SCHOOL at 0 they are S, SC and SCH. Past the end,
    // or on a character outside A-Z, the result is returned unfilled.
    UnitsAt found;
    if (position >= letters.size() || !isUnitLetter(letters[position])) return found;
    // At most one unit of each length fits; the groups come shorter first.
    found.unit[0] = static_cast<uint8_t>(letters[position] - 'A');
    found.length[0] = 1;
    found.count = 1;
    const int initial = letters[position] - 'A';
    for (int g = 0; g < UNITS.groupCount[initial] && found.count < MAX_UNIT_LETTERS; ++g) {
        const int unit = UNITS.firstGroup[initial] + g;
        const std::string_view text = textOfUnit(unit);
        if (letters.substr(position, text.size()) == text) {
            found.unit[found.count] = static_cast<uint8_t>(unit);
            found.length[found.count] = static_cast<uint8_t>(text.size());
            ++found.count;
        }
    }
    return found;
}

std::string_view unitText(uint8_t unit) { return unit < PHONETIC_UNIT_COUNT ? textOfUnit(unit) : std::string_view{}; }

bool unitsSoundAlike(uint8_t a, uint8_t b) {
    return a < PHONETIC_UNIT_COUNT && b < PHONETIC_UNIT_COUNT && SOUND_ALIKE.get(a, b);
}

// The trie is reset first, so an object can be used again. False means that the key has no letter
// A-Z or that its cuts need more nodes than there are; the trie is then incomplete and must not be
// matched against.
bool buildPhoneticTrie(std::string_view key, PhoneticTrie& trie) {
    trie = PhoneticTrie{};
    trie.count = 1;  // the root
    const UnitLetters letters = unitLettersOf(key);
    if (letters.length == 0) return false;
    return addCuts(trie, letters.text(), 0, 0);
}

// A trie with just its root holds no key. The search object is made anew for each word because its
// failed bits depend on that word's letters.
int phoneticMatch(const PhoneticTrie& trie, std::string_view word) {
    const UnitLetters letters = unitLettersOf(word);
    if (letters.length == 0 || trie.count <= 1) return NO_PHONETIC_MATCH;
    PhoneticSearch search{trie, letters.text()};
    return search.from(0, 0, 0);
}

// Scans the main sections of the key's initial and its alternatives, then the additions once. For
// a key beginning with C the row is "CK", so the sections C and K are read.
uint8_t phoneticSearch(const SpellerWord& key) {
    clearSuggestionList();
    PhoneticTrie trie;
    if (key.length == 0 || !isUnitLetter(static_cast<char>(key.letters[0])) || !buildPhoneticTrie(wordText(key), trie)) {
        return 0;
    }
    const std::string_view row = FIRST_LETTER_ALTERNATIVES[key.letters[0] - 'A'];
    // The score fits int8_t: at most 22 letters, each a unit equal to the key's, give 1 + 2 * 22 =
    // 45. Words with more equal units thus stand higher in the list.
    const auto consider = [&trie](std::string_view word) {
        const int score = soundAlikeScore(trie, word);
        if (score != NO_PHONETIC_MATCH) addSuggestion(word, static_cast<int8_t>(score));
    };
    char previous = 0;
    for (const char letter : row) {
        if (letter == previous) continue;
        previous = letter;
        positionAtLetter(static_cast<uint8_t>(letter));
        if (dictionaryCursor.scanState != ScanState::MAIN) continue;  // no words of this letter
        while (nextStreamWord() && dictionaryCursor.word.length > 0 && dictionaryCursor.word.letters[0] == letter) {
            consider(cursorWord());
        }
    }
    // The additions are read once, after the main sections, and filtered by initial instead of
    // being positioned by letter. Without this line the state left by the last section would
    // decide where nextWord goes on.
    dictionaryCursor.scanState = ScanState::SWITCH_TO_ADDITIONS;
    while (nextWord()) {
        const SpellerWord& w = dictionaryCursor.word;
        if (w.length > 0 && row.find(static_cast<char>(w.letters[0])) != std::string_view::npos) consider(cursorWord());
    }
    return suggestionList.count;
}

// ---- wildcards ----

bool wildcardMatch(std::string_view pattern, std::string_view word) {
    // * and = both stand for a run of letters, which may be empty. The part before the first is
    // compared at the word's start and the part after the last at its end: C?T*S on CATS compares
    // C?T at 0 and S at 4 - 1 = 3.
    const size_t first = pattern.find_first_of("*=");
    if (first == std::string_view::npos) return pattern.size() == word.size() && agrees(pattern, word, 0);
    const size_t last = pattern.find_last_of("*=");
    const std::string_view head = pattern.substr(0, first);
    const std::string_view tail = pattern.substr(last + 1);
    // The size tests must stay ahead of agrees, which checks no bounds, and of the subtraction,
    // which would wrap if the tail were longer than the word.
    return head.size() <= word.size() && tail.size() <= word.size() && agrees(head, word, 0) &&
           agrees(tail, word, word.size() - tail.size());
}

WildcardPage wildcardSearch(const SpellerWord& pattern, bool nextPage) {
    clearSuggestionList();
    const std::string_view text = wordText(pattern);
    if (text.empty() || (nextPage && !paging.moreMatches)) {
        paging.moreMatches = false;
        return {};
    }
    // Words are listed while the counter goes from 8 down to 2, so a page has up to seven, and a
    // further match is held back. On the next page the held word takes 8 and the scan adds up to
    // six more.
    int8_t counter = FIRST_PAGE_PRIORITY;
    if (nextPage) {
        // The scan has not moved since it stopped after this word.
        dictionaryCursor.word = paging.held;
        addSuggestion(wordText(paging.held), counter--);
    } else {
        positionAtLetter(pattern.letters[0]);
    }
    paging.moreMatches = false;
    const uint8_t initial = pattern.letters[0];
    while (nextWord()) {
        const SpellerWord& w = dictionaryCursor.word;
        // Past the initial this part of the scan is done, but the loop goes on, because the
        // additions may follow the main dictionary.
        if (w.length > 0 && w.letters[0] > initial) {
            advanceScanState();
            continue;
        }
        if (!wildcardMatch(text, wordText(w))) continue;
        if (counter > 1) {
            addSuggestion(wordText(w), counter--);
        } else {
            // w refers to the cursor's own word, so a copy is held. Leaving the loop here keeps
            // the cursor just behind that word for the next page.
            paging.held = w;
            paging.moreMatches = true;
            break;
        }
    }
    return {suggestionList.count, paging.moreMatches};
}

// ---- anagrams ----

uint8_t anagramSearch(const SpellerWord& key) {
    // An anagram begins with one of the key's own characters, so one section is visited for each
    // different character, in byte order: A, E, T for TEA. The scan stops as soon as the list is
    // full.
    clearSuggestionList();
    if (key.length == 0 || key.length > MAX_WORD_LETTERS) return 0;
    LetterCounts counts;
    for (uint8_t i = 0; i < key.length; ++i) ++counts.count[key.letters[i]];
    // The key's characters in order, each once: the initials to try.
    uint8_t initials[MAX_WORD_LETTERS];
    uint8_t initialCount = 0;
    for (int c = 0; c < 256; ++c) {
        if (counts.count[c] != 0) initials[initialCount++] = static_cast<uint8_t>(c);
    }
    const auto full = [] { return suggestionList.count == SUGGESTION_LIST_SIZE; };
    for (uint8_t i = 0; i < initialCount && !full(); ++i) {
        const uint8_t initial = initials[i];
        positionAtLetter(initial);
        const SpellerWord& w = dictionaryCursor.word;
        // Just the last initial reads through nextWord, which brings in the additions whatever
        // their initials; doing so for an earlier one too would offer words twice. The finds share
        // one priority, so the list keeps them in the order met.
        if (i + 1 == initialCount) {
            // The last initial reads on to the end, the additions included.
            while (!full() && nextWord()) {
                if (isAnagram(counts, key.length, w)) addSuggestion(wordText(w), 1);
            }
        } else if (dictionaryCursor.scanState == ScanState::MAIN) {
            while (!full() && nextStreamWord() && w.length > 0 && w.letters[0] == initial) {
                if (isAnagram(counts, key.length, w)) addSuggestion(wordText(w), 1);
            }
        }
    }
    return suggestionList.count;
}

// ---- the dialog ----

namespace {

// The values are option numbers too, in the order of the hot letters W, P, A: runWordSearch casts
// the chosen option to a kind. SEARCH_KINDS sizes the array of search words.
enum SearchKind : uint8_t { WILDCARD_SEARCH = 0, PHONETIC_SEARCH = 1, ANAGRAM_SEARCH = 2, SEARCH_KINDS = 3 };
static_assert(SEARCH_KINDS == DIALOG_OPTION_COUNT);
constexpr uint8_t MORE_LINE = DIALOG_LIST_ROWS;  // the last list line

// A search word as the user typed it.
struct SearchWord {
    uint8_t length = 0;
    char letters[EDIT_WORD_MAX] = {};
    std::string_view text() const { return {letters, length}; }
    void set(std::string_view t) {
        length = static_cast<uint8_t>(std::min<size_t>(t.size(), EDIT_WORD_MAX));
        std::memcpy(letters, t.data(), length);
    }
};

constexpr bool isLowerCase(char c) { return c >= 'a' && c <= 'z'; }

// The case pattern the results take: that of the word as typed.
CaseClass caseClassOfTyped(std::string_view text) {
    // Judged by the first character, then by whether a lower-case letter follows: tim gives LOWER,
    // Tim CAPITALISED, TIM and a single T give UPPER. The test for empty text must come before
    // text[0] is read.
    if (text.empty() || isLowerCase(text[0])) return CaseClass::LOWER;
    return std::any_of(text.begin() + 1, text.end(), isLowerCase) ? CaseClass::CAPITALISED : CaseClass::UPPER;
}

// The state of one open dialog, carried from search to search. Each kind keeps its own last typed
// word for its editor to start with. caseClass and suffix come from the document word until a
// search replaces them with those of the word typed.
struct SearchDialog {
    DialogOrigin origin;
    SearchWord words[SEARCH_KINDS];
    CaseClass caseClass = CaseClass::LOWER;
    PossessiveSuffix suffix = PossessiveSuffix::SUFFIX_NONE;
    SpellerWord pattern;       // the wildcard key whose pages are shown
    uint8_t entries = 0;       // words on the list lines
    bool moreMatches = false;  // the last list line offers the next page
    uint8_t lastOption = optionChoice(DIALOG_LIST_ROWS, WILDCARD_SEARCH);

    void showOnListLine(const uint8_t* text, size_t size, uint8_t line) const {
        showBoxText(text, size, origin.row + DIALOG_FIRST_LIST_ROW + line - 1, origin.column + DIALOG_TEXT_COLUMN,
                    spellerColours.normal);
    }
    void showSearching() const {
        for (uint8_t i = 0; i < DIALOG_LIST_ROWS; ++i) clearBoxLine(origin, static_cast<uint8_t>(DIALOG_FIRST_LIST_ROW + i));
        showOnListLine(SEARCHING_TEXT.data(), SEARCHING_TEXT.size(), 1);
    }
    // Shows what the search found and gives the row to choose first.
    uint8_t showResults() {
        for (uint8_t i = 0; i < DIALOG_LIST_ROWS; ++i) clearBoxLine(origin, static_cast<uint8_t>(DIALOG_FIRST_LIST_ROW + i));
        const uint8_t room = moreMatches ? DIALOG_LIST_ROWS - 1 : DIALOG_LIST_ROWS;
        entries = std::min<uint8_t>(suggestionList.count, room);
        if (entries == 0) {
            moreMatches = false;
            showOnListLine(NO_WORDS_FOUND_TEXT.data(), NO_WORDS_FOUND_TEXT.size(), 1);
            return lastOption;
        }
        for (uint8_t i = 0; i < entries; ++i) {
            // Case and suffix are put on for display and are not stored in the list. runWordSearch
            // builds the replacement with the same call, so the user gets the text shown on the
            // line.
            const ReplacementText shown = applyCasePattern(suggestionWord(i), caseClass, suffix);
            showBoxWord(origin, static_cast<uint8_t>(DIALOG_FIRST_LIST_ROW + i), DIALOG_TEXT_COLUMN, shown.text(), false);
        }
        if (!moreMatches) return lastOption;
        showOnListLine(MORE_MATCHES_TEXT.data(), MORE_MATCHES_TEXT.size(), MORE_LINE);
        return MORE_LINE;
    }
};

// Keys typed during a search would otherwise be taken as answers to results the user has not seen
// yet.
void discardWaitingKeys() {
    host::KeyStroke key{};
    while (pollSpellerKey(key)) {
    }
}

// Runs the search of one kind on the edited word and shows what it found.
uint8_t searchWith(SearchDialog& d, SearchKind kind, uint8_t option, const EditedWord& edited) {
    d.words[kind].set(edited.text());
    d.caseClass = caseClassOfTyped(edited.text());
    clearBoxLine(d.origin, DIALOG_WORD_ROW);
    showBoxWord(d.origin, DIALOG_WORD_ROW, DIALOG_TEXT_COLUMN, edited.text(), true);
    unhighlightLine(d.origin, static_cast<uint8_t>(option + 2));
    d.showSearching();
    const LookupKey key = makeLookupKey(edited.text());
    d.suffix = key.suffix;
    markFilesForReopen(ReopenKind::BEFORE_WAITING_FOR_USER);
    reopenDictionaryIfNeeded();
    // The phonetic and anagram searches have no pages; a flag left over from a wildcard search
    // would offer a MORE line below their results.
    d.moreMatches = false;
    if (kind == WILDCARD_SEARCH) {
        d.pattern = key.key;
        d.moreMatches = wildcardSearch(key.key, false).moreMatches;
    } else if (kind == PHONETIC_SEARCH) {
        (void)phoneticSearch(key.key);
    } else {
        (void)anagramSearch(key.key);
    }
    discardWaitingKeys();
    d.lastOption = option;
    return d.showResults();
}

}  // namespace

// Loops between the chooser and the searches until a word is chosen or Esc is pressed. A choice is
// tested as Esc, the MORE line, a word of the list (counted from 1) and an option, in turn; one
// that is none of these just asks again. Both ways out are breaks, so the saved screen is put back
// at the end.
WordSearchOutcome runWordSearch(const DocumentWord& word) {
    SearchDialog d;
    const bool leftHalf = showWordBright(word.start, word.end, false);
    d.origin = DialogOrigin{DIALOG_TOP_ROW, leftHalf ? DIALOG_RIGHT_SIDE_COLUMN : DIALOG_LEFT_SIDE_COLUMN};
    (void)pushScreenRect(d.origin.row, d.origin.column, 0, 0);
    const uint8_t hint = spellerRun.mode == CHECK_DOCUMENT ? HINT_FOR_MENU : HINT_TO_WRITE;
    showPrompt(CHOOSE_TEXT, hint);
    showBoxText(WORD_SEARCH_DIALOG_TEXT.data(), WORD_SEARCH_DIALOG_TEXT.size(), d.origin.row, d.origin.column,
                spellerColours.normal);
    showBoxWord(d.origin, DIALOG_WORD_ROW, DIALOG_TEXT_COLUMN, word.text(), true);
    for (SearchWord& w : d.words) w.set(word.text());
    d.caseClass = word.caseClass;
    d.suffix = makeLookupKey(word.text()).suffix;
    // A word held by an earlier dialog belongs to another scan and must not turn up as this one's
    // next page.
    paging = WildcardPaging{};

    WordSearchOutcome outcome;
    uint8_t choice = d.lastOption;
    for (;;) {
        // Shown again on each round, because an edit clears the prompt rows and brings its own
        // prompt.
        showPrompt(CHOOSE_TEXT, hint);
        const uint8_t listCount = static_cast<uint8_t>(d.entries + (d.moreMatches ? 1 : 0));
        choice = chooseInBox(WORD_SEARCH_HOT_LETTERS, DIALOG_LIST_ROWS, listCount, DIALOG_OPTION_COUNT, d.origin,
                             choice);
        if (choice == CHOICE_ESC) break;
        if (d.moreMatches && choice == MORE_LINE) {
            unhighlightLine(d.origin, static_cast<uint8_t>(choice + 2));
            d.showSearching();
            d.moreMatches = wildcardSearch(d.pattern, true).moreMatches;
            choice = d.showResults();
            continue;
        }
        if (choice >= 1 && choice <= d.entries) {
            outcome.replace = true;
            outcome.replacement = applyCasePattern(suggestionWord(static_cast<uint8_t>(choice - 1)), d.caseClass,
                                                   d.suffix);
            break;
        }
        const int option = choice - optionChoice(DIALOG_LIST_ROWS, 0);
        if (option < 0 || option >= SEARCH_KINDS) continue;
        const auto kind = static_cast<SearchKind>(option);
        clearPromptRows();
        const EditedWord edited =
            kind == WILDCARD_SEARCH
                ? editWord(d.words[kind].text(), WILDCARD_EXTRA_CHARACTERS, WILDCARD_EDIT_TEXT, choice)
                : editWord(d.words[kind].text(), "", SEARCH_EDIT_TEXT, choice);
        // An edit that is not accepted leaves the old results in place and the choice on the same
        // option.
        if (edited.accepted) choice = searchWith(d, kind, choice, edited);
    }
    popScreenRect();
    clearWordHighlight();
    return outcome;
}

// Forgets the held word, so a request for a next page comes back empty until a new search has held
// one.
void resetWordSearch() { paging = WildcardPaging{}; }
