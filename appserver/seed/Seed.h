#pragma once
#include "database/Database.h"

#include <cstdint>

namespace appserver {

struct SeedSize {
    int clients = 0;
    int returns = 0;
};

// A data set of n clients with returns in a fixed proportion. The demo data of a first
// start is the one of kDemoClients, so a large seed of that size gives the demo back.
SeedSize SeedOfClients(int clients);
constexpr int kDemoClients = 3000;

// Writes branches, departments, clients and returns into empty tables, inside the caller's
// transaction. The same size always gives the same rows.
void SeedDemoData(Connection& db, const SeedSize& size);

}  // namespace appserver
