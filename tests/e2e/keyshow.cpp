// A small program for the end-to-end tests of the terminal backend. It shows
// a test card (the frame of the text window, all 256 glyphs, a row of
// attributes) and writes what it learns to a log file, one line each:
//   "mode M" at start, then "CC SS" for every keystroke read,
//   "rescued" when the rescue handler ran.
// Keys with a job: Ctrl-] ends normally, Ctrl-\ crashes (SIGSEGV), Ctrl-^
// hands the terminal to a shell command and takes it back.
//
//   qln_keyshow LOG [--mono] [--shell COMMAND]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/terminal.h"

namespace {

constexpr uint8_t KEY_QUIT = 0x1D;   // Ctrl-]
constexpr uint8_t KEY_CRASH = 0x1C;  // Ctrl-backslash
constexpr uint8_t KEY_SHELL = 0x1E;  // Ctrl-^

constexpr int GLYPH_TOP_ROW = 5;
constexpr int GLYPH_LEFT_COLUMN = 2;
constexpr int GLYPHS_PER_ROW = 32;
constexpr int ATTRIBUTE_ROW = 14;
constexpr uint8_t SAMPLE_ATTRIBUTES[] = {0x17, 0x71, 0x13, 0x1F, 0x1B, 0x07, 0x70, 0x0F, 0x01, 0x09, 0x9F, 0x00};
constexpr int KEY_ROW = 20;

std::FILE* logFile = nullptr;

void logLine(const char* text) {
    if (!logFile) return;
    std::fputs(text, logFile);
    std::fputc('\n', logFile);
    std::fflush(logFile);
}

void rescue() { logLine("rescued"); }

void put(int row, int column, uint8_t character, uint8_t attribute) {
    if (row < 0 || row >= host::SCREEN_ROWS || column < 0 || column >= host::SCREEN_COLUMNS) return;
    host::videoMemory()[row * host::SCREEN_COLUMNS + column] = host::Cell{character, attribute};
}

void putText(int row, int column, const char* text, uint8_t attribute) {
    for (int i = 0; text[i]; ++i) put(row, column + i, static_cast<uint8_t>(text[i]), attribute);
}

void drawCard(uint8_t attribute) {
    for (int r = 0; r < host::SCREEN_ROWS; ++r)
        for (int c = 0; c < host::SCREEN_COLUMNS; ++c) put(r, c, ' ', attribute);
    putText(0, 0, "Key test card", attribute);
    // The frame of the text window: rows 3 and 23, columns 0 and 79.
    for (int c = 1; c < 79; ++c) {
        put(3, c, 0xC4, attribute);
        put(23, c, 0xC4, attribute);
    }
    for (int r = 4; r < 23; ++r) {
        put(r, 0, 0xB3, attribute);
        put(r, 79, 0xB3, attribute);
    }
    put(3, 0, 0xDA, attribute);
    put(3, 79, 0xBF, attribute);
    put(23, 0, 0xC0, attribute);
    put(23, 79, 0xD9, attribute);
    for (int g = 0; g < 256; ++g)
        put(GLYPH_TOP_ROW + g / GLYPHS_PER_ROW, GLYPH_LEFT_COLUMN + g % GLYPHS_PER_ROW, static_cast<uint8_t>(g), attribute);
    int column = GLYPH_LEFT_COLUMN;
    for (uint8_t a : SAMPLE_ATTRIBUTES) {
        put(ATTRIBUTE_ROW, column, 'A', a);
        column += 2;
    }
}

void showKey(host::KeyStroke k, unsigned count) {
    char text[48];
    std::snprintf(text, sizeof text, "last key %02X %02X  keys %u   ", k.character, k.scan, count);
    putText(KEY_ROW, GLYPH_LEFT_COLUMN, text, 0x17);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qln_keyshow LOG [--mono] [--shell COMMAND]\n");
        return 2;
    }
    bool mono = false;
    std::string shellCommand = "true";
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--mono") == 0) mono = true;
        if (std::strcmp(argv[i], "--shell") == 0 && i + 1 < argc) shellCommand = argv[++i];
    }
    logFile = std::fopen(argv[1], "w");
    if (!logFile) {
        std::fprintf(stderr, "qln_keyshow: cannot write %s\n", argv[1]);
        return 2;
    }
    std::string error;
    if (!host::startTerminal(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    host::setRescueHandler(rescue);
    char line[32];
    std::snprintf(line, sizeof line, "mode %u", host::biosVideoMode());
    logLine(line);
    if (mono) host::setBiosVideoMode(host::VIDEO_MODE_MONO);
    drawCard(mono ? 0x07 : 0x17);
    host::setCursorShape(0x0607);
    host::setCursorPosition(KEY_ROW + 1, GLYPH_LEFT_COLUMN);
    unsigned count = 0;
    for (;;) {
        const host::KeyStroke k = host::readKeyStroke();
        std::snprintf(line, sizeof line, "%02X %02X", k.character, k.scan);
        logLine(line);
        showKey(k, ++count);
        if (k.character == KEY_QUIT) host::endProgram(0);
        if (k.character == KEY_CRASH) std::raise(SIGSEGV);
        if (k.character == KEY_SHELL) {
            host::suspendTerminal();
            const int status = std::system(shellCommand.c_str());
            host::resumeTerminal();
            std::snprintf(line, sizeof line, "shell %d", status);
            logLine(line);
        }
    }
}
