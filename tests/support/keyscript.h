// Key scripts: readable key notation for tests, turned into the keystrokes
// the BIOS would deliver.
//
//   plain characters stand for themselves ("abc", spaces included)
//   <Esc> <Enter> <Tab> <S-Tab> <BS> <Del> <Ins> <Home> <End> <PgUp> <PgDn>
//   <Up> <Down> <Left> <Right> <C-Left> <C-Right> <C-Home> <C-End>
//   <C-PgUp> <C-PgDn> <F1>..<F10> <S-F1> <C-F1> <A-F1> ...
//   <A-u> (Alt+letter), <A-3> (Alt+digit), <C-a> (Ctrl+letter: 01h..1Ah)
//   <C-BS> (the DEL character 7Fh), <0x82> (a raw character byte)
//   <lt> for '<', <snap> a screen checkpoint
//   <Nx...> repeat: <5xDown> is five Downs, <3xab> three times "ab"
//   <paste:TEXT> a bracketed paste of TEXT's bytes (UTF-8), with the escapes
//   \n \r \t \\ and \xNN (\x3e for '>')
#pragma once
#include <string>
#include <vector>

#include "platform/headless.h"

namespace testsupport {

struct ScriptItem {
    host::KeyStroke key;
    bool checkpoint;
    bool isPaste = false;
    std::string paste;  // the bytes the terminal sends between the paste marks
};

// Text with the escapes \r \n \t \\ and \xNN; a lone backslash at the end
// clears newline (a file line that does not end with a line feed).
std::string unescapeText(const std::string& text, bool& newline);

// Parses a key script; on a bad token fills error and returns what it has.
std::vector<ScriptItem> parseKeyScript(const std::string& script, std::string* error = nullptr);

// Queues a parsed script into the headless keyboard.
void pushScript(host::HeadlessBackend& backend, const std::vector<ScriptItem>& items);

}  // namespace testsupport
