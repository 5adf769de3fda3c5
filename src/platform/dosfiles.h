// The DOS file services (interrupt 21h) on a POSIX file system: drives A:, B:
// and C:, a current directory per drive, handles, directory searches and free
// space, with DOS error codes. Names are matched case-insensitively; host names
// that are not valid 8.3 names appear as short aliases (MYL~FD34.TXT) and the
// alias opens the real file.
//
// A file created over an existing one is written to a hidden temporary in the
// same directory and only replaces the old file when its handle is closed and
// everything reached the disk. Any failure on the way (a write, a short write,
// fsync, close, rename) leaves the old file as it was and removes the
// temporary; closing then reports the failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

// Error codes as DOS gives them; 0 is success.
using DosError = uint16_t;
constexpr DosError DOS_OK = 0;
constexpr DosError DOS_FILE_NOT_FOUND = 2;
constexpr DosError DOS_PATH_NOT_FOUND = 3;
constexpr DosError DOS_TOO_MANY_OPEN_FILES = 4;
constexpr DosError DOS_ACCESS_DENIED = 5;
constexpr DosError DOS_INVALID_HANDLE = 6;
constexpr DosError DOS_INVALID_DRIVE = 15;
constexpr DosError DOS_NOT_SAME_DEVICE = 17;
constexpr DosError DOS_NO_MORE_FILES = 18;
constexpr DosError DOS_FILE_EXISTS = 80;
// What the critical-error handler turns a hardware failure into: an
// unreadable or write-protected disk, a full disk, a drive with no disk.
constexpr DosError DOS_CRITICAL = 254;

constexpr uint8_t DRIVE_COUNT = 3;  // A:, B:, C:
constexpr size_t DOS_PATH_MAX = 63;  // a current directory without its drive and "\"

// ---- setting the drives up ----

// Quillon's home folder: QLN_HOME, else $XDG_DATA_HOME/quillon, else
// $HOME/.local/share/quillon, with the home from the password database when
// HOME is unset or empty. "" when there is none: never a shared folder.
std::string homeFolderPath();
// Where the supplied data files (DICT.QLN, THES.QLN) are: share/quillon beside
// the program, or ../share/quillon when it is installed in a bin folder.
std::string suppliedDataDirectory();
// True when home (made absolute, links resolved where it exists) has a
// DOS path of at most DOS_PATH_MAX characters, the names it would get
// counted for the folders still to be made. Nothing is created.
[[nodiscard]] bool homeFitsDosPath(const std::string& home);
// Creates the home folder when it is missing (it and the folders made for it
// owner only, 0700), refuses one that is not the user's to keep private,
// and seeds it with settingsFile (SETTINGS.QLN, whenever there is none), a
// QLN.EXE marker and DICT.QLN / THES.QLN copied from dataDirectory, files
// the owner alone may read (0600). The marker and the data files are also put
// back when they are missing from an existing folder, and the data files,
// always both, are replaced when either differs from the installed one (the
// program's own build brought a new pair).
enum class HomeFolder : uint8_t {
    READY,
    CANNOT_MAKE,     // the folder cannot be made
    NOT_YOURS,       // it belongs to another user
    OPEN_TO_OTHERS,  // others may write to it, or to a folder above it
};
struct HomeFolderCheck {
    HomeFolder state = HomeFolder::READY;
    std::string folder;  // the folder the state is about
};
// completeSettings, when given, is called just before the settings file is
// seeded (so what only a seed needs is not found out at every start).
[[nodiscard]] HomeFolderCheck prepareHomeFolder(const std::string& home, const std::string& dataDirectory,
                                                const void* settingsFile, size_t settingsSize,
                                                const std::function<void()>& completeSettings = {});
