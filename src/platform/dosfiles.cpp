// DOS file services on POSIX. The drives are host directories; a current
// directory is kept per drive as the host names of its components, so a long
// host name in the middle of a path keeps working while DOS shows its alias.
#include "platform/dosfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace host {
namespace {

// ---------------------------------------------------------------- faults

FaultPlan faults;
// These count calls made since setFaultPlan last ran. A counter moves only while its fault is
// switched on, so an unplanned operation leaves it at zero.
unsigned writeCount = 0, fsyncCount = 0, closeCount = 0, renameCount = 0;

// The test for zero comes first, so that a plan without this fault never advances the counter.
// With failAt 3 the first two calls return false, the third returns true and the fourth returns
// false again: a planned fault hits once, not from then on.
bool faultHits(unsigned& count, unsigned failAt) { return failAt != 0 && ++count == failAt; }

// An injected failure skips the real fsync and sets errno as a failing disk would, so callers go
// through their ordinary error path.
int checkedFsync(int fd) {
    if (faultHits(fsyncCount, faults.failFsync)) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

// The descriptor is closed before the fault is considered, so a reported failure never means that
// it is still open. Callers must not close it a second time.
int checkedClose(int fd) {
    int result = ::close(fd);
    if (faultHits(closeCount, faults.failClose)) {
        errno = EIO;
        return -1;
    }
    return result;
}

// An injected failure leaves both names as they were. EIO then goes through errnoToDos and comes
// out as DOS_CRITICAL.
int checkedRename(const std::string& from, const std::string& to) {
    if (faultHits(renameCount, faults.failRename)) {
        errno = EIO;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// ---------------------------------------------------------------- names

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
// Both case helpers touch ASCII letters alone, whatever the locale, so the bytes of a UTF-8 host
// name pass through unchanged.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string upperCase(std::string s) {
    for (char& c : s) c = upperAscii(c);
    return s;
}
std::string lowerCase(std::string s) {
    for (char& c : s) c = lowerAscii(c);
    return s;
}

// Characters a DOS name may hold (besides the one dot), a table: every
// name of every folder listed is looked at character by character.
constexpr std::array<bool, 256> SHORT_NAME_CHARS = [] {
    std::array<bool, 256> table{};
    for (int u = 0x21; u < 0x7F; ++u) table[u] = true;
    for (const char* c = "\"*+,./:;<=>?[\\]|"; *c != '\0'; ++c) table[static_cast<unsigned char>(*c)] = false;
    return table;
}();

bool isShortNameChar(char c) { return SHORT_NAME_CHARS[static_cast<unsigned char>(c)]; }

// "NAME.EXT" parts of a DOS name the program gives: DOS cuts a long name part
// to 8 and an extension to 3 characters. Empty when the text is no name.
std::string normalizeComponent(const std::string& text, bool allowWildcards) {
    // Case is folded while the parts are collected, so the result can be compared directly with
    // Entry::dos. "LongFileName.text" becomes "LONGFILE.TEX".
    std::string name, ext;
    bool dot = false;
    for (char c : text) {
        if (c == '.') {
            // A second dot makes the text invalid as a whole; "a.b.c" is not cut down to something
            // that might match another file.
            if (dot) return "";
            dot = true;
            continue;
        }
        bool wildcard = (c == '*' || c == '?');
        if (!(isShortNameChar(c) || (allowWildcards && wildcard))) return "";
        (dot ? ext : name) += upperAscii(c);
    }
    // An extension alone, such as ".txt", is no name. A dot with nothing after it is dropped, so
    // "NOTE." gives "NOTE".
    if (name.empty()) return "";
    if (name.size() > 8) name.resize(8);
    if (ext.size() > 3) ext.resize(3);
    return ext.empty() ? name : name + "." + ext;
}

struct Entry {
    std::string host;
    std::string dos;
    // The alias this name had while aliases held two hex digits
    // (BASE~HH.EXT, no collision step): names stored then in settings, key
    // texts and saved paths still find the file when no other has it too.
    std::string oldAlias;
};

// Orders host names by the part before the last dot, then the extension, so
// "letter.txt" comes before "letter 2.txt" and a numbered series keeps its
// aliases as it grows.
void sortInAliasOrder(std::vector<std::string>& names) {
    struct Key {
        std::string_view stem;
        std::string* name;
    };
    std::vector<Key> keys;
    keys.reserve(names.size());
    for (std::string& n : names) {
        size_t dot = n.rfind('.');
        if (dot == 0) dot = std::string::npos;
        keys.push_back(Key{std::string_view(n).substr(0, dot), &n});
    }
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.stem != b.stem) return a.stem < b.stem;
        return *a.name < *b.name;
    });
    std::vector<std::string> sorted;
    sorted.reserve(names.size());
    for (const Key& k : keys) sorted.push_back(std::move(*k.name));
    names = std::move(sorted);
}

// FNV-1a of a host name: a long name's alias comes from the name alone, so it
// stays the same while other files come and go beside it (a numbered series
// in name order would shift when a new name sorted in front).
uint32_t nameHash(const std::string& s) {
    // The multiplication is meant to wrap at 32 bits, and unsigned arithmetic guarantees that it
    // does.
    uint32_t h = 2166136261u;
    for (unsigned char c : s) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// Four hex digits from the hash, folded so that all 32 bits count.
constexpr uint32_t ALIAS_VALUES = 0x10000;
uint32_t aliasValue(uint32_t hash) { return (hash ^ (hash >> 16)) & (ALIAS_VALUES - 1); }

// "~" and digits hex digits of value, upper case, as "~%0*X" prints them
// (a directory of long names needs hundreds, and printf is slow).
void hexSuffix(char* out, uint32_t value, int digits) {
    static const char HEX[] = "0123456789ABCDEF";
    out[0] = '~';
    for (int i = digits; i > 0; --i, value >>= 4) out[i] = HEX[value & 0xF];
    out[digits + 1] = '\0';
}

std::string aliasWith(const std::string& base, const char* suffix, const std::string& ext) {
    std::string alias = base.substr(0, 8 - std::strlen(suffix)) + suffix;
    return ext.empty() ? alias : alias + "." + ext;
}

// What an alias of a host name is made of: up to eight characters of its
// name (leading dots left out) and three of its extension, upper case.
void aliasParts(const std::string& host, std::string& base, std::string& ext) {
    base.clear();
    ext.clear();
    const size_t start = host.find_first_not_of('.');
    if (start != std::string::npos) {
        size_t lastDot = host.rfind('.');
        if (lastDot < start) lastDot = std::string::npos;  // only the leading dots: no extension
        const size_t end = lastDot == std::string::npos ? host.size() : lastDot;
        for (size_t i = start; i < end && base.size() < 8; ++i)
            if (isShortNameChar(host[i])) base += upperAscii(host[i]);
        if (lastDot != std::string::npos)
            for (size_t i = lastDot + 1; i < host.size() && ext.size() < 3; ++i)
                if (isShortNameChar(host[i])) ext += upperAscii(host[i]);
    }
    if (base.empty()) base = "_";
}

// The DOS names of a directory's entries. Valid 8.3 names stand for
// themselves in upper case; the rest (and the second of two names that differ
// only in case) get BASE~HHHH.EXT aliases: up to three characters of the name
// and four hex digits from its hash. Two names on one stem share a value once
// in 65536; then the one first in name order keeps it and the other takes
// the next free value, so an alias only changes when such a twin comes or
// goes beside it.
std::vector<Entry> assignShortNames(std::vector<std::string> hostNames) {
    sortInAliasOrder(hostNames);
    std::vector<Entry> entries;
    std::unordered_set<std::string> taken;
    taken.reserve(hostNames.size() * 2);
    entries.reserve(hostNames.size());
    std::vector<size_t> needAlias;
    for (std::string& h : hostNames) {
        entries.push_back(Entry{std::move(h), "", ""});
        const std::string& host = entries.back().host;
        if (isShortName(host)) {
            std::string upper = upperCase(host);
            if (taken.insert(upper).second) {
                entries.back().dos = std::move(upper);
                continue;
            }
        }
        needAlias.push_back(entries.size() - 1);
    }
    for (size_t index : needAlias) {
        const std::string& h = entries[index].host;
        std::string base, ext;
        aliasParts(h, base, ext);
        const uint32_t hash = nameHash(h);
        char suffix[8];
        hexSuffix(suffix, hash & 0xFFu, 2);
        entries[index].oldAlias = aliasWith(base, suffix, ext);
        for (uint32_t probe = 0; probe < ALIAS_VALUES; ++probe) {
            hexSuffix(suffix, (aliasValue(hash) + probe) & (ALIAS_VALUES - 1), 4);
            std::string candidate = aliasWith(base, suffix, ext);
            if (taken.insert(candidate).second) {
                entries[index].dos = candidate;
                break;
            }
        }
    }
    // A name no alias is left for (tens of thousands on one stem) is not seen.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.dos.empty(); }),
                  entries.end());
    return entries;
}

// The entry a DOS name means: the one with that name or alias, else the one
// whose old two-digit alias it is, when exactly one has it.
const Entry* entryFor(const std::vector<Entry>& entries, const std::string& dosName) {
    const Entry* old = nullptr;
    int oldCount = 0;
    for (const Entry& e : entries) {
        if (e.dos == dosName) return &e;
        if (e.oldAlias == dosName) {
            old = &e;
            ++oldCount;
        }
    }
    return oldCount == 1 ? old : nullptr;
}

// One DOS name of a directory asked about needs only the names that can
// bear on it, not an alias for every name (a home below /tmp, or a large
// home folder, is named at every start). An alias BAS~HHHH.EXT can only
// collide with the aliases of names of the same BAS and EXT (its group) and
// with 8.3 names spelled like one of them; whether a valid 8.3 name keeps
// its own name depends only on the names that differ from it in case alone,
// which fall in the same group. So the names of the groups asked about,
// with the 8.3 names spelled like their aliases, get exactly the DOS names
// they get among all the names.
struct NameFacts {
    const std::string* host;
    std::string group;     // its alias with '?' for the four digits: BAS~????.EXT
    std::string oldGroup;  // the same for the old two-digit alias: BASEX~??.EXT
    std::string upper;     // its own DOS name when it is a valid 8.3 name, else ""
};

