#pragma once
#include "Settings.h"

namespace appserver {

// Runs the command: serves until SIGTERM or SIGINT, or seeds and returns. The exit status:
// 0 done, 1 the database could not be prepared or a stop had to cut replies short, 2 the
// address could not be listened on or its settings are unusable.
int Run(const Command& command);

}  // namespace appserver
