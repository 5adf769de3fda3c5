// The function-key text editor: two boxes, the ten keys of one group in the
// upper, the special keys' symbols in the lower; the texts change in place,
// so they work at once, and may be saved to KEYS.QLN on leaving.
#include "settings/keyeditor.h"

#include <cstring>

#include "menu/handlers.h"
#include "menu/keylabels.h"
#include "menu/menu.h"
#include "menu/status_scripts.h"
#include "screen/output.h"
#include "screen/script.h"
#include "settings/screens.h"
#include "settings/settings.h"
#include "settings/settings_scripts.h"

namespace {

static_assert(KEY_TEXT_COUNT % KEY_EDITOR_GROUP_SIZE == 0 && KEY_TEXT_COUNT / KEY_EDITOR_GROUP_SIZE == KEY_GROUP_COUNT);

uint8_t rowOf(uint8_t key) { return static_cast<uint8_t>(KEY_EDITOR_FIRST_ROW + key % KEY_EDITOR_GROUP_SIZE); }

void drawGroup(uint8_t group) {
    const uint8_t first = static_cast<uint8_t>(group * KEY_EDITOR_GROUP_SIZE);
    for (uint8_t key = first; key < first + KEY_EDITOR_GROUP_SIZE; ++key) {
        showScriptAt(KEY_GROUP_LABEL[group], rowOf(key), KEY_EDITOR_NAME_COLUMN);
        showKeyTextAt(rowOf(key), KEY_EDITOR_TEXT_COLUMN, keyTexts.text[key]);
    }
}

void drawSymbols() {
    showScriptAt(KEY_SYMBOLS_HEAD_LABEL, KEY_SYMBOLS_HEAD_ROW, KEY_SYMBOLS_TEXT_COLUMN);
    for (size_t k = 0; k < SPECIAL_KEY_COUNT; ++k) {
        const uint8_t row = static_cast<uint8_t>(KEY_SYMBOLS_FIRST_ROW + k / KEY_SYMBOLS_PER_ROW);
        showScriptAt(SPECIAL_KEY_NAME_LABELS[k], row, KEY_SYMBOL_COLUMNS[k % KEY_SYMBOLS_PER_ROW]);
        // The symbols are drawn as characters: two of them are script opcodes.
        inverseOn();
        putChar(SPECIAL_KEYS[k].symbol);
        attrNormal();
    }
    showScriptAt(KEY_SYMBOLS_FOOT_LABEL, KEY_SYMBOLS_FOOT_ROW, KEY_SYMBOLS_TEXT_COLUMN);
}

// One entry in place: the text, its length and the cursor within it.
struct EntryEdit {
    uint8_t* text;
    uint8_t row;
    size_t length;
    size_t cursor;

