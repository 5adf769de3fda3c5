// Registers every tests/screens/*.scn file as one test, so each scenario runs
// in a process of its own under CTest and starts from a fresh program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scenario.h"

namespace {

// Turns scenario files into gtest tests at run time. main lists the directory, sorts the paths and
// registers a factory for each, and the test body then loads its file and runs it. A file that
// fails to load stops its test with the loader's message, and a report that is not empty fails it.
class ScenarioTest : public testing::Test {
public:
    explicit ScenarioTest(std::string path) : path_(std::move(path)) {}
    void TestBody() override {
        testsupport::Scenario sc;
        std::string error;
        ASSERT_TRUE(testsupport::loadScenario(path_, sc, error)) << error;
        const std::string report = testsupport::runScenario(sc);
        EXPECT_TRUE(report.empty()) << path_ << "\n" << sc.note << report;
    }

private:
    std::string path_;
};

std::string scenarioDirectory() {
    if (const char* dir = std::getenv("QLN_SCENARIO_DIR")) return dir;
    if (const char* src = std::getenv("QLN_SOURCE_DIR")) return std::string(src) + "/tests/screens";
    return QLN_SCENARIO_DEFAULT_DIR;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scenarioDirectory(), ec))
        if (entry.path().extension() == ".scn") files.push_back(entry.path());
    // Directory iteration has no defined order, so sorting keeps the registration order the same
    // from run to run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        const std::string path = f.string();
        // The factory runs later, inside RUN_ALL_TESTS, so it captures its own copy of path.
        testing::RegisterTest("Scenario", f.stem().string().c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [path]() -> testing::Test* { return new ScenarioTest(path); });
    }
    return RUN_ALL_TESTS();
}
