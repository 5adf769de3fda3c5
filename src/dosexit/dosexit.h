// The temporary exit to the shell (menu item 25, letter U): the program and
// the document stay as they are while the user's command processor runs,
// with a small environment of the program's own whose prompt says how to
// come back; the screen is rebuilt when the user types exit.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/process.h"
#include "screen/script.h"

// ---- the command processor's environment ----
constexpr size_t COMSPEC_MAX = 127;
// DOS's limit for the PATH value. A Linux PATH is often longer, and an empty
// one would leave the shell without commands, so here the value is passed
// whole: the area has room for any PATH a parent environment can hold.
constexpr size_t PATH_VALUE_MAX = 122;
inline constexpr char CHILD_PROMPT[] = "PROMPT=Type EXIT and press ENTER to return to the Quillon$_$n$g";
inline constexpr char COMSPEC_HEAD[] = "COMSPEC=";
inline constexpr char PATH_HEAD[] = "PATH=";
constexpr size_t COMSPEC_AT = sizeof CHILD_PROMPT + sizeof COMSPEC_HEAD - 1;  // the value's first byte
constexpr size_t CHILD_ENVIRONMENT_SIZE =
    COMSPEC_AT + COMSPEC_MAX + 1 + sizeof PATH_HEAD - 1 + host::ENVIRONMENT_BLOCK_MAX + 1;

// Zero-ended strings closed by an empty one: the prompt, COMSPEC and PATH
// with the parent's values, and nothing else of the parent's.
struct alignas(16) ChildEnvironment {
    uint8_t bytes[CHILD_ENVIRONMENT_SIZE];
    size_t length;  // bytes used, the closing zero included
};
extern ChildEnvironment childEnvironment;

enum class ChildEnvironmentResult : uint8_t {
    BUILT,
    ENVIRONMENT_CHANGED,  // the parent has no COMSPEC or no PATH
    COMSPEC_TOO_LONG,     // a COMSPEC value over 127 characters
};
// Builds the command processor's environment from a parent environment
// block; nothing but the parent block is read.
[[nodiscard]] ChildEnvironmentResult buildChildEnvironment(const uint8_t* parent, size_t parentSize,
                                                           ChildEnvironment& child);
// The COMSPEC value of a built environment: the program to run.
inline const char* childComspec(const ChildEnvironment& child) {
    return reinterpret_cast<const char*>(child.bytes + COMSPEC_AT);
}

// ---- errors ----
// The DOS code of a failed execute call, or none.
constexpr uint16_t NO_EXEC_ERROR = 0;
extern uint16_t execError;
// The message of an execute error code (an unknown code has its own).
DisplayScript execErrorMessage(uint16_t code);

// exitToDos is declared in menu/handlers.h.

// A fresh program's records of the exit.
void resetDosExit();

// The scripts of the exit, for the checks of the message table.
struct MessageTableView;
MessageTableView dosExitScriptTable();
