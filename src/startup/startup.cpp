#include "startup/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "document/buffer.h"
#include "document/layout.h"
#include "document/writemode.h"
#include "files/documentfiles.h"
#include "files/fileservices.h"
#include "files/rescuefiles.h"
#include "menu/menu.h"
#include "menu/prompts.h"
#include "menu/status.h"
#include "platform/dosfiles.h"
#include "platform/host.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "screen/keyboard.h"
#include "screen/output.h"
#include "screen/script.h"
#include "screen/scripts.h"
#include "settings/settings.h"
#include "speller/dictionary.h"

SystemInfo systemInfo;
bool keepDictionaryOnDisk = false;
bool ignorePrinterStatus = false;
uint8_t dictionaryState = 0;
bool inWriteMode = false;

namespace {

// The PC/AT model byte: no PCjr timing or video quirks apply on this host.
constexpr uint8_t MODEL_AT = 0xFC;

// The program itself needs this much memory below the document: with less,
// even the small document does not fit and start-up refuses to run.
constexpr unsigned PROGRAM_SIZE_KB = 64;

// How the program ends: Quit, or a start-up refusal. A refusal leaves its
// message on the screen and ends with a failing status, so that a shell or
// a script that started the program sees that it did not run.
enum class Ending : uint8_t { QUIT, REFUSED };

}  // namespace

[[noreturn]] static void cleanUpAndEnd(Ending ending);

void resetStartup() {
    systemInfo = SystemInfo{};
    keepDictionaryOnDisk = false;
    ignorePrinterStatus = false;
    dictionaryState = 0;
    inWriteMode = false;
}

// Queues the keys that open the document named on the command line, exactly
// as the user would type them: Esc F R N, the name, Enter.
static void queueOpenDocument(const std::string& tail) {
    // The first word after the blank: its name part (up to 8 characters) and
    // extension (up to 3), as DOS parses the first file-name field. A drive
    // in front of it is not used. Like DOS, skip the blanks before it.
    size_t pos = tail.find_first_not_of(" \t", 1);
    if (pos == std::string::npos) pos = tail.size();
    size_t end = tail.find_first_of(" \t/", pos);
    if (end == std::string::npos) end = tail.size();
    std::string word = tail.substr(pos, end - pos);
    if (word.size() >= 2 && word[1] == ':') word.erase(0, 2);
    const size_t slash = word.find_last_of("\\");
    if (slash != std::string::npos) word.erase(0, slash + 1);
    std::string name, extension;
    const size_t dot = word.find('.');
    name = word.substr(0, dot);
    if (dot != std::string::npos) extension = word.substr(dot + 1);
    if (name.size() > 8) name.resize(8);
    if (extension.size() > 3) extension.resize(3);
    // Blanks alone name no document: nothing is opened.
    if (name.empty()) return;
    std::string keys = name;
    if (!extension.empty()) keys += "." + extension;

    const KeyCode sequence[] = {MACRO_BEGIN, KEY_ESC, 'F', 'R', 'N'};
    bool queued = true;
    for (KeyCode k : sequence) queued = queueKey(k) && queued;
    for (char c : keys) queued = queueKey(static_cast<KeyCode>(toUpper(static_cast<uint8_t>(c)))) && queued;
    queued = queueKey(KEY_ENTER) && queued;
    queued = queueKey(MACRO_END) && queued;
    macroPlaying = queued;
}

static void readCommandLine(const std::string& tail) {
    if (tail.size() > 1 && tail[0] == ' ' && tail[1] != '/') queueOpenDocument(tail);
    for (size_t i = 0; i + 1 < tail.size(); ++i) {
        if (tail[i] != '/') continue;
        const uint8_t sw = toUpper(static_cast<uint8_t>(tail[i + 1]));
        if (sw == '!') keepDictionaryOnDisk = true;
        if (sw == 'P') ignorePrinterStatus = true;
    }
}

