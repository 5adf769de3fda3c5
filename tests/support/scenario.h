// Screen scenarios: the whole program driven by a key script through the
// headless backend, compared with the screens and files a user would see.
// The file format is described in tests/screens/README.md.
#pragma once
#include <string>
#include <vector>

namespace testsupport {

struct ExpectedScreen {
    int line = 0;                    // where it stands in the scenario file
    std::vector<std::string> rows;   // UTF-8, as many as given (up to 25)
    std::vector<std::string> attrs;  // legend letters, '?' or missing: any
    bool checkCursor = false;
    int cursorRow = 0, cursorColumn = 0;
};

struct ScenarioFile {
    std::string name;
    std::string bytes;
};

struct Scenario {
    std::string path;
    std::string note;
    std::vector<std::pair<std::string, std::string>> env;
    std::string commandTail;             // as DOS gives it: a blank, then the arguments
    std::vector<ScenarioFile> files;     // put on drive A before start
    std::vector<ScenarioFile> homeFiles; // put in the program's home folder
    std::string keys;                    // the key script, checkpoints inserted
    std::vector<ExpectedScreen> screens;
    std::vector<ScenarioFile> expectedFiles;
    std::vector<std::string> absentFiles;
    char legend[256] = {};               // legend letter -> attribute, 0 unset
    bool legendSet[256] = {};
    int expectedEnd = -2;                // -2: not checked; else the end status
    int expectedBells = -1;              // -1: not checked
};

// Reads a scenario file; on a syntax error fills error.
bool loadScenario(const std::string& path, Scenario& out, std::string& error);

// Runs it in this process and reports every difference (empty: it passed).
std::string runScenario(const Scenario& scenario);

// The screen as scenario text (25 lines of UTF-8), for writing new ones.
std::string currentScreenAsScenarioText();

}  // namespace testsupport
