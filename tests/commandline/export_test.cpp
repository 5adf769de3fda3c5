// qln --export: the same files as the exports from inside the program (the
// document of the scenario files_export_by_typed_name, saved as a document
// and exported from the command line), and one clear line with a non-zero
// status for every error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commandline/export.h"

namespace {

namespace fs = std::filesystem;

class ExportCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qln-export-command-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void write(const std::string& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

    // Runs the command; gives its status, with what it wrote on stderr.
    int run(const std::vector<std::string>& args, std::string& errors) {
        ::testing::internal::CaptureStderr();
        const int status = runExportCommand(args);
        errors = ::testing::internal::GetCapturedStderr();
        return status;
    }

    fs::path dir;
};

TEST_F(ExportCommand, WritesTheFilesSaveWritesFromInsideTheProgram) {
    write(path("letter.doc"), "\xF4" "Caf\x82\r\xF8" "Bold\xFA and \xF7under\xF9\xFBx\xFC.");
    struct Case {
        const char* format;
        std::string expected;
    } cases[] = {
        {"md", "Caf\xC3\xA9\n\n**Bold** and _under_.\n"},
        {"txt", std::string(34, ' ') + "Caf\xC3\xA9\nBold and under.\n"},
        {"html", "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Caf\xC3\xA9</title>\n<style>\n"
                 "p { margin: 0 0 1em 0; }\np.centred { text-align: center; }\n"
                 "p.margin { margin-left: 4em; margin-right: 4em; }\n"
                 ".new-page { break-before: page; page-break-before: always; }\n</style>\n</head>\n<body>\n"
                 "<p class=\"centred\">Caf\xC3\xA9</p>\n<p><b>Bold</b> and <u>under</u>.</p>\n</body>\n</html>\n"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(run({c.format, path("letter.doc"), "-o", path("out")}, errors), 0) << c.format;
        EXPECT_EQ(read(path("out")), c.expected) << c.format;
        EXPECT_EQ(errors, "qln: --export: 1 printer-code stretches left out\n");
    }
}

TEST_F(ExportCommand, ATextFileIsReadAsRetrieveReadsIt) {
    write(path("notes.txt"), "Caf\xC3\xA9 \xE2\x80\x94 ok\r\nsecond\r\n");
    std::string errors;
    EXPECT_EQ(run({"md", path("notes.txt"), "-o", path("notes.md")}, errors), 0);
    EXPECT_EQ(read(path("notes.md")), "Caf\xC3\xA9 -- ok\n\nsecond\n");
    EXPECT_EQ(errors, "");
}

// A DOS file's 0xF8 (a degree sign) and 0xFB (a square root) are a bold
// start and a printer-code start to a document: Retrieve drops such marks
// when nothing closes them, and so does the export, which keeps every
// paragraph after them.
TEST_F(ExportCommand, MarksNothingClosesAreDroppedAsRetrieveDropsThem) {
    write(path("dos.txt"), "It was 21\xF8" "C.\r\xFBroot\rnext\r");
    std::string errors;
    EXPECT_EQ(run({"md", path("dos.txt"), "-o", path("dos.md")}, errors), 0);
    EXPECT_EQ(read(path("dos.md")), "It was 21C.\n\nroot\n\nnext\n");
    EXPECT_EQ(errors, "");
}

TEST_F(ExportCommand, EveryErrorIsOneLineAndANonZeroStatus) {
    write(path("letter.doc"), "text\r");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "usage: qln --export txt|md|html FILE [-o OUT]"},
        {{"md"}, "usage:"},
        {{"pdf", path("letter.doc")}, "unknown format 'pdf' (txt, md or html)"},
        {{"md", path("missing.doc")}, "cannot read"},
        {{"md", path("letter.doc"), "-o"}, "-o needs one file name"},
        {{"md", path("letter.doc"), "-o", path("no/such/folder/out.md")}, "cannot write"},
        {{"md", path("letter.doc"), "extra"}, "usage:"},
    };
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_NE(run(c.args, errors), 0) << c.says;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        EXPECT_EQ(errors.rfind("qln: --export: ", 0), 0u) << errors;
    }
}

}  // namespace
