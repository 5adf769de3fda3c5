/*
 * Carries out one export in a straight line: sort the words, name the format, read the whole
 * input, bring it to document form, convert it, write it. A text file is converted directly, while
 * other input passes through the global documentBuffer after the shared settings, layout and
 * buffer records are reset. Wrong usage gives status 2 and a file that cannot be read, held or
 * written gives 1, each ending the run at that step.
 */
#include "commandline/export.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/buffer.h"
#include "document/layout.h"
#include "files/documentfiles.h"
#include "interchange/export.h"
#include "interchange/textfile.h"
#include "settings/settings.h"

namespace {

constexpr const char* USAGE = "usage: qln --export txt|md|html FILE [-o OUT]";

int refuse(const std::string& why) {
    std::fprintf(stderr, "qln: --export: %s\n", why.c_str());
    return 2;
}

bool readWhole(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char block[8192];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    // fread gives 0 both at the end of the file and on an error, so ferror has to tell them apart
    // before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return !failed;
}

}  // namespace

int runExportCommand(const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::string out;
    bool haveOut = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            // The word after -o is taken whatever it looks like; a second -o or one with nothing
            // after it is refused.
            if (haveOut || i + 1 >= args.size()) return refuse(std::string("-o needs one file name; ") + USAGE);
            out = args[++i];
            haveOut = true;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) return refuse(USAGE);
    interchange::ExportFormat format;
    if (!interchange::exportFormatForWord(words[0], format))
        return refuse("unknown format '" + words[0] + "' (txt, md or html)");
    const std::string& path = words[1];
    std::string bytes;
    // Cleared so that no older error is reported as the reason; a failure that leaves it 0 is
    // shown as EIO.
    errno = 0;
    if (!readWhole(path, bytes)) {
        std::fprintf(stderr, "qln: --export: cannot read %s: %s\n", path.c_str(), std::strerror(errno ? errno : EIO));
        return 1;
    }
    // The file is taken as Retrieve takes it: a text file converted, a
    // document (or a DOS file) cleaned up.
    std::string document;
    const interchange::TextFileForm form = interchange::detectFileForm(bytes);
    if (form.form == interchange::FileForm::TEXT) {
        document = interchange::readTextFile(bytes, form).text;
    } else {
        // Taken into the document memory as Retrieve takes it, so that the
        // marks nothing closes go as they go there (a DOS file's degree sign
        // is a bold start, its square root a printer-code start).
        resetSettings();
        resetLayoutRecords();
        resetBufferRecords(DOC_CAPACITY_LARGE);
        DocumentBuffer& doc = documentBuffer;
        // Must come before the memcpy, which has no bound of its own. With room for 100 bytes, a
        // file of 98 passes and one of 99 is refused.
        if (bytes.size() + 2 > static_cast<size_t>(doc.capacity - doc.textStart)) {
            std::fprintf(stderr, "qln: --export: %s is too large for a document\n", path.c_str());
            return 1;
        }
        std::memcpy(&doc.bytes[doc.textStart], bytes.data(), bytes.size());
        doc.textEnd = static_cast<uint16_t>(doc.textStart + bytes.size());
        (void)takeInLoadedText(doc.textStart, static_cast<uint16_t>(bytes.size()));
        // The length comes from textEnd, not bytes.size(), because taking the text in can change
        // it.
        document.assign(reinterpret_cast<const char*>(&doc.bytes[doc.textStart]), doc.textEnd - doc.textStart);
    }
    const interchange::ExportResult result = interchange::exportDocument(document, format);
    // The input is already read and closed, so OUT may name the same file as FILE.
    std::FILE* sink = haveOut ? std::fopen(out.c_str(), "wb") : stdout;
    if (!sink) {
        std::fprintf(stderr, "qln: --export: cannot write %s: %s\n", out.c_str(), std::strerror(errno));
        return 1;
    }
    const bool written = std::fwrite(result.output.data(), 1, result.output.size(), sink) == result.output.size();
    // Buffered output may fail only here, on a full disk for example, so this result counts as
    // much as that of fwrite.
    const bool closed = haveOut ? std::fclose(sink) == 0 : std::fflush(sink) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "qln: --export: cannot write %s\n", haveOut ? out.c_str() : "the standard output");
        return 1;
    }
    if (result.printerStretches > 0)
        std::fprintf(stderr, "qln: --export: %u printer-code stretches left out\n",
                     static_cast<unsigned>(result.printerStretches));
    return 0;
}
