#pragma once
#include "database/Database.h"

#include <string>

namespace appserver {

// The tables the four methods read, plus the returns that the report reads.
void CreateSchema(Connection& db);
// Brings a database made by an earlier version to the schema CreateSchema makes, within the
// caller's transaction; returns what it changed, for the log (empty text when nothing).
// Throws DbError.
std::string UpgradeSchema(Connection& db);
bool HasSchema(Connection& db);
// Empties every table, children first, so that a new seed can follow.
void ClearData(Connection& db);

}  // namespace appserver