// Maps A: to driveA (empty: QLN_DRIVE_A, or when that is unset the process's
// current directory), B: to QLN_DRIVE_B (unset or not a directory: no disk), C: to /,
// then selects C: with home as its current directory. Also reads the fault
// plan of QLN_FAULTS. False when home is not a directory. New files made in
// the home folder are the owner's alone (0600).
[[nodiscard]] bool setUpDrives(const std::string& driveA, const std::string& home);
// Makes C: current with the temporary folder ($TMPDIR, else /tmp) as its
// current directory: the last place a rescue file may go. False when it is
// no folder.
[[nodiscard]] bool selectTemporaryFolder();
// For tests: maps one drive to a host directory (empty: a drive with no disk)
// with its root as current directory.
void mapDrive(uint8_t drive, const std::string& hostDirectory);
// Closes every handle (abandoning files being created), forgets searches and
// faults, and maps all three drives to no disk with A: selected.
void resetDosFiles();

// ---- drives and directories (drive numbers: 0 = A) ----
uint8_t currentDrive();                                     // DOS 19h
[[nodiscard]] bool selectDrive(uint8_t drive);              // DOS 0Eh; false past C:
// DOS 47h: dosDrive 0 = current, 1 = A. Gives the path without drive and
// leading "\" in upper case (aliases for long names), zero-ended.
DosError getCurrentDirectory(uint8_t dosDrive, char* out, size_t outSize);
DosError changeDirectory(const char* path);                 // DOS 3Bh
// The host directory that is current on the current drive ("" for no disk).
std::string currentHostDirectory();

// Free space as DOS 36h gives it (dosDrive 0 = current, 1 = A). Cluster
// counts fit 16 bits; on large disks the cluster grows so the ratio holds.
struct DiskSpace {
    uint16_t sectorsPerCluster;
    uint16_t freeClusters;
    uint16_t bytesPerSector;
    uint16_t totalClusters;
};
DosError freeSpace(uint8_t dosDrive, DiskSpace& space);

// ---- handles ----
constexpr uint8_t OPEN_READ = 0, OPEN_WRITE = 1, OPEN_READ_WRITE = 2;
// DOS 3Dh. A read-only host file opened for reading and writing is opened for
// reading: writes to it then fail with DOS_ACCESS_DENIED.
DosError openFile(const char* name, uint8_t mode, uint16_t& handle);
// DOS 3Ch: a new file gets a lower-case host name; an existing one (or the
// file a symbolic link points to) is replaced when the handle closes.
DosError createFile(const char* name, uint16_t& handle);
// DOS 5Bh: creates a file that does not exist yet (DOS_FILE_EXISTS when it
// does), written in place and flushed to disk on close. ownerOnly makes it
// readable by the owner alone (rescue files).
DosError createNewFile(const char* name, bool ownerOnly, uint16_t& handle);
// A scratch file of the program's own (UPDATE.$$$): made exclusively, never
// through a symbolic link, readable by the owner alone; a plain file of ours
// left under the name is removed first, anything else there is refused
// (DOS_ACCESS_DENIED). Written in place, read back through the same handle
// (seek to 0); abandonFile removes it, closeFile keeps it.
DosError createScratchFile(const char* name, uint16_t& handle);
// DOS 3Eh. For a created file this is where it replaces the old one; a
// failure here (or an earlier write failure) leaves the old file intact.
DosError closeFile(uint16_t handle);
// Closes without keeping what was written to a created file: the old file,
// if any, stays and nothing new is left behind. A scratch file goes.
void abandonFile(uint16_t handle);
// DOS 3Fh / 40h: transferred is what DOS gives in AX. A full disk shows as a
// short write with no error. A write of 0 bytes truncates at the position.
DosError readFile(uint16_t handle, void* destination, uint16_t count, uint16_t& transferred);
DosError writeFile(uint16_t handle, const void* source, uint16_t count, uint16_t& transferred);
// DOS 42h: origin 0 start, 1 current position, 2 end.
DosError seekFile(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position);
DosError deleteFile(const char* name);                          // DOS 41h
DosError renameFile(const char* oldName, const char* newName);  // DOS 56h

