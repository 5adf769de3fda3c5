// Every disk operation of the program: one open file at a time through
// currentHandle, results as a flag plus the DOS error code in fileError, the
// three directory settings, and the rules for the names and paths users type.
//
// Saving safely: createFile over an existing name writes a new version beside
// the old one; closeFile is where it replaces the old file, so its result
// says whether the file is saved. After a failed write (or when a caller gives
// up for its own reasons) abandonFile drops the new version and the old file
// stays exactly as it was. Nothing here shows a message, except the routines
// marked as screen routines.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/dosfiles.h"
#include "screen/script.h"
#include "settings/settings.h"

// ---- handles and errors ----
constexpr uint16_t NO_HANDLE = 0xFFFF;
extern uint16_t currentHandle;  // NO_HANDLE while no file is open

// The DOS code of a failed service.
using FileError = host::DosError;
constexpr FileError DOS_ERR_FILE_NOT_FOUND = host::DOS_FILE_NOT_FOUND;
constexpr FileError DOS_ERR_PATH_NOT_FOUND = host::DOS_PATH_NOT_FOUND;
constexpr FileError DOS_ERR_ACCESS_DENIED = host::DOS_ACCESS_DENIED;
constexpr FileError DOS_ERR_NO_MORE_FILES = host::DOS_NO_MORE_FILES;
// Every hardware-level disk failure: a drive with no disk, a write-protected
// or unreadable disk, a full disk.
constexpr FileError FILE_ERR_CRITICAL = host::DOS_CRITICAL;
extern FileError fileError;  // the code of the last failed service

// ---- the find buffer, laid out as DOS fills it ----
using host::FIND_AREA_SIZE;
struct FindArea {
    uint8_t dosReserved[0x15];
    uint8_t attribute;    // 0x15
    uint8_t fileTime[2];  // 0x16, low byte first
    uint8_t fileDate[2];  // 0x18, DOS packed date, low byte first
    uint8_t fileSize[4];  // 0x1A, low word first
    char fileName[13];    // 0x1E, NAME.EXT and a zero byte

    uint16_t time() const { return static_cast<uint16_t>(fileTime[0] | fileTime[1] << 8); }
    uint16_t date() const { return static_cast<uint16_t>(fileDate[0] | fileDate[1] << 8); }
    uint32_t size() const {
        return static_cast<uint32_t>(fileSize[0]) | static_cast<uint32_t>(fileSize[1]) << 8 |
               static_cast<uint32_t>(fileSize[2]) << 16 | static_cast<uint32_t>(fileSize[3]) << 24;
    }
};
static_assert(sizeof(FindArea) == FIND_AREA_SIZE);
static_assert(offsetof(FindArea, attribute) == host::FIND_ATTRIBUTE);
static_assert(offsetof(FindArea, fileTime) == host::FIND_TIME);
static_assert(offsetof(FindArea, fileDate) == host::FIND_DATE);
static_assert(offsetof(FindArea, fileSize) == host::FIND_SIZE);
static_assert(offsetof(FindArea, fileName) == host::FIND_NAME);
extern FindArea findArea;

// ---- file names ----
constexpr size_t FILE_NAME_MAX = 12;  // at most 8 before the dot and 3 after it
constexpr size_t FILE_NAME_BASE_MAX = 8;
constexpr size_t FILE_NAME_EXT_MAX = 3;
constexpr size_t FILE_NAME_SIZE = FILE_NAME_MAX + 1;
// A typed name that is not an 8.3 name is a long name: the host name, in the
// case typed; the catalog shows it by its alias.
constexpr size_t LONG_NAME_MAX = 64;
struct FileNameBuffer {
    char text[LONG_NAME_MAX + 1];  // zero-ended
};
extern FileNameBuffer currentDocumentName;
extern bool documentHasName;
extern FileNameBuffer enteredName;
extern FileNameBuffer secondName;

constexpr size_t PATH_MAX_LENGTH = 53;  // a directory setting's path
static_assert(PATH_MAX_LENGTH + 1 == DIRECTORY_PATH_SIZE);
constexpr const char* PROGRAM_FILE_NAME = "QLN.EXE";

// Names refuse all 16; paths refuse the first 14 (they allow \ and /).
constexpr size_t INVALID_NAME_CHAR_COUNT = 16;
constexpr size_t INVALID_PATH_CHAR_COUNT = 14;
inline constexpr char INVALID_NAME_CHARS[INVALID_NAME_CHAR_COUNT + 1] = "\"[]:|<>+=;,*? \\/";
static_assert(sizeof(INVALID_NAME_CHARS) - 1 == INVALID_NAME_CHAR_COUNT);

constexpr size_t RESERVED_DEVICE_COUNT = 8;
inline constexpr const char* RESERVED_DEVICE_NAMES[RESERVED_DEVICE_COUNT] = {"CON",  "AUX",  "PRN",  "NUL",
                                                                           "COM1", "COM2", "LPT1", "LPT2"};

// True when c may be typed into a file name (paths: forPath).
bool isValidNameChar(uint8_t c, bool forPath);
// True when the part of name before its dot is exactly a reserved device name.
bool isReservedDeviceName(const char* name);

