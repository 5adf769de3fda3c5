// Turns the bytes a terminal sends into the keystrokes the PC BIOS would have
// reported for the same keys: (character, scan code) pairs, extended keys as
// character 0. A pure state machine over bytes and a clock value given by the
// caller, so it can be tested without a terminal.
//
// It knows the xterm family (CSI and SS3 sequences with modifier parameters,
// modifyOtherKeys and CSI u forms), the VT220 numbered keys, the rxvt
// modifier suffixes and the Linux console's F1..F5; sequences taken from the
// terminal's description can be added. Alt arrives as an Esc prefix or, when
// the locale is not UTF-8, as the eighth bit.
//
// Rules that keep it safe: a key is produced only for a sequence it
// understands completely; an unknown, malformed or truncated sequence gives
// no key at all (never a wrong one). An Esc with nothing after it for
// ESC_DELAY_MS counts as the Esc key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/host.h"

namespace host {

constexpr unsigned ESC_DELAY_MS = 50;     // short enough that Esc stays quick
constexpr size_t KEY_SEQUENCE_MAX = 32;   // a longer escape sequence is garbage

struct KeyDecoderOptions {
    // Input is UTF-8: characters of code page 437 arrive as their byte.
    // Otherwise a byte with the eighth bit set is Alt (Meta) plus the key,
    // unless it starts a whole UTF-8 character, which counts as typed.
    bool utf8 = true;
    // CSI 23~ and CSI 24~ are Shift+F1 and Shift+F2 (Linux console, rxvt);
    // elsewhere they are F11 and F12, which the PC keyboard here lacks.
    bool vt220ShiftedFunctionKeys = false;
};

class TerminalKeyDecoder {
public:
    explicit TerminalKeyDecoder(KeyDecoderOptions options = {});

    // A sequence from the terminal's own description; it takes precedence
    // over the built-in forms. Only sequences starting with Esc are kept.
    void addSequence(const std::string& bytes, KeyStroke key);

    // Bytes read at time nowMs (any monotonic millisecond count).
    void feed(const uint8_t* bytes, size_t count, uint64_t nowMs);
    void feed(const std::string& bytes, uint64_t nowMs);
    // Nothing more has arrived: a waiting prefix is settled once
    // ESC_DELAY_MS have passed since its last byte.
    void tick(uint64_t nowMs);
    // Milliseconds until tick would settle the waiting bytes; -1 if none wait.
    [[nodiscard]] int msUntilTimeout(uint64_t nowMs) const;
    [[nodiscard]] bool waiting() const { return !pending_.empty(); }

    [[nodiscard]] bool hasKey() const { return !keys_.empty(); }
    [[nodiscard]] bool takeKey(KeyStroke& key);
    void clear();

private:
    struct Learned {
        std::string bytes;
        KeyStroke key;
    };
    void drain();
    void settle();
    KeyDecoderOptions options_;
    std::vector<Learned> learned_;
    std::string pending_;
    bool skipping_ = false;
    uint64_t lastByteMs_ = 0;
    std::deque<KeyStroke> keys_;
};

}  // namespace host
