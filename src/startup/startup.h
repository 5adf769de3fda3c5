// Start-up, the main loop and the way out.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Filled once at start-up.
struct SystemInfo {
    uint8_t dosMajorVersion = 0;
    uint8_t machineModel = 0xFF;  // 0xFD would be a PCjr; never on this host
    uint8_t savedDrive = 0;
    char savedDirectory[68] = {};  // "\" and the directory, zero-ended
};
extern SystemInfo systemInfo;

constexpr unsigned LARGE_MEMORY_KB = 128;
constexpr uint16_t DOC_CAPACITY_LARGE = 30720;
constexpr uint16_t DOC_CAPACITY_SMALL = 17408;

// Start-up flags other folders read.
extern bool keepDictionaryOnDisk;  // switch /!
extern bool ignorePrinterStatus;   // switch /P
extern uint8_t dictionaryState;    // 0 usable, 1 missing or unreadable
extern bool inWriteMode;           // set while Write mode runs

// Runs once; on a start-up failure it ends the program with its message.
void startUp(const std::string& commandTail);
[[noreturn]] void runMainLoop();
// Menu item 5.
void quitProgram();

// Before start-up: the home folder made and seeded when missing, and the
// drives mapped (A: to driveA, or the start folder when it is empty).
// False, with the reason, when the home folder cannot be used.
[[nodiscard]] bool prepareHost(const std::string& driveA, std::string& error);

// How a refused start ends: the program did not run (status 1), or the
// command line itself was wrong (status 2, as for an unknown option).
constexpr int REFUSED_STATUS = 1;
constexpr int USAGE_STATUS = 2;

// The DOS command tail for the program's arguments (the options already
// taken out): the file argument first (as its 8.3 name, a long one's alias
// or the name a new file would get), then the switches in their order, so
// that a file opens wherever it stands among them. An argument of "/"
// followed by P, p or !, once or more (/P/!), is switches; blanks alone and
// a lone "/" are nothing; anything else is the file. A file argument with a
// folder part makes that folder drive A, whatever QLN_DRIVE_A says; a
// folder that is not there is refused.
struct CommandTail {
    std::string tail;
    std::string driveA;       // the file argument's folder, or empty
    std::string error;        // a line ready to print when the arguments are refused
    int errorStatus = 0;      // REFUSED_STATUS or USAGE_STATUS with an error
};
CommandTail commandTailFor(const std::vector<std::string>& arguments);

// The program's entry once the options are read: chooses the backend,
// starts up, runs the main loop.
int runQuillon(const std::vector<std::string>& arguments);

// Puts the start-up records back as a fresh program has them.
void resetStartup();
// Every folder's records back as a fresh program has them (tests run one
// scenario after another in one process).
void resetProgram();
