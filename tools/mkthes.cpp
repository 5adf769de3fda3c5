// mkthes: builds THES.QLN from the LibreOffice English thesaurus.
//
//   mkthes --mythes th_en_US_v2.dat --dict-words WORDS.TXT --scowl DIR [--frequencies FILE]
//          --out THES.QLN [--synonyms N]
//
// WORDS.TXT holds the words of DICT.QLN in ordinal order (mkdict --list), so
// the thesaurus names dictionary words by the ordinals the speller gives.
// DIR holds the SCOWL lists, which rank the words by how common they are;
// --frequencies names the word frequency list that ranks them within a size.
//
// The format holds far less than the thesaurus has: 16,384 records in all,
// synonym lists that must start within 128 KB (u16 offsets of 2-byte
// units) and a record area of 64 KB. So (tools/README.md tells the whole):
//   - the candidates are the dictionary words the thesaurus has, of two
//     letters or more, in order of commonness: the smallest SCOWL size that
//     lists them among its ordinary words, the class of use in the word
//     frequency list (FILE, optional), the number of senses, the alphabet;
//   - every word of sizes 10 and 20 gets a list, its own closest terms made
//     usable when none is, its stem's list when its entry names only
//     antonyms;
//   - the commonest words get lists as long as the synonym box shows, the
//     others shorter ones (N for the larger sizes, 5 unless told);
//   - synonyms are headwords or the 1,200 commonest phrases ("give up"),
//     so nearly every synonym shown has a list of its own; they come grouped
//     by part of speech in the thesaurus's order of senses; within a group
//     the senses take turns, each giving its closest usable term first
//     (synonyms, then similar and related terms, then the broader terms);
//     antonyms are left out. Every group gets two words before any gets
//     more, and of the groups that have only one word, the first stands
//     last and the others are left out (a one-word group can only end the
//     list);
//   - a one-sense list is a group of synonyms that its other members show
//     too, and words further down show the list of a close term: one stored
//     list serves many words.
// The output depends only on the input files, so builds are reproducible.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "thesaurus/synonym_layout.h"
#include "thesencoder.h"
#include "wordfrequencies.h"

namespace {

constexpr size_t RESCUED_TERMS = 4;
constexpr size_t PHRASE_LIMIT = 1200;
constexpr size_t MIN_PHRASE_USES = 2;
constexpr size_t MAX_LETTERS = 22;
constexpr int UNRANKED = 99;
constexpr const char* COMMONNESS_SIZES[] = {"10", "20", "35", "40", "50"};

enum Closeness { SYNONYM = 0, SIMILAR = 1, RELATED = 2, BROADER = 3 };
struct Annotation {
    const char* suffix;
    int closeness;  // -1: left out
};
constexpr Annotation ANNOTATIONS[] = {
    {" (similar term)", SIMILAR},
    {" (related term)", RELATED},
    {" (generic term)", BROADER},
    {" (antonym)", -1},
};

struct Sense {
    uint8_t partOfSpeech;
    std::vector<std::string> close;    // synonyms, similar and related terms
    std::vector<std::string> broader;  // generic terms
};

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> splitBars(const std::string& line) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t bar; (bar = line.find('|', from)) != std::string::npos; from = bar + 1) {
        parts.push_back(line.substr(from, bar - from));
    }
    parts.push_back(line.substr(from));
    return parts;
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// Upper case; empty when the term has characters the program cannot show
// as typed text (only ASCII letters, blanks, hyphens and apostrophes, and a
// letter first).
std::string usableTerm(const std::string& term) {
    if (term.size() < 2 || term.size() > MAX_LETTERS) return {};
    std::string upper;
    for (char c : term) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && c != ' ' && c != '-' && c != '\'') return {};
        upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return upper[0] >= 'A' && upper[0] <= 'Z' ? upper : std::string{};
}

uint8_t partOfSpeech(const std::string& label) {
    if (label == "(noun)") return PART_NOUN;
    if (label == "(verb)") return PART_VERB;
    if (label == "(adj)") return PART_ADJECTIVE;
    return PART_NONE;  // adverbs
}

