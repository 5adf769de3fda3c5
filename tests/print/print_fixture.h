// A fresh program with its printer LPT1 writing to a temporary file, for
// tests that print a short document and compare the bytes the printer got.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "document/buffer.h"
#include "document/layout.h"
#include "files/headless_screen.h"
#include "print/output.h"
#include "print/printjob.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace testsupport {

// Pieces of expected streams.
inline std::string spaces(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0u, ' '); }
inline std::string lineEnds(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += "\r\n";
    return out;
}
inline std::string repeated(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}
inline std::string bytes(std::initializer_list<uint8_t> list) { return std::string(list.begin(), list.end()); }

class PrintStream : public ::testing::Test, protected HeadlessScreen {
protected:
    void SetUp() override {
        start();
        resetProgram();
        start();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process number keeps it apart from the same test run at the
        // same moment from another build tree.
        sink = std::filesystem::temp_directory_path() / (std::string("qln-print-") + info->test_suite_name() + "-" +
                                                         info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove(sink);
        setenv("QLN_LPT1", sink.c_str(), 1);
        screenState.windowLeft = TEXT_LEFT_COLUMN;
    }
    void TearDown() override {
        resetPrint();
        unsetenv("QLN_LPT1");
        std::filesystem::remove(sink);
        stop();
    }

    // The document holds t (soft breaks are the layout's to place).
    static void load(const std::string& t) {
        DocumentBuffer& doc = documentBuffer;
        ASSERT_LE(t.size() + 3, doc.capacity);
        for (size_t i = 0; i < t.size(); ++i) doc.bytes[1 + i] = static_cast<uint8_t>(t[i]);
        doc.textEnd = static_cast<uint16_t>(1 + t.size());
        doc.cursor = 1;
        rebreakAll();
    }
    // A small page: 20 lines, text from line 6 (header on line 2), footer on
    // line 18, left margin 2, 40 columns.
    static void smallPage() {
        settings.pageLength = 20;
        settings.topMargin = 5;
        settings.bottomMargin = 6;
        settings.leftMargin = 2;
        settings.printLineWidth = 40;
    }
    // One copy to the printer as the print command sends it, the last page
    // ejected; what the printer received.
    std::string printed() {
        switchToPrintWidth();
        prepareMargins();
        lastKey = KEY_NONE;
        printCopy();
        endOpenLine();
        if (printJob.linesOnPage != 0) finishPage();
        finishPrinterOutput();
        switchToScreenWidth();
        std::ifstream in(sink, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The stream cut into lines at each carriage return and line feed.
    static std::vector<std::string> linesOf(const std::string& stream) {
        std::vector<std::string> out;
        size_t from = 0;
        for (;;) {
            const size_t at = stream.find("\r\n", from);
            out.push_back(stream.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) return out;
            from = at + 2;
        }
    }

    std::filesystem::path sink;
};

}  // namespace testsupport
