#include "module/PacketEncoder.h"

#include "core/Wire.h"

#include <algorithm>
#include <unordered_map>

namespace appserver {
namespace {

// A query's packet is about as large as the one it gave last time: room for that much (and a
// little more) is taken at once, so that a list of many rows is not copied again each time its
// buffer fills up. Kept per worker thread and per statement; a wrong guess costs only room.
std::size_t& lastPacketBytes(const Statement& statement)
{
    thread_local std::unordered_map<const Statement*, std::size_t> last;
    if (last.size() > 64) last.clear();  // statements of connections opened anew
    return last[&statement];
}

}  // namespace

EncodedRows EncodeRows(Statement& statement, const std::vector<pf::FieldDef>& fields, const PieceSender* pieces)
{
    pf::PacketWriter writer = pieces ? pf::PacketWriter::InPieces(fields, pf::wire::kPieceHeadroom) : pf::PacketWriter(fields);
    std::size_t& expected = lastPacketBytes(statement);
    if (expected > 0) {
        const std::size_t room = expected + expected / 8;
        writer.Reserve(pieces ? std::min(room, kPieceBytes + kPieceBytes / 8) : room);
    }
    PieceStream stream(pieces, writer);
    const int columns = static_cast<int>(fields.size());
    std::vector<std::string_view> row(fields.size());
    while (statement.Step()) {
        if (columns > 64) {  // more than a row's null mask holds: value by value
            for (int c = 0; c < columns; ++c) {
                std::string_view text;
                if (statement.Read(c, text)) writer.AddText(text);
                else writer.AddNull();
            }
        } else {
            // A row goes to the packet whole: one call per row rather than one per value.
            std::uint64_t nulls = 0;
            for (int c = 0; c < columns; ++c)
                if (!statement.Read(c, row[static_cast<std::size_t>(c)])) nulls |= std::uint64_t{1} << c;
            writer.AddTextRow(row.data(), nulls);
        }
        stream.RowDone();
    }
    EncodedRows encoded = stream.Finish();
    expected = encoded.piecesRows ? kPieceBytes : encoded.packet.size();
    return encoded;
}

}  // namespace appserver
