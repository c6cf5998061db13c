/*
 * Gives the process its entry point; the host's result becomes the exit code.
 */
#include "HostApp.h"

int main(int argc, char** argv) { return dgx::host::Run(argc, argv); }
