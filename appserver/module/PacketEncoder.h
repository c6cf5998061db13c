#pragma once
#include "database/Database.h"
#include "module/PieceStream.h"
#include "core/DataPacket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace appserver {

// Runs the statement (already bound) and writes its rows straight into a data packet: one
// column per field, in field order. With pieces, a packet that grows past kPieceBytes is sent
// in pieces while the rest of its rows are read. Throws DbError, pf::Exception for a value that
// does not fit its field, or ReplyTooLarge.
EncodedRows EncodeRows(Statement& statement, const std::vector<pf::FieldDef>& fields,
                       const PieceSender* pieces = nullptr);

}  // namespace appserver
