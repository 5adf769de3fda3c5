// Finding the program's own file before the settings are saved beside it.
#include "files/fileservices.h"
#include "menu/prompts.h"

bool findProgramFile() {
    for (;;) {
        // A program directory that cannot be entered holds no program file.
        if (goToProgramDirectory() && findFirstFile(PROGRAM_FILE_NAME)) return true;
        if (askForProgramDisk() == KEY_ESC) return false;
    }
}