    void redraw() const { showKeyTextAt(row, KEY_EDITOR_TEXT_COLUMN, text); }
    [[nodiscard]] bool insert(uint8_t b) {
        if (length >= KEY_TEXT_MAX) return false;
        std::memmove(text + cursor + 1, text + cursor, length - cursor + 1);
        text[cursor++] = b;
        ++length;
        redraw();
        return true;
    }
    void removeAt(size_t at) {
        std::memmove(text + at, text + at + 1, length - at);
        --length;
        redraw();
    }
};

bool endsEntry(KeyCode k) { return k == KEY_ESC || k == KEY_ENTER || k == KEY_UP || k == KEY_DOWN; }

// Waits for a key with the cursor in the entry. Every key but Esc counts as
// a change of the settings, whether or not the text changes.
KeyCode entryKey(const EntryEdit& e) {
    gotoRowCol(e.row, static_cast<uint8_t>(KEY_EDITOR_TEXT_COLUMN + e.cursor));
    const KeyCode k = waitKey();
    if (k != KEY_ESC) settingsChanged = true;
    return k;
}

// Edits the entry of `key` and returns the key that ended it: Esc, Enter,
// Up or Down.
KeyCode editEntry(uint8_t key) {
    uint8_t* text = keyTexts.text[key];
    text[KEY_TEXT_MAX] = 0;
    EntryEdit e{text, rowOf(key), std::strlen(reinterpret_cast<const char*>(text)), 0};
    for (;;) {
        if (!(lastScriptShown == DisplayScript(KEY_TEXT_HINT_MESSAGE))) showMessage(KEY_TEXT_HINT_MESSAGE);
        KeyCode k = entryKey(e);
        // Ins puts the next key in as a special key; any other key after it
        // counts as typed without Ins.
        bool inserted = false;
        while (k == KEY_INS && !inserted) {
            showMessage(SPECIAL_KEY_HINT_MESSAGE);
            k = entryKey(e);
            if (isSpecialKey(k)) {
                if (!e.insert(k)) beep();
                inserted = true;
            }
        }
        if (inserted) continue;
        if (endsEntry(k)) return k;
        bool refused = false;
        switch (k) {
        case KEY_LEFT:
            refused = e.cursor == 0;
            if (!refused) --e.cursor;
            break;
        case KEY_RIGHT:
            refused = e.cursor == e.length;
            if (!refused) ++e.cursor;
            break;
        case KEY_HOME:
            refused = e.cursor == 0;
            e.cursor = 0;
            break;
        case KEY_END:
            refused = e.cursor == e.length;
            e.cursor = e.length;
            break;
        case KEY_DEL:
            refused = e.cursor == e.length;
            if (!refused) e.removeAt(e.cursor);
            break;
        case KEY_BACKSPACE:
            refused = e.cursor == 0;
            if (!refused) e.removeAt(--e.cursor);
            break;
        default: refused = !isStorableKeyTextByte(k) || !e.insert(k); break;
        }
        if (refused) beep();
    }
}

}  // namespace

uint8_t keyAfterMove(uint8_t current, KeyCode k) {
    if (current >= KEY_TEXT_COUNT) return 0;
    if (k == KEY_UP) return static_cast<uint8_t>((current + KEY_TEXT_COUNT - 1) % KEY_TEXT_COUNT);
    if (k == KEY_ENTER || k == KEY_DOWN) return static_cast<uint8_t>((current + 1) % KEY_TEXT_COUNT);
    return current;
}

bool isStorableKeyTextByte(KeyCode k) {
    if (k == KEY_NONE || k == KEY_BACKSPACE || k == KEY_ENTER || k == KEY_ESC) return false;
    if (k < 0x7F || isAcceptedHighCharacter(k)) return true;
    return k >= FIRST_ALT_KEY && k < FIRST_ALT_KEY + ALT_KEY_NAME_COUNT && ALT_KEY_NAMES[k - FIRST_ALT_KEY] != ' ';
}

bool isSpecialKey(KeyCode k) {
    for (const SpecialKey& s : SPECIAL_KEYS)
        if (s.code == k) return true;
    return false;
}

void keyTextEditor() {
    takeSettingsCopy();
    settingsChanged = false;
    attrNormal();
    clearScreen();
    showScriptAtTop(KEY_TEXTS_TITLE);
    drawBox(KEY_EDITOR_TOP, 0, KEY_EDITOR_BOTTOM, LAST_COLUMN, BOX_DOUBLE);
    drawBox(KEY_SYMBOLS_TOP, 0, KEY_SYMBOLS_BOTTOM, LAST_COLUMN, BOX_DOUBLE);
    showScriptAt(KEY_NUMBERS_LABEL, KEY_EDITOR_FIRST_ROW, 0);
    drawSymbols();

    uint8_t key = 0;
    drawGroup(0);
    for (;;) {
        const KeyCode k = editEntry(key);
        if (k == KEY_ESC) break;
        const uint8_t next = keyAfterMove(key, k);
        if (next / KEY_EDITOR_GROUP_SIZE != key / KEY_EDITOR_GROUP_SIZE) drawGroup(next / KEY_EDITOR_GROUP_SIZE);
        key = next;
    }
    finishSettingsEditor(SettingsSaveQuestion::KEY_TEXTS);
    finishMenuFunction();
}
