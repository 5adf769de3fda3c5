// Compile-time checks of the phrase table: every entry is a complete string
// of the script language, and exactly the entries meant to end a script do.
#include "screen/phrases.h"

namespace {

// Entry k used on its own by a token-mode script, started mid-row so that the
// joining entries have a space to step back over.
constexpr ScriptShape entryShape(uint8_t index, bool withEndByte) {
    const std::array<uint8_t, 2> bytes{index, OP_END};
    return measureScript(DisplayScript{bytes.data(), static_cast<uint16_t>(withEndByte ? 2 : 1)}, 10);
}

constexpr bool everyEntryIsTerminated() {
    for (unsigned k = 0; k < PHRASE_COUNT; ++k) {
        const DisplayScript entry = phraseEntry(static_cast<uint8_t>(k));
        if (entry.size == 0) return false;
        const uint8_t last = entry.bytes[entry.size - 1];
        if (last != TERM_NONE && last != TERM_SPACE) return false;
    }
    return true;
}

constexpr bool everyEntryDecodes() {
    for (unsigned k = 0; k < PHRASE_COUNT; ++k) {
        const ScriptShape shape = entryShape(static_cast<uint8_t>(k), true);
        if (!shape.ended || shape.faulty || shape.leftOfColumn0) return false;
    }
    return true;
}

constexpr bool endsTheScript(uint8_t index) { return entryShape(index, false).ended; }

constexpr bool onlyTheEndingEntriesEnd() {
    constexpr uint8_t ENDING[] = {PH_MARK_CLEAR_TWO_END, PH_MARK_CLEAR_END, PH_BOX_BOTTOM_END,
                                  PH_BACK_POINTER_END,   PH_COMMA_THEN_PRESS_ENTER_END,
                                  PH_PERIOD_MARK_END,    PH_YES_NO_MARK_END};
    for (unsigned k = 0; k < PHRASE_COUNT; ++k) {
        bool listed = false;
        for (uint8_t e : ENDING) listed = listed || e == k;
        if (endsTheScript(static_cast<uint8_t>(k)) != listed) return false;
    }
    return true;
}

static_assert(everyEntryIsTerminated(), "every phrase ends with TERM_NONE or TERM_SPACE");
static_assert(everyEntryDecodes(), "every phrase decodes without a fault");
static_assert(onlyTheEndingEntriesEnd(), "only the _END phrases end a script");
static_assert(phraseEntry(PH_NOT) == phraseEntry(PH_NOT_SHARED), "0x84 and 0x85 are one string");
static_assert(phraseEntry(PH_ENTER_KEY).size != 0 && phraseEntry(LAST_PHRASE + 1).size == 0);
// Spot checks of widths: the label-box rows fill exactly one screen row.
static_assert(measureScript(scriptBytes(PH_LABEL_BOX_TOPS, OP_END)).row == 1 &&
              measureScript(scriptBytes(PH_LABEL_BOX_TOPS, OP_END)).column == 61);
static_assert(measureScript(scriptBytes(PH_LABEL_BOX_BOTTOMS, OP_END)).row == 1 &&
              measureScript(scriptBytes(PH_LABEL_BOX_BOTTOMS, OP_END)).column == 0);

}  // namespace
