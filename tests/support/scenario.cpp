/*
 * Reads a scenario text file into a Scenario, then plays its key script against the program in a
 * throwaway folder and builds a text of every difference found. loadScenario turns expected
 * screens into checkpoints inside the key script, so the snapshots taken during the run line up by
 * position with the expected screens. runScenario works through process-wide state, namely
 * environment variables, the backend in use and the program itself, so runs must follow one
 * another and not overlap. Screens are compared as UTF-8 with trailing blanks removed on both
 * sides, files byte for byte.
 */
#include "support/scenario.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/cp437.h"
#include "platform/headless.h"
#include "startup/startup.h"
#include "support/keyscript.h"

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// rfind with start 0 can match at position 0 only, so a long string is not searched through.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Applied to expected rows as they are read and to actual rows as they are converted, so trailing
// blanks never make a difference. Dropping the carriage return lets scenario files with DOS line
// ends match too.
std::string rstrip(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
    return s;
}

// A file that cannot be opened reads as an empty string, so callers that care must look for the
// file first.
std::string readWhole(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Finds a file by name whatever its case, as the program's DOS names do.
fs::path findInsensitive(const fs::path& dir, const std::string& name) {
    // With the error code, a folder that cannot be read gives an empty range instead of an
    // exception, and the caller gets the empty path that means not found.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string a = entry.path().filename().string(), b = name;
        if (a.size() != b.size()) continue;
        bool same = true;
        for (size_t i = 0; i < a.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(a[i])) == std::tolower(static_cast<unsigned char>(b[i]));
        if (same) return entry.path();
    }
    return {};
}

// Makes file bytes readable in a report: a line feed shows as \n followed by a real line break, a
// backslash is doubled, and other bytes outside 20h to 7Eh become hex, so 1Ah prints as \x1A.
std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\n') out += "\\n\n";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string screenRowUtf8(const host::ScreenSnapshot& s, int row) { return rstrip(host::cp437ToUtf8(s.rowText(row))); }

// Pads or cuts UTF-8 text to a number of characters, for side-by-side output.
std::string fitColumns(const std::string& s, size_t width) {
    // Counts characters by their lead byte, so a box-drawing character of three bytes takes one
    // column. Counting bytes would push the right-hand screen of the report out of line.
    std::string out;
    size_t count = 0;
    for (size_t i = 0; i < s.size() && count < width; ++count) {
        size_t len = 1;
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b >= 0xF0) len = 4;
        else if (b >= 0xE0) len = 3;
        else if (b >= 0xC0) len = 2;
        out += s.substr(i, len);
        i += len;
    }
    out.append(width - count, ' ');
    return out;
}

}  // namespace

