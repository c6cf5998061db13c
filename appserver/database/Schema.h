#pragma once
#include "database/Database.h"

namespace appserver {

// The tables the four methods read, plus the returns that the report reads.
void CreateSchema(Connection& db);
bool HasSchema(Connection& db);
// Empties every table, children first, so that a new seed can follow.
void ClearData(Connection& db);

}  // namespace appserver
