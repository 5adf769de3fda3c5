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
// A character Write mode cannot type comes out as its transliteration (one
// keystroke a byte of it), never as nothing. A bracketed paste comes out as
// one PASTE_KEYSTROKE with its text beside it, nothing in it read as keys.
//
// Rules that keep it safe: a key is produced only for a sequence it
// understands completely; an unknown, malformed or truncated sequence gives
// no key at all (never a wrong one). An Esc with nothing after it for
// ESC_DELAY_MS counts as the Esc key. A paste whose end mark does not come
// (a terminal that lost its line, or garbage that looked like a paste's
// start) ends with what it has once nothing has come for PASTE_STALL_MS, so
// the keys after it are keys again.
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
// Far longer than any pause inside a real paste, short enough that a user
// left typing into a broken one soon has keys again.
constexpr unsigned PASTE_STALL_MS = 2000;
// A paste is kept up to this many bytes, far more than a document holds;
// the rest of a longer one is dropped.
constexpr size_t PASTE_BYTES_MAX = size_t{1} << 20;

// The text Write mode types for the bytes of a paste: UTF-8 (a malformed
// byte is a character with no transliteration), composed, each character
// as Write mode types it or its transliteration; a CR, LF or CR LF is one CR
// (Enter), a tab stays a tab; an escape sequence (CSI, SS3, or Esc before one
// printable character, as Alt sends it) and every other control character
// type nothing.
std::string pastedText(const std::string& bytes);

struct KeyDecoderOptions {
    // Input is UTF-8: characters of code page 437 arrive as their byte.
    // Otherwise a byte with the eighth bit set is Alt (Meta) plus the key,
    // unless it starts a whole UTF-8 character, which counts as typed.
    bool utf8 = true;
    // CSI 23~ and CSI 24~ are Shift+F1 and Shift+F2 (Linux console, rxvt);
    // elsewhere they are F11 and F12, which the PC keyboard here lacks.
    bool vt220ShiftedFunctionKeys = false;
};

// An answer of the terminal's to a request of the backend's, which comes in
// among the keys: never a key itself.
struct TerminalAnswer {
    enum class Kind : uint8_t {
        CURSOR_COLOUR,      // OSC 12: text is the colour as the terminal names it
        DEVICE_ATTRIBUTES,  // CSI ? ... c: every terminal answers it, last
    };
    Kind kind;
    std::string text;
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
    // ESC_DELAY_MS have passed since its last byte, and a paste left open is
    // ended once PASTE_STALL_MS have. Only tick ends a paste: bytes given to
    // feed late may have waited unread while the paste went on.
    void tick(uint64_t nowMs);
    // Milliseconds until tick would settle the waiting bytes or end a paste
    // left open; -1 if nothing waits.
    [[nodiscard]] int msUntilTimeout(uint64_t nowMs) const;
    [[nodiscard]] bool waiting() const { return !pending_.empty(); }

    [[nodiscard]] bool hasKey() const { return !keys_.empty(); }
    [[nodiscard]] bool takeKey(KeyStroke& key);
    // The text of the paste takeKey gave last; false when it gave none.
    [[nodiscard]] bool takePastedText(std::string& text);
    [[nodiscard]] bool takeAnswer(TerminalAnswer& answer);
    // Throws away the keys waiting, but not the pastes among them nor a paste
    // still arriving.
    void dropTypedKeys();
    void clear();

private:
    struct Learned {
        std::string bytes;
        KeyStroke key;
    };
    void drain();
    void settle();
    void settleAfterDelay(uint64_t nowMs);
    void pasteByte(uint8_t c);
    void endPaste(size_t textBytes);
    KeyDecoderOptions options_;
    std::vector<Learned> learned_;
    std::string pending_;
    bool skipping_ = false;
    uint64_t lastByteMs_ = 0;
    std::deque<KeyStroke> keys_;
    // A paste arriving: its bytes (up to PASTE_BYTES_MAX), and how many came.
    bool inPaste_ = false;
    std::string pasteBytes_;
    std::string pasteTail_;  // the last bytes that came, where its end shows
    size_t pasteSeen_ = 0;
    std::deque<std::string> pastes_;  // one for each PASTE_KEYSTROKE in keys_, in order
    std::string takenPaste_;
    bool pasteTaken_ = false;
    std::deque<TerminalAnswer> answers_;
};

}  // namespace host
