// The two menu functions that manage document files: Delete (menu item 23)
// and Rename (menu item 22). The file is picked from the catalog or typed;
// the document in memory and its name are never changed by either, even
// when it came from the file concerned. Deleting that file leaves the text
// unsaved, since no disk holds it any more.
#pragma once

// eraseFileCommand and renameFileCommand are declared in menu/handlers.h.
#include "menu/handlers.h"

// How long the deleted and renamed messages stay before the function ends.
constexpr unsigned FILE_DONE_PAUSE_MS = 600;

// The scripts of Delete and Rename, for the checks of the message table.
struct MessageTableView;
MessageTableView fileManagementScriptTable();
