#pragma once

namespace dgx::host {

// The host program: parses the command line, loads the package, enters it with the budget
// number and returns the exit code once the screen has closed.
int Run(int argc, char** argv);

}  // namespace dgx::host
