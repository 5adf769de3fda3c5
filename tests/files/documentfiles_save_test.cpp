// Saving never costs the old file: a document (through Save) and the
// settings (through saveSettings, the same file services) are saved over an
// old file while the disk fills up, a write, fsync, close or rename fails,
// the file or its folder cannot be written, the name is a symbolic link, or
// the program dies half way. Each time the old file must stay byte for byte
// as it was with nothing new beside it, the user must be told, a document
// must stay unsaved; once the fault is gone the same save must succeed and
// keep the file's permissions (and the link).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "files/documentfiles_fixture.h"
#include "platform/dosfiles.h"
#include "startup/startup.h"

namespace {

namespace fs = std::filesystem;

constexpr fs::perms OLD_MODE = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
// A small file system of its own, so that a disk can really be full. Only
// root may mount one; elsewhere the cases that need it are skipped.
struct SmallDisk {
    explicit SmallDisk(const fs::path& at) : where(at) {
        const std::string command = "mount -t tmpfs -o size=16k tmpfs '" + at.string() + "' 2>/dev/null";
        mounted = std::system(command.c_str()) == 0;
    }
    ~SmallDisk() { unmount(); }
    void unmount() {
        if (mounted) (void)!std::system(("umount '" + where.string() + "'").c_str());
        mounted = false;
    }
    static constexpr size_t SIZE = 16384;
    static constexpr size_t PAGE = 4096;
    fs::path where;
    bool mounted = false;
};

enum class Target { DOCUMENT, SETTINGS };

enum class Fault {
    PLAN,               // the host's fault injection
    FULL_DISK,          // a real file system with freeBytes left
    READ_ONLY_FILE,
    READ_ONLY_FOLDER,
    LINK,               // the name is a symbolic link; plus the planned fault
    KILLED,             // the program dies after writing half of the new file
};

struct Case {
    const char* what;
    Fault fault;
    host::FaultPlan plan;
    long long freeBytes;  // FULL_DISK; for the plan's space: a fraction of the file below
    bool writeFailed;  // a document's save then says too large for the disk (else disk error)
};

host::FaultPlan planOf(unsigned write, unsigned fsync, unsigned close, unsigned rename, long long space = -1) {
    host::FaultPlan p;
    p.failWrite = write;
    p.failFsync = fsync;
    p.failClose = close;
    p.failRename = rename;
    p.spaceLeft = space;
    return p;
}

// Space faults: -1 none, else bytes, or with SPACE_HALF / SPACE_ALL_BUT_ONE
// a place in the file being written.
constexpr long long SPACE_HALF = -2, SPACE_ALL_BUT_ONE = -3;

const Case CASES[] = {
    {"no room at all", Fault::PLAN, planOf(0, 0, 0, 0, 0), 0, true},
    {"room for one byte", Fault::PLAN, planOf(0, 0, 0, 0, 1), 0, true},
    {"room for half", Fault::PLAN, planOf(0, 0, 0, 0, SPACE_HALF), 0, true},
    {"room for all but the last byte", Fault::PLAN, planOf(0, 0, 0, 0, SPACE_ALL_BUT_ONE), 0, true},
    {"a failing write", Fault::PLAN, planOf(1, 0, 0, 0), 0, true},
    {"a failing fsync", Fault::PLAN, planOf(0, 1, 0, 0), 0, true},
    {"a failing close", Fault::PLAN, planOf(0, 0, 1, 0), 0, true},
    {"a failing rename", Fault::PLAN, planOf(0, 0, 0, 1), 0, true},
    {"a full file system", Fault::FULL_DISK, {}, 0, true},
    {"a file system with one page free", Fault::FULL_DISK, {}, static_cast<long long>(SmallDisk::PAGE), true},
    {"a read-only file", Fault::READ_ONLY_FILE, {}, 0, false},
    {"a read-only folder", Fault::READ_ONLY_FOLDER, {}, 0, false},
    {"a symbolic link and a failing write", Fault::LINK, planOf(1, 0, 0, 0), 0, true},
    {"killed half way through the write", Fault::KILLED, {}, 0, true},
};

// A document of about 10000 bytes: wrapped lines and paragraphs.
std::string newDocument() {
    const std::string sentence = "The quick brown fox jumps over the lazy dog. ";
    std::string text;
    while (text.size() < 10000) {
        for (int i = 0; i < 9; ++i) text += sentence;
        text.back() = static_cast<char>(PARA_END);
    }
    return text;
}

class SafeSave : public testsupport::DocumentFiles {
protected:
    // Where the target lives, its DOS name and its host name.
    fs::path folderOf(Target t) const { return t == Target::DOCUMENT ? docs : driveC; }
    static const char* dosName(Target t) { return t == Target::DOCUMENT ? "LETTER.DOC" : "SETTINGS.QLN"; }
    static const char* hostName(Target t) { return t == Target::DOCUMENT ? "letter.doc" : "settings.qln"; }

