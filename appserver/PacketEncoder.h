#pragma once
#include "Database.h"
#include "midtier/DataPacket.h"

#include <string>
#include <vector>

namespace appserver {

// Runs the statement (already bound) and writes its rows straight into a data packet: one
// column per field, in field order. Throws DbError, or pf::Exception for a value that does
// not fit its field.
std::string EncodeRows(Statement& statement, const std::vector<pf::FieldDef>& fields);

}  // namespace appserver