void startUp(const std::string& commandTail) {
    systemInfo.dosMajorVersion = host::dosMajorVersion();
    if (systemInfo.dosMajorVersion >= 2) {
        systemInfo.savedDrive = host::currentDrive();
        systemInfo.savedDirectory[0] = '\\';
        if (host::getCurrentDirectory(0, systemInfo.savedDirectory + 1, sizeof systemInfo.savedDirectory - 1) != host::DOS_OK)
            systemInfo.savedDirectory[1] = '\0';
        systemInfo.machineModel = MODEL_AT;
        macroPlaying = false;
        keepDictionaryOnDisk = false;
        readCommandLine(commandTail);
        loadSettings();
        // The status line and the catalog printout name the documents drive.
        setDocumentsDriveLetter(documentsDriveLetter());
    }
    // The screen type: a monochrome adapter wins; monochrome asked for on a
    // colour adapter becomes black and white on it.
    if (host::biosVideoMode() == host::VIDEO_MODE_MONO)
        settings.monitorType = Choice::MONITOR_MONOCHROME;
    else if (settings.monitorType == Choice::MONITOR_MONOCHROME)
        settings.monitorType = Choice::MONITOR_COLOUR_ADAPTER_MONO;
    setVideoMode();
    initScreen();

    if (systemInfo.dosMajorVersion < 2) {
        showScriptAt(DOS_VERSION_MESSAGE, 0, 0);
        beep();
        cleanUpAndEnd(Ending::REFUSED);
    }
    // The document memory: the large buffer on machines with more than
    // 128 KB. It has to fit above the program; a smaller one is not tried.
    const unsigned memoryKB = host::memorySizeKB();
    const uint16_t capacity = memoryKB > LARGE_MEMORY_KB ? DOC_CAPACITY_LARGE : DOC_CAPACITY_SMALL;
    if (PROGRAM_SIZE_KB * 1024u + capacity > memoryKB * 1024u) {
        showScriptAt(NOT_ENOUGH_MEMORY_MESSAGE, 0, 0);
        beep();
        cleanUpAndEnd(Ending::REFUSED);
    }
    resetBufferRecords(capacity);
    computeCursorShapes();
    hideCursor();
    installStatusLine();
    textSaved = false;
    rebreakAll();
    drawTextFrame();
    redrawWindow();
    dictionaryState = initialiseSpeller();
    // Text a save cut short left in the documents folder is kept and told.
    keepLeftSavesAtStart();
}

// The menu turn of the main loop: the bar's help hint, then the selection
// from startItem; Esc goes back to Write mode, anything else runs the item.
static void menuTurn(MenuItem startItem) {
    helpHintOnAndRedraw();
    menuState.firstItem = 0;
    menuState.lastItem = LAST_BAR_ITEM;
    const MenuItem item = menuSelect(startItem);
    if (lastKey == KEY_ESC) {
        menuState.returnToWriteMode = true;
        return;
    }
    runMenuItem(item);
}

void runMainLoop() {
    for (;;) {
        runWriteMode();
        menuState.firstItem = 0;
        menuState.lastItem = LAST_BAR_ITEM;
        // Keys typed ahead choose a bar item without the bar being drawn.
        MenuItem direct = NO_ITEM;
        if (const std::optional<KeyCode> key = pollKey()) {
            if (*key == KEY_ENTER)
                direct = 0;
            else if ((direct = matchHotLetter(*key)) == NO_ITEM)
                ungetKey(*key);
        }
        if (direct != NO_ITEM) {
            menuState.currentItem = direct;
            runMenuItem(direct);
            menuState.currentItem = direct;
        } else {
            showMenuBar();
            menuState.currentItem = 0;
            menuTurn(0);
        }
        // A function that ended with Esc leaves the bar on the screen and the
        // highlight on the item that was run.
        while (!menuState.returnToWriteMode) menuTurn(menuState.currentItem);
    }
}

// The end of every run: after Quit the screen cleared in light grey and
// the start drive and directory back; always an underline cursor on row 1.
[[noreturn]] static void cleanUpAndEnd(Ending ending) {
    if (ending == Ending::QUIT) {
        if (screenState.screenType == COLOUR) host::setBorderColour(0);
        screenState.currentAttribute = 0x07;
        clearScreen();
        returnToSavedDirectory();
    }
    settings.cursorShape = Choice::CURSOR_UNDERLINE;
    computeCursorShapes();
    showCursor();
    placeCursorAt(1, 0);
    host::endProgram(ending == Ending::REFUSED ? REFUSED_STATUS : 0);
}

void quitProgram() {
    showScriptAtTop(QUIT_TITLE);
    const bool warn = documentBuffer.textEnd > documentBuffer.textStart && !documentIsSaved();
    showMessage(warn ? DisplayScript(QUIT_UNSAVED_QUESTION) : QUIT_QUESTION);
    switch (askYesNo()) {
        case YesNoAnswer::YES:
            cleanUpAndEnd(Ending::QUIT);
        case YesNoAnswer::NO:
            menuState.returnToWriteMode = true;
            return;
        case YesNoAnswer::CANCEL:
            showMenuBar();
            menuState.returnToWriteMode = false;
            return;
    }
}