// Whether a DOS name is one of the aliases a group pattern stands for.
bool inGroup(const std::string& pattern, const std::string& dosName) {
    if (pattern.size() != dosName.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] != '?' && pattern[i] != dosName[i]) return false;
    return true;
}

NameFacts factsOf(const std::string& host) {
    std::string base, ext;
    aliasParts(host, base, ext);
    return NameFacts{&host, aliasWith(base, "~????", ext), aliasWith(base, "~??", ext),
                     isShortName(host) ? upperCase(host) : std::string()};
}

// The DOS names the deciding names of the groups given (and the 8.3 names
// spelled as `upper`) get.
std::vector<Entry> groupEntries(const std::vector<NameFacts>& facts, const std::vector<std::string>& groups,
                                const std::string& upper) {
    std::vector<std::string> deciding;
    for (const NameFacts& f : facts) {
        bool wanted = std::find(groups.begin(), groups.end(), f.group) != groups.end();
        if (!wanted && !f.upper.empty()) {
            wanted = f.upper == upper;
            for (size_t g = 0; g < groups.size() && !wanted; ++g) wanted = inGroup(groups[g], f.upper);
        }
        if (wanted) deciding.push_back(*f.host);
    }
    return assignShortNames(std::move(deciding));
}

// The first character of every alias and DOS name a host name can have, as
// aliasParts makes it, found without making them: the deciding names all
// share it, so the rest are passed over at a glance.
char aliasInitial(const std::string& host) {
    const size_t start = host.find_first_not_of('.');
    if (start == std::string::npos) return '_';
    const size_t lastDot = host.rfind('.');
    const size_t end = lastDot != std::string::npos && lastDot >= start ? lastDot : host.size();
    for (size_t i = start; i < end; ++i)
        if (isShortNameChar(host[i])) return upperAscii(host[i]);
    return '_';
}

std::vector<NameFacts> factsOfAll(const std::vector<std::string>& names, char initial) {
    std::vector<NameFacts> facts;
    for (const std::string& n : names)
        if (aliasInitial(n) == initial) facts.push_back(factsOf(n));
    return facts;
}

// The DOS name a directory of these names gives one of them, as
// assignShortNames gives it; "" when it gives none.
// Whether a host name's aliases are of the group (pattern BAS~????.EXT), as
// aliasParts and aliasWith would make them, without making them.
bool inAliasGroup(const std::string& host, const std::string& group) {
    const size_t tilde = group.size() >= 5 ? group.find("~????") : std::string::npos;
    if (tilde == std::string::npos) return false;
    const size_t groupDot = tilde + 5 < group.size() ? tilde + 5 : std::string::npos;
    if (groupDot != std::string::npos && group[groupDot] != '.') return false;
    // The first three characters of the name part...
    size_t matched = 0;
    bool any = false;
    const size_t start = host.find_first_not_of('.');
    size_t lastDot = std::string::npos;
    if (start != std::string::npos) {
        lastDot = host.rfind('.');
        if (lastDot < start) lastDot = std::string::npos;
        const size_t end = lastDot == std::string::npos ? host.size() : lastDot;
        for (size_t i = start; i < end && matched < 3; ++i) {
            if (!isShortNameChar(host[i])) continue;
            any = true;
            if (matched >= tilde || group[matched] != upperAscii(host[i])) return false;
            ++matched;
        }
    }
    if (!any) {
        if (tilde != 1 || group[0] != '_') return false;  // no name part: "_"
    } else if (matched != tilde) {
        return false;
    }
    // ...and the first three of the extension.
    size_t extLength = 0;
    if (lastDot != std::string::npos) {
        for (size_t i = lastDot + 1; i < host.size() && extLength < 3; ++i) {
            if (!isShortNameChar(host[i])) continue;
            if (groupDot == std::string::npos || groupDot + 1 + extLength >= group.size() ||
                group[groupDot + 1 + extLength] != upperAscii(host[i]))
                return false;
            ++extLength;
        }
    }
    return groupDot == std::string::npos ? extLength == 0 : group.size() == groupDot + 1 + extLength && extLength > 0;
}

// What the names of one alias group hold, gathered without making an alias
// for each: enough to settle the common cases below.
struct GroupScan {
    std::vector<uint32_t> homes;                 // the values its long names start from
    std::vector<const std::string*> longNames;   // those names, in the same order
    std::vector<uint32_t> spelled;               // values taken by 8.3 names spelled like one of its aliases
    bool twins = false;                          // two of its 8.3 names differ only in case
};

// The value of the four digits of an alias spelled in dosName at digits,
// or false when they are not four hex digits.
bool aliasDigits(const std::string& dosName, size_t digits, uint32_t& value) {
    value = 0;
    for (size_t i = digits; i < digits + 4; ++i) {
        const char c = dosName[i];
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
        value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
    }
    return true;
}

// The names of the group (pattern BAS~????.EXT) other than skip; upper, when
// not empty, is an 8.3 name whose case twins make twins true.
GroupScan scanGroup(const std::vector<std::string>& names, const std::string& group, const std::string& skip,
                    const std::string& upper) {
    GroupScan scan;
    const char initial = group[0];
    const size_t digits = group.find('?');
    std::vector<std::string> shortOnes;
    for (const std::string& n : names) {
        if (n == skip || aliasInitial(n) != initial) continue;
        const bool sameGroup = inAliasGroup(n, group);
        if (!isShortName(n)) {
            if (sameGroup) {
                scan.homes.push_back(aliasValue(nameHash(n)));
                scan.longNames.push_back(&n);
            }
            continue;
        }
        const std::string u = upperCase(n);
        if (u == upper) scan.twins = true;
        if (sameGroup) shortOnes.push_back(u);
        uint32_t value = 0;
        if (inGroup(group, u) && aliasDigits(u, digits, value)) scan.spelled.push_back(value);
    }
    std::sort(shortOnes.begin(), shortOnes.end());
    scan.twins = scan.twins || std::adjacent_find(shortOnes.begin(), shortOnes.end()) != shortOnes.end();
    return scan;
}

// The places the group's names other than its long name number `except`
// fill: the spelled 8.3 names' own, and for each long name the first free
// one from its value. They are the same places whatever the order the names
// are taken in, so a value not among them is free for the name left out.
std::unordered_set<uint32_t> placesTaken(const GroupScan& scan, size_t except) {
    std::unordered_set<uint32_t> taken(scan.spelled.begin(), scan.spelled.end());
    for (size_t i = 0; i < scan.homes.size(); ++i) {
        if (i == except) continue;
        uint32_t value = scan.homes[i];
        while (taken.count(value) != 0) value = (value + 1) & (ALIAS_VALUES - 1);
        taken.insert(value);
    }
    return taken;
}

// The common case of a name's DOS name settled from the hash values alone,
// without making an alias for every name of a large group: a valid 8.3 name
// with no case twin keeps its own name; a long name whose own value no other
// name of its group can take gets it. False when the case is not so simple.
bool plainDosName(const std::vector<std::string>& names, const std::string& host, std::string& dos) {
    std::string base, ext;
    aliasParts(host, base, ext);
    const std::string group = aliasWith(base, "~????", ext);
    const bool shortHost = isShortName(host);
    const std::string upper = shortHost ? upperCase(host) : "";
    const GroupScan scan = scanGroup(names, group, host, upper);
    if (scan.twins) return false;  // the name order decides
    if (shortHost) {
        dos = upper;
        return true;
    }
    if (scan.homes.size() + scan.spelled.size() >= ALIAS_VALUES / 2) return false;
    const uint32_t own = aliasValue(nameHash(host));
    if (placesTaken(scan, scan.homes.size()).count(own) != 0) return false;
    char suffix[8];
    hexSuffix(suffix, own, 4);
    dos = aliasWith(base, suffix, ext);
    return true;
}

// The same the other way: the one long name whose own value an alias
// spells, when no other name of its group can take that value. False when
// the case is not so simple (a valid 8.3 name, an old alias, a collision).
bool plainHostName(const std::vector<std::string>& names, const std::string& dosName, std::string& host) {
    const size_t tilde = dosName.find('~');
    if (tilde == std::string::npos || tilde == 0 || tilde > 3) return false;
    std::string group = dosName;
    for (size_t i = tilde + 1; i < tilde + 5 && i < group.size(); ++i) group[i] = '?';
    uint32_t wanted = 0;
    if (group.size() < tilde + 5 || !inGroup(group, dosName) || !aliasDigits(dosName, tilde + 1, wanted)) return false;
    const GroupScan scan = scanGroup(names, group, "", "");
    if (scan.twins || scan.homes.size() + scan.spelled.size() >= ALIAS_VALUES / 2) return false;
    size_t owner = scan.homes.size();
    for (size_t i = 0; i < scan.homes.size(); ++i) {
        if (scan.homes[i] != wanted) continue;
        if (owner != scan.homes.size()) return false;  // two start from it: the name order decides
        owner = i;
    }
    if (owner == scan.homes.size() || placesTaken(scan, owner).count(wanted) != 0) return false;
    host = *scan.longNames[owner];
    return true;
}

std::string dosNameAmong(const std::vector<std::string>& names, const std::string& host) {
    if (std::find(names.begin(), names.end(), host) == names.end()) return "";
    std::string dos;
    if (plainDosName(names, host, dos)) return dos;
    const NameFacts self = factsOf(host);
    for (const Entry& e : groupEntries(factsOfAll(names, aliasInitial(host)), {self.group}, upperCase(host)))
        if (e.host == host) return e.dos;
    return "";
}

