#include "startup/startup.h"

int runQuillon(int, char**) { return 0; }
