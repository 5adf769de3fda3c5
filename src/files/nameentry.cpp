// Typing a file name and editing a directory path.
#include <cstring>

#include "files/fileservices.h"
#include "screen/keyboard.h"
#include "screen/output.h"

namespace {

// Only a to z change; other key codes pass through unaltered and are left for isValidNameChar to
// judge.
uint8_t upperCase(uint8_t k) { return (k >= 'a' && k <= 'z') ? static_cast<uint8_t>(k - 'a' + 'A') : k; }

}  // namespace

// The buffer is zero-ended after every step, so it can be tested or returned at any moment. Length
// limits are applied as each key arrives, while the device-name test waits for Enter, because a
// reserved name may be the start of a longer valid one: CON is refused, CONTRACT is not.
uint8_t enterFileName(FileNameBuffer& buffer) {
    size_t length = 0, baseLength = 0, extLength = 0;
    bool dotSeen = false;
    std::memset(buffer.text, 0, sizeof buffer.text);
    for (;;) {
        KeyCode k = waitKey();
        if (k == KEY_ESC) return k;
        if (k == KEY_ENTER) {
            if (length == 0 || isReservedDeviceName(buffer.text)) {
                beep();
                continue;
            }
            return k;
        }
        if (k == KEY_BACKSPACE) {
            if (length == 0) {
                beep();
                continue;
            }
            char removed = buffer.text[--length];
            buffer.text[length] = '\0';
            // Taking back the dot reopens the part before it, so the limit of 8 applies again and
            // a new dot may be typed.
            if (removed == '.') {
                dotSeen = false;
                --baseLength;
            } else if (dotSeen) {
                --extLength;
            } else {
                --baseLength;
            }
            // The space blanks the character but moves the output position on, so a second step
            // back is needed.
            putBackspace();
            putSpace();
            putBackspace();
            continue;
        }
        uint8_t c = upperCase(k);
        // The cap of 12 leaves the thirteenth byte of the buffer for the closing zero.
        bool accepted = isValidNameChar(c, false) && length < FILE_NAME_MAX;
        if (accepted && dotSeen) {
            accepted = c != '.' && extLength < FILE_NAME_EXT_MAX;
            if (accepted) ++extLength;
        } else if (accepted) {
            if (c == '.') {
                // A dot cannot come first, but it may follow a full base: ABCDEFGH takes a dot as
                // its ninth character, then three more.
                accepted = length > 0;
                dotSeen = accepted;
            } else {
                // Before the dot, length is the size of the base, so a ninth character other than
                // a dot is refused.
                accepted = length < FILE_NAME_BASE_MAX;
            }
            if (accepted) ++baseLength;
        }
        if (!accepted) {
            beep();
            continue;
        }
        buffer.text[length++] = static_cast<char>(c);
        buffer.text[length] = '\0';
        putChar(c);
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