bool isPhrase(const std::string& word) { return word.find_first_of(" -") != std::string::npos; }

// The senses of every dictionary word the thesaurus has; a word the
// thesaurus lists in several spellings of case gets the senses of its
// lower-case spelling first.
bool readMythes(const std::string& path, const std::unordered_set<std::string>& dictionary,
                std::map<std::string, std::vector<Sense>>& senses) {
    std::string text;
    if (!readText(path, text)) return false;
    const std::vector<std::string> lines = splitLines(text);
    std::map<std::string, std::vector<Sense>> later;  // the other spellings' senses
    for (size_t i = 1; i < lines.size();) {
        const size_t bar = lines[i].rfind('|');
        if (bar == std::string::npos) {
            ++i;
            continue;
        }
        const std::string head = lines[i].substr(0, bar);
        const size_t count = std::strtoul(lines[i].c_str() + bar + 1, nullptr, 10);
        const std::string key = usableTerm(head);
        const bool keep = !key.empty() && key.find_first_of(" -") == std::string::npos && dictionary.count(key) > 0;
        bool lowerCase = true;
        for (char c : head) lowerCase = lowerCase && !(c >= 'A' && c <= 'Z');
        std::vector<Sense>& into = lowerCase ? senses[key] : later[key];
        for (size_t j = 1; j <= count && i + j < lines.size(); ++j) {
            if (!keep) continue;
            const std::vector<std::string> parts = splitBars(lines[i + j]);
            Sense sense{partOfSpeech(parts[0]), {}, {}};
            std::vector<std::string> byCloseness[4];
            for (size_t p = 1; p < parts.size(); ++p) {
                std::string term = parts[p];
                int closeness = SYNONYM;
                for (const Annotation& a : ANNOTATIONS) {
                    if (endsWith(term, a.suffix)) {
                        term.resize(term.size() - std::string(a.suffix).size());
                        closeness = a.closeness;
                    }
                }
                const std::string word = usableTerm(term);
                if (closeness < 0 || word.empty() || word == key) continue;
                byCloseness[closeness].push_back(word);
            }
            for (int c = SYNONYM; c < BROADER; ++c) {
                sense.close.insert(sense.close.end(), byCloseness[c].begin(), byCloseness[c].end());
            }
            sense.broader = byCloseness[BROADER];
            into.push_back(sense);
        }
        i += count + 1;
    }
    for (auto& [key, extra] : later) {
        std::vector<Sense>& all = senses[key];
        all.insert(all.end(), extra.begin(), extra.end());
    }
    for (auto it = senses.begin(); it != senses.end();) it = it->second.empty() ? senses.erase(it) : std::next(it);
    return true;
}

// Every term by a number, so that choosing the lists (run again for every
// count of headwords tried) compares numbers rather than strings.
struct Vocabulary {
    std::unordered_map<std::string, int> numbers;
    std::vector<std::string> words;
    int number(const std::string& word) {
        const auto [it, added] = numbers.emplace(word, static_cast<int>(words.size()));
        if (added) words.push_back(word);
        return it->second;
    }
};

// The senses of one part of speech, each with its terms in order of
// closeness: synonyms, similar and related terms, then the broader ones.
struct SenseGroup {
    uint8_t partOfSpeech;
    std::vector<std::vector<int>> senses;
};

struct Candidate {
    int word;
    int rank = UNRANKED;
    int usage = 0;  // class of commonness in the frequency list
    size_t senseCount = 0;
    std::vector<SenseGroup> groups;
};

// One group per part of speech, in the order the senses first name it.
std::vector<SenseGroup> senseGroups(const std::vector<Sense>& senses, Vocabulary& vocabulary) {
    std::vector<SenseGroup> groups;
    for (const Sense& s : senses) {
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const SenseGroup& g) { return g.partOfSpeech == s.partOfSpeech; });
        if (group == groups.end()) group = groups.insert(groups.end(), SenseGroup{s.partOfSpeech, {}});
        std::vector<int> terms;
        for (const std::string& w : s.close) terms.push_back(vocabulary.number(w));
        for (const std::string& w : s.broader) terms.push_back(vocabulary.number(w));
        group->senses.push_back(terms);
    }
    return groups;
}

