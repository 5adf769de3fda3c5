// The file services: thin wrappers over the DOS calls of the host layer that
// keep the one handle, the error code and the directory settings.
#include "files/fileservices.h"

#include <cstring>

#include "platform/dosfiles.h"
#include "screen/scripts.h"
#include "startup/startup.h"

uint16_t currentHandle = NO_HANDLE;
// A success does not reset this, so it means something only right after a service has returned
// false.
FileError fileError = 0;
FindArea findArea{};
FileNameBuffer currentDocumentName{};
bool documentHasName = false;
FileNameBuffer enteredName{};
FileNameBuffer secondName{};
uint16_t bytesTransferred = 0;

namespace {

// Turns a host result into the flag the services return, keeping the code only on failure.
bool succeeded(host::DosError error) {
    if (error == host::DOS_OK) return true;
    fileError = error;
    return false;
}

// A save that failed left nothing new on disk: the old file, if there was
// one, is still there. A caller that cleans up with deleteFile right after
// the failure (as it would after a full disk) must not remove that old file,
// so a delete of the same name as the very next file call does nothing.
constexpr size_t NAME_MEMORY = host::DOS_PATH_MAX + 16;
char createdName[NAME_MEMORY] = "";  // given to createFile for the open handle
char abandonedName[NAME_MEMORY] = "";
unsigned long serviceCalls = 0;
// The host file the document is bound to; an empty name in it means not bound.
host::HostFile documentFile;
// The value of serviceCalls when the failure was noted. If abandonFile brings the count to 41,
// this becomes 41; a deleteFile coming next still finds 41 and is held back, while a second one
// finds 42 and goes to the disk.
unsigned long abandonedAt = 0;

// Every service counts itself, so the guard above lasts one call only.
void countCall() { ++serviceCalls; }

// A null name becomes an empty one, and a name too long for the buffer is cut to leave room for
// the zero byte.
void copyName(char* to, const char* name) {
    size_t n = name != nullptr ? std::strlen(name) : 0;
    if (n >= NAME_MEMORY) n = NAME_MEMORY - 1;
    if (n > 0) std::memcpy(to, name, n);
    to[n] = '\0';
}

// Ends the record of the created file and, after a failure, hands its name to the delete guard.
// The caller must have counted its own call already, or abandonedAt would be one behind and the
// guard would not match.
void forgetCreated(bool failed) {
    if (failed && createdName[0] != '\0') {
        copyName(abandonedName, createdName);
        abandonedAt = serviceCalls;
    }
    createdName[0] = '\0';
}

// Compares without regard to ASCII case, as DOS names do. The last test is true only when both
// names end together, so A.TX and A.TXT differ.
bool sameName(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 32) : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 32) : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

}  // namespace

// ---------------------------------------------------------------- names

bool isValidNameChar(uint8_t c, bool forPath) {
    if (c < 0x20 || c >= 0x7F) return false;
    // The order of the table matters: the backslash and the slash come last, so the shorter count
    // lets them through for paths. The space is among the first 14 and is refused in both cases.
    size_t count = forPath ? INVALID_PATH_CHAR_COUNT : INVALID_NAME_CHAR_COUNT;
    for (size_t i = 0; i < count; ++i) {
        if (static_cast<uint8_t>(INVALID_NAME_CHARS[i]) == c) return false;
    }
    return true;
}

bool isReservedDeviceName(const char* name) {
    if (name == nullptr) return false;
    for (const char* device : RESERVED_DEVICE_NAMES) {
        size_t i = 0;
        while (device[i] != '\0' && name[i] == device[i]) ++i;
        // The device name must be followed by the end or a dot: CON and CON.TXT match, CONFIG does
        // not. Letters are compared exactly, against upper-case entries.
        if (device[i] == '\0' && (name[i] == '\0' || name[i] == '.')) return true;
    }
    return false;
}

// ---------------------------------------------------------------- handles

bool openFile(const char* name) {
    countCall();
    // The previous handle is forgotten here, not closed, so the caller has to close it beforehand.
    // A failed open then leaves NO_HANDLE.
    currentHandle = NO_HANDLE;
    uint16_t handle = 0;
    if (!succeeded(host::openFile(name, host::OPEN_READ_WRITE, handle))) return false;
    currentHandle = handle;
    return true;
}

