/*
 * Hands the command line to runQuillon, whose result becomes the exit code.
 */
#include "startup/startup.h"

int main(int argc, char** argv) { return runQuillon(argc, argv); }
