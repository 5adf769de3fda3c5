// Write mode on a 29,947-byte document of real prose (the GPL-3 text with the
// lines of each paragraph joined by spaces, cut to size), at 80 x 25:
//
//  - the bytes the terminal backend sends for the first screen, per
//    character typed in mid-paragraph (the rest of the paragraph reflowing as
//    it goes), and per PgDn, with the time from each keystroke to the last
//    byte of its screen update: the real program in a pseudo-terminal, and
//    vim beside it when it is installed;
//  - the instructions (callgrind) Write mode spends on a typed character, on
//    a Backspace that joins two lines, and on a PgDn, counted inside the
//    routine that handles each key, in the program's own process with the
//    headless backend; the typed character also with the undo log off, and
//    with the log's share counted (the key's step marking as well).
//
// Prints figures; nothing passes or fails.
//
//   writemode_bench [PATH-TO-QLN]
//   writemode_bench --ops typing|typing-nolog|join|pgdn COUNT     (one kind, for callgrind)
//
// The instruction counts come from runs like this one, which the bench makes
// itself when valgrind is installed:
//   valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect='*typeKeyAsIs*' writemode_bench --ops typing 200
// (join: '*backspaceKey*', pgdn: 'moveCursor*'); the total divided by COUNT
// is the cost of one key.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "benchkit.h"
#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/writemode.h"
#include "history/history.h"
#include "platform/headless.h"
#include "screen/output.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace {

using bench::DOCUMENT_BYTES;
using bench::PAGE_DOWNS;
using bench::TYPED_CHARACTERS;

// ---- the document ----

// A position in the middle of a long paragraph: the middle of the third
// paragraph of at least 400 bytes, at the start of a word.
size_t midParagraph(const std::string& text) {
    size_t start = 0;
    int found = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        const size_t stop = end == std::string::npos ? text.size() : end;
        if (stop - start >= 400 && ++found == 3) {
            size_t mid = start + (stop - start) / 2;
            while (mid < stop && text[mid] != ' ') ++mid;
            return mid + 1;
        }
        start = stop + 1;
    }
    return text.size() / 2;
}

// ---- the instruction counts: one kind of key in this process ----

host::KeyStroke key(uint8_t character, uint8_t scan) { return host::KeyStroke{character, scan}; }

// The document in memory, laid out and drawn, the cursor at pos, as
// start-up and a Retrieve would leave it.
void prepareProgram(host::HeadlessBackend& backend, const std::string& text, size_t pos) {
    host::useBackend(&backend);
    resetProgram();
    setVideoMode();
    initScreen();
    screenState.windowLeft = TEXT_LEFT_COLUMN;
    drawTextFrame();
    DocumentBuffer& doc = documentBuffer;
    size_t n = 0;
    for (char c : text) doc.bytes[1 + n++] = static_cast<uint8_t>(c == '\n' ? uint8_t{PARA_END} : static_cast<uint8_t>(c));
    doc.textEnd = static_cast<uint16_t>(1 + n);
    doc.cursor = static_cast<uint16_t>(1 + pos);
    rebreakAll();
    locateCursor(doc.cursor);
    (void)keepCursorVisible(CURSOR_HOME_ROW);
    redrawWindow();
}