namespace {

// The steps of every create: the handle taken, the name kept for the guard
// against deleting an old file after a failed save.
template <typename Create>
bool createAs(const char* name, Create create) {
    countCall();
    currentHandle = NO_HANDLE;
    createdName[0] = '\0';
    uint16_t handle = 0;
    if (!succeeded(create(handle))) return false;
    currentHandle = handle;
    // Noted only once the create has succeeded, so a refused create never arms the delete guard.
    copyName(createdName, name);
    return true;
}

}  // namespace

bool createFile(const char* name) {
    return createAs(name, [&](uint16_t& handle) { return host::createFile(name, handle); });
}

bool createScratchFile(const char* name) {
    countCall();
    currentHandle = NO_HANDLE;
    uint16_t handle = 0;
    if (!succeeded(host::createScratchFile(name, handle))) return false;
    currentHandle = handle;
    return true;
}

// No name is noted for the guard: the file did not exist before, so there is no old version that a
// later deleteFile could remove by mistake.
bool createNewFile(const char* name) {
    countCall();
    currentHandle = NO_HANDLE;
    createdName[0] = '\0';
    uint16_t handle = 0;
    if (!succeeded(host::createNewFile(name, true, handle))) return false;
    currentHandle = handle;
    return true;
}

bool closeHandle(uint16_t handle) {
    countCall();
    // Closing nothing is a success, but it has been counted and so ends the delete guard.
    if (handle == NO_HANDLE) return true;
    bool ok = succeeded(host::closeFile(handle));
    // A handle the caller keeps itself leaves currentHandle and the created name alone. For the
    // current one the handle is given up even when the close failed, so it cannot be closed twice.
    if (handle == currentHandle) {
        forgetCreated(!ok);
        currentHandle = NO_HANDLE;
    }
    return ok;
}

bool closeFile() { return closeHandle(currentHandle); }

// Leaves fileError untouched, so after a failed write the caller can still show the reason.
void abandonFile() {
    countCall();
    if (currentHandle == NO_HANDLE) return;
    host::abandonFile(currentHandle);
    forgetCreated(true);
    currentHandle = NO_HANDLE;
}

bool readBlock(uint16_t handle, uint16_t count, void* destination) {
    countCall();
    bytesTransferred = 0;
    if (!succeeded(host::readFile(handle, destination, count, bytesTransferred))) return false;
    if (bytesTransferred == count) return true;
    // A short read counts as a disk failure. Asking for 512 bytes where 300 remain gives false,
    // with bytesTransferred at 300.
    fileError = FILE_ERR_CRITICAL;
    return false;
}

bool writeBlock(uint16_t handle, uint16_t count, const void* source) {
    countCall();
    bytesTransferred = 0;
    if (!succeeded(host::writeFile(handle, source, count, bytesTransferred))) return false;
    if (bytesTransferred == count) return true;
    fileError = FILE_ERR_CRITICAL;  // a full disk
    return false;
}

bool seekFile(uint16_t handle, int32_t offset, uint8_t origin, uint32_t& position) {
    countCall();
    return succeeded(host::seekFile(handle, offset, origin, position));
}

bool deleteFile(const char* name) {
    // Worked out before countCall, because counting this call would make the two numbers differ.
    bool rightAfterFailure = abandonedAt == serviceCalls && abandonedName[0] != '\0' && name != nullptr &&
                               sameName(name, abandonedName);
    countCall();
    if (rightAfterFailure) return true;  // the failed file never replaced anything
    return succeeded(host::deleteFile(name));
}

bool renameFile(const char* oldName, const char* newName) {
    countCall();
    return succeeded(host::renameFile(oldName, newName));
}

bool findFirstFile(const char* pattern) {
    countCall();
    return succeeded(host::findFirst(pattern, 0, reinterpret_cast<uint8_t*>(&findArea)));
}

// Continues the search whose state DOS keeps in findArea, so another findFirstFile in between
// replaces that search.
bool findNextFile() {
    countCall();
    return succeeded(host::findNext(reinterpret_cast<uint8_t*>(&findArea)));
}

bool writeWholeFile(const char* name, uint16_t size, const void* data) {
    if (!createFile(name)) return false;
    if (!writeBlock(currentHandle, size, data)) {
        abandonFile();
        return false;
    }
    // A failed close needs no abandonFile, since closeHandle has already given the handle up.
    return closeFile();
}

// ---------------------------------------------------------------- the document's own file

void bindDocumentFile() {
    // When there is no file to bind to, the old binding is cleared rather than kept.
    if (currentHandle == NO_HANDLE || !host::fileOfHandle(currentHandle, documentFile)) documentFile = host::HostFile{};
}

