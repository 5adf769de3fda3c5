// The check every table of display scripts must pass where the program shows
// its scripts: each is run through the interpreter on a screen full of a
// sentinel with underline on, and must end, write only on its own rows (and
// not left of where it starts), keep the output position on the screen, and
// hand the attribute state back as it found it unless its role is to change
// it. Failures are reported as GoogleTest failures naming the script.
#pragma once
#include "screen/scripts.h"

namespace testsupport {

// Needs the headless backend in use and the screen set up.
void expectScriptTableKeepsItsRules(const MessageTableView& table);

}  // namespace testsupport
