// Start-up, the main loop and the way out.
#pragma once

// The program's entry: chooses the backend from the command line and the
// environment, then starts up and runs the main loop until Quit.
int runQuillon(int argc, char** argv);