// The host name of the entry a DOS name means among these names, as entryFor
// finds it among all their entries; "" when none.
std::string hostNameAmong(const std::vector<std::string>& names, const std::string& dosName) {
    if (dosName.empty()) return "";
    std::string plain;
    if (plainHostName(names, dosName, plain)) return plain;
    const std::vector<NameFacts> facts = factsOfAll(names, dosName[0]);
    // The groups whose aliases, new or old, can be the name asked for.
    std::vector<std::string> groups;
    for (const NameFacts& f : facts)
        if ((inGroup(f.group, dosName) || inGroup(f.oldGroup, dosName)) &&
            std::find(groups.begin(), groups.end(), f.group) == groups.end())
            groups.push_back(f.group);
    const std::vector<Entry> entries = groupEntries(facts, groups, dosName);
    const Entry* found = entryFor(entries, dosName);
    return found != nullptr ? found->host : "";
}

// The caller supplies the meaning of ENOENT, because the same host error is a missing file in one
// place and a missing path in another.
DosError errnoToDos(int error, DosError notFound) {
    switch (error) {
    case ENOENT: return notFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DOS_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EISDIR:
    case ETXTBSY:
    case EBUSY: return DOS_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return DOS_TOO_MANY_OPEN_FILES;
    default: return DOS_CRITICAL;  // EIO, EROFS, ENOSPC, EDQUOT and the unexpected
    }
}

// Listings already made, each valid while its directory is the same one
// with the same time of last change: a path is mapped a component at a time
// and the current directory named from the root down, so one start-up or
// one dialog reads the same directories many times over. A listing made
// soon after its directory changed is racy: a change in the same tick of the
// file system's clock (a few milliseconds where times have nanoseconds, two
// seconds on FAT, whole seconds without nanoseconds) leaves the time as it
// was. A racy listing is kept only while a burst of work holds listings
// (start-up does), and only until the program itself changes a directory.
struct CachedListing {
    std::string directory;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    bool racy = false;
    std::shared_ptr<const std::vector<std::string>> names;  // as read
    std::shared_ptr<const std::vector<Entry>> entries;      // made when first wanted
    // Names looked up alone, kept with the listing they were worked out from:
    // start-up names the same folders several times over.
    std::vector<std::pair<std::string, std::string>> dosOfHost, hostOfDos;
};
std::vector<CachedListing> listingCache;
bool holdingListings = false;
constexpr size_t LISTINGS_KEPT = 16;
constexpr long long FINE_TICKS_NS = 100'000'000;
constexpr long long COARSE_TICKS_NS = 3'000'000'000;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