void unbindDocumentFile() { documentFile = host::HostFile{}; }

DocumentFile documentFileState() {
    // Compares with the current directory, so the documents directory must be made current before
    // asking.
    if (documentFile.name.empty() || documentFile.directory != host::currentHostDirectory()) return DocumentFile::NONE;
    return host::stillInPlace(documentFile) ? DocumentFile::IN_PLACE : DocumentFile::LOST;
}

bool createDocumentFile() {
    // The file is written under its bound host name, but the guard is given the DOS name, the one
    // a caller would pass to deleteFile.
    return createAs(currentDocumentName.text,
                    [](uint16_t& handle) { return host::createFileOver(documentFile, handle); });
}

bool closeDocumentFile() {
    host::HostFile written;
    // Must be asked before closeFile, after which the handle no longer leads to the file. A failed
    // close leaves the binding and the name as they were.
    const bool known = currentHandle != NO_HANDLE && host::fileOfHandle(currentHandle, written);
    if (!closeFile()) return false;
    if (!known) return true;
    documentFile = written;
    const std::string dosName = host::shortNameFor(written.directory, written.name);
    // The extra byte is the ending zero. A longer result leaves the present name standing.
    if (dosName.size() <= FILE_NAME_MAX) std::memcpy(currentDocumentName.text, dosName.c_str(), dosName.size() + 1);
    return true;
}

// ---------------------------------------------------------------- drives and directories

void selectDrive(uint8_t drive) {
    countCall();
    // DOS ignores a drive it does not have; so do we.
    (void)host::selectDrive(drive);
}

bool changeDirectory(const char* path) {
    countCall();
    return succeeded(host::changeDirectory(path));
}

void returnToSavedDirectory() {
    selectDrive(systemInfo.savedDrive);
    // The directory is restored only from drive C (2) upwards; for A and B choosing the drive is
    // enough.
    if (systemInfo.savedDrive >= 2) (void)changeDirectory(systemInfo.savedDirectory);
}

uint8_t settingDrive(const DirectorySetting& setting, uint8_t baseCode) {
    // A byte below the base wraps round to a large number: with a base of 10, a drive byte of 9
    // gives 255, which is above DRIVE_C and so counts as A.
    uint8_t n = static_cast<uint8_t>(setting.drive - baseCode);
    return n <= Choice::DRIVE_C ? n : Choice::DRIVE_A;
}

bool goToDirectorySetting(const DirectorySetting& setting, uint8_t baseCode) {
    uint8_t n = settingDrive(setting, baseCode);
    // Goes back to the saved directory before anything else, so that an empty path in the setting
    // means that directory and not wherever the last change led.
    if (n == systemInfo.savedDrive) returnToSavedDirectory();
    selectDrive(n);
    if (n < Choice::DRIVE_C || setting.path[0] == '\0') return true;
    // The path comes from the settings file: never read past its field.
    char path[DIRECTORY_PATH_SIZE];
    std::memcpy(path, setting.path, DIRECTORY_PATH_SIZE);
    path[DIRECTORY_PATH_SIZE - 1] = '\0';
    return changeDirectory(path);
}

char documentsDriveLetter() {
    return static_cast<char>('A' + settingDrive(settings.documentDirectory, Choice::DOCUMENT_DRIVE_BASE));
}

bool goToDocumentDirectory() {
    // Set before the directory change, so the scripts name the right drive even when the change
    // fails.
    setDocumentsDriveLetter(documentsDriveLetter());
    return goToDirectorySetting(settings.documentDirectory, Choice::DOCUMENT_DRIVE_BASE);
}

bool goToProgramDirectory() { return goToDirectorySetting(settings.programDirectory, Choice::PROGRAM_DRIVE_BASE); }

bool goToDictionaryDirectory() {
    return goToDirectorySetting(settings.dictionaryDirectory, Choice::DICTIONARY_DRIVE_BASE);
}

void resetFiles() {
    // Abandoned rather than closed, so a half-written file does not replace the old one.
    if (currentHandle != NO_HANDLE) host::abandonFile(currentHandle);
    currentHandle = NO_HANDLE;
    fileError = 0;
    findArea = FindArea{};
    currentDocumentName = FileNameBuffer{};
    documentHasName = false;
    documentFile = host::HostFile{};
    enteredName = FileNameBuffer{};
    secondName = FileNameBuffer{};
    bytesTransferred = 0;
    abandonedName[0] = '\0';
    createdName[0] = '\0';
    abandonedAt = 0;
    ++serviceCalls;
}