struct CandidateGroup {
    uint8_t partOfSpeech;
    std::vector<int> words;
};

// The usable words of each group, the senses taking turns, each giving its
// closest usable term first.
std::vector<CandidateGroup> usableCandidates(const std::vector<SenseGroup>& groups, const std::vector<char>& usable) {
    std::vector<CandidateGroup> out;
    for (const SenseGroup& g : groups) {
        std::vector<std::vector<int>> senses;
        for (const auto& terms : g.senses) {
            senses.emplace_back();
            std::copy_if(terms.begin(), terms.end(), std::back_inserter(senses.back()), [&](int w) { return usable[w]; });
        }
        CandidateGroup group{g.partOfSpeech, {}};
        for (size_t turn = 0;; ++turn) {
            bool any = false;
            for (const auto& terms : senses) {
                if (turn >= terms.size()) continue;
                any = true;
                if (std::find(group.words.begin(), group.words.end(), terms[turn]) == group.words.end()) {
                    group.words.push_back(terms[turn]);
                }
            }
            if (!any) break;
        }
        out.push_back(group);
    }
    return out;
}

// The groups of one list: at most `most` words, none twice.
std::vector<CandidateGroup> chooseSynonyms(const std::vector<CandidateGroup>& candidates, size_t most) {
    std::vector<bool> dropped(candidates.size(), false);
    for (;;) {
        std::vector<int> taken;
        std::vector<CandidateGroup> chosen(candidates.size());
        std::vector<size_t> next(candidates.size(), 0);
        auto takeOne = [&](size_t g) {
            const std::vector<int>& words = candidates[g].words;
            while (next[g] < words.size()) {
                const int w = words[next[g]++];
                if (std::find(taken.begin(), taken.end(), w) == taken.end()) {
                    taken.push_back(w);
                    chosen[g].words.push_back(w);
                    return true;
                }
            }
            return false;
        };
        for (size_t g = 0; g < candidates.size(); ++g) {
            chosen[g].partOfSpeech = candidates[g].partOfSpeech;
            for (int k = 0; k < 2 && !dropped[g] && taken.size() < most; ++k) (void)takeOne(g);
        }
        for (bool more = true; more && taken.size() < most;) {
            more = false;
            for (size_t g = 0; g < candidates.size() && taken.size() < most; ++g) {
                more = (!dropped[g] && takeOne(g)) || more;
            }
        }
        std::vector<size_t> singles;
        for (size_t g = 0; g < candidates.size(); ++g) {
            if (!dropped[g] && chosen[g].words.size() == 1) singles.push_back(g);
        }
        if (singles.size() > 1) {
            for (size_t s = 1; s < singles.size(); ++s) dropped[singles[s]] = true;
            continue;  // their places go to the others
        }
        std::vector<CandidateGroup> list;
        for (size_t g = 0; g < candidates.size(); ++g) {
            if (!dropped[g] && chosen[g].words.size() >= 2) list.push_back(chosen[g]);
        }
        if (!singles.empty()) list.push_back(chosen[singles[0]]);
        return list;
    }
}

struct Selection {
    std::vector<ThesaurusHeadword> headwords;
    size_t phrases = 0;
    size_t shared = 0;  // words that show another word's list
};

// How long a list may be, by the word's place in the order of commonness:
// the commonest words as long as the box shows them, then shorter ones.
struct ListLengths {
    size_t boxWords = 300;  // the first this many: up to what the box shows
    size_t size10 = 10;     // the other words of SCOWL size 10
    size_t size20 = 6;      // of size 20
    size_t others = 5;      // the larger sizes: words used often
    size_t rare = 3;        // and the others
    int often = 9;          // the usage class of "often" (a count of 128 or more)
    size_t forWord(size_t place, int rank, int usage) const {
        if (place < boxWords) return THES_MAX_SYNONYMS;
        if (rank <= 10) return size10;
        if (rank <= 20) return size20;
        return usage >= often ? others : std::min(others, rare);
    }
};

