#pragma once
#include "Database.h"

#include <cstdint>

namespace appserver {

struct SeedSize {
    int clients = 3000;
    int returns = 4000;
};

// The demo data set for a large seed of n clients: returns in the same proportion.
SeedSize LargeSeed(int clients);

// Writes branches, departments, clients and returns into empty tables, inside the caller's
// transaction. The same size always gives the same rows.
void SeedDemoData(Connection& db, const SeedSize& size);

}  // namespace appserver
