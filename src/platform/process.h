// Running the user's shell for the temporary exit, as DOS's execute call
// runs the command processor: the program and its environment block in
// DOS's form, a DOS error code back.
//
// The environment the program sees is DOS's kind of block (zero-ended
// "NAME=value" strings closed by an empty string) holding COMSPEC, the
// user's shell, and PATH. The shell itself gets a Linux environment made
// from the block it is given: its PATH, its PROMPT as PS1, and the terminal
// variables a shell needs (TERM, HOME, USER, LANG) from our own environment.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dosfiles.h"

namespace host {

// The largest environment block DOS keeps.
constexpr size_t ENVIRONMENT_BLOCK_MAX = 32768;
// When $SHELL is unset or empty.
inline constexpr char DEFAULT_SHELL[] = "/bin/sh";

// Our environment as DOS shows it: "COMSPEC=" $SHELL (or DEFAULT_SHELL) and
// "PATH=" $PATH, each zero-ended, then a zero byte. PATH is left out when it
// is unset, or when it does not fit the block. Gives the bytes used.
size_t parentEnvironment(uint8_t* out, size_t size);
// The same, from given values (null: unset).
size_t environmentBlock(const char* shell, const char* path, uint8_t* out, size_t size);

// Where the value of a variable stands in a DOS block: the first string
// that begins exactly with "NAME=" (case counts), searched from the first
// string up to the empty one that closes the block. The value runs to its
// zero byte, or to the end of the block when that comes first.
struct BlockValue {
    bool found = false;
    size_t offset = 0;  // of the value's first byte
    size_t length = 0;
};
BlockValue findInBlock(const uint8_t* block, size_t size, const char* nameAndEquals);

// A DOS prompt as a shell's PS1: $_ a new line, $n the drive letter, $g >,
// $l <, $b |, $q =, $$ $; other codes show nothing. The word EXIT becomes
// exit, the only way a Linux shell knows the command.
std::string promptToPs1(const std::string& prompt, char driveLetter);

// The environment the shell gets for a DOS block: PATH and PS1 from the
// block (when it has them), then TERM, HOME, USER and LANG from
// `inherited` (a lookup such as getenv) when set there.
using EnvironmentLookup = const char* (*)(const char* name);
std::vector<std::string> shellEnvironment(const uint8_t* block, size_t size, char driveLetter,
                                          EnvironmentLookup inherited);

// DOS's answers to the execute call.
constexpr DosError EXEC_NOT_FOUND = 2;       // no such program, or not runnable
constexpr DosError EXEC_NO_MEMORY = 8;       // no process could be made
constexpr DosError EXEC_BAD_ENVIRONMENT = 16;
constexpr DosError EXEC_BAD_FORMAT = 17;     // a file that is no program
constexpr DosError EXEC_GENERAL_FAILURE = 31;  // any other reason

// Runs program as an interactive shell, in the host folder of the current
// DOS drive and directory (the user's home when that drive has no disk),
// with the environment shellEnvironment makes of block, and waits until it
// ends. On the terminal the screen goes back to the terminal's normal mode
// for the shell, cleared, and is taken back and redrawn afterwards. bash
// and zsh are given a start-up file of ours that reads theirs and then sets
// the prompt, which theirs would replace. With the headless
// backend nothing is run: the request is recorded, and a program that is
// not an executable file gives EXEC_NOT_FOUND as it would for real.
DosError runShell(const char* program, const uint8_t* block, size_t size);

// What the last runShell was asked to do (the headless backend's record).
struct ShellRequest {
    unsigned count = 0;  // shells asked for since the reset
    std::string program;
    std::string directory;
    std::vector<std::string> environment;
};
const ShellRequest& lastShellRequest();
void resetProcess();

}  // namespace host