// Cuts the groups to what the box shows for a word of keyLength letters.
void fitTheBox(std::vector<CandidateGroup>& groups, size_t keyLength, const Vocabulary& vocabulary) {
    SynonymPlacer placer(keyLength);
    for (size_t g = 0; g < groups.size(); ++g) {
        std::vector<int>& words = groups[g].words;
        for (size_t w = 0; w < words.size(); ++w) {
            if (placer.place(synonymWidth(vocabulary.words[words[w]].size(), w == 0, groups[g].partOfSpeech))) continue;
            words.resize(w);
            groups.resize(g + 1);
            // A group before the last needs two words: a lone one can only end the list.
            while (!groups.empty() && groups.back().words.empty()) groups.pop_back();
            return;
        }
    }
}

// Whether the box shows the whole group for `word`: the others of
// `members` (the word's own entry left out).
bool groupFits(int word, const std::vector<int>& members, uint8_t partOfSpeech, const Vocabulary& vocabulary) {
    SynonymPlacer placer(vocabulary.words[word].size());
    bool first = true;
    for (int other : members) {
        if (other == word) continue;
        if (!placer.place(synonymWidth(vocabulary.words[other].size(), first, partOfSpeech))) return false;
        first = false;
    }
    return true;
}

// A word whose senses name nothing usable (HOPEFULLY has only an antonym)
// borrows the list of its stem (HOPEFUL), with the stem first.
struct StemEnding {
    const char* ending;
    const char* stem;  // what takes its place
};
constexpr StemEnding STEM_ENDINGS[] = {{"ALLY", ""}, {"ILY", "Y"}, {"LY", ""},   {"NESS", ""}, {"ING", ""},
                                       {"ING", "E"}, {"IED", "Y"}, {"ED", ""},   {"D", ""},    {"IEST", "Y"},
                                       {"IER", "Y"}, {"EST", ""},  {"ER", ""},   {"S", ""}};

