// A fresh program for the Save, Retrieve and rescue tests: drive A: is the
// documents folder `docs` (nothing else in it), C:\ the start and program
// directory `driveC`, the screen and keyboard headless, the document empty.
//
// Some cases need a process of their own (one that dies, or one without
// root's right to write anywhere): fork and wait are test machinery here,
// no service of the program offers them.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "document/buffer.h"
#include "document/cursor.h"
#include "document/layout.h"
#include "document/reset.h"
#include "files/documentfiles.h"
#include "files/headless_screen.h"
#include "files/temp_drives.h"
#include "menu/menu.h"
#include "menu/status.h"
#include "screen/script.h"
#include "settings/settings.h"

namespace testsupport {

// Runs body in a child process (as the ordinary user "nobody" when
// unprivileged and we are root) and gives its exit status, or 128 + the
// signal that ended it; -1 when it could not be run.
inline int inChildProcess(const std::function<int()>& body, bool unprivileged) {
    constexpr uid_t NOBODY = 65534;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (unprivileged && geteuid() == 0 && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(99);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

class DocumentFiles : public TempDrives, protected HeadlessScreen {
protected:
    void SetUp() override {
        TempDrives::SetUp();
        docs = root / "a";
        std::filesystem::create_directories(docs);
        host::mapDrive(0, docs.string());
        start();
        resetScriptState();
        resetStatusLine();
        resetMenu();
        resetDocumentFolder();
        resetCursorMoves();
        resetDocumentFiles();
        settings.programDirectory.drive = Choice::PROGRAM_DRIVE_BASE + Choice::DRIVE_C;
        screenState.windowLeft = TEXT_LEFT_COLUMN;
        drawTextFrame();
    }
    void TearDown() override {
        stop();
        TempDrives::TearDown();
    }

    // The document holds t, laid out and drawn, the cursor on its first byte.
    static void load(const std::string& t) {
        DocumentBuffer& doc = documentBuffer;
        ASSERT_LE(t.size() + 3, doc.capacity);
        for (size_t i = 0; i < t.size(); ++i) doc.bytes[1 + i] = static_cast<uint8_t>(t[i]);
        doc.textEnd = static_cast<uint16_t>(1 + t.size());
        doc.cursor = 1;
        rebreakAll();
        locateCursor(doc.cursor);
        redrawWindow();
    }
    // The text in memory with soft breaks as spaces, as a file would hold it.
    static std::string documentText() {
        std::string out;
        for (uint16_t p = documentBuffer.textStart; p < documentBuffer.textEnd; ++p) {
            const uint8_t b = documentBuffer.bytes[p];
            out.push_back(static_cast<char>(b == SOFT_BREAK ? SPACE_BYTE : b));
        }
        return out;
    }
    static void nameDocument(const char* name) {
        std::snprintf(currentDocumentName.text, sizeof currentDocumentName.text, "%s", name);
        documentHasName = true;
        unbindDocumentFile();  // a name given, as by typing it: no file of its own yet
    }
    static std::set<std::string> entries(const std::filesystem::path& directory) {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(directory)) names.insert(e.path().filename().string());
        return names;
    }
    // Rows 1 and 2, where the questions and messages are.
    std::string messageRows() const { return row(MESSAGE_ROW) + "\n" + row(PROMPT_ROW); }

    std::filesystem::path docs;
};

}  // namespace testsupport
