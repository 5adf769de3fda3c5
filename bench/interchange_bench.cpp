// Text interchange: the time to detect, compose and convert a text file as
// large as the document memory takes, to write it back unedited and after
// edits at its start and end (which aligns every line between), and to
// export it. Prints figures; nothing passes or fails on time.
#include <chrono>
#include <cstdio>
#include <string>

#include "interchange/export.h"
#include "interchange/textfile.h"

namespace {

template <typename F>
double millisecondsPer(int rounds, F&& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

}  // namespace

int main() {
    // About 30,000 characters in 1,000 lines: accents, curly quotes, dashes,
    // a tab and CR LF on every line.
    std::string file;
    for (int line = 0; line < 1000; ++line)
        file += "Caf\xC3\xA9 \xE2\x80\x9Cna\xC3\xAFve\xE2\x80\x9D\t\xE2\x80\x94 line " + std::to_string(line) + "\r\n";
    const interchange::TextFileForm form = interchange::detectFileForm(file);
    const int rounds = 50;
    interchange::TextReading reading;
    const double read = millisecondsPer(rounds, [&] { reading = interchange::readTextFile(file, form); });
    const interchange::TextOrigin origin{file, reading};
    size_t written = 0;
    const double unedited =
        millisecondsPer(rounds, [&] { written = interchange::writeTextFile(reading.text, form, &origin).file.size(); });
    std::string edited = reading.text;
    edited.insert(0, "New first line\r");
    edited += "A last line";
    const double aligned =
        millisecondsPer(rounds, [&] { written = interchange::writeTextFile(edited, form, &origin).file.size(); });
    double exports[3] = {};
    const interchange::ExportFormat formats[] = {interchange::ExportFormat::TEXT, interchange::ExportFormat::MARKDOWN,
                                                 interchange::ExportFormat::HTML};
    for (int f = 0; f < 3; ++f)
        exports[f] = millisecondsPer(rounds, [&] { written = interchange::exportDocument(reading.text, formats[f]).output.size(); });
    std::printf("text file of %zu bytes, %zu characters in the document, %u replaced\n", file.size(),
                reading.text.size(), reading.replaced);
    std::printf("read (detect, NFC, convert):      %7.2f ms\n", read);
    std::printf("write back unedited:              %7.2f ms\n", unedited);
    std::printf("write after edits at both ends:   %7.2f ms (1,000 lines aligned)\n", aligned);
    std::printf("export txt / md / html:           %7.2f / %.2f / %.2f ms\n", exports[0], exports[1], exports[2]);
    return written == 0;
}