long long nanoseconds(const timespec& t) { return static_cast<long long>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool stableSince(const struct stat& st, const timespec& now) {
    const bool fine = st.st_mtim.tv_nsec != 0 || st.st_ctim.tv_nsec != 0;
    const long long margin = fine ? FINE_TICKS_NS : COARSE_TICKS_NS;
    const long long latest = std::max(nanoseconds(st.st_mtim), nanoseconds(st.st_ctim));
    return nanoseconds(now) - latest > margin;
}

void forgetListings() { listingCache.clear(); }

void forgetRacyListings() {
    std::erase_if(listingCache, [](const CachedListing& c) { return c.racy; });
}

// Held by everything that makes, removes or renames a directory entry: at
// its end no racy listing is left to miss the change.
struct DirectoryChange {
    DirectoryChange() = default;
    DirectoryChange(const DirectoryChange&) = delete;
    DirectoryChange& operator=(const DirectoryChange&) = delete;
    ~DirectoryChange() { forgetRacyListings(); }
};

// The host names in a directory; cached is its place in the cache, or null
// when the listing could not be kept.
DosError readNames(const std::string& directory, std::shared_ptr<const std::vector<std::string>>& result,
                   CachedListing*& cached) {
    cached = nullptr;
    struct stat st;
    const bool known = ::stat(directory.c_str(), &st) == 0;
    if (known) {
        for (CachedListing& c : listingCache) {
            if (c.directory == directory && c.device == st.st_dev && c.inode == st.st_ino &&
                sameTime(c.modified, st.st_mtim) && sameTime(c.changed, st.st_ctim) && (!c.racy || holdingListings)) {
                result = c.names;
                cached = &c;
                return DOS_OK;
            }
        }
    }
    timespec now{};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return errnoToDos(errno, DOS_PATH_NOT_FOUND);
    std::vector<std::string> names;
    errno = 0;
    while (dirent* d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") != 0 && std::strcmp(d->d_name, "..") != 0) names.emplace_back(d->d_name);
    }
    int readError = errno;
    ::closedir(dir);
    if (readError != 0) return errnoToDos(readError, DOS_PATH_NOT_FOUND);
    result = std::make_shared<const std::vector<std::string>>(std::move(names));
    std::erase_if(listingCache, [&](const CachedListing& c) { return c.directory == directory; });
    const bool racy = !stableSince(st, now);
    if (known && S_ISDIR(st.st_mode) && (!racy || holdingListings)) {
        if (listingCache.size() >= LISTINGS_KEPT) listingCache.erase(listingCache.begin());
        listingCache.push_back(CachedListing{directory, st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, racy, result, nullptr, {}, {}});
        cached = &listingCache.back();
    }
    return DOS_OK;
}

// Every entry of a directory with its DOS name.
DosError listDirectory(const std::string& directory, std::vector<Entry>& entries) {
    std::shared_ptr<const std::vector<std::string>> names;
    CachedListing* cached = nullptr;
    const DosError error = readNames(directory, names, cached);
    if (error != DOS_OK) return error;
    if (cached != nullptr && cached->entries) {
        entries = *cached->entries;
        return DOS_OK;
    }
    auto made = std::make_shared<const std::vector<Entry>>(assignShortNames(*names));
    if (cached != nullptr) cached->entries = made;
    entries = *made;
    return DOS_OK;
}

// What a lookup gives for key, from the kept answers when it was asked before.
template <typename Lookup>
std::string keptAnswer(std::vector<std::pair<std::string, std::string>>* kept, const std::string& key, Lookup lookup) {
    if (kept != nullptr)
        for (const auto& [asked, answer] : *kept)
            if (asked == key) return answer;
    std::string answer = lookup();
    if (kept != nullptr) kept->emplace_back(key, answer);
    return answer;
}

// The DOS name a directory gives one of its names (dosNameAmong).
std::string dosNameIn(CachedListing* cached, const std::vector<std::string>& names, const std::string& host) {
    return keptAnswer(cached != nullptr ? &cached->dosOfHost : nullptr, host, [&] { return dosNameAmong(names, host); });
}

// The host name of the entry of a directory a DOS name means, or "".
std::string hostNameIn(const std::string& directory, const std::string& dosName, DosError& error) {
    std::shared_ptr<const std::vector<std::string>> names;
    CachedListing* cached = nullptr;
    error = readNames(directory, names, cached);
    if (error != DOS_OK) return "";
    // A DOS name already given to a name is that name's alone.
    if (cached != nullptr)
        for (const auto& [host, dos] : cached->dosOfHost)
            if (dos == dosName) return host;
    return keptAnswer(cached != nullptr ? &cached->hostOfDos : nullptr, dosName,
                      [&] { return hostNameAmong(*names, dosName); });
}

// The read-only attribute: a file nobody may write (so root sees it too) or
// one we may not write. A read-only file system is no attribute: writing
// there fails as a write-protected disk does.
bool isReadOnly(const std::string& path, const struct stat& st) {
    if ((st.st_mode & 0222) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0 && errno != EROFS;
}

// The check keeps a directory of "/" from giving a doubled slash, as happens for names directly
// below the host's root.
std::string joinPath(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// ---------------------------------------------------------------- drives

struct Drive {
    std::string root;  // empty: no disk in the drive
    std::vector<std::string> current;  // host names below the root
};
// Index 0 is drive A. The drive table and the selected drive are shared state for all the path
// functions below and are filled by setUpDrives or mapDrive.
Drive drives[DRIVE_COUNT];
uint8_t selected = 0;

std::string hostDirectoryOf(const Drive& drive, const std::vector<std::string>& parts) {
    std::string path = drive.root;
    for (const std::string& p : parts) path = joinPath(path, p);
    return path;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Gives the absolute path with symbolic links resolved, or "" when there is no such directory.
// mapDrive stores that "" as a drive without a disk.
std::string realDirectory(const std::string& path) {
    if (path.empty()) return "";
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr || !isDirectory(buffer)) return "";
    return buffer;
}

// A DOS path taken apart: its drive, whether it starts at the root, the
// directory components and the final one.
struct DosPath {
    uint8_t drive = 0;
    bool absolute = false;
    std::vector<std::string> parts;
};

// Splits the text without looking at the disk. "C:LETTERS\A.TXT" gives drive 2, not absolute, with
// the parts "LETTERS" and "A.TXT". Both kinds of slash separate.
DosError parseDosPath(const char* text, DosPath& path) {
    if (text == nullptr) return DOS_PATH_NOT_FOUND;
    std::string s(text);
    path = DosPath{};
    path.drive = selected;
    if (s.size() >= 2 && s[1] == ':') {
        char letter = upperAscii(s[0]);
        if (letter < 'A' || letter >= 'A' + DRIVE_COUNT) return DOS_PATH_NOT_FOUND;
        path.drive = static_cast<uint8_t>(letter - 'A');
        s.erase(0, 2);
    }
    // Tested after the drive letter has been cut off, so "C:\X" counts as absolute and "C:X" as
    // relative to that drive's current directory.
    path.absolute = !s.empty() && (s[0] == '\\' || s[0] == '/');
    std::string part;
    for (char c : s) {
        if (c == '\\' || c == '/') {
            // Empty parts are dropped, so doubled or trailing separators make no difference.
            if (!part.empty()) path.parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) path.parts.push_back(part);
    return DOS_OK;
}

// Walks directory components from the path's start; gives the host names.
DosError walkDirectories(const DosPath& path, size_t count, std::vector<std::string>& hostParts) {
    const Drive& drive = drives[path.drive];
    if (drive.root.empty()) return DOS_CRITICAL;
    hostParts = path.absolute ? std::vector<std::string>{} : drive.current;
    for (size_t i = 0; i < count; ++i) {
        const std::string& part = path.parts[i];
        if (part == ".") continue;
        if (part == "..") {
            if (hostParts.empty()) return DOS_PATH_NOT_FOUND;
            hostParts.pop_back();
            continue;
        }
        std::string wanted = normalizeComponent(part, false);
        if (wanted.empty()) return DOS_PATH_NOT_FOUND;
        DosError error = DOS_OK;
        std::string found = hostNameIn(hostDirectoryOf(drive, hostParts), wanted, error);
        if (error == DOS_CRITICAL) return error;
        if (error != DOS_OK || found.empty()) return DOS_PATH_NOT_FOUND;
        hostParts.push_back(std::move(found));
        if (!isDirectory(hostDirectoryOf(drive, hostParts))) return DOS_PATH_NOT_FOUND;
    }
    return DOS_OK;
}

// Where a file name leads: the host directory, the final DOS name and, when
// an entry of that name exists, its host name.
struct Location {
    std::string directory;
    std::string dosName;  // empty when the final component is no valid name
    std::string hostName;  // empty when no such entry exists
    std::string longName;  // a long name typed for a file that does not exist yet
    uint8_t drive = 0;
};

// The host name a file created at the location gets: a new 8.3 name in
// lower case, a long name as it was typed.
std::string newHostName(const Location& where) {
    return where.longName.empty() ? lowerCase(where.dosName) : where.longName;
}

// A name a user typed that is no 8.3 name but may be a host name: at most 64
// characters, none that would make it a path, a drive or a pattern, no
// leading dot (a hidden file) or blank.
bool isLongName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.' || name[0] == ' ' || isShortName(name)) return false;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '*' || c == '?' || c == ':' || c == '/' || c == '\\') return false;
    }
    return true;
}

DosError locate(const char* text, bool allowWildcards, Location& location) {
    DosPath path;
    DosError error = parseDosPath(text, path);
    if (error != DOS_OK) return error;
    if (drives[path.drive].root.empty()) return DOS_CRITICAL;
    if (path.parts.empty()) return DOS_PATH_NOT_FOUND;
    std::vector<std::string> hostParts;
    error = walkDirectories(path, path.parts.size() - 1, hostParts);
    if (error != DOS_OK) return error;
    location = Location{};
    location.drive = path.drive;
    location.directory = hostDirectoryOf(drives[path.drive], hostParts);
    const std::string& last = path.parts.back();
    if (last == "." || last == "..") return DOS_OK;
    if (isLongName(last)) {
        // The file of that host name (matched without regard to case), by
        // its alias; or the alias a new file of that name would get.
        std::vector<Entry> entries;
        error = listDirectory(location.directory, entries);
        if (error == DOS_CRITICAL) return error;
        if (error != DOS_OK) return DOS_PATH_NOT_FOUND;
        const std::string wanted = lowerCase(last);
        for (const Entry& e : entries) {
            if (e.host == last || (location.hostName.empty() && lowerCase(e.host) == wanted)) {
                location.dosName = e.dos;
                location.hostName = e.host;
            }
        }
        if (location.hostName.empty()) {
            location.dosName = shortNameFor(location.directory, last);
            location.longName = last;
        }
        return DOS_OK;
    }
    location.dosName = normalizeComponent(last, allowWildcards);
    if (location.dosName.empty() || allowWildcards) return DOS_OK;
    location.hostName = hostNameIn(location.directory, location.dosName, error);
    if (error == DOS_CRITICAL) return error;
    if (error != DOS_OK) return DOS_PATH_NOT_FOUND;
    return DOS_OK;
}

// ---------------------------------------------------------------- handles

constexpr uint16_t FIRST_HANDLE = 5;
// With the first handle at 5, the valid handles are 5 to 24.
constexpr size_t HANDLE_SLOTS = 20;

struct OpenHandle {
    bool used = false;
    int fd = -1;
    bool canWrite = false;
    bool creating = false;     // written to tempPath, renamed to targetPath on close
    std::string tempPath;
    std::string targetPath;
    bool failed = false;       // something written went wrong: never commit
    bool syncOnClose = false;  // a new file written in place
    std::string scratchPath;   // a scratch file: removed when abandoned
    std::string directory;     // the folder and host name the file was opened
    std::string hostName;      // or created by (a link stays a link here)
};
OpenHandle handles[HANDLE_SLOTS];

// Returns null for a number out of range as well as for a closed handle. The pointer leads into
// the table itself, so changes made through it last.
OpenHandle* handleFor(uint16_t handle) {
    if (handle < FIRST_HANDLE || handle >= FIRST_HANDLE + HANDLE_SLOTS) return nullptr;
    OpenHandle& h = handles[handle - FIRST_HANDLE];
    return h.used ? &h : nullptr;
}

// Stores a copy in the lowest free slot. When the table is full nothing is taken over: the caller
// still owns the descriptor and any temporary and must clean them up.
DosError takeHandle(const OpenHandle& value, uint16_t& handle) {
    for (size_t i = 0; i < HANDLE_SLOTS; ++i) {
        if (!handles[i].used) {
            handles[i] = value;
            handles[i].used = true;
            handle = static_cast<uint16_t>(FIRST_HANDLE + i);
            return DOS_OK;
        }
    }
    return DOS_TOO_MANY_OPEN_FILES;
}

// The mask can be read only by setting it, so it is changed and put straight back. The result is
// kept from the first call on.
mode_t processUmask() {
    static const mode_t mask = [] {
        mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

void syncDirectory(const std::string& directory) {
    // Syncing the directory is what makes a finished rename last through a power failure; syncing
    // the file alone does not cover its name.
    int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The rename is done and cannot be undone: a failure here is not reported.
    (void)::fsync(fd);
    ::close(fd);
}

// "/file" gives "/" and a bare name gives ".". Both results map to themselves, which is what ends
// the recursion in makeDirectories.
std::string directoryPart(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string namePart(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A handle for a file just made at path, written in place; without a free
// handle the file goes again.
DosError takeNewFile(OpenHandle& h, int fd, const std::string& path, uint16_t& handle) {
    h.fd = fd;
    h.canWrite = true;
    h.directory = directoryPart(path);
    h.hostName = namePart(path);
    const DosError error = takeHandle(h, handle);
    if (error != DOS_OK) {
        ::close(fd);
        ::unlink(path.c_str());
    }
    return error;
}

// A save's temporary is ".qln~PID~NAME~XXXXXX" beside the file NAME it is to
// replace: hidden, made exclusively (never through a link), and locked for
// as long as its writer has it open. A program killed half way leaves it
// behind, maybe with the only copy of the newest text: the name says which
// file it was for, and the lock and the process number whether its writer
// is still at work.
constexpr char TEMPORARY_PREFIX[] = ".qln~";
constexpr size_t TEMPORARY_NAME_ROOM = 200;  // of NAME, so the whole fits a host name

// The real path of the home folder, where new files are the owner's alone.
std::string homeDirectory;

// The permissions of a new file in directory.
mode_t newFileMode(const std::string& directory) {
    return !homeDirectory.empty() && directory == homeDirectory ? 0600 : 0666 & ~processUmask();
}

// A hidden temporary beside target, with the old file's permissions (a new
// file's: newMode).
DosError makeTemporary(const std::string& target, const struct stat* old, mode_t newMode, int& fd,
                       std::string& tempPath) {
    const std::string name = namePart(target).substr(0, TEMPORARY_NAME_ROOM);
    std::string pattern = joinPath(directoryPart(target), TEMPORARY_PREFIX + std::to_string(::getpid()) + "~" +
                                                               name + "~XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd = ::mkostemp(buffer.data(), O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errnoToDos(errno, DOS_PATH_NOT_FOUND);
    tempPath = buffer.data();
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    mode_t mode = old != nullptr ? (old->st_mode & 07777) : newMode;
    if (old != nullptr) (void)!::fchown(fd, old->st_uid, old->st_gid);
    (void)::fchmod(fd, mode);
    return DOS_OK;
}

// The target's host name and the writer's process of one of our
// temporaries; false for any other name.
bool parseTemporaryName(const std::string& name, std::string& target, pid_t& writer) {
    const size_t prefix = sizeof TEMPORARY_PREFIX - 1;
    if (name.compare(0, prefix, TEMPORARY_PREFIX) != 0) return false;
    const size_t pidEnd = name.find('~', prefix);
    const size_t tail = name.rfind('~');
    if (pidEnd == std::string::npos || pidEnd == prefix || tail <= pidEnd + 1 || name.size() - tail != 7) return false;
    long long pid = 0;
    for (size_t i = prefix; i < pidEnd; ++i) {
        if (name[i] < '0' || name[i] > '9' || pid > 1000000000) return false;
        pid = pid * 10 + (name[i] - '0');
    }
    writer = static_cast<pid_t>(pid);
    target = name.substr(pidEnd + 1, tail - pidEnd - 1);
    return true;
}

// True when nobody writes the temporary any more: it is ours, a plain file,
// unlocked, and the process that made it is gone.
bool writerIsGone(const std::string& path, pid_t writer) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool gone = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);  // and the lock with it
    if (gone && writer != ::getpid()) gone = writer <= 0 || (::kill(writer, 0) != 0 && errno == ESRCH);
    return gone;
}

// ---------------------------------------------------------------- searches

struct Found {
    std::string dosName;
    uint8_t attribute;
    uint16_t time;
    uint16_t date;
    uint32_t size;
};
// Holds the full result of a findFirst, so later changes in the directory do not disturb findNext.
// An id of 0 marks an unused slot.
struct Search {
    uint32_t id = 0;
    std::vector<Found> matches;
};
// The slot is the id modulo 8, so the ninth search takes the place of the first, whether or not
// that one was read to its end.
constexpr size_t SEARCH_SLOTS = 8;
Search searches[SEARCH_SLOTS];
uint32_t nextSearchId = 1;

constexpr uint8_t FIND_MAGIC = 0x51;

// Written byte by byte, so neither the host's byte order nor the alignment of the area matters.
void putLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void putLe32(uint8_t* p, uint32_t v) {
    putLe16(p, static_cast<uint16_t>(v & 0xFFFF));
    putLe16(p + 2, static_cast<uint16_t>(v >> 16));
}
uint32_t getLe32(const uint8_t* p) {
    // The casts come before the shifts, because a byte of 0x80 or more shifted by 24 would not fit
    // a signed int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The 11-character form ("NAME    EXT") DOS compares, '*' filled with '?'.
std::string blankPadded(const std::string& name) {
    std::string base = name, ext;
    size_t dot = name.find('.');
    if (dot != std::string::npos) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    auto pad = [](std::string part, size_t width) {
        size_t star = part.find('*');
        // Whatever follows the star within the part is dropped: "A*B" works like "A*".
        if (star != std::string::npos) part = part.substr(0, star) + std::string(width, '?');
        part.resize(width, ' ');
        return part.substr(0, width);
    };
    return pad(base, 8) + pad(ext, 3);
}

// A '?' also matches the padding blanks, so "A?.TXT" finds "A.TXT" as well as "AB.TXT".
bool matchesPattern(const std::string& pattern11, const std::string& name) {
    std::string candidate = blankPadded(name);
    for (size_t i = 0; i < 11; ++i) {
        if (pattern11[i] != '?' && pattern11[i] != candidate[i]) return false;
    }
    return true;
}

void packDateTime(time_t when, uint16_t& date, uint16_t& time) {
    struct tm t;
    if (::localtime_r(&when, &t) == nullptr || t.tm_year < 80) {
        date = (1 << 5) | 1;  // 1 January 1980, the first day DOS can store
        time = 0;
        return;
    }
    // The year has seven bits, counted from 1980, so later dates are held at 2107.
    int year = std::min(t.tm_year - 80, 127);
    // Seven bits of year, four of month, five of day: 15 March 2024 is 44 << 9 | 3 << 5 | 15, or
    // 22639.
    date = static_cast<uint16_t>(year << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    // Only five bits are left for the seconds, so they are stored halved and odd seconds are lost.
    time = static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

// Besides the fields the caller reads, the area carries the search's id and the index of the next
// match. findNext needs nothing else, so several searches can run side by side, each with its own
// area.
void fillArea(uint8_t* area, const Search& search, uint32_t index) {
    const Found& f = search.matches[index];
    area[0] = FIND_MAGIC;
    putLe32(area + 1, search.id);
    putLe32(area + 5, index + 1);
    area[FIND_ATTRIBUTE] = f.attribute;
    putLe16(area + FIND_TIME, f.time);
    putLe16(area + FIND_DATE, f.date);
    putLe32(area + FIND_SIZE, f.size);
    // Clearing the rest first removes what a longer previous name left behind. Twelve characters
    // are enough for 8 + dot + 3.
    std::memset(area + FIND_NAME, 0, FIND_AREA_SIZE - FIND_NAME);
    std::memcpy(area + FIND_NAME, f.dosName.data(), std::min<size_t>(f.dosName.size(), 12));
}

}  // namespace

// ---------------------------------------------------------------- names

bool isShortName(const std::string& name) {
    if (name.size() > 12) return false;  // eight, a dot and three
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    for (char c : base + ext) {
        if (!isShortNameChar(c)) return false;
    }
    return true;
}

bool isHostDirectory(const std::string& path) { return isDirectory(path); }

std::string shortNameFor(const std::string& hostDirectory, const std::string& hostName) {
    std::shared_ptr<const std::vector<std::string>> listed;
    CachedListing* cached = nullptr;
    if (readNames(hostDirectory, listed, cached) != DOS_OK) listed = std::make_shared<const std::vector<std::string>>();
    const std::vector<std::string>& names = *listed;
    if (std::find(names.begin(), names.end(), hostName) != names.end()) {
        const std::string dos = dosNameIn(cached, names, hostName);
        if (!dos.empty()) return dos;
    }
    // Names are matched without regard to case, as everywhere else: the
    // file a user means by notes.txt may be called Notes.txt; the first of
    // them in the directory's order.
    const std::string wanted = lowerCase(hostName);
    std::vector<std::string> sameButCase;
    for (const std::string& n : names)
        if (lowerCase(n) == wanted) sameButCase.push_back(n);
    sortInAliasOrder(sameButCase);
    for (const std::string& n : sameButCase) {
        const std::string dos = dosNameIn(cached, names, n);
        if (!dos.empty()) return dos;
    }
    std::vector<std::string> withIt = names;
    withIt.push_back(hostName);
    const std::string dos = dosNameAmong(withIt, hostName);
    return dos.empty() ? upperCase(hostName) : dos;
}

void holdDirectoryListings(bool hold) {
    holdingListings = hold;
    if (!hold) forgetRacyListings();
}

// ---------------------------------------------------------------- set-up

std::string homeFolderPath() {
    const char* home = std::getenv("QLN_HOME");
    if (home != nullptr && *home != '\0') return home;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return joinPath(data, "quillon");
    const char* user = std::getenv("HOME");
    std::string base = user != nullptr ? user : "";
    if (base.empty()) {
        // Started without HOME (from cron, a service, env -u HOME): the
        // user's home is still theirs. A shared folder such as /tmp would be
        // anyone's to read and to plant files in.
        const struct passwd* entry = ::getpwuid(::geteuid());
        if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') base = entry->pw_dir;
    }
    return base.empty() ? "" : joinPath(base, ".local/share/quillon");
}

std::string suppliedDataDirectory() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the string is built from the returned length.
    std::string exeDirectory = n > 0 ? directoryPart(std::string(buffer, static_cast<size_t>(n))) : ".";
    std::string beside = joinPath(exeDirectory, "share/quillon");
    // For a program in /opt/q/bin the two places are /opt/q/bin/share/quillon and
    // /opt/q/share/quillon. The first wins when it exists, and is also the answer when neither
    // does.
    std::string installed = joinPath(directoryPart(exeDirectory), "share/quillon");
    if (!isDirectory(beside) && isDirectory(installed)) return installed;
    return beside;
}

namespace {

bool makeDirectories(const std::string& path, bool& created) {
    const DirectoryChange change;
    if (isDirectory(path)) return true;
    std::string parent = directoryPart(path);
    if (parent != path && !makeDirectories(parent, created)) return false;
    if (::mkdir(path.c_str(), 0700) == 0) {
        created = true;
        return true;
    }
    return errno == EEXIST && isDirectory(path);
}

// The host name of an entry whose DOS name is dosName, or "".
std::string entryNamed(const std::string& directory, const std::string& dosName) {
    DosError error = DOS_OK;
    return hostNameIn(directory, dosName, error);
}

// write may take only part of the data or be interrupted by a signal, so it is repeated until
// nothing is left.
bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes a new file through a temporary, so it appears complete or not at all.
bool seedFile(const std::string& target, const void* data, size_t size) {
    const DirectoryChange change;
    int fd;
    std::string temp;
    if (makeTemporary(target, nullptr, 0600, fd, temp) != DOS_OK) return false;
    bool ok = writeAll(fd, static_cast<const char*>(data), size);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

// The whole of a file, or false when it cannot be read.
bool readWhole(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.clear();
    char buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ok;
}

// Whether two files hold the same bytes: the sizes first, then a piece at a
// time, so an unchanged pair costs two reads and no copy.
bool sameContents(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0 || sa.st_size != sb.st_size) return false;
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    const int fb = fa < 0 ? -1 : ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    bool same = fa >= 0 && fb >= 0;
    static char pieceA[16384], pieceB[16384];
    while (same) {
        const ssize_t n = ::read(fa, pieceA, sizeof pieceA);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            char extra;
            same = n == 0 && ::read(fb, &extra, 1) == 0;
            break;
        }
        ssize_t got = 0;
        while (got < n) {
            const ssize_t m = ::read(fb, pieceB + got, static_cast<size_t>(n - got));
            if (m < 0 && errno == EINTR) continue;
            if (m <= 0) break;
            got += m;
        }
        same = got == n && std::memcmp(pieceA, pieceB, static_cast<size_t>(n)) == 0;
    }
    if (fb >= 0) ::close(fb);
    if (fa >= 0) ::close(fa);
    return same;
}

// DICT.QLN and THES.QLN in the home are the supplied pair. The thesaurus
// names dictionary words by their ordinals, so the two go together: when
// either differs from the installed file (an older build's pair, or one
// damaged), both are replaced. The files are built reproducibly, so their
// bytes are the stamp of the build that made them. A missing one is put
// back; the user's own files (UPDATE.QLN and the rest) are never touched.
void refreshSuppliedPair(const std::string& home, const std::string& dataDirectory) {
    static const char* const PAIR[] = {"DICT.QLN", "THES.QLN"};
    std::string source[2], target[2];
    bool same = true;
    for (int i = 0; i < 2; ++i) {
        const std::string installed = entryNamed(dataDirectory, PAIR[i]);
        if (!installed.empty() && ::access(joinPath(dataDirectory, installed).c_str(), R_OK) == 0)
            source[i] = joinPath(dataDirectory, installed);
        const std::string existing = entryNamed(home, PAIR[i]);
        target[i] = joinPath(home, existing.empty() ? lowerCase(PAIR[i]) : existing);
        if (existing.empty())
            same = false;
        else if (!source[i].empty())
            same = same && sameContents(source[i], target[i]);
    }
    if (same) return;
    for (int i = 0; i < 2; ++i) {
        std::string bytes;
        if (!source[i].empty() && readWhole(source[i], bytes)) (void)seedFile(target[i], bytes.data(), bytes.size());
    }
}

}  // namespace

namespace {

std::vector<std::string> pathParts(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    return parts;
}

std::string joinParts(const std::vector<std::string>& parts, size_t count) {
    std::string path = "/";
    for (size_t i = 0; i < count; ++i) path = joinPath(path, parts[i]);
    return path;
}

// The user's own private group (named after the user, with no other
// members), whose write permission lets nobody else in.
bool isPrivateGroup(gid_t gid, uid_t uid) {
    const struct passwd* user = ::getpwuid(uid);
    const struct group* group = ::getgrgid(gid);
    if (user == nullptr || group == nullptr || user->pw_gid != gid) return false;
    if (std::strcmp(user->pw_name, group->gr_name) != 0) return false;
    return group->gr_mem == nullptr || group->gr_mem[0] == nullptr;
}

bool othersMayWrite(const struct stat& st) {
    if (st.st_mode & S_IWOTH) return true;
    return (st.st_mode & S_IWGRP) && !isPrivateGroup(st.st_gid, st.st_uid);
}

// The home folder must be the user's, and nobody else may change it or a
// folder above it (a sticky folder such as /tmp keeps others from moving
// what is ours).
HomeFolderCheck checkHomeFolder(const std::string& home) {
    const std::string real = realDirectory(home);
    if (real.empty()) return {HomeFolder::CANNOT_MAKE, home};
    struct stat st;
    if (::stat(real.c_str(), &st) != 0) return {HomeFolder::CANNOT_MAKE, home};
    if (st.st_uid != ::geteuid()) return {HomeFolder::NOT_YOURS, home};
    if (othersMayWrite(st)) return {HomeFolder::OPEN_TO_OTHERS, home};
    const std::vector<std::string> parts = pathParts(real);
    for (size_t count = parts.size(); count-- > 0;) {
        const std::string above = joinParts(parts, count);
        if (::stat(above.c_str(), &st) != 0) return {HomeFolder::CANNOT_MAKE, above};
        const bool trusted = st.st_uid == ::geteuid() || st.st_uid == 0;
        if (!trusted || (othersMayWrite(st) && !(st.st_mode & S_ISVTX))) return {HomeFolder::OPEN_TO_OTHERS, above};
    }
    return {};
}

}  // namespace

bool homeFitsDosPath(const std::string& home) {
    if (home.empty()) return false;
    std::string absolute = home;
    if (absolute[0] != '/') {
        char buffer[PATH_MAX];
        if (::getcwd(buffer, sizeof buffer) == nullptr) return false;
        absolute = joinPath(buffer, absolute);
    }
    // The part that exists, with its links resolved as the drive will see
    // it, and the folders still to be made below it.
    std::vector<std::string> parts = pathParts(absolute);
    size_t existing = parts.size();
    std::string real;
    while (existing > 0 && (real = realDirectory(joinParts(parts, existing))).empty()) --existing;
    std::vector<std::string> all = pathParts(existing > 0 ? real : "/");
    all.insert(all.end(), parts.begin() + static_cast<std::ptrdiff_t>(existing), parts.end());
    size_t length = 0;
    std::string directory = "/";
    for (size_t i = 0; i < all.size(); ++i) {
        length += (i > 0 ? 1 : 0) + shortNameFor(directory, all[i]).size();
        directory = joinPath(directory, all[i]);
    }
    return length <= DOS_PATH_MAX;
}

HomeFolderCheck prepareHomeFolder(const std::string& home, const std::string& dataDirectory, const void* settingsFile,
                                  size_t settingsSize, const std::function<void()>& completeSettings) {
    const DirectoryChange change;
    bool created = false;
    if (home.empty() || !makeDirectories(home, created)) return {HomeFolder::CANNOT_MAKE, home};
    const HomeFolderCheck check = checkHomeFolder(home);
    if (check.state != HomeFolder::READY) return check;
    // A settings file deleted to reset the settings is seeded again, as in a
    // new home: without one the program would look for its files on drive A.
    if (settingsFile != nullptr && entryNamed(home, "SETTINGS.QLN").empty()) {
        if (completeSettings) completeSettings();
        (void)seedFile(joinPath(home, "settings.qln"), settingsFile, settingsSize);
    }
    static const char MARKER[] = "Quillon keeps its settings, key texts and dictionaries in this folder.\n";
    if (entryNamed(home, "QLN.EXE").empty())
        (void)seedFile(joinPath(home, "qln.exe"), MARKER, sizeof MARKER - 1);
    if (!dataDirectory.empty()) refreshSuppliedPair(home, dataDirectory);
    return {};
}

void mapDrive(uint8_t drive, const std::string& hostDirectory) {
    if (drive >= DRIVE_COUNT) return;
    // A directory that does not exist leaves the root empty, and path functions then report
    // DOS_CRITICAL. The current directory is cleared because its names belonged to the old root.
    drives[drive].root = realDirectory(hostDirectory);
    drives[drive].current.clear();
}

// Reads items such as "write=3,space=4096": the third write fails and 4096 bytes fit. Unknown keys
// and items without '=' are passed over, and fields that are not named keep their values.
void parseFaultPlan(const char* text, FaultPlan& plan) {
    if (text == nullptr) return;
    std::string s(text);
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find(',', start);
        if (end == std::string::npos) end = s.size();
        std::string item = s.substr(start, end - start);
        size_t eq = item.find('=');
        if (eq != std::string::npos) {
            std::string key = item.substr(0, eq);
            long long value = std::strtoll(item.c_str() + eq + 1, nullptr, 10);
            unsigned count = value > 0 ? static_cast<unsigned>(value) : 0;
            if (key == "write") plan.failWrite = count;
            if (key == "fsync") plan.failFsync = count;
            if (key == "close") plan.failClose = count;
            if (key == "rename") plan.failRename = count;
            // This one keeps its sign: writeFile treats a negative value as no limit, while 0 is a
            // disk that is already full.
            if (key == "space") plan.spaceLeft = value;
        }
        start = end + 1;
    }
}

void setFaultPlan(const FaultPlan& plan) {
    faults = plan;
    // The numbers in a plan count from this moment, so the counters must restart with it.
    writeCount = fsyncCount = closeCount = renameCount = 0;
}

bool setUpDrives(const std::string& driveA, const std::string& home) {
    // A folder the command line named wins over the environment.
    const char* a = std::getenv("QLN_DRIVE_A");
    std::string startDirectory = !driveA.empty() ? driveA : (a != nullptr ? a : "");
    if (startDirectory.empty()) {
        char buffer[PATH_MAX];
        startDirectory = ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "/";
    }
    mapDrive(0, startDirectory);
    const char* b = std::getenv("QLN_DRIVE_B");
    mapDrive(1, b != nullptr ? b : "");
    mapDrive(2, "/");
    FaultPlan plan;
    parseFaultPlan(std::getenv("QLN_FAULTS"), plan);
    setFaultPlan(plan);
    homeDirectory = realDirectory(home);
    if (homeDirectory.empty()) return false;
    drives[2].current.clear();
    size_t start = 1;
    while (start < homeDirectory.size()) {
        size_t end = homeDirectory.find('/', start);
        if (end == std::string::npos) end = homeDirectory.size();
        if (end > start) drives[2].current.push_back(homeDirectory.substr(start, end - start));
        start = end + 1;
    }
    selected = 2;
    return true;
}

bool selectTemporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    const std::string folder = realDirectory(variable != nullptr && *variable != '\0' ? variable : "/tmp");
    const std::string& root = drives[2].root;
    if (folder.empty() || root.empty()) return false;
    if (root == "/")
        drives[2].current = pathParts(folder);
    else if (folder == root || folder.compare(0, root.size() + 1, root + "/") == 0)
        drives[2].current = pathParts(folder.substr(root.size()));
    else
        return false;  // outside what C: shows
    selected = 2;
    return true;
}

void resetDosFiles() {
    forgetListings();
    holdingListings = false;
    for (size_t i = 0; i < HANDLE_SLOTS; ++i) {
        if (handles[i].used) abandonFile(static_cast<uint16_t>(FIRST_HANDLE + i));
    }
    for (Search& s : searches) s = Search{};
    for (Drive& d : drives) d = Drive{};
    selected = 0;
    homeDirectory.clear();
    setFaultPlan(FaultPlan{});
}

// ---------------------------------------------------------------- drives and directories

uint8_t currentDrive() { return selected; }

bool selectDrive(uint8_t drive) {
    if (drive >= DRIVE_COUNT) return false;
    selected = drive;
    return true;
}

DosError getCurrentDirectory(uint8_t dosDrive, char* out, size_t outSize) {
    uint8_t drive = dosDrive == 0 ? selected : static_cast<uint8_t>(dosDrive - 1);
    if (drive >= DRIVE_COUNT) return DOS_INVALID_DRIVE;
    const Drive& d = drives[drive];
    if (d.root.empty()) return DOS_CRITICAL;
    std::string path;
    std::vector<std::string> parents;
    for (const std::string& part : d.current) {
        std::shared_ptr<const std::vector<std::string>> names;
        CachedListing* cached = nullptr;
        DosError error = readNames(hostDirectoryOf(d, parents), names, cached);
        if (error != DOS_OK) return error;
        const std::string dos = std::find(names->begin(), names->end(), part) != names->end() ? dosNameIn(cached, *names, part) : "";
        if (dos.empty()) return DOS_PATH_NOT_FOUND;
        if (!path.empty()) path += '\\';
        path += dos;
        parents.push_back(part);
    }
    if (path.size() > DOS_PATH_MAX || path.size() >= outSize) return DOS_PATH_NOT_FOUND;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return DOS_OK;
}

DosError changeDirectory(const char* text) {
    DosPath path;
    DosError error = parseDosPath(text, path);
    if (error != DOS_OK) return error;
    // An empty text or a bare "B:" names no directory. "\" has no parts either, but is valid as
    // the root.
    if (!path.absolute && path.parts.empty()) return DOS_PATH_NOT_FOUND;
    std::vector<std::string> hostParts;
    error = walkDirectories(path, path.parts.size(), hostParts);
    if (error != DOS_OK) return error;
    std::string directory = hostDirectoryOf(drives[path.drive], hostParts);
    if (::access(directory.c_str(), X_OK) != 0) return DOS_PATH_NOT_FOUND;
    // Stored only after all checks, so a failed change leaves the old directory. It applies to the
    // drive in the path and does not select that drive.
    drives[path.drive].current = hostParts;
    return DOS_OK;
}

std::string currentHostDirectory() {
    const Drive& d = drives[selected];
    return d.root.empty() ? "" : hostDirectoryOf(d, d.current);
}

DosError freeSpace(uint8_t dosDrive, DiskSpace& space) {
    uint8_t drive = dosDrive == 0 ? selected : static_cast<uint8_t>(dosDrive - 1);
    if (drive >= DRIVE_COUNT) return DOS_INVALID_DRIVE;
    const Drive& d = drives[drive];
    if (d.root.empty()) return DOS_CRITICAL;
    struct statvfs vfs;
    std::string directory = hostDirectoryOf(d, d.current);
    // If the current directory has been deleted, the drive's root can still answer.
    if (::statvfs(directory.c_str(), &vfs) != 0 && ::statvfs(d.root.c_str(), &vfs) != 0) return DOS_CRITICAL;
    unsigned long long blockSize = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
    unsigned long long bytesPerSector = std::min<unsigned long long>(blockSize == 0 ? 512 : blockSize, 512);
    unsigned long long sectors = std::max<unsigned long long>(blockSize / bytesPerSector, 1);
    unsigned long long total = vfs.f_blocks, free = std::min<unsigned long long>(vfs.f_bavail, vfs.f_blocks);
    // DOS counts clusters in 16 bits, so larger disks get fewer, bigger ones. With 1,000,000
    // blocks of 4096 bytes the scale is 16: 62,500 clusters of 128 sectors, the same total size.
    if (total > 0xFFFF) {
        unsigned long long scale = (total + 0xFFFE) / 0xFFFF;
        total /= scale;
        free /= scale;
        sectors *= scale;
    }
    space.bytesPerSector = static_cast<uint16_t>(bytesPerSector);
    // Beyond about 2 TB this limit takes hold and the disk is reported smaller than it is.
    space.sectorsPerCluster = static_cast<uint16_t>(std::min<unsigned long long>(sectors, 0xFFFF));
    space.totalClusters = static_cast<uint16_t>(total);
    space.freeClusters = static_cast<uint16_t>(free);
    return DOS_OK;
}

// ---------------------------------------------------------------- handles

DosError openFile(const char* name, uint8_t mode, uint16_t& handle) {
    Location where;
    DosError error = locate(name, false, where);
    if (error != DOS_OK) return error;
    if (where.hostName.empty()) return DOS_FILE_NOT_FOUND;
    std::string path = joinPath(where.directory, where.hostName);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errnoToDos(errno, DOS_FILE_NOT_FOUND);
    if (!S_ISREG(st.st_mode)) return DOS_ACCESS_DENIED;
    if (mode == OPEN_WRITE && isReadOnly(path, st)) return DOS_ACCESS_DENIED;
    int flags = mode == OPEN_READ ? O_RDONLY : mode == OPEN_WRITE ? O_WRONLY : O_RDWR;
    int fd = mode == OPEN_READ_WRITE && isReadOnly(path, st) ? -1 : ::open(path.c_str(), flags | O_CLOEXEC);
    bool canWrite = mode != OPEN_READ;
    if (fd < 0 && mode == OPEN_READ_WRITE) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        canWrite = false;
    }
    if (fd < 0) return errnoToDos(errno, DOS_FILE_NOT_FOUND);
    OpenHandle h;
    h.fd = fd;
    h.canWrite = canWrite;
    h.directory = where.directory;
    h.hostName = where.hostName;
    error = takeHandle(h, handle);
    if (error != DOS_OK) ::close(fd);
    return error;
}

namespace {

// createFile's work once the host name is known: hostName in directory, an
// existing file (or the file a link names) replaced on close.
DosError createHostFile(const std::string& directory, const std::string& hostName, bool exists,
                        uint16_t& handle) {
    const DirectoryChange change;
    std::string target = joinPath(directory, hostName);
    struct stat old;
    bool replacing = false;
    if (exists) {
        char real[PATH_MAX];
        // A symbolic link keeps pointing where it did: its target is replaced.
        if (::realpath(target.c_str(), real) == nullptr) return DOS_ACCESS_DENIED;
        target = real;
        if (::stat(target.c_str(), &old) != 0) return errnoToDos(errno, DOS_ACCESS_DENIED);
        if (!S_ISREG(old.st_mode)) return DOS_ACCESS_DENIED;
        if (isReadOnly(target, old)) return DOS_ACCESS_DENIED;
        replacing = true;
    }
    OpenHandle h;
    DosError error = makeTemporary(target, replacing ? &old : nullptr, newFileMode(directory), h.fd, h.tempPath);
    if (error != DOS_OK) return error;
    h.canWrite = true;
    h.creating = true;
    h.targetPath = target;
    h.directory = directory;
    h.hostName = hostName;
    error = takeHandle(h, handle);
    if (error != DOS_OK) {
        ::close(h.fd);
        ::unlink(h.tempPath.c_str());
    }
    return error;
}

}  // namespace

DosError createFile(const char* name, uint16_t& handle) {
    Location where;
    DosError error = locate(name, false, where);
    if (error != DOS_OK) return error;
    if (where.dosName.empty()) return DOS_PATH_NOT_FOUND;
    const bool exists = !where.hostName.empty();
    return createHostFile(where.directory, exists ? where.hostName : newHostName(where), exists, handle);
}

bool fileOfHandle(uint16_t handle, HostFile& file) {
    OpenHandle* h = handleFor(handle);
    struct stat st;
    if (h == nullptr || h->hostName.empty() || ::fstat(h->fd, &st) != 0) return false;
    file.directory = h->directory;
    file.name = h->hostName;
    // A created file's temporary becomes the file itself on close: the
    // rename keeps its inode.
    file.device = static_cast<uint64_t>(st.st_dev);
    file.inode = static_cast<uint64_t>(st.st_ino);
    file.size = static_cast<uint64_t>(st.st_size);
    file.modified = nanoseconds(st.st_mtim);
    return true;
}

bool stillInPlace(const HostFile& file) {
    struct stat st;
    if (file.name.empty() || ::stat(joinPath(file.directory, file.name).c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == file.device &&
           static_cast<uint64_t>(st.st_ino) == file.inode;
}

DosError createFileOver(const HostFile& file, uint16_t& handle) {
    if (file.name.empty()) return DOS_FILE_NOT_FOUND;
    struct stat st;
    const bool exists = ::lstat(joinPath(file.directory, file.name).c_str(), &st) == 0;
    return createHostFile(file.directory, file.name, exists, handle);
}

// The host path a new file of this DOS name would get: refused when the name
// is no valid name or a file of that name is there already.
DosError pathForNewFile(const char* name, std::string& path) {
    Location where;
    const DosError error = locate(name, false, where);
    if (error != DOS_OK) return error;
    if (where.dosName.empty()) return DOS_PATH_NOT_FOUND;
    if (!where.hostName.empty()) return DOS_FILE_EXISTS;
    path = joinPath(where.directory, newHostName(where));
    return DOS_OK;
}

DosError createNewFile(const char* name, bool ownerOnly, uint16_t& handle) {
    const DirectoryChange change;
    std::string path;
    const DosError error = pathForNewFile(name, path);
    if (error != DOS_OK) return error;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0) return errno == EEXIST ? DOS_FILE_EXISTS : errnoToDos(errno, DOS_PATH_NOT_FOUND);
    OpenHandle h;
    h.syncOnClose = true;
    return takeNewFile(h, fd, path, handle);
}

DosError closeFile(uint16_t handle) {
    const DirectoryChange change;
    OpenHandle* h = handleFor(handle);
    if (h == nullptr) return DOS_INVALID_HANDLE;
    OpenHandle file = *h;
    *h = OpenHandle{};
    if (!file.creating) {
        bool synced = !file.syncOnClose || (!file.failed && checkedFsync(file.fd) == 0);
        return checkedClose(file.fd) == 0 && synced ? DOS_OK : DOS_CRITICAL;
    }
    DosError error = DOS_OK;
    if (file.failed) {
        ::close(file.fd);
        error = DOS_CRITICAL;
    } else if (checkedFsync(file.fd) != 0) {
        ::close(file.fd);
        error = DOS_CRITICAL;
    } else if (checkedClose(file.fd) != 0) {
        error = DOS_CRITICAL;
    } else if (checkedRename(file.tempPath, file.targetPath) != 0) {
        error = errnoToDos(errno, DOS_ACCESS_DENIED);
    }
    if (error != DOS_OK) {
        ::unlink(file.tempPath.c_str());
        return error;
    }
    syncDirectory(directoryPart(file.targetPath));
    return DOS_OK;
}

void abandonFile(uint16_t handle) {
    const DirectoryChange change;
    OpenHandle* h = handleFor(handle);
    if (h == nullptr) return;
    ::close(h->fd);
    if (h->creating) ::unlink(h->tempPath.c_str());
    if (!h->scratchPath.empty()) ::unlink(h->scratchPath.c_str());
    *h = OpenHandle{};
}

DosError readFile(uint16_t handle, void* destination, uint16_t count, uint16_t& transferred) {
    transferred = 0;
    OpenHandle* h = handleFor(handle);
    if (h == nullptr) return DOS_INVALID_HANDLE;
    char* out = static_cast<char*>(destination);
    // Repeating short reads means that a count below the request signals the end of the file, as
    // DOS programs expect.
    while (transferred < count) {
        ssize_t n = ::read(h->fd, out + transferred, count - transferred);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errnoToDos(errno, DOS_ACCESS_DENIED);
        if (n == 0) break;
        transferred = static_cast<uint16_t>(transferred + n);
    }
    return DOS_OK;
}

DosError writeFile(uint16_t handle, const void* source, uint16_t count, uint16_t& transferred) {
    transferred = 0;
    OpenHandle* h = handleFor(handle);
    if (h == nullptr) return DOS_INVALID_HANDLE;
    if (!h->canWrite) return DOS_ACCESS_DENIED;
    // Counted after the handle checks, so only writes that could have gone ahead use up the plan,
    // those of zero length included.
    if (faultHits(writeCount, faults.failWrite)) {
        h->failed = true;
        return DOS_CRITICAL;
    }
    // In DOS a write of no bytes sets the file's length to the current position, cutting or
    // extending it.
    if (count == 0) {
        off_t at = ::lseek(h->fd, 0, SEEK_CUR);
        if (at < 0 || ::ftruncate(h->fd, at) != 0) {
            h->failed = true;
            return DOS_CRITICAL;
        }
        return DOS_OK;
    }
    size_t allowed = count;
    // The remaining space is shared by all handles. With 100 bytes left, a write of 512 stores 100
    // and returns DOS_OK with transferred at 100, just as a real full disk does below.
    if (faults.spaceLeft >= 0) {
        allowed = static_cast<size_t>(std::min<long long>(faults.spaceLeft, count));
        faults.spaceLeft -= static_cast<long long>(allowed);
    }
    const char* in = static_cast<const char*>(source);
    while (transferred < allowed) {
        ssize_t n = ::write(h->fd, in + transferred, allowed - transferred);
        if (n < 0 && errno == EINTR) continue;
        // A full disk is no error code here: the loop ends and the short count tells the caller.
        if (n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
        if (n <= 0) {
            h->failed = true;
            return errnoToDos(errno, DOS_ACCESS_DENIED);
        }
        transferred = static_cast<uint16_t>(transferred + n);
    }
    // A short write is how a full disk shows; what was written is not a file.
    if (transferred < count) h->failed = true;
    return DOS_OK;
}

DosError seekFile(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
    OpenHandle* h = handleFor(handle);
    if (h == nullptr) return DOS_INVALID_HANDLE;
    if (origin > 2) return 1;  // DOS: invalid function
    int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    off_t at = ::lseek(h->fd, offset, whence);
    if (at < 0) return errnoToDos(errno, DOS_ACCESS_DENIED);
    // The position is reported in 32 bits, so one beyond 4 GB is held at the highest value.
    position = static_cast<uint32_t>(std::min<off_t>(at, 0xFFFFFFFF));
    return DOS_OK;
}

DosError deleteFile(const char* name) {
    const DirectoryChange change;
    Location where;
    DosError error = locate(name, false, where);
    if (error != DOS_OK) return error;
    if (where.hostName.empty()) return DOS_FILE_NOT_FOUND;
    std::string path = joinPath(where.directory, where.hostName);
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errnoToDos(errno, DOS_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode)) return DOS_ACCESS_DENIED;
    // A read-only file is protected as DOS protects one with that attribute.
    if (S_ISREG(st.st_mode) && isReadOnly(path, st)) return DOS_ACCESS_DENIED;
    if (::unlink(path.c_str()) != 0) return errnoToDos(errno, DOS_FILE_NOT_FOUND);
    return DOS_OK;
}

DosError renameFile(const char* oldName, const char* newName) {
    const DirectoryChange change;
    Location from, to;
    DosError error = locate(oldName, false, from);
    if (error != DOS_OK) return error;
    if (from.hostName.empty()) return DOS_FILE_NOT_FOUND;
    error = locate(newName, false, to);
    if (error != DOS_OK) return error;
    if (to.drive != from.drive) return DOS_NOT_SAME_DEVICE;
    if (to.dosName.empty() || !to.hostName.empty()) return DOS_ACCESS_DENIED;
    std::string oldPath = joinPath(from.directory, from.hostName);
    struct stat st;
    if (::lstat(oldPath.c_str(), &st) != 0) return errnoToDos(errno, DOS_FILE_NOT_FOUND);
    if (S_ISDIR(st.st_mode)) return DOS_ACCESS_DENIED;
    std::string newPath = joinPath(to.directory, newHostName(to));
    if (checkedRename(oldPath, newPath) != 0) return errnoToDos(errno, DOS_ACCESS_DENIED);
    return DOS_OK;
}

DosError createScratchFile(const char* name, uint16_t& handle) {
    const DirectoryChange change;
    Location where;
    DosError error = locate(name, false, where);
    if (error != DOS_OK) return error;
    if (where.dosName.empty()) return DOS_PATH_NOT_FOUND;
    std::string path = joinPath(where.directory, where.hostName.empty() ? newHostName(where) : where.hostName);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        // Only a plain file of ours is a scratch file left over; a link or
        // anything else under the name is not ours to follow or remove.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return DOS_ACCESS_DENIED;
        if (::unlink(path.c_str()) != 0) return errnoToDos(errno, DOS_ACCESS_DENIED);
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errnoToDos(errno, DOS_ACCESS_DENIED);
    OpenHandle h;
    h.scratchPath = path;
    return takeNewFile(h, fd, path, handle);
}

std::vector<LeftTemporary> leftTemporaries() {
    std::vector<LeftTemporary> found;
    const std::string directory = currentHostDirectory();
    if (directory.empty()) return found;
    DIR* dir = ::opendir(directory.c_str());
    if (dir == nullptr) return found;
    std::vector<std::string> names;
    while (dirent* d = ::readdir(dir)) names.emplace_back(d->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string target;
        pid_t writer = 0;
        if (!parseTemporaryName(name, target, writer)) continue;
        const std::string path = joinPath(directory, name);
        if (!writerIsGone(path, writer)) continue;
        found.push_back(LeftTemporary{path, shortNameFor(directory, target)});
    }
    return found;
}

DosError keepLeftTemporary(const LeftTemporary& left, const char* name) {
    const DirectoryChange change;
    std::string path;
    const DosError error = pathForNewFile(name, path);
    if (error != DOS_OK) return error;
    (void)::chmod(left.path.c_str(), 0600);  // a rescue file: the owner's alone
    // Never over an existing file: where the file system cannot rename
    // without replacing, a second link and then the old name's removal.
    if (::renameat2(AT_FDCWD, left.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return DOS_OK;
    if (errno == EEXIST) return DOS_FILE_EXISTS;
    if (errno != EINVAL && errno != ENOSYS) return errnoToDos(errno, DOS_ACCESS_DENIED);
    if (::link(left.path.c_str(), path.c_str()) != 0) return errno == EEXIST ? DOS_FILE_EXISTS : errnoToDos(errno, DOS_ACCESS_DENIED);
    (void)::unlink(left.path.c_str());
    return DOS_OK;
}

// ---------------------------------------------------------------- searches

DosError findFirst(const char* pattern, uint8_t attribute, uint8_t* area) {
    Location where;
    DosError error = locate(pattern, true, where);
    if (error != DOS_OK) return error;
    if (where.dosName.empty()) return DOS_PATH_NOT_FOUND;
    std::vector<Entry> entries;
    error = listDirectory(where.directory, entries);
    if (error != DOS_OK) return error;
    std::string pattern11 = blankPadded(where.dosName);
    // A plain name is found as opening it would find it, an old alias too.
    const bool plain = where.dosName.find_first_of("*?") == std::string::npos;
    const Entry* named = plain ? entryFor(entries, where.dosName) : nullptr;
    Search search;
    for (const Entry& e : entries) {
        if (plain ? &e != named : !matchesPattern(pattern11, e.dos)) continue;
        bool hidden = e.host[0] == '.';
        if (hidden && !(attribute & ATTR_HIDDEN)) continue;
        std::string path = joinPath(where.directory, e.host);
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) continue;
        bool directory = S_ISDIR(st.st_mode);
        if (directory ? !(attribute & ATTR_DIRECTORY) : !S_ISREG(st.st_mode)) continue;
        Found f;
        f.dosName = e.dos;
        f.attribute = static_cast<uint8_t>((directory ? ATTR_DIRECTORY : 0) | (hidden ? ATTR_HIDDEN : 0) |
                                           (isReadOnly(path, st) ? ATTR_READ_ONLY : 0));
        packDateTime(st.st_mtime, f.date, f.time);
        f.size = directory ? 0 : static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
        search.matches.push_back(f);
    }
    if (search.matches.empty()) return DOS_NO_MORE_FILES;
    std::sort(search.matches.begin(), search.matches.end(),
              [](const Found& a, const Found& b) { return a.dosName < b.dosName; });
    search.id = nextSearchId++;
    if (nextSearchId == 0) nextSearchId = 1;
    Search& slot = searches[search.id % SEARCH_SLOTS];
    slot = std::move(search);
    fillArea(area, slot, 0);
    return DOS_OK;
}

DosError findNext(uint8_t* area) {
    if (area[0] != FIND_MAGIC) return DOS_NO_MORE_FILES;
    uint32_t id = getLe32(area + 1);
    uint32_t index = getLe32(area + 5);
    const Search& search = searches[id % SEARCH_SLOTS];
    // The id check catches a search whose slot has since been given to a newer one; the caller
    // then sees the end of the list instead of another search's files.
    if (id == 0 || search.id != id || index >= search.matches.size()) return DOS_NO_MORE_FILES;
    fillArea(area, search, index);
    return DOS_OK;
}

}  // namespace host