// ---- the host file behind a handle ----
// A DOS name picks a file by its name or alias, and an alias may come to mean
// another file as names come and go beside it; a document stays bound to the
// host file it came from by this record instead. Its size and modification
// time, with the device and inode, tell whether the contents may have
// changed since (the speller's tables made from DICT.QLN).
struct HostFile {
    std::string directory;  // the host folder
    std::string name;       // the host name in it; empty: none
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;      // bytes, when the record was taken
    int64_t modified = 0;   // the last modification then, in nanoseconds since 1970
};
// The file of an open handle: for one being created, the file it becomes
// when the handle closes (ask before closing). False for no such handle.
[[nodiscard]] bool fileOfHandle(uint16_t handle, HostFile& file);
// True while the folder still holds that very file under that host name.
[[nodiscard]] bool stillInPlace(const HostFile& file);
// createFile for that host name in that folder, whatever file it holds now
// (or a new file under that name).
DosError createFileOver(const HostFile& file, uint16_t& handle);

// ---- temporaries left by a save that was cut short ----
// A program killed while saving leaves its hidden temporary beside the file,
// maybe with the only copy of the newest text. These are the ones in the
// current directory of the current drive whose writer is gone (one still
// being written by a running program is not among them).
struct LeftTemporary {
    std::string path;           // the temporary
    std::string targetDosName;  // the DOS name of the file it was to replace
};
std::vector<LeftTemporary> leftTemporaries();
// Gives a left temporary the new DOS name `name` in the current directory,
// readable by the owner alone, never over an existing file
// (DOS_FILE_EXISTS when the name is taken). Nothing is deleted.
DosError keepLeftTemporary(const LeftTemporary& left, const char* name);

// ---- directory search (DOS 4Eh / 4Fh) ----
constexpr size_t FIND_AREA_SIZE = 43;
constexpr size_t FIND_ATTRIBUTE = 0x15, FIND_TIME = 0x16, FIND_DATE = 0x18, FIND_SIZE = 0x1A,
                 FIND_NAME = 0x1E;
constexpr uint8_t ATTR_READ_ONLY = 0x01, ATTR_HIDDEN = 0x02, ATTR_DIRECTORY = 0x10;
// attribute 0 finds regular files only: no directories, no hidden (dot) files,
// nothing else. ATTR_HIDDEN and ATTR_DIRECTORY add those. Matches come in
// order of their DOS names. The search's own state is kept in bytes 0..20.
DosError findFirst(const char* pattern, uint8_t attribute, uint8_t* area);
DosError findNext(uint8_t* area);

// ---- names ----
// True when name is a valid 8.3 name (checked as it is, without upper-casing).
bool isShortName(const std::string& name);
// True when path names a directory (a link to one counts).
bool isHostDirectory(const std::string& path);
// The DOS name of hostName in hostDirectory: its own name in upper case or its
// alias (of the file whose name differs only in case, when there is no exact
// one); for a name that does not exist, the name it would get.
std::string shortNameFor(const std::string& hostDirectory, const std::string& hostName);
// Directory listings are kept while their directory's time of last change
// stays the same. One read moments after its directory changed is kept only
// while listings are held, and until the program changes a directory
// itself: start-up holds them, as it maps the same paths many times over
// within a few milliseconds.
void holdDirectoryListings(bool hold);

// ---- fault injection (tests, and QLN_FAULTS=write=N,fsync=N,close=N,rename=N,space=BYTES) ----
struct FaultPlan {
    unsigned failWrite = 0;   // the Nth write (counted from 1) fails; 0 never
    unsigned failFsync = 0;
    unsigned failClose = 0;
    unsigned failRename = 0;
    long long spaceLeft = -1;  // bytes that fit before the disk is full; -1 no limit
};
void setFaultPlan(const FaultPlan& plan);  // also restarts the counts
void parseFaultPlan(const char* text, FaultPlan& plan);

}  // namespace host
