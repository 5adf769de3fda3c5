// Typing a file name and editing a directory path.
#include <cstring>
#include <string>

#include "platform/dosfiles.h"

#include "files/fileservices.h"
#include "screen/keyboard.h"
#include "screen/output.h"

namespace {

// Only a to z change; other key codes pass through unaltered and are left for isValidNameChar to
// judge.
uint8_t upperCase(uint8_t k) { return (k >= 'a' && k <= 'z') ? static_cast<uint8_t>(k - 'a' + 'A') : k; }

}  // namespace

namespace {

// What a long name may not hold: what would make it a path, a drive or a
// pattern that matches other files. Control characters and the code page's
// own letters are refused too (the host name is plain text).
bool refusedInLongName(uint8_t c) {
    return c < 0x20 || c >= 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?';
}

// The name as it is shown and kept: an 8.3 name in upper case, as DOS has
// it; a long one in the case typed, which becomes the host name.
std::string asKept(const std::string& typed) {
    if (!host::isShortName(typed)) return typed;
    std::string upper = typed;
    for (char& c : upper) c = static_cast<char>(upperCase(static_cast<uint8_t>(c)));
    return upper;
}

}  // namespace

uint8_t enterFileName(FileNameBuffer& buffer) {
    std::memset(buffer.text, 0, sizeof buffer.text);
    std::string typed;
    const uint8_t row = screenState.outputRow, column = screenState.outputColumn;
    // A name longer than the row shows its end.
    const size_t width = column < LAST_COLUMN ? static_cast<size_t>(LAST_COLUMN - column) : 1;
    size_t drawn = 0;
    const auto redraw = [&]() {
        const std::string kept = asKept(typed);
        const std::string shown = kept.size() > width ? kept.substr(kept.size() - width) : kept;
        gotoRowCol(row, column);
        for (char c : shown) putChar(static_cast<uint8_t>(c));
        for (size_t i = shown.size(); i < drawn; ++i) putSpace();
        drawn = shown.size();
        gotoRowCol(row, static_cast<uint8_t>(column + shown.size()));
        std::memcpy(buffer.text, kept.c_str(), kept.size() + 1);
    };
    for (;;) {
        KeyCode k = waitKey();
        if (k == KEY_ESC) return k;
        if (k == KEY_ENTER) {
            if (typed.empty() || isReservedDeviceName(asKept(typed).c_str()) || typed.back() == ' ') {
                beep();
                continue;
            }
            return k;
        }
        if (k == KEY_BACKSPACE) {
            if (typed.empty()) {
                beep();
                continue;
            }
            typed.pop_back();
            redraw();
            continue;
        }
        const uint8_t c = k;
        // A leading dot would hide the file; a leading space is no name.
        const bool accepted = typed.size() < LONG_NAME_MAX && !refusedInLongName(c) &&
                              !(typed.empty() && (c == '.' || c == ' '));
        if (!accepted) {
            beep();
            continue;
        }
        typed.push_back(static_cast<char>(c));
        redraw();
    }
}

namespace {

// Keeps cursor <= length <= PATH_MAX_LENGTH; row and column are where the field starts on the
// screen.
struct PathField {
    char* path;
    size_t length;
    size_t cursor;
    uint8_t row, column;

    // The text from position `from` to the end of the field, then the cursor.
    void drawFrom(size_t from) const {
        gotoRowCol(row, static_cast<uint8_t>(column + from));
        // Drawing on to the end of the field, padding included, wipes the old last character when
        // the path has become shorter.
        for (size_t i = from; i < PATH_MAX_LENGTH; ++i) putChar(i < length ? static_cast<uint8_t>(path[i]) : PATH_PADDING);
        gotoRowCol(row, static_cast<uint8_t>(column + cursor));
    }
    void removeAt(size_t at) {
        // The count takes in the closing zero: removing position 3 of a 5-character path moves 2
        // bytes, the last character and the zero.
        std::memmove(path + at, path + at + 1, length - at);
        --length;
        cursor = at;
        drawFrom(at);
    }
};

bool endsPathEdit(KeyCode k) {
    return k == KEY_ESC || k == KEY_ENTER || k == KEY_UP || k == KEY_DOWN || k == KEY_PGUP || k == KEY_PGDN;
}

}  // namespace

uint8_t enterPath(char* path) {
    // Bounds the strlen below to 53 characters whatever the buffer held.
    path[PATH_MAX_LENGTH] = '\0';
    PathField field{path, std::strlen(path), 0, screenState.outputRow, screenState.outputColumn};
    field.cursor = field.length;
    field.drawFrom(0);
    for (;;) {
        KeyCode k = waitKey();
        if (endsPathEdit(k)) return k;
        bool refused = false;
        switch (k) {
        case KEY_LEFT: refused = field.cursor == 0; if (!refused) --field.cursor; break;
        case KEY_RIGHT: refused = field.cursor == field.length; if (!refused) ++field.cursor; break;
        case KEY_HOME: refused = field.cursor == 0; field.cursor = 0; break;
        case KEY_END: refused = field.cursor == field.length; field.cursor = field.length; break;
        case KEY_DEL:
            refused = field.cursor == field.length;
            if (!refused) field.removeAt(field.cursor);
            break;
        case KEY_BACKSPACE:
            refused = field.cursor == 0;
            if (!refused) field.removeAt(field.cursor - 1);
            break;
        default: {
            uint8_t c = upperCase(k);
            refused = !isValidNameChar(c, true) || field.length == PATH_MAX_LENGTH;
            if (refused) break;
            // The tail moves up together with its zero. The length is at most 52 here, so the zero
            // lands no further than index 53, the last byte.
            std::memmove(path + field.cursor + 1, path + field.cursor, field.length - field.cursor + 1);
            path[field.cursor] = static_cast<char>(c);
            ++field.length;
            ++field.cursor;
            field.drawFrom(field.cursor - 1);
        }
        }
        if (refused) beep();
        // Left, Right, Home and End draw nothing, so this is what moves the visible cursor for
        // them.
        gotoRowCol(field.row, static_cast<uint8_t>(field.column + field.cursor));
    }
}
