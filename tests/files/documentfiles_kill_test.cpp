// kill -9 at random points of many saves: a program saving one document
// again and again (each save a new version) is killed at a random moment,
// hundreds of times. After each kill the file must be one version whole,
// the old one or the new one, and the folder must hold nothing else but
// the hidden temporary of the save that was cut short, itself a beginning
// of the new version. The next save keeps such a temporary as a rescue file.
//
// QLN_KILL_SAVES sets how many kills (300 by default, 100 under the
// sanitizers); QLN_TEST_SEED
// replays a run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "document/seed.h"
#include "files/documentfiles_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* HOST_NAME = "letter.txt";

// Version k of the document: its number first, then enough text that a
// save takes several writes and a kill often lands inside one.
std::string version(unsigned k) {
    std::string text = "Version " + std::to_string(k) + ".\r";
    const char letter = static_cast<char>('a' + k % 26);
    while (text.size() < 20000) text += std::string(70, letter) + " words.\r";
    return text;
}

// The version a whole file is, or -1.
long versionOf(const std::string& bytes) {
    if (bytes.compare(0, 8, "Version ") != 0) return -1;
    const long k = std::strtol(bytes.c_str() + 8, nullptr, 10);
    return k >= 0 && bytes == version(static_cast<unsigned>(k)) ? k : -1;
}

bool isOurTemporary(const std::string& name) { return name.rfind(".qln~", 0) == 0; }

class KilledSaves : public testsupport::DocumentFiles {};

TEST_F(KilledSaves, TheFileIsAlwaysOneWholeVersionAndNothingElseAppears) {
    const char* countText = std::getenv("QLN_KILL_SAVES");
    const int kills = countText != nullptr ? std::max(1, std::atoi(countText)) : SANITIZED_BUILD ? 100 : 300;
    std::mt19937 random(randomTestSeed("KilledSaves"));
    writeHostFile(docs / HOST_NAME, version(0));
    unsigned next = 1;  // the version the next child saves first
    int cutShort = 0;
    for (int kill = 0; kill < kills; ++kill) {
        const unsigned first = next;
        const long delayUs = static_cast<long>(random() % 3000);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves until it is killed, each a new version under the name.
            nameDocument("LETTER.TXT");
            for (unsigned k = first;; ++k) {
                load(version(k));
                textSaved = false;
                type("YYY");
                saveDocument();
            }
        }
        const timespec pause{0, delayUs * 1000};
        nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";

        const long whole = versionOf(readHostFile(docs / HOST_NAME));
        ASSERT_GE(whole, 0) << "kill " << kill << " after " << delayUs << " us: the file is no whole version";
        next = static_cast<unsigned>(whole) + 2;  // past whatever was half written
        for (const std::string& name : entries(docs)) {
            if (name == HOST_NAME) continue;
            ASSERT_TRUE(isOurTemporary(name)) << "kill " << kill << ": " << name << " appeared";
            const std::string part = readHostFile(docs / name);
            // The version after the whole one, or the child's first when it
            // saved none in full.
            auto beginsWith = [&](unsigned k) { return version(k).compare(0, part.size(), part) == 0; };
            EXPECT_TRUE(beginsWith(static_cast<unsigned>(whole) + 1) || beginsWith(first))
                << "kill " << kill << ": " << name << " holds other text";
            ++cutShort;
            // Every tenth one is left for a save here to keep; the rest go.
            if (cutShort % 10 != 0) fs::remove(docs / name);
        }
        if (cutShort % 10 == 0 && cutShort > 0 && entries(docs).size() > 1) {
            // A save here keeps the temporary as a rescue file, and says so.
            nameDocument("LETTER.TXT");
            load(version(next));
            textSaved = false;
            type("YYY<snap><Enter>");
            saveDocument();
            ASSERT_EQ(versionOf(readHostFile(docs / HOST_NAME)), static_cast<long>(next));
            ASSERT_EQ(entries(docs), (std::set<std::string>{HOST_NAME, "letter.sav"}));
            fs::remove(docs / "letter.sav");
            ++next;
        }
    }
    std::printf("%d kills, %d of them while a save was writing\n", kills, cutShort);
    // A kill often enough lands in the middle of a save.
    EXPECT_GT(cutShort, 0);
}

}  // namespace