// Parses directive by directive and returns false at the first error. The output Scenario is
// filled in place, so after a failure it holds whatever was read up to then.
bool loadScenario(const std::string& path, Scenario& sc, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    sc.path = path;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The index is shared with the three lambdas below. Each leaves it on the last line it
    // consumed, and the main loop's increment then steps to the next directive.
    size_t i = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(i + 1) + ": " + why;
        return false;
    };
    // Collects lines up to one that is exactly @end and returns false if the file runs out first.
    // Each line gets a line feed unless it ends in a lone backslash, so the last line "abc\"
    // yields just the bytes abc.
    auto readContent = [&](std::string& bytes) {
        ++i;
        while (i < lines.size() && lines[i] != "@end") {
            bool newline = true;
            bytes += unescapeText(lines[i], newline);
            if (newline) bytes.push_back('\n');
            ++i;
        }
        return i < lines.size();
    };
    // Looks one line ahead and so leaves the first line without a bar for the main loop. The limit
    // applies to the whole vector, including placeholder rows the caller has already put in.
    auto readRows = [&](std::vector<std::string>& rows, size_t limit) {
        while (i + 1 < lines.size() && startsWith(lines[i + 1], "|") && rows.size() < limit) {
            ++i;
            rows.push_back(rstrip(lines[i].substr(1)));
        }
    };
    for (; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty()) continue;
        if (line[0] == '#') {
            // Comment lines gather into the note only until the first keys or screen; later ones
            // are dropped.
            if (sc.screens.empty() && sc.keys.empty()) sc.note += line.substr(1) + "\n";
            continue;
        }
        std::istringstream words(line);
        std::string directive;
        words >> directive;
        std::string rest;
        std::getline(words, rest);
        // Removes only the one blank after the directive; further blanks belong to the value, so
        // "@keys" with two blanks before x types a blank and then x.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        if (directive == "@env") {
            const size_t eq = rest.find('=');
            if (eq == std::string::npos) return fail("@env NAME=VALUE");
            sc.env.emplace_back(rest.substr(0, eq), rest.substr(eq + 1));
        } else if (directive == "@args") {
            sc.commandTail = " " + rest;
        } else if (directive == "@tail") {
            bool newline = false;
            // Unlike @args, no blank is put in front: the tail is taken as written, with its
            // escapes resolved. The newline flag is required by the call and not used.
            sc.commandTail = unescapeText(rest, newline);
        } else if (directive == "@file" || directive == "@home-file" || directive == "@expect-file") {
            ScenarioFile f{rest, {}};
            if (f.name.empty()) return fail(directive + " needs a name");
            if (!readContent(f.bytes)) return fail("missing @end");
            (directive == "@file" ? sc.files : directive == "@home-file" ? sc.homeFiles : sc.expectedFiles).push_back(f);
        } else if (directive == "@absent") {
            sc.absentFiles.push_back(rest);
        } else if (directive == "@keys") {
            // Following lines are joined with nothing between them, so a line break in the script
            // types nothing. A line starting with @ or # ends the script, so such a character must
            // not come first on a continuation line.
            if (!rest.empty()) sc.keys += rest;
            while (i + 1 < lines.size() && !startsWith(lines[i + 1], "@") && !startsWith(lines[i + 1], "#")) sc.keys += lines[++i];
        } else if (directive == "@screen" || directive == "@rows") {
            ExpectedScreen s;
            // Taken before readRows moves the index, so reports point at the directive and not at
            // its last row.
            s.line = static_cast<int>(i + 1);
            int first = 0;
            if (directive == "@rows") first = std::atoi(rest.c_str());
            if (first < 0 || first >= host::SCREEN_ROWS) return fail("@rows needs a row 0..24");
            // Placeholders keep the vector index equal to the screen row. With "@rows 20" there
            // are 20 of them, and readRows then takes at most 5 more.
            for (int r = 0; r < first; ++r) s.rows.push_back("\x01");  // not compared
            readRows(s.rows, host::SCREEN_ROWS);
            if (directive == "@screen" && s.rows.size() != host::SCREEN_ROWS)
                return fail("@screen needs 25 rows starting with '|', got " + std::to_string(s.rows.size()));
            sc.screens.push_back(s);
            // Adding the checkpoint together with the screen pairs the nth expected screen with
            // the nth snapshot. A <snap> written by hand in @keys takes a place in that order as
            // well.
            sc.keys += "<snap>";
        } else if (directive == "@attrs") {
            if (sc.screens.empty()) return fail("@attrs follows a @screen");
            ExpectedScreen& s = sc.screens.back();
            // Skips the same placeholder rows as the screen, so the first attribute line belongs
            // to the first row of text given. An empty attribute string compares nothing.
            int first = 0;
            while (first < static_cast<int>(s.rows.size()) && s.rows[first] == "\x01") ++first;
            for (int r = 0; r < first; ++r) s.attrs.push_back("");
            readRows(s.attrs, host::SCREEN_ROWS);
        } else if (directive == "@legend") {
            std::istringstream pairs(rest);
            std::string p;
            while (pairs >> p) {
                if (p.size() < 3 || p[1] != '=') return fail("@legend X=HH ...");
                const unsigned char letter = static_cast<unsigned char>(p[0]);
                // The value is hexadecimal: "N=07" stores 07h under N. Indexing by unsigned char
                // keeps letters above 7Fh inside the 256 entries.
                sc.legend[letter] = static_cast<char>(std::strtoul(p.c_str() + 2, nullptr, 16));
                sc.legendSet[letter] = true;
            }
        } else if (directive == "@cursor") {
            if (sc.screens.empty()) return fail("@cursor follows a @screen");
            std::istringstream rc(rest);
            ExpectedScreen& s = sc.screens.back();
            if (!(rc >> s.cursorRow >> s.cursorColumn)) return fail("@cursor ROW COLUMN");
            s.checkCursor = true;
        } else if (directive == "@end-status") {
            sc.expectedEnd = std::atoi(rest.c_str());
        } else if (directive == "@bells") {
            sc.expectedBells = std::atoi(rest.c_str());
        } else {
            return fail("unknown directive " + directive);
        }
    }
    std::string keyError;
    // Parsed here only to find bad tokens before a run; the items are thrown away and runScenario
    // parses again. The message has no line number because the script was joined from several
    // directives.
    parseKeyScript(sc.keys, &keyError);
    if (!keyError.empty()) {
        error = path + ": " + keyError;
        return false;
    }
    return true;
}

