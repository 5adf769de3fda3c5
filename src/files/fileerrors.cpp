// The message a failed find, delete or rename shows.
#include "files/fileservices.h"
#include "screen/scripts.h"

DisplayScript fileErrorMessage(FileError error) {
    return error == FILE_ERR_CRITICAL ? DisplayScript(DISK_ERROR) : DisplayScript(FILE_ERROR);
}