// The lists of the first `count` candidates. Every word of SCOWL sizes 10
// and 20 among them gets a list: when none of its terms is usable, its own
// closest terms are made usable for it. A list drawn from one sense is a
// group of synonyms: its dictionary words that have no list of their own
// show it too (in commonness order, the first such list that holds them and
// that the box shows whole for them), and a later word whose list would be
// the same group shows the earlier one instead of storing it again.
Selection select(const std::vector<Candidate>& candidates, size_t count, size_t tailSharers, const ListLengths& lengths,
                 const Vocabulary& vocabulary, const std::unordered_set<std::string>& dictionary) {
    const size_t size = vocabulary.words.size();
    std::vector<char> usable(size, 0);
    std::vector<size_t> phraseUses(size, 0);
    std::vector<size_t> namedBy(size, count);  // a phrase counts once a headword
    for (size_t i = 0; i < count; ++i) {
        usable[candidates[i].word] = 1;
        for (const SenseGroup& g : candidates[i].groups) {
            for (const auto& terms : g.senses) {
                for (int w : terms) {
                    if (namedBy[w] != i && isPhrase(vocabulary.words[w])) ++phraseUses[w];
                    namedBy[w] = i;
                }
            }
        }
    }
    std::vector<int> byUse;
    for (size_t w = 0; w < size; ++w) {
        if (phraseUses[w] >= MIN_PHRASE_USES) byUse.push_back(static_cast<int>(w));
    }
    std::sort(byUse.begin(), byUse.end(), [&](int a, int b) {
        return phraseUses[a] != phraseUses[b] ? phraseUses[a] > phraseUses[b] : vocabulary.words[a] < vocabulary.words[b];
    });
    if (byUse.size() > PHRASE_LIMIT) byUse.resize(PHRASE_LIMIT);
    for (int w : byUse) usable[w] = 1;
    for (size_t i = 0; i < count; ++i) {
        const std::vector<CandidateGroup> groups = usableCandidates(candidates[i].groups, usable);
        if (candidates[i].rank > 20 ||
            std::any_of(groups.begin(), groups.end(), [](const CandidateGroup& g) { return !g.words.empty(); })) {
            continue;
        }
        size_t rescued = 0;
        for (const SenseGroup& g : candidates[i].groups) {
            for (const auto& terms : g.senses) {
                for (int w : terms) {
                    if (rescued < RESCUED_TERMS && !usable[w]) {
                        usable[w] = 1;
                        ++rescued;
                    }
                }
            }
        }
    }

    Selection s;
    s.phrases = byUse.size();
    std::vector<int> ownerOf(size, -1);          // the headword whose group list a word shows
    std::map<std::vector<int>, int> groupLists;  // a one-sense list's words, the headword among them
    std::vector<char> headword(size, 0);
    for (size_t i = 0; i < count; ++i) headword[candidates[i].word] = 1;
    std::vector<char> listed(size, 0);              // has a stored list of its own
    std::unordered_map<int, int> groupListOf;       // a headword's list of one part of speech
    std::unordered_map<int, int> firstListWith;     // the commonest such list that holds a word
    for (size_t i = 0; i < count; ++i) {
        const Candidate& c = candidates[i];
        const std::string& key = vocabulary.words[c.word];
        std::vector<CandidateGroup> groups = chooseSynonyms(usableCandidates(c.groups, usable), lengths.forWord(i, c.rank, c.usage));
        fitTheBox(groups, key.size(), vocabulary);
        if (groups.empty()) continue;
        const bool oneSense = c.senseCount == 1 && groups.size() == 1;
        if (oneSense) {
            std::vector<int> members = groups[0].words;
            members.push_back(c.word);
            std::sort(members.begin(), members.end());
            const auto same = groupLists.find(members);
            if (same != groupLists.end() && groupFits(c.word, same->first, groups[0].partOfSpeech, vocabulary)) {
                s.headwords[same->second].sharers.push_back(key);
                ownerOf[c.word] = same->second;
                ++s.shared;
                continue;
            }
        }
        ThesaurusHeadword head{key, {}, {}};
        for (const CandidateGroup& g : groups) {
            head.groups.push_back(ThesaurusGroup{g.partOfSpeech, {}});
            for (int w : g.words) head.groups.back().words.push_back(vocabulary.words[w]);
        }
        const int at = static_cast<int>(s.headwords.size());
        s.headwords.push_back(head);
        listed[c.word] = 1;
        if (groups.size() == 1) {
            groupListOf.emplace(c.word, at);
            for (int w : groups[0].words) firstListWith.emplace(w, at);
        }
        if (!oneSense) continue;
        std::vector<int> members = groups[0].words;
        members.push_back(c.word);
        std::sort(members.begin(), members.end());
        groupLists.emplace(members, at);
        // The group's other dictionary words without lists of their own
        // show it, when the box shows it whole for them.
        for (int w : groups[0].words) {
            const std::string& word = vocabulary.words[w];
            if (headword[w] || ownerOf[w] >= 0 || dictionary.count(word) == 0) continue;
            if (!groupFits(w, members, groups[0].partOfSpeech, vocabulary)) continue;
            s.headwords[static_cast<size_t>(at)].sharers.push_back(word);
            ownerOf[w] = at;
            ++s.shared;
        }
    }
    // The words further down, and those left without a list, show the list
    // of their closest term that has one of one part of speech (the term and
    // its synonyms are theirs too), else the commonest such list that holds
    // them. They cost a record each and no list entry.
    size_t tail = 0;
    for (size_t i = 0; i < candidates.size() && tail < tailSharers; ++i) {
        const Candidate& c = candidates[i];
        if (ownerOf[c.word] >= 0 || (i < count && listed[c.word])) continue;
        const std::string& key = vocabulary.words[c.word];
        if (dictionary.count(key) == 0) continue;
        bool done = false;
        for (const SenseGroup& g : c.groups) {
            for (const auto& terms : g.senses) {
                for (int t : terms) {
                    const auto list = groupListOf.find(t);
                    if (done || list == groupListOf.end()) continue;
                    const ThesaurusHeadword& head = s.headwords[static_cast<size_t>(list->second)];
                    std::vector<int> shown;
                    for (const std::string& w : head.groups[0].words) shown.push_back(vocabulary.numbers.at(w));
                    shown.push_back(t);
                    if (!groupFits(c.word, shown, head.groups[0].partOfSpeech, vocabulary)) continue;
                    s.headwords[static_cast<size_t>(list->second)].sharers.push_back(key);
                    ownerOf[c.word] = list->second;
                    ++s.shared;
                    ++tail;
                    done = true;
                }
                if (done) break;
            }
            if (done) break;
        }
        // Else the commonest such list that holds the word: its headword
        // and the others are the word's synonyms.
        const auto holder = firstListWith.find(c.word);
        if (done || holder == firstListWith.end()) continue;
        const ThesaurusHeadword& head = s.headwords[static_cast<size_t>(holder->second)];
        std::vector<int> shown;
        for (const std::string& w : head.groups[0].words) shown.push_back(vocabulary.numbers.at(w));
        shown.push_back(vocabulary.numbers.at(head.word));
        if (!groupFits(c.word, shown, head.groups[0].partOfSpeech, vocabulary)) continue;
        s.headwords[static_cast<size_t>(holder->second)].sharers.push_back(key);
        ownerOf[c.word] = holder->second;
        ++s.shared;
        ++tail;
    }
    return s;
}

