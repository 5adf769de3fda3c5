// A fresh temporary directory mapped as drives A: and C: (C: at its "c"
// folder), with the file and settings records reset: the state of a new
// program whose start directory is C:\.
#pragma once
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "files/fileservices.h"
#include "platform/dosfiles.h"
#include "settings/settings.h"
#include "startup/startup.h"

namespace testsupport {

class TempDrives : public ::testing::Test {
protected:
    void SetUp() override {
        host::resetDosFiles();
        resetFiles();
        resetSettings();
        resetStartup();
        // A folder of this run's own: the same test may be running at the
        // same moment from another build tree or another checkout, and a
        // shared fixed name would let the two empty and fill each other's
        // drives. Readable by all, as an ordinary folder is, so that a case
        // run as an ordinary user can reach what it is given inside it.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = (std::filesystem::temp_directory_path() /
                            (std::string("qln-") + info->test_suite_name() + "-" + info->name() + "-XXXXXX"))
                               .string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        root = name;
        std::filesystem::permissions(root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                               std::filesystem::perms::group_exec |
                                               std::filesystem::perms::others_read |
                                               std::filesystem::perms::others_exec);
        std::filesystem::create_directories(root / "c");
        driveC = root / "c";
        host::mapDrive(0, root.string());
        host::mapDrive(2, driveC.string());
        systemInfo.savedDrive = 2;
        std::strcpy(systemInfo.savedDirectory, "\\");
        ASSERT_TRUE(host::selectDrive(2));
    }
    void TearDown() override {
        resetFiles();
        host::resetDosFiles();
        resetSettings();
        resetStartup();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static void writeHostFile(const std::filesystem::path& path, const std::string& bytes) {
        // Binary mode keeps line ends and control bytes exactly as given.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    static std::string readHostFile(const std::filesystem::path& path) {
        // A missing file reads as an empty string, the same as an empty file.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static size_t entryCount(const std::filesystem::path& directory) {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(directory)) {
            (void)e;
            ++n;
        }
        return n;
    }

    std::filesystem::path root;
    std::filesystem::path driveC;
};

}  // namespace testsupport