namespace {
// Points at a local variable of runScenario, so it must be null again before that function
// returns.
host::HeadlessBackend* runningBackend = nullptr;
}

// Gives text only while a scenario is running, and an empty string otherwise. Its rows have the
// form @screen reads back.
std::string currentScreenAsScenarioText() {
    if (!runningBackend) return {};
    const host::ScreenSnapshot s = runningBackend->snapshot();
    std::string out = "@screen\n";
    for (int r = 0; r < host::SCREEN_ROWS; ++r) out += "|" + screenRowUtf8(s, r) + "\n";
    return out;
}

// An empty result means the scenario passed. Failures to set up come back as text in the same way,
// so the caller needs no second check.
std::string runScenario(const Scenario& sc) {
    std::string report;
    // An 8.3 name: the program reaches this folder through drive C's DOS
    // path, and a long name's alias could be taken by another scenario's
    // folder created beside it in the meantime.
    char dirTemplate[] = "/tmp/qsXXXXXX";
    // mkdtemp writes the unique name over the X characters, which is why the template is a
    // writable array and not a string literal.
    if (!mkdtemp(dirTemplate)) return "cannot make a temporary directory";
    const fs::path root = dirTemplate;
    const fs::path docs = root / "a";
    const fs::path home = root / "home";
    fs::create_directories(docs);
    for (const auto& f : sc.files) std::ofstream(docs / f.name, std::ios::binary) << f.bytes;

    // These defaults are set afresh for each run and come before the scenario's own settings,
    // which can therefore override them.
    setenv("QLN_HOME", home.c_str(), 1);
    setenv("QLN_DRIVE_A", docs.c_str(), 1);
    unsetenv("QLN_DRIVE_B");
    // The printers and serial ports write into the scenario's folder unless
    // the scenario says otherwise: a test never reaches a real printer.
    setenv("QLN_LPT1", (root / "lpt1.out").c_str(), 1);
    setenv("QLN_LPT2", (root / "lpt2.out").c_str(), 1);
    setenv("QLN_COM1", (root / "no-com1").c_str(), 1);
    setenv("QLN_COM2", (root / "no-com2").c_str(), 1);
    unsetenv("QLN_MEMORY_KB");
    unsetenv("QLN_DOS_VERSION");
    // The scenario's own settings last for its run only.
    std::vector<std::pair<std::string, std::optional<std::string>>> previous;
    // Saves the value in force just before each change, which for the variables above is this
    // run's default and not what the caller had.
    for (const auto& [name, value] : sc.env) {
        const char* old = std::getenv(name.c_str());
        previous.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        // A value names the documents folder as $QLN_DRIVE_A, as a command
        // in it would: a file sink is no shell to expand it.
        std::string expanded = value;
        // Replaces one occurrence per pass. It ends because the folder's own path does not contain
        // the text searched for.
        for (size_t at; (at = expanded.find("$QLN_DRIVE_A")) != std::string::npos;)
            expanded.replace(at, std::strlen("$QLN_DRIVE_A"), docs.string());
        setenv(name.c_str(), expanded.c_str(), 1);
    }
    // Undoes the settings on every way out, exceptions included. Going backwards matters when a
    // name is set twice: an unset X given 1 and then 2 goes back to 1 first, then to unset.
    struct RestoreEnvironment {
        std::vector<std::pair<std::string, std::optional<std::string>>>& saved;
        ~RestoreEnvironment() {
            for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
                if (it->second)
                    setenv(it->first.c_str(), it->second->c_str(), 1);
                else
                    unsetenv(it->first.c_str());
            }
        }
    } restoreEnvironment{previous};

    resetProgram();
    // The home folder is made and seeded by the program, as on a first run;
    // the scenario's own home files then replace what it put there.
    std::string prepareError;
    if (!prepareHost("", prepareError)) return prepareError;
    if (const char* data = std::getenv("QLN_DATA_DIR")) {
        // Fills in the supplied dictionary and thesaurus only where the home folder has none. This
        // comes before the home files are written, so a scenario can still bring its own; a failed
        // copy is ignored and the run goes on.
        for (const char* name : {"DICT.QLN", "THES.QLN"}) {
            std::error_code copyError;
            if (!fs::exists(home / name) && fs::exists(fs::path(data) / name))
                fs::copy_file(fs::path(data) / name, home / name, copyError);
        }
    }
    for (const auto& f : sc.homeFiles) std::ofstream(home / f.name, std::ios::binary) << f.bytes;

    host::HeadlessBackend backend;
    if (const char* mode = std::getenv("QLN_TEST_VIDEO_MODE")) backend.setVideoMode(static_cast<uint8_t>(std::atoi(mode)));
    // Keys and backend must be in place before startUp, which may already read the keyboard or
    // draw.
    pushScript(backend, parseKeyScript(sc.keys));
    host::useBackend(&backend);
    host::readMachineFacts();
    runningBackend = &backend;
    int endStatus = -1;
    bool ended = false;
    // Running out of keys is the normal end for a scenario that leaves the program waiting, so it
    // sets nothing. Only ProgramEnded marks the program as ended and supplies a status.
    try {
        startUp(sc.commandTail);
        runMainLoop();
    } catch (const host::KeysExhausted&) {
    } catch (const host::ProgramEnded& e) {
        endStatus = e.status;
        ended = true;
    }

    std::vector<host::ScreenSnapshot> shots = backend.snapshots();
    for (size_t n = 0; n < sc.screens.size(); ++n) {
        const ExpectedScreen& want = sc.screens[n];
        if (n >= shots.size()) {
            // The program ended or stopped reading before this checkpoint:
            // compare with the screen it left.
            if (n + 1 == sc.screens.size() && n == shots.size()) {
                shots.push_back(backend.snapshot());
            } else {
                report += "screen at line " + std::to_string(want.line) + ": the program never waited for a key there\n";
                continue;
            }
        }
        // Bound after the push_back above, which may move the vector's storage.
        const host::ScreenSnapshot& got = shots[n];
        bool differs = false;
        std::string side;
        for (int r = 0; r < host::SCREEN_ROWS; ++r) {
            const std::string actual = screenRowUtf8(got, r);
            // Rows not given and placeholder rows show as "(any)" in the report and are not
            // compared as text.
            const bool checked = r < static_cast<int>(want.rows.size()) && want.rows[r] != "\x01";
            const std::string expected = checked ? want.rows[r] : std::string();
            bool rowDiffers = checked && expected != actual;
            std::string attrNote;
            if (r < static_cast<int>(want.attrs.size())) {
                const std::string& a = want.attrs[r];
                // Each byte of the attribute line stands for one column. The check stops at the
                // first mismatch in a row, so the note names the leftmost one.
                for (size_t c = 0; c < a.size() && c < host::SCREEN_COLUMNS; ++c) {
                    const unsigned char letter = static_cast<unsigned char>(a[c]);
                    if (letter == '?' ) continue;
                    if (!sc.legendSet[letter]) {
                        attrNote = " (attribute letter '" + std::string(1, static_cast<char>(letter)) + "' not in @legend)";
                        rowDiffers = true;
                        break;
                    }
                    // Cells lie row after row: with 80 columns, row 2 column 5 is cell 165.
                    const uint8_t have = got.cells[r * host::SCREEN_COLUMNS + c].attribute;
                    // The legend holds plain char, which may be signed; the cast brings a value
                    // such as F0h back to 240 before comparing.
                    if (have != static_cast<uint8_t>(sc.legend[letter])) {
                        char buf[64];
                        std::snprintf(buf, sizeof buf, " (attribute at column %zu is %02X, want %02X)", c, have,
                                      static_cast<uint8_t>(sc.legend[letter]));
                        attrNote = buf;
                        rowDiffers = true;
                        break;
                    }
                }
            }
            differs = differs || rowDiffers;
            char num[8];
            std::snprintf(num, sizeof num, "%2d%c", r, rowDiffers ? '*' : ' ');
            side += std::string(num) + "|" + fitColumns(checked ? expected : "(any)", 80) + "|" + fitColumns(actual, 80) + "|" +
                    attrNote + "\n";
        }
        // A hidden cursor counts as a difference even when its position is right.
        if (want.checkCursor && (!got.cursorShown || got.cursorRow != want.cursorRow || got.cursorColumn != want.cursorColumn)) {
            differs = true;
            side += "cursor: want " + std::to_string(want.cursorRow) + "," + std::to_string(want.cursorColumn) + " got " +
                    std::to_string(got.cursorRow) + "," + std::to_string(got.cursorColumn) + (got.cursorShown ? "" : " (hidden)") + "\n";
        }
        if (differs) {
            report += "screen at line " + std::to_string(want.line) + " differs (expected | actual):\n" + side;
            // Repeats the actual screen in the form @screen reads, so an intended change can be
            // pasted into the scenario file.
            report += "actual screen as scenario text:\n@screen\n";
            for (int r = 0; r < host::SCREEN_ROWS; ++r) report += "|" + screenRowUtf8(got, r) + "\n";
        }
    }
    // Prints every snapshot whether or not it matched, including a final screen added above for a
    // last checkpoint that was not reached.
    if (std::getenv("QLN_SCENARIO_DUMP")) {
        for (size_t n = 0; n < shots.size(); ++n) {
            std::printf("checkpoint %zu:\n@screen\n", n);
            for (int r = 0; r < host::SCREEN_ROWS; ++r) std::printf("|%s\n", screenRowUtf8(shots[n], r).c_str());
        }
        const host::ScreenSnapshot last = backend.snapshot();
        std::printf("final:\n@screen\n");
        for (int r = 0; r < host::SCREEN_ROWS; ++r) std::printf("|%s\n", screenRowUtf8(last, r).c_str());
    }
    for (const auto& f : sc.expectedFiles) {
        // Looks at the folder as the run left it, so a file supplied by @file also counts as
        // present, and its contents must then match.
        const fs::path p = findInsensitive(docs, f.name);
        if (p.empty()) {
            report += "file " + f.name + " was not written\n";
            continue;
        }
        const std::string have = readWhole(p);
        if (have != f.bytes) report += "file " + f.name + " differs:\nwant:\n" + printable(f.bytes) + "\ngot:\n" + printable(have) + "\n";
    }
    for (const auto& name : sc.absentFiles)
        if (!findInsensitive(docs, name).empty()) report += "file " + name + " should not exist\n";
    // A program still waiting for keys fails this check whatever status is wanted, because no
    // status was ever delivered.
    if (sc.expectedEnd != -2) {
        if (!ended) report += "the program did not end\n";
        else if (endStatus != sc.expectedEnd) report += "end status " + std::to_string(endStatus) + ", want " + std::to_string(sc.expectedEnd) + "\n";
    }
    // The backend is new for each run, so the count covers this scenario alone. "@bells 0" demands
    // silence, while the default of -1 skips the check.
    if (sc.expectedBells >= 0 && static_cast<int>(backend.bells()) != sc.expectedBells)
        report += "bells: " + std::to_string(backend.bells()) + ", want " + std::to_string(sc.expectedBells) + "\n";

    runningBackend = nullptr;
    std::error_code ec;
    // Comes after the file checks, which still need the folder. The error code keeps a failed
    // removal from throwing away the report.
    fs::remove_all(root, ec);
    return report;
}

}  // namespace testsupport
