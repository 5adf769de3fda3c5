// The function-key label display: four groups of ten keys, read with raw
// BIOS keystrokes so that the function keys arrive as keys and not as their
// texts.
#include "menu/keylabels.h"

#include "menu/status.h"
#include "menu/status_scripts.h"
#include "platform/host.h"
#include "screen/output.h"
#include "screen/script.h"
#include "settings/settings.h"

namespace {

// drawnByte stops at the first entry with a matching code, so a repeated code would hide the later
// entry, and a repeated symbol would make two keys look alike.
constexpr bool specialKeysAreDistinct() {
    for (size_t i = 0; i < SPECIAL_KEY_COUNT; ++i)
        for (size_t j = i + 1; j < SPECIAL_KEY_COUNT; ++j)
            if (SPECIAL_KEYS[i].code == SPECIAL_KEYS[j].code || SPECIAL_KEYS[i].symbol == SPECIAL_KEYS[j].symbol)
                return false;
    return true;
}
static_assert(specialKeysAreDistinct());
static_assert(KEY_LABEL_COLUMN + KEY_TEXT_MAX <= LAST_COLUMN, "a label stays inside the box");
static_assert(KEY_GROUP_COUNT * KEYS_PER_GROUP == FUNCTION_KEY_COUNT);

constexpr uint8_t CONTROL_LETTER_OFFSET = 0x40;

struct DrawnByte {
    uint8_t character;
    uint8_t attributeState;
};

// The special keys must be looked up first, since some are control codes themselves: Esc, 1Bh,
// would otherwise come out as the letter form 5Bh, a bracket.
DrawnByte drawnByte(uint8_t b) {
    for (const SpecialKey& key : SPECIAL_KEYS)
        if (key.code == b) return {key.symbol, ATTR_INVERSE};
    if (b < 0x20) return {static_cast<uint8_t>(b + CONTROL_LETTER_OFFSET), ATTR_INVERSE};
    // A blank in ALT_KEY_NAMES marks a code without a letter; such a byte falls through and is
    // drawn as itself.
    if (b >= FIRST_ALT_KEY && b < FIRST_ALT_KEY + ALT_KEY_NAME_COUNT && ALT_KEY_NAMES[b - FIRST_ALT_KEY] != ' ')
        return {static_cast<uint8_t>(ALT_KEY_NAMES[b - FIRST_ALT_KEY]), ATTR_BOLD};
    return {b, 0};
}

// The groups follow one another in the key codes, ten apart: group 2 starts at KEY_F1 + 20.
constexpr KeyCode firstKeyOf(uint8_t group) { return static_cast<KeyCode>(KEY_F1 + group * KEYS_PER_GROUP); }

// No clearing is needed between groups, because showKeyTextAt pads each text to full width and so
// covers the one before.
void drawGroup(uint8_t group) {
    for (uint8_t k = 0; k < KEYS_PER_GROUP; ++k) {
        const uint8_t row = static_cast<uint8_t>(KEY_LABELS_FIRST_ROW + k);
        showScriptAt(KEY_GROUP_LABEL[group], row, KEY_GROUP_NAME_COLUMN);
        showKeyTextAt(row, KEY_LABEL_COLUMN, keyTextFor(static_cast<uint8_t>(firstKeyOf(group) + k)));
    }
}

enum class GroupAction : uint8_t { NEXT_GROUP, LEAVE, RUN };
// For NEXT_GROUP and LEAVE the key is KEY_NONE.
struct GroupChoice {
    GroupAction choice;
    KeyCode key;  // the function key to run
};

// Reads raw keystrokes until one that means something while `group` is shown.
GroupChoice chooseInGroup(uint8_t group) {
    const KeyCode first = firstKeyOf(group);
    for (;;) {
        gotoMark();
        flushKeysUnlessMacro();
        const host::KeyStroke stroke = waitBiosKey();
        hideCursor();
        // A BIOS keystroke with a zero character is an extended key, such as a function key or
        // Alt+letter, and must be translated before it can be compared. Esc and Enter arrive as
        // characters.
        if (stroke.character != 0) {
            if (stroke.character == KEY_ESC) return {GroupAction::LEAVE, KEY_NONE};
            if (stroke.character == KEY_ENTER) return {GroupAction::NEXT_GROUP, KEY_NONE};
        } else {
            const KeyCode key = translateKeyStroke(stroke);
            if (key == KEY_ALT_D) return {GroupAction::NEXT_GROUP, KEY_NONE};
            // F1..F10 stand for the keys of the group shown.
            if (key >= KEY_F1 && key <= KEY_F10) return {GroupAction::RUN, static_cast<KeyCode>(first + (key - KEY_F1))};
            // A function key pressed with its own shift counts only if it belongs to the group on
            // screen; one from another group beeps. Plain F3 in group 2 has already become first +
            // 2 above.
            if (key >= first && key < first + KEYS_PER_GROUP) return {GroupAction::RUN, key};
        }
        beep();
    }
}

}  // namespace

void showKeyTextAt(uint8_t row, uint8_t column, const uint8_t* text) {
    gotoRowCol(row, column);
    size_t shown = 0;
    // A null text counts as empty. The index carries on into the padding loop, so exactly
    // KEY_TEXT_MAX columns are written.
    for (; text && shown < KEY_TEXT_MAX && text[shown] != 0; ++shown) {
        const DrawnByte drawn = drawnByte(text[shown]);
        setAttributeState(drawn.attributeState);
        putChar(drawn.character);
    }
    // Must come before the padding, or the blanks would take the inverse or bold of the last byte
    // drawn.
    attrNormal();
    for (; shown < KEY_TEXT_MAX; ++shown) putChar(' ');
}

void showKeyLabels() {
    showHeader();
    helpHintOffAndRedraw();
    drawBox(KEY_LABELS_TOP, 0, KEY_LABELS_BOTTOM, LAST_COLUMN, BOX_DOUBLE);
    showScriptAt(KEY_LABELS_FRAME_LABEL, KEY_LABELS_FRAME_ROW, 0);
    showPrompt(KEY_LABELS_PROMPT);
    // The rest of a function-key text that pressed Alt+D is not for here.
    if (macroPlaying) beep();
    // NEXT_GROUP on the last group simply ends the loop, so the display closes there and does not
    // wrap to the first group.
    for (uint8_t group = 0; group < KEY_GROUP_COUNT; ++group) {
        if (group == KEY_GROUP_COUNT - 1) showPrompt(KEY_LABELS_LAST_PROMPT);
        drawGroup(group);
        const GroupChoice chosen = chooseInGroup(group);
        if (chosen.choice == GroupAction::LEAVE) break;
        if (chosen.choice == GroupAction::RUN) {
            queueFunctionKeyText(chosen.key);
            break;
        }
    }
    // All the ways out of the loop come through here, which pairs with helpHintOffAndRedraw above.
    helpHintOnAndRedraw();
    screenState.windowLeft = TEXT_LEFT_COLUMN;
}
