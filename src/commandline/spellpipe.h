// The speller without a screen, for other programs: qln -l lists the
// misspelled words of its input, qln -a speaks the ispell pipe protocol.
// Both use the dictionary, the additions (UPDATE.QLN), the word rules and
// the suggestions of the document check; the program is started on the
// headless backend, so nothing touches the terminal.
#pragma once
#include <iosfwd>
#include <string>

namespace host {
class HeadlessBackend;
}

enum class SpellerCommand { LIST, PIPE };

// Starts the speller and runs the command over standard input and output.
// 0 when the input was read to its end; 1 when the dictionary cannot be used.
int runSpellerCommand(SpellerCommand command);

// The parts, for tests. startSpellerWithoutTerminal prepares the home
// folder and starts the program on the given backend, then makes the
// dictionary directory current and the speller ready; false with a line
// ready to print when it cannot.
[[nodiscard]] bool startSpellerWithoutTerminal(host::HeadlessBackend& backend, std::string& error);
// Each misspelled word once, in the order met, one a line. False (with the
// reason in error) when the dictionary could not be read on the way.
[[nodiscard]] bool listMisspelled(std::istream& in, std::ostream& out, std::string& error);
// The ispell pipe protocol, from its banner to the end of the input.
[[nodiscard]] bool runIspellPipe(host::HeadlessBackend& backend, std::istream& in, std::ostream& out, std::string& error);

// What the banner line says after "@(#) ".
std::string ispellBanner();
