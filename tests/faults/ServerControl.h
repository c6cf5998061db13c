#pragma once
#include "ServerProcess.h"

#include <sys/types.h>

// What the tests do to a running server process beyond starting and killing it.
namespace faults {

// The process id of the server, found by the settings file only that instance reads.
// Throws std::runtime_error when it does not run.
pid_t ServerPid(const dgx::test::ServerProcess& server);

// SIGSTOP: the kernel still accepts connections for it, and nothing is ever answered.
void Pause(const dgx::test::ServerProcess& server);
// SIGCONT.
void Resume(const dgx::test::ServerProcess& server);

// The server's resident memory in KiB (VmRSS) and its peak (VmHWM).
long ResidentKiB(const dgx::test::ServerProcess& server);
long PeakResidentKiB(const dgx::test::ServerProcess& server);
// How many files the server has open.
int OpenDescriptors(const dgx::test::ServerProcess& server);
// The same once it has stopped changing for half a second (at most ten seconds): the workers
// open their database connections just after the server starts listening, and on a loaded
// machine that may be after a test has begun.
int SettledDescriptors(const dgx::test::ServerProcess& server);

}  // namespace faults
