#pragma once
#include "Settings.h"

namespace appserver {

// Runs the command: serves until the process ends, or seeds and returns. The exit status:
// 0 done, 1 the database could not be prepared, 2 the address could not be listened on.
int Run(const Command& command);

}  // namespace appserver
