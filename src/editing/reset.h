// Every record of the editing folder back as a fresh program has it.
#pragma once

void resetEditingFolder();
