/*
 * Cuts a growing packet into frames: the start frame goes before the first piece, and the bytes
 * sent are summed to hold the whole reply to maxBytes.
 */
#include "module/PieceStream.h"

#include "core/Wire.h"

namespace appserver {

EncodedRows PieceStream::Finish()
{
    EncodedRows encoded;
    if (!started_) {
        encoded.packet = writer_.Finish();  // small enough to go whole
        return encoded;
    }
    if (writer_.RowCount() > rowsSent_) SendPiece();
    encoded.piecesRows = static_cast<std::uint32_t>(writer_.RowCount());
    return encoded;
}

void PieceStream::SendPiece()
{
    if (!started_) {
        started_ = true;
        Send(pf::wire::PacketStartFrame(writer_.Fields(), sender_->maxBytes));
    }
    // Noted with each piece so that Finish can tell whether rows remain; with none left, no empty
    // last piece goes out.
    rowsSent_ = writer_.RowCount();
    Send(pf::wire::PacketPieceFrame(writer_.TakePiece(), sender_->maxBytes));
}

void PieceStream::Send(std::string frame)
{
    sent_ += frame.size() - 4;
    if (sent_ > sender_->maxBytes) throw ReplyTooLarge();
    sender_->send(std::move(frame));
}

}  // namespace appserver