// ---- the services: true on success; on failure fileError holds the code ----
[[nodiscard]] bool openFile(const char* name);    // for reading and writing
[[nodiscard]] bool createFile(const char* name);  // creates, or replaces on close
// Creates a file that must not exist yet, readable by the owner only (the
// rescue file); fileError host::DOS_FILE_EXISTS when the name is taken.
[[nodiscard]] bool createNewFile(const char* name);
// A scratch file of the program's own (UPDATE.$$$), made exclusively and
// never through a link; abandonFile removes it.
[[nodiscard]] bool createScratchFile(const char* name);
// Closes currentHandle (nothing to do for NO_HANDLE). For a created file,
// true means it is on disk under its name; false leaves the old file intact.
[[nodiscard]] bool closeFile();
// Closes currentHandle without keeping a created file's new contents.
void abandonFile();
// The same for a handle the caller keeps itself (the speller's files).
[[nodiscard]] bool closeHandle(uint16_t handle);
// Failure also when fewer bytes than asked were transferred; bytesTransferred
// says how many were.
[[nodiscard]] bool readBlock(uint16_t handle, uint16_t count, void* destination);
[[nodiscard]] bool writeBlock(uint16_t handle, uint16_t count, const void* source);
extern uint16_t bytesTransferred;
// Moves a handle's position: origin 0 from the start, 1 from here, 2 from the end.
[[nodiscard]] bool seekFile(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position);
[[nodiscard]] bool deleteFile(const char* name);
[[nodiscard]] bool renameFile(const char* oldName, const char* newName);
// Normal files only. Success fills findArea; findArea.size() is the size.
[[nodiscard]] bool findFirstFile(const char* pattern);
[[nodiscard]] bool findNextFile();  // fileError 18 when there are no more

// createFile, one writeBlock and closeFile, abandoning the new file on any
// failure: true only when the whole file is on disk.
[[nodiscard]] bool writeWholeFile(const char* name, uint16_t size, const void* data);

// ---- the document's own file ----
// The host file the document was retrieved from or last saved to. Its DOS
// name is only how the user points at it: an alias may come to mean another
// file when names come and go beside it, so Save writes to this file while
// it is still in place.
enum class DocumentFile : uint8_t {
    NONE,      // not bound (a new name was typed), or bound in another folder
    IN_PLACE,  // in the current directory under its host name, the same file
    LOST,      // its host name there holds another file now, or none
};
// Binds the document to the file of currentHandle (call before closing it).
void bindDocumentFile();
void unbindDocumentFile();
DocumentFile documentFileState();
// createFile for the bound file's host name, whatever DOS name it has now
// and whatever file that host name holds now.
[[nodiscard]] bool createDocumentFile();
// Closes a file created for the document and, when it is on disk, binds the
// document to it and names the document by the DOS name it has now.
[[nodiscard]] bool closeDocumentFile();

// ---- drives and directories ----
void selectDrive(uint8_t drive);  // 0 = A
[[nodiscard]] bool changeDirectory(const char* path);
void returnToSavedDirectory();
// Make the drive and directory of a setting current; failure only from the
// directory change.
[[nodiscard]] bool goToDirectorySetting(const DirectorySetting& setting, uint8_t baseCode);
[[nodiscard]] bool goToDocumentDirectory();
[[nodiscard]] bool goToProgramDirectory();
[[nodiscard]] bool goToDictionaryDirectory();
// The drive number (0 = A) a setting names; out-of-range bytes count as A.
uint8_t settingDrive(const DirectorySetting& setting, uint8_t baseCode);
// 'A', 'B' or 'C' for the documents drive of the settings; goToDocumentDirectory
// writes it into the scripts that show it (setDocumentsDriveLetter).
char documentsDriveLetter();

// The message for a failed find, delete or rename: the disk-error message
// for FILE_ERR_CRITICAL, the file-error message for any other code.
DisplayScript fileErrorMessage(FileError error);

// ---- screen routines ----
// Lets the user type a file name from scratch at the output position: up to
// 64 characters; an 8.3 name is kept (and shown) in upper case, a longer one
// in the case typed. Slashes, backslashes, colons, wildcards, control
// characters and a leading dot or space are refused with a beep. Gives Enter
// (the name is not empty, ends in no space and is no device) or Esc (the
// buffer keeps what was typed).
uint8_t enterFileName(FileNameBuffer& buffer);
// Edits a 53-character path (54-byte buffer) in place at the output
// position, the rest of the field shown as PATH_PADDING. Gives the key that
// ended it: Enter, Esc, Up, Down, PgUp or PgDn; the edits stay either way.
constexpr uint8_t PATH_PADDING = '_';
uint8_t enterPath(char* path);
// showDiskUsage is in menu/disk_usage.h.
// Makes sure QLN.EXE is in the program directory, asking for the program
// disk until it is (true) or the user gives up with Esc (false).
[[nodiscard]] bool findProgramFile();

// Puts the file records back as a fresh program has them (closing what is open).
void resetFiles();