bool prepareHost(const std::string& driveA, std::string& error) {
    // A new home folder gets the defaults, but with the program and the
    // dictionary in the start directory, which is the home folder itself.
    Settings seed = HOME_DEFAULT_SETTINGS;
    // CUPS's text job prints every glyph of the code page and starts each
    // page on a sheet of its own at a form feed (an A4 sheet holds more
    // lines than a page). Asked only when the seed is written: finding the
    // print command searches the PATH.
    const auto printerSeed = [&seed] {
        if (host::printerTakesText(0)) {
            seed.printerHasAltChars = Choice::ALT_CHARS_YES;
            seed.printerHasFormFeed = Choice::FORM_FEED_YES;
        }
    };
    const std::string home = host::homeFolderPath();
    if (home.empty()) {
        error = "Quillon cannot find your home folder: HOME is not set and the password database gives none "
                "(set QLN_HOME to a folder of your own)";
        return false;
    }
    // Checked before anything is made: a folder too deep is refused whole.
    if (!host::homeFitsDosPath(home)) {
        error = "Quillon cannot use its home folder " + home +
                ": its path is too long for a DOS path (set QLN_HOME to another folder)";
        return false;
    }
    const host::HomeFolderCheck check = host::prepareHomeFolder(home, host::suppliedDataDirectory(), &seed, sizeof seed, printerSeed);
    switch (check.state) {
    case host::HomeFolder::READY: break;
    case host::HomeFolder::CANNOT_MAKE:
        error = "Quillon cannot make its home folder " + check.folder;
        return false;
    case host::HomeFolder::NOT_YOURS:
        error = "Quillon will not use its home folder " + home + ": it belongs to another user (set QLN_HOME to a folder of your own)";
        return false;
    case host::HomeFolder::OPEN_TO_OTHERS:
        error = "Quillon will not use its home folder " + home + ": other users can write to " +
                (check.folder == home ? std::string("it") : check.folder) +
                " (make it yours alone with chmod go-w, or set QLN_HOME to a folder of your own)";
        return false;
    }
    if (!host::setUpDrives(driveA, home)) {
        error = "Quillon cannot use its home folder " + home;
        return false;
    }
    // The program comes back to its start directory by its DOS path, so the
    // home folder must have one: with none it would look for its own files
    // in the root of drive C.
    char dosPath[sizeof systemInfo.savedDirectory - 1];
    if (host::getCurrentDirectory(0, dosPath, sizeof dosPath) != host::DOS_OK) {
        error = "Quillon cannot use its home folder " + home +
                ": its path is too long for a DOS path, or a folder above it cannot be read (set QLN_HOME to another folder)";
        return false;
    }
    return true;
}

namespace {

// An argument made only of switches: "/" and one of P, p or !, once or
// more (/P/! sets both).
bool isSwitchArgument(const std::string& arg) {
    if (arg.empty() || arg.size() % 2 != 0) return false;
    for (size_t i = 0; i < arg.size(); i += 2) {
        if (arg[i] != '/' || std::strchr("Pp!", arg[i + 1]) == nullptr) return false;
    }
    return true;
}

// Blanks alone, or a lone "/": nothing to open and no switch.
bool isEmptyArgument(const std::string& arg) {
    return arg == "/" || arg.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

CommandTail commandTailFor(const std::vector<std::string>& arguments) {
    CommandTail result;
    std::string file, switches;
    bool fileNamed = false;
    for (const std::string& arg : arguments) {
        if (isEmptyArgument(arg)) continue;
        if (isSwitchArgument(arg)) {
            switches += ' ';
            switches += arg;
        } else if (fileNamed) {
            result.error = "qln: one document at a time: both " + file + " and " + arg + " were named";
            result.errorStatus = USAGE_STATUS;
            return result;
        } else {
            file = arg;
            fileNamed = true;
        }
    }
    // DOS opens a document only when its name is the first word of the tail,
    // so the file argument goes first whatever its place among the switches.
    if (fileNamed) {
        std::string folder, name = file;
        const size_t slash = file.find_last_of('/');
        if (slash != std::string::npos) {
            folder = slash == 0 ? "/" : file.substr(0, slash);
            name = file.substr(slash + 1);
        }
        if (!folder.empty()) {
            // Every save would fail later with a disk error that says nothing
            // of the cause: refuse now, naming the folder.
            if (!host::isHostDirectory(folder)) {
                result.error = "qln: cannot open " + file + ": there is no folder " + folder;
                result.errorStatus = REFUSED_STATUS;
                return result;
            }
            result.driveA = folder;
        }
        // A name ending in "/" names only the folder: drive A, nothing opened.
        if (!name.empty()) {
            const char* driveA = std::getenv("QLN_DRIVE_A");
            const std::string lookIn = !folder.empty() ? folder : (driveA != nullptr && *driveA != '\0' ? driveA : ".");
            result.tail += ' ';
            result.tail += host::shortNameFor(lookIn, name);
        }
    }
    result.tail += switches;
    return result;
}

int runQuillon(const std::vector<std::string>& arguments) {
    // The arguments become a DOS command tail.
    const CommandTail tail = commandTailFor(arguments);
    if (!tail.error.empty()) {
        std::fprintf(stderr, "%s\n", tail.error.c_str());
        return tail.errorStatus;
    }

    std::string error;
    // Start-up maps the home folder's path and the documents folder's many
    // times over in a few milliseconds: one listing of each serves.
    host::holdDirectoryListings(true);
    if (!prepareHost(tail.driveA, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // A hang-up, SIGTERM, a lost terminal or a crash with unsaved text
    // leaves the document in a rescue file.
    host::setRescueHandler(writeRescueFile);
    if (!host::startTerminal(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    host::readMachineFacts();
    startUp(tail.tail);
    host::holdDirectoryListings(false);
    runMainLoop();
}
