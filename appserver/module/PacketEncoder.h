#pragma once
#include "database/Database.h"
#include "network/PieceSender.h"
#include "core/DataPacket.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace appserver {

// What became of a statement's rows: a whole data packet, or (piecesRows set) a packet sent
// in pieces holding that many rows.
struct EncodedRows {
    std::string packet;
    std::optional<std::uint32_t> piecesRows;
};

// A packet that grows past this goes out in pieces of about this size, when it can.
constexpr std::size_t kPieceBytes = 256 * 1024;

// Runs the statement (already bound) and writes its rows straight into a data packet: one
// column per field, in field order. With pieces, a packet that grows past kPieceBytes is sent
// in pieces while the rest of its rows are read. Throws DbError, pf::Exception for a value that
// does not fit its field, or ReplyTooLarge.
EncodedRows EncodeRows(Statement& statement, const std::vector<pf::FieldDef>& fields,
                       const PieceSender* pieces = nullptr);

}  // namespace appserver
