// Fuzz target for KEYS.QLN as the start-up reads it: whatever the file
// holds, every text must end by its 66th byte, and playing each of the forty
// function keys must queue a balanced macro (or nothing), never the paste
// key, and never overrun the type-ahead ring.
//
// Input: the file, up to twice its size.
#include "record_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2 * KEYS_FILE_SIZE) size = 2 * KEYS_FILE_SIZE;
    fuzzhost::startWithFile("keys.qln", "settings.qln", data, size);
    loadKeyTexts();
    for (const auto& text : keyTexts.text) {
        if (text[KEY_TEXT_MAX] != 0) fuzzhost::fail("keys", "a text runs past its 66th byte");
    }
    for (size_t k = 0; k < KEY_TEXT_COUNT; ++k) {
        flushKeys();
        queueFunctionKeyText(static_cast<KeyCode>(KEY_F1 + k));
        int depth = 0;
        size_t taken = 0;
        while (const std::optional<KeyCode> key = pollKey()) {
            if (++taken > KEY_QUEUE_SIZE) fuzzhost::fail("keys", "more keys than the ring holds");
            if (*key == KEY_PASTE) fuzzhost::fail("keys", "a key text played a paste");
            if (*key == MACRO_BEGIN) ++depth;
            if (*key == MACRO_END && --depth < 0) fuzzhost::fail("keys", "a macro ends that never began");
        }
        if (depth != 0) fuzzhost::fail("keys", "a macro that never ends");
    }
    return 0;
}