int runOps(const std::string& kind, int count) {
    const std::string text = bench::proseDocument(DOCUMENT_BYTES);
    host::HeadlessBackend backend;
    if (kind == "typing" || kind == "typing-nolog") {
        prepareProgram(backend, text, midParagraph(text));
        if (kind == "typing-nolog") setHistoryRecording(false);
        static const char WORDS[] = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do ";
        for (int i = 0; i < count; ++i) backend.pushKey(key(static_cast<uint8_t>(WORDS[i % (sizeof WORDS - 1)]), 0));
    } else if (kind == "join") {
        // Home to the start of a row inside a paragraph, then Backspace
        // joins it to the row above (the row's soft break goes).
        prepareProgram(backend, text, midParagraph(text));
        for (int i = 0; i < count; ++i) {
            backend.pushKey(key(0, 0x47));     // Home
            backend.pushKey(key(0x08, 0x0E));  // Backspace
        }
    } else if (kind == "pgdn") {
        prepareProgram(backend, text, 0);
        for (int i = 0; i < count; ++i) backend.pushKey(key(0, 0x51));
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    try {
        runWriteMode();
    } catch (const host::KeysExhausted&) {
    }
    host::useBackend(nullptr);
    return 0;
}

// Runs this program under callgrind for one kind of key; the instructions
// counted inside the key's routine, per key, or -1.
double instructionsPerKey(const char* self, const char* kind, const char* routine, int count) {
    // Several routines, comma-separated, are counted together; none: the
    // whole run.
    std::string toggles = *routine ? "--collect-atstart=no" : "";
    for (std::string rest = routine; !rest.empty();) {
        const size_t comma = rest.find(',');
        toggles += " --toggle-collect=" + rest.substr(0, comma);
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    const double collected = bench::callgrindCommand(
        toggles, std::string("'") + self + "' --ops " + kind + " " + std::to_string(count));
    return collected < 0 ? -1 : collected / count;
}

std::string defaultQln(const char* self) {
#ifdef QLN_BENCH_QLN
    (void)self;
    return QLN_BENCH_QLN;
#else
    std::string s = self;
    return s.substr(0, s.find_last_of('/') + 1) + "../src/qln";
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--ops") == 0) return runOps(argv[2], std::max(1, std::atoi(argv[3])));
    const std::string qln = argc >= 2 ? argv[1] : defaultQln(argv[0]);

    const std::string text = bench::proseDocument(DOCUMENT_BYTES);
    const std::string plain = bench::plainDocument();
    if (text.size() < DOCUMENT_BYTES || plain.size() < DOCUMENT_BYTES) {
        std::fprintf(stderr, "%s gives only %zu bytes\n", bench::GPL, text.size());
        return 1;
    }
    char folderTemplate[] = "/tmp/qln-wmbench-XXXXXX";
    if (!mkdtemp(folderTemplate)) return 1;
    const std::string folder = folderTemplate;
    // An empty home for each editor: no settings file of the user's is read.
    const bench::Environment env = {{"QLN_HOME", folder + "/home"}, {"HOME", folder}};
    bench::writeFile(folder + "/gpl.txt", text);
    bench::writeFile(folder + "/plain.txt", plain);

    const struct {
        const char* title;
        const char* file;
    } documents[] = {
        {"the lines of each paragraph joined by spaces", "gpl.txt"},
        {"as it stands, a line feed after every line", "plain.txt"},
    };
    for (const auto& d : documents) {
        std::printf("Write mode on %zu bytes of GPL-3 (%s) at 80 x 25 in a pseudo-terminal\n", DOCUMENT_BYTES, d.title);
        std::printf("  %-12s %12s %16s %12s %16s %12s\n", "", "first screen", "bytes/typed char", "ms/char",
                    "bytes/PgDn", "ms/PgDn");
        for (const bench::Editor& e : bench::editors(qln, d.file, true, d.file == std::string("plain.txt"))) {
            const bench::Figures f = bench::measureWriting(e, env, folder);
            std::printf("  %-12s %12zu %16.1f %12.2f %16.1f %12.2f\n", e.name.c_str(), f.firstScreen,
                        f.bytesPerChar, f.msPerChar.median, f.bytesPerPage, f.msPerPage.median);
        }
        std::printf("\n");
    }
    std::printf("  (ms: median time from the keystroke to the last byte of its screen update; %d typed\n"
                "  characters in mid-paragraph, %d PgDn from the top of the text)\n", TYPED_CHARACTERS, PAGE_DOWNS);

    std::printf("\nbytes per character typed at the end of a one-row paragraph in mid-screen (the licence as it\n"
                "stands, its eleventh line), %d characters, so that it grows to four rows:\n",
                bench::GROWING_CHARACTERS);
    for (const bench::Editor& e : bench::editors(qln, "plain.txt", true)) {
        std::printf("  %-12s %8.1f\n", e.name.c_str(), bench::bytesWhileGrowing(e, env, folder));
    }

    std::printf("\ninstructions (callgrind) inside the routine that handles each key:\n");
    if (!bench::haveCommand("valgrind")) {
        std::printf("  valgrind is not installed; run for example\n"
                    "  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*typeKeyAsIs*' %s --ops typing 200\n",
                    argv[0]);
    } else {
        struct Kind {
            const char* label;
            const char* kind;
            const char* routine;
            int count;
        } kinds[] = {
            {"typed character in mid-paragraph", "typing", "*typeKeyAsIs*", TYPED_CHARACTERS},
            {"  the same, undo log off", "typing-nolog", "*typeKeyAsIs*", TYPED_CHARACTERS},
            {"Backspace joining two rows", "join", "*backspaceKey*", 100},
            {"PgDn", "pgdn", "moveCursor*", PAGE_DOWNS},
        };
        for (const Kind& k : kinds) {
            const double per = instructionsPerKey(argv[0], k.kind, k.routine, k.count);
            std::printf("  %-34s %10.0f   (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='%s' %s --ops %s %d)\n",
                        k.label, per, k.routine, argv[0], k.kind, k.count);
        }
        // Everything the log adds to a typed character, wherever it runs (the
        // step marking before the key as well as the recording in it): the
        // whole runs with the log on and off, the same keys.
        const double on = instructionsPerKey(argv[0], "typing", "", TYPED_CHARACTERS);
        const double off = instructionsPerKey(argv[0], "typing-nolog", "", TYPED_CHARACTERS);
        std::printf("  %-34s %10.0f   (whole runs of --ops typing and typing-nolog %d, the difference a key)\n",
                    "undo log's share of a character", on >= 0 && off >= 0 ? on - off : -1, TYPED_CHARACTERS);
    }
    const std::string cleanup = "rm -rf " + folder;
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