int usage() {
    std::fprintf(stderr, "usage: mkthes --mythes FILE --dict-words FILE --scowl DIR [--frequencies FILE] --out FILE\n"
                         "              [--synonyms N]\n"
                         "       (N: the longest list of a word outside the commonest, 6 unless told)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mythesFile, wordsFile, scowlDir, outFile, frequencyFile;
    ListLengths lengths;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        const std::string value = argv[i + 1];
        if (arg == "--mythes") {
            mythesFile = value;
        } else if (arg == "--dict-words") {
            wordsFile = value;
        } else if (arg == "--scowl") {
            scowlDir = value;
        } else if (arg == "--out") {
            outFile = value;
        } else if (arg == "--frequencies") {
            frequencyFile = value;
        } else if (arg == "--synonyms") {
            lengths.others = std::strtoul(value.c_str(), nullptr, 10);
        } else {
            return usage();
        }
    }
    if (argc % 2 == 0 || mythesFile.empty() || wordsFile.empty() || scowlDir.empty() || outFile.empty() ||
        lengths.others == 0 || lengths.others > THES_MAX_SYNONYMS) {
        return usage();
    }
    const auto start = std::chrono::steady_clock::now();

    std::string text;
    if (!readText(wordsFile, text)) {
        std::fprintf(stderr, "mkthes: cannot read %s\n", wordsFile.c_str());
        return 1;
    }
    const std::vector<std::string> dictionaryWords = splitLines(text);
    const std::unordered_set<std::string> dictionary(dictionaryWords.begin(), dictionaryWords.end());

    std::unordered_map<std::string, int> rank;
    for (const char* size : COMMONNESS_SIZES) {
        for (const char* region : {"english", "american"}) {
            const std::string path = scowlDir + "/" + region + "-words." + size;
            if (!readText(path, text)) {
                std::fprintf(stderr, "mkthes: cannot read %s\n", path.c_str());
                return 1;
            }
            for (const std::string& line : splitLines(text)) rank.emplace(usableTerm(line), std::atoi(size));
        }
    }

    std::map<std::string, std::vector<Sense>> senses;
    if (!readMythes(mythesFile, dictionary, senses)) {
        std::fprintf(stderr, "mkthes: cannot read %s\n", mythesFile.c_str());
        return 1;
    }
    Vocabulary vocabulary;
    std::vector<Candidate> candidates;
    for (const auto& [word, list] : senses) {
        const auto r = rank.find(word);
        candidates.push_back(Candidate{vocabulary.number(word), r == rank.end() ? UNRANKED : r->second, 0, list.size(),
                                       senseGroups(list, vocabulary)});
    }
    // A word whose senses name no term borrows its stem's (HOPEFULLY: HOPEFUL's, the stem first).
    std::unordered_map<int, size_t> candidateOf;
    for (size_t i = 0; i < candidates.size(); ++i) candidateOf.emplace(candidates[i].word, i);
    auto termCount = [](const Candidate& c) {
        size_t n = 0;
        for (const SenseGroup& g : c.groups) {
            for (const auto& terms : g.senses) n += terms.size();
        }
        return n;
    };
    size_t borrowed = 0;
    for (Candidate& c : candidates) {
        if (termCount(c) > 0) continue;
        const std::string& word = vocabulary.words[c.word];
        for (const StemEnding& ending : STEM_ENDINGS) {
            const std::string e(ending.ending);
            if (word.size() <= e.size() + 2 || word.compare(word.size() - e.size(), e.size(), e) != 0) continue;
            const auto stem = vocabulary.numbers.find(word.substr(0, word.size() - e.size()) + ending.stem);
            if (stem == vocabulary.numbers.end() || candidateOf.count(stem->second) == 0) continue;
            const Candidate& from = candidates[candidateOf.at(stem->second)];
            if (termCount(from) == 0) continue;
            c.groups = from.groups;
            c.groups[0].senses[0].insert(c.groups[0].senses[0].begin(), from.word);
            c.senseCount = from.senseCount + 1;  // never a one-sense group to share
            ++borrowed;
            break;
        }
    }
    std::map<std::string, uint64_t> counts;
    if (!frequencyFile.empty() && !readFrequencies(frequencyFile, counts)) {
        std::printf("mkthes: warning: no word frequencies in %s; words of one size go by their senses\n",
                    frequencyFile.c_str());
    }
    for (Candidate& c : candidates) c.usage = usageClass(counts, vocabulary.words[c.word]);
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.usage != b.usage) return a.usage > b.usage;
        if (a.senseCount != b.senseCount) return a.senseCount > b.senseCount;
        return vocabulary.words[a.word] < vocabulary.words[b.word];
    });

    // The most headwords whose lists fit the list area, then the most words
    // further down that share a list within the records.
    auto fits = [&](size_t count, size_t tail, std::vector<uint8_t>& file, ThesaurusStatistics& stats,
                    std::string& error) {
        return encodeThesaurus(dictionaryWords,
                               select(candidates, count, tail, lengths, vocabulary, dictionary).headwords, file, stats,
                               error);
    };
    std::vector<uint8_t> file;
    ThesaurusStatistics stats;
    std::string error;
    auto most = [&](size_t hi, auto&& works) {
        size_t lo = 0;
        while (lo < hi) {
            const size_t mid = (lo + hi + 1) / 2;
            if (works(mid)) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        return lo;
    };
    const size_t lo = most(candidates.size(), [&](size_t count) { return fits(count, 0, file, stats, error); });
    const size_t tail = most(candidates.size(), [&](size_t t) { return fits(lo, t, file, stats, error); });
    if (!fits(lo, tail, file, stats, error)) {
        std::fprintf(stderr, "mkthes: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "mkthes: cannot write %s\n", outFile.c_str());
        return 1;
    }
    const Selection chosen = select(candidates, lo, tail, lengths, vocabulary, dictionary);
    size_t longest = 0, entries = 0;
    for (const ThesaurusHeadword& h : chosen.headwords) {
        size_t n = 0;
        for (const ThesaurusGroup& g : h.groups) n += g.words.size();
        longest = std::max(longest, n);
        entries += n;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "mkthes: %s: %zu of %zu candidates with a list (the last: %s): %zu stored lists, %zu shown by other words\n"
        "mkthes:   of their groups, %zu borrowed from a stem; %zu phrases offered; lists of %.1f synonyms on\n"
        "mkthes:   average, the longest %zu; %zu records (%zu spelled, %zu to bridge gaps) in %zu blocks,\n"
        "mkthes:   %zu list entries, %zu bytes, built in %.1f s\n",
        outFile.c_str(), stats.lists + stats.sharedLists, candidates.size(),
        lo > 0 ? vocabulary.words[candidates[lo - 1].word].c_str() : "-", stats.lists, stats.sharedLists, borrowed,
        chosen.phrases, chosen.headwords.empty() ? 0.0 : static_cast<double>(entries) / chosen.headwords.size(), longest,
        stats.records, stats.spelledRecords, stats.advanceRecords, stats.blocks, stats.listEntries, stats.fileBytes,
        seconds);
    return 0;
}