    // The bytes a successful save writes.
    static std::string newContents(Target t) {
        if (t == Target::DOCUMENT) return newDocument();
        return std::string(reinterpret_cast<const char*>(&settings), sizeof settings);
    }

    // Runs the save as the user does; the messages are answered with Esc.
    // True when it reported success.
    bool save(Target t, bool expectFailure, bool keysTyped = false) {
        if (t == Target::SETTINGS) {
            if (expectFailure) type("<Esc>");
            return saveSettings();
        }
        if (!keysTyped) type(expectFailure ? "YYY<Esc>" : "YYY");  // all of it, under its name, replacing the old file
        saveDocument();
        return textSaved;
    }

    // The half-written new file of a program that dies before closing it.
    int dieWhileWriting(Target t) {
        const std::string contents = newContents(t);
        return testsupport::inChildProcess(
            [&] {
                const bool there = t == Target::DOCUMENT ? goToDocumentDirectory() : goToProgramDirectory();
                if (!there || !createFile(dosName(t))) return 1;
                if (!writeBlock(currentHandle, static_cast<uint16_t>(contents.size() / 2), contents.data())) return 2;
                std::raise(SIGKILL);
                return 3;
            },
            false);
    }

    void runCase(Target t, const Case& c) {
        SCOPED_TRACE(std::string(t == Target::DOCUMENT ? "document, " : "settings, ") + c.what);
        const std::string OLD = t == Target::DOCUMENT ? std::string("Old letter.\r") : std::string(SETTINGS_SIZE, 'o');
        const fs::path folder = folderOf(t);
        fs::path file = folder / hostName(t);

        std::unique_ptr<SmallDisk> disk;
        // A disk that fills up part way through: only a file larger than
        // the room left (the settings record fits in one page).
        if (c.fault == Fault::FULL_DISK && newContents(t).size() <= static_cast<size_t>(c.freeBytes)) return;
        if (c.fault == Fault::FULL_DISK) {
            disk = std::make_unique<SmallDisk>(folder);
            if (!disk->mounted) {
                std::printf("[ SKIPPED  ] %s: no small file system can be mounted here\n", c.what);
                return;
            }
        }
        if (c.fault == Fault::LINK) {
            fs::create_directories(folder / "store");
            writeHostFile(folder / "store" / "kept.doc", OLD);
            fs::create_symlink(fs::path("store") / "kept.doc", file);
            file = folder / "store" / "kept.doc";
        } else {
            writeHostFile(file, OLD);
        }
        fs::permissions(file, OLD_MODE);
        if (disk) writeHostFile(folder / "filler", std::string(SmallDisk::SIZE - SmallDisk::PAGE - c.freeBytes, 'f'));
        const auto before = entries(folder);

        // The text in memory and its name.
        // Not what the file holds: the saved copy of the last case's retry goes too.
        load(newDocument());
        forgetSavedText();
        nameDocument("LETTER.DOC");
        settings.pageLength = 70;
        const std::string NEW = newContents(t);

        // The fault, and the save it spoils.
        host::FaultPlan plan = c.plan;
        if (plan.spaceLeft == SPACE_HALF) plan.spaceLeft = static_cast<long long>(NEW.size() / 2);
        if (plan.spaceLeft == SPACE_ALL_BUT_ONE) plan.spaceLeft = static_cast<long long>(NEW.size() - 1);
        if (c.fault == Fault::READ_ONLY_FILE) fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
        if (c.fault == Fault::READ_ONLY_FOLDER)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        host::setFaultPlan(plan);
        if (c.fault == Fault::KILLED) {
            EXPECT_EQ(dieWhileWriting(t), 128 + SIGKILL);
        } else {
            const char* message = t == Target::DOCUMENT && c.writeFailed ? "TOO LARGE" : "DISK ERROR";
            // What the user saw of a failed save: 0 when all is as it should be.
            auto failedSave = [&] {
                const bool saved = save(t, true);
                const bool told = messageRows().find(message) != std::string::npos;
                return (saved ? 1 : 0) | (told ? 0 : 2) | (backend.keysLeft() == 0 ? 0 : 4);
            };
            // Root writes anywhere: in a read-only folder the save runs as an ordinary user.
            const int outcome =
                c.fault == Fault::READ_ONLY_FOLDER ? testsupport::inChildProcess(failedSave, true) : failedSave();
            EXPECT_EQ(outcome, 0) << "1: reported saved, 2: no message, 4: keys left\n" << messageRows();
        }
        host::setFaultPlan(host::FaultPlan{});

        EXPECT_EQ(readHostFile(file), OLD);
        auto after = entries(folder);
        if (c.fault == Fault::KILLED) {
            // The dead program's temporary may stay, hidden, under a name of its own.
            for (auto it = after.begin(); it != after.end();)
                it = before.count(*it) == 0 && (*it)[0] == '.' ? after.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, before);
        if (c.fault == Fault::LINK) {
            EXPECT_TRUE(fs::is_symlink(folder / hostName(t)));
            EXPECT_EQ(entries(folder / "store"), std::set<std::string>{"kept.doc"});
        }
        if (t == Target::DOCUMENT) {
            EXPECT_FALSE(textSaved);
            type("N");
            quitProgram();
            EXPECT_NE(row(MESSAGE_ROW).find("NOT SAVED"), std::string::npos) << row(MESSAGE_ROW);
        }

        // The fault is gone: the same save goes through.
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        if (c.fault == Fault::READ_ONLY_FILE) fs::permissions(file, OLD_MODE);
        if (disk) fs::remove(folder / "filler");
        // A document's next save keeps the text the dead program left in its
        // temporary as a rescue file, and says so.
        const bool leftText = c.fault == Fault::KILLED && t == Target::DOCUMENT;
        if (leftText) type("YYY<snap><Enter>");
        const size_t shown = backend.snapshots().size();
        EXPECT_TRUE(save(t, false, leftText));
        EXPECT_EQ(backend.keysLeft(), 0u);
        if (leftText) {
            ASSERT_GT(backend.snapshots().size(), shown);
            EXPECT_EQ(backend.snapshots()[shown].rowText(PROMPT_ROW).rfind(
                          "TEXT OF A SAVE CUT SHORT IS KEPT IN LETTER.SAV. PRESS", 0),
                      0u)
                << backend.snapshots()[shown].rowText(PROMPT_ROW);
            EXPECT_EQ(readHostFile(folder / "letter.sav"), NEW.substr(0, NEW.size() / 2));
            EXPECT_EQ(fs::status(folder / "letter.sav").permissions(), fs::perms::owner_read | fs::perms::owner_write);
            fs::remove(folder / "letter.sav");
        } else if (t == Target::DOCUMENT) {
            EXPECT_NE(row(MESSAGE_ROW).find("SAVED"), std::string::npos) << row(MESSAGE_ROW);
        }
        EXPECT_EQ(readHostFile(file), NEW);
        EXPECT_EQ(fs::status(file).permissions(), OLD_MODE);
        if (c.fault == Fault::LINK) {
            EXPECT_TRUE(fs::is_symlink(folder / hostName(t)));
        }
        after = entries(folder);
        if (disk) after.insert("filler");
        // The settings' own folder keeps a dead save's temporary, hidden.
        if (c.fault == Fault::KILLED && t == Target::SETTINGS)
            for (auto it = after.begin(); it != after.end();)
                it = before.count(*it) == 0 && (*it)[0] == '.' ? after.erase(it) : std::next(it);
        EXPECT_EQ(after, before);

        // Ready for the next case.
        disk.reset();
        for (const auto& e : fs::directory_iterator(folder)) fs::remove_all(e.path());
    }
};

TEST_F(SafeSave, EveryFaultKeepsTheOldFileAndARetrySaves) {
    for (Target t : {Target::DOCUMENT, Target::SETTINGS})
        for (const Case& c : CASES) runCase(t, c);
}

}  // namespace
