// mkthes: builds THES.QLN from the LibreOffice English thesaurus.
//
//   mkthes --mythes th_en_US_v2.dat --dict-words WORDS.TXT --scowl DIR --out THES.QLN [--synonyms N]
//
// WORDS.TXT holds the words of DICT.QLN in ordinal order (mkdict --list), so
// the thesaurus names dictionary words by the ordinals the speller gives.
// DIR holds the SCOWL lists, which rank the words by how common they are.
//
// The format holds far less than the thesaurus has: 16,384 records in all,
// and synonym lists that must start within 128 KB (u16 offsets of 2-byte
// units). The list area is what runs out first, so:
//   - headwords are the dictionary words that the thesaurus has, of two
//     letters or more, taken in order of commonness (the smallest SCOWL size
//     that lists them among its ordinary words, then the number of senses,
//     then the alphabet), as many as fit;
//   - a list holds at most N synonyms (8 unless told), all of them headwords
//     or common phrases, so nearly every synonym shown has a list of its own;
//     phrases ("give up") are the 2,000 most frequent multi-word or
//     hyphenated synonyms of the chosen headwords, stored by their letters;
//   - synonyms come grouped by part of speech in the thesaurus's order of
//     senses; within a group the senses take turns, each giving its closest
//     usable term first (synonyms, then similar and related terms, then the
//     broader terms); antonyms are left out. Every group gets two words before
//     any gets more, and of the groups that have only one word, the first
//     stands last and the others are left out (a one-word group can only end
//     the list).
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

#include "thesencoder.h"

namespace {

constexpr size_t DEFAULT_SYNONYMS = 8;
constexpr size_t PHRASE_LIMIT = 2000;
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
};

// The lists of the first `count` candidates.
Selection select(const std::vector<Candidate>& candidates, size_t count, size_t most, const Vocabulary& vocabulary) {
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

    Selection s;
    s.phrases = byUse.size();
    for (size_t i = 0; i < count; ++i) {
        const std::vector<CandidateGroup> groups = chooseSynonyms(usableCandidates(candidates[i].groups, usable), most);
        if (groups.empty()) continue;
        ThesaurusHeadword head{vocabulary.words[candidates[i].word], {}};
        for (const CandidateGroup& g : groups) {
            head.groups.push_back(ThesaurusGroup{g.partOfSpeech, {}});
            for (int w : g.words) head.groups.back().words.push_back(vocabulary.words[w]);
        }
        s.headwords.push_back(head);
    }
    return s;
}

int usage() {
    std::fprintf(stderr, "usage: mkthes --mythes FILE --dict-words FILE --scowl DIR --out FILE [--synonyms N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string mythesFile, wordsFile, scowlDir, outFile;
    size_t most = DEFAULT_SYNONYMS;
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
        } else if (arg == "--synonyms") {
            most = std::strtoul(value.c_str(), nullptr, 10);
        } else {
            return usage();
        }
    }
    if (argc % 2 == 0 || mythesFile.empty() || wordsFile.empty() || scowlDir.empty() || outFile.empty() ||
        most == 0 || most > THES_MAX_SYNONYMS) {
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
        candidates.push_back(Candidate{vocabulary.number(word), r == rank.end() ? UNRANKED : r->second, list.size(),
                                       senseGroups(list, vocabulary)});
    }
    std::sort(candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.senseCount != b.senseCount) return a.senseCount > b.senseCount;
        return vocabulary.words[a.word] < vocabulary.words[b.word];
    });

    // The most headwords whose lists still fit.
    auto fits = [&](size_t count, std::vector<uint8_t>& file, ThesaurusStatistics& stats, std::string& error) {
        return encodeThesaurus(dictionaryWords, select(candidates, count, most, vocabulary).headwords, file, stats, error);
    };
    std::vector<uint8_t> file;
    ThesaurusStatistics stats;
    std::string error;
    size_t lo = 0, hi = candidates.size();
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (fits(mid, file, stats, error)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    if (!fits(lo, file, stats, error)) {
        std::fprintf(stderr, "mkthes: %s\n", error.c_str());
        return 1;
    }
    std::ofstream out(outFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "mkthes: cannot write %s\n", outFile.c_str());
        return 1;
    }
    const Selection chosen = select(candidates, lo, most, vocabulary);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "mkthes: %s: %zu of %zu headwords (the last: %s), %zu phrases offered, at most %zu synonyms a list,\n"
        "mkthes:   %zu records (%zu spelled, %zu to bridge gaps) in %zu blocks, %zu list entries, %zu bytes, "
        "built in %.1f s\n",
        outFile.c_str(), stats.lists, candidates.size(), lo > 0 ? vocabulary.words[candidates[lo - 1].word].c_str() : "-",
        chosen.phrases, most, stats.records, stats.spelledRecords, stats.advanceRecords, stats.blocks,
        stats.listEntries, stats.fileBytes, seconds);
    return 0;
}
