#pragma once
#include "database/Database.h"
#include "Settings.h"

#include <chrono>
#include <memory>
#include <string>

namespace appserver {

// Before serving: opens the configured database once, creating the schema and the demo data
// when there is none yet. Returns what was found or done, for the log. A failure is logged and
// retried for kPrepareRetry; throws DbError when it lasts longer.
std::string PrepareDatabase(const Settings& settings);
inline constexpr std::chrono::seconds kPrepareRetry{10};

// Replaces the whole data set with a large one for benchmarks. Throws DbError.
std::string SeedLargeDatabase(const Settings& settings, int clients);

// A read-only connection for one request worker. Throws DbError.
std::unique_ptr<Connection> OpenWorkerDatabase(const Settings& settings);

}  // namespace appserver
