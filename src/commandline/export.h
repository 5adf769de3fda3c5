// qln --export FORMAT FILE [-o OUT]: writes a document as plain UTF-8 text
// (txt), Markdown (md) or an HTML page (html), with no terminal. The output
// goes to OUT, or to standard output when there is no -o.
#pragma once
#include <string>
#include <vector>

// args are the words after --export. Gives the exit status: 0 when the
// export is written; otherwise one line on standard error says why and the
// status is not 0.
int runExportCommand(const std::vector<std::string>& args);
