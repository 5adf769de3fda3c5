// Write mode's calls into functions that other folders own. Each reports
// false while its function is not part of the program yet, and Write mode
// then beeps for the key. writemode_links.cpp is the one place that wires
// them.
#pragma once
#include <cstdint>

// Alt-H: the Write-mode help screen.
[[nodiscard]] bool showWriteModeHelp();
// Alt-D: the function-key label display.
[[nodiscard]] bool showFunctionKeyLabels();
// Alt-S, Alt-T, Alt-W: the word functions with their mode; cancelled is set
// when the function was abandoned.
[[nodiscard]] bool runWriteModeWordFunction(uint8_t mode, bool& cancelled);
// The text changed: it is no longer what was saved, and erased or moved
// text can no longer be put back.
void noteTextChanged();
