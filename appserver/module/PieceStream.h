#pragma once
#include "network/PieceSender.h"
#include "core/DataPacket.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace appserver {

// What became of a reply's rows: a whole data packet, or (piecesRows set) a packet sent in
// pieces holding that many rows.
struct EncodedRows {
    std::string packet;
    std::optional<std::uint32_t> piecesRows;
};

// A packet that grows past this goes out in pieces of about this size, when it can.
constexpr std::size_t kPieceBytes = 256 * 1024;

// Sends the pieces of one packet as its rows are written, counting them against the limit of
// a whole reply. Without a sender it sends nothing and the packet is finished whole.
class PieceStream {
public:
    // writer: made with PacketWriter::InPieces when sender is given.
    PieceStream(const PieceSender* sender, pf::PacketWriter& writer) : sender_(sender), writer_(writer) {}

    // After each row: once the piece under way is large enough, it goes (the start first).
    // Throws ReplyTooLarge.
    void RowDone()
    {
        if (sender_ && writer_.PieceBytes() >= kPieceBytes) SendPiece();
    }
    // The rows once all are written: the rest as a last piece when pieces have gone, else the
    // whole packet. Throws ReplyTooLarge.
    EncodedRows Finish();

private:
    void SendPiece();
    void Send(std::string frame);

    const PieceSender* sender_;
    pf::PacketWriter& writer_;
    std::size_t sent_ = 0;  // bytes of the frames' payloads
    std::size_t rowsSent_ = 0;
    bool started_ = false;
};

}  // namespace appserver
