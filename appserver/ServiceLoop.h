#pragma once
#include "network/Listener.h"
#include "network/WorkerPool.h"
#include "Settings.h"


#include <string>

namespace appserver {

// The main thread's loop of a server that listens: tells the service manager once it is ready
// and, while no worker is hung, that it is alive; on SIGTERM or SIGINT takes no more connections,
// lets the workers finish the replies under way and returns 0 (1 when they did not finish within
// StopDeadline, or a second signal came).
int RunServiceLoop(const Settings& settings, WorkerPool& pool, Listener& listener, const std::string& address);

// How long a stop waits for the replies under way: a call's database work is bounded by the call
// timeout, its reply then goes out at the network's pace. The unit's TimeoutStopSec exceeds it.
int StopDeadlineMs(const Settings& settings);
// A worker away from its loop longer than this is hung: a call never lasts much past the call
// timeout, so a long report never counts.
int HungAfterMs(const Settings& settings);

}  // namespace appserver
