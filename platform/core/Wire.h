#pragma once
#include "core/Api.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The wire between the client's socket connection and the application server.
// A frame is a 4-byte big-endian payload length followed by the payload, a MessagePack value.
// Requests and responses are described in WIRE.md beside this file.
namespace pf::wire {

constexpr std::uint32_t kDefaultMaxFrame = 64u * 1024u * 1024u;
// Version 2 adds replies whose data packet comes in pieces; version 3 lets the end of such a
// packet carry the reply's values after it (the report's criteria names). A server still answers
// older clients as they expect: version 1 with whole replies, version 2 with a reply that has
// values after its packet whole.
constexpr int kProtocolVersion = 3;
constexpr int kOldestProtocolVersion = 1;
constexpr int kPiecesProtocolVersion = 2;
constexpr int kValuesAfterPiecesProtocolVersion = 3;

// A frame or message that does not follow the protocol.
class PF_API WireError : public Exception {
public:
    using Exception::Exception;
};

// Opening asks for a server object by its registered name.
struct OpenRequest {
    std::string serverName;  // Windows-1252
    int version = kProtocolVersion;
    // The client's secret for a server that lets in only known clients; empty: none. Sent only
    // over an encrypted link, and left off the wire when empty, as older clients do.
    std::string token;
};

// A late-bound call by method name. Texts inside the variants are Windows-1252 here and
// UTF-8 on the wire.
struct CallRequest {
    std::string method;
    std::vector<Variant> args;
};

using Request = std::variant<OpenRequest, CallRequest>;

// ok false: the server raised a failure (unknown object or method, wrong arguments, an error
// of its own); errorMessage says what. ok true: result is the method's reply and byRef holds
// the final values of the by-reference arguments, in argument order (empty for an open).
//
// packetRows set: the reply [true, data packet, afterPacket...] whose packet went ahead in
// pieces holding this many rows; this response ends them, and result is not sent (the receiver
// puts it together). afterPacket: the values of the reply that follow the packet, most often
// none (a list); the report's names packet when its client asked for it.
struct Response {
    bool ok = true;
    std::string errorMessage;
    Variant result;
    std::vector<Variant> byRef;
    std::optional<std::uint32_t> packetRows;
    std::vector<Variant> afterPacket;
};

PF_API std::string EncodeRequest(const Request& request);
PF_API Request DecodeRequest(std::string_view payload);  // throws WireError
PF_API std::string EncodeResponse(const Response& response);
PF_API Response DecodeResponse(std::string_view payload);  // throws WireError

// Adds the length prefix. Throws WireError when the payload is over maxFrame.
PF_API std::string Frame(std::string_view payload, std::uint32_t maxFrame = kDefaultMaxFrame);
// Frame(EncodeResponse(response), maxFrame) written in one buffer, without copying a large
// reply a second time.
PF_API std::string EncodeResponseFrame(const Response& response, std::uint32_t maxFrame = kDefaultMaxFrame);

// A reply's data packet in pieces (protocol 2): a start frame with the field definitions
// (PacketWriter::Fields), piece frames of whole rows, then a Response with packetRows.
// A piece is made with kPieceHeadroom bytes free at its front, where its frame's header goes.
constexpr std::size_t kPieceHeadroom = 6;
PF_API std::string PacketStartFrame(std::string_view fields, std::uint32_t maxFrame = kDefaultMaxFrame);
PF_API std::string PacketPieceFrame(std::string piece, std::uint32_t maxFrame = kDefaultMaxFrame);

// The frames of one reply, put together: an ordinary reply is one frame; a data packet in
// pieces is decoded piece by piece as the frames come, and its blob then holds the decoded
// packet (ReceivedPacket) rather than bytes. The pieces together may not pass maxPacket bytes.
class PF_API ReplyAssembler {
public:
    explicit ReplyAssembler(std::uint32_t maxPacket = kDefaultMaxFrame);
    ~ReplyAssembler();
    // One frame's payload; the response once the reply is complete. Throws WireError.
    std::optional<Response> Take(std::string_view payload);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Cuts a byte stream into payloads. A length prefix over the limit is an error at once, before
// any of the frame is buffered.
class PF_API FrameReader {
public:
    explicit FrameReader(std::uint32_t maxFrame = kDefaultMaxFrame) : maxFrame_(maxFrame) {}
    void Feed(const char* data, std::size_t size);
    // Where the next receive may write straight into the buffer, and how much: once a frame's
    // length is known, the rest of that frame; then Received() with what was written. A large
    // reply is so received in place, never copied from a chunk nor grown piece by piece.
    std::span<char> Room();
    void Received(std::size_t size);
    // The next whole payload, if one has arrived. Throws WireError on an oversized prefix.
    std::optional<std::string> Next();
    // The same in place: valid until the reader is used again.
    std::optional<std::string_view> NextView();
    std::size_t Buffered() const { return filled_ - offset_; }
    // What is still to come of the frame being received, once its length is known and within
    // the limit; 0 otherwise.
    std::size_t Awaited() const;
    // A connection may take larger frames once it is known (after its open). A frame cut short
    // under the former limit stays refused.
    void SetMaxFrame(std::uint32_t maxFrame) { maxFrame_ = maxFrame; }

private:
    bool overLimit() const;
    void settle();
    void grow(std::size_t room);
    std::optional<std::string_view> take();

    std::uint32_t maxFrame_;
    // Not a std::string: room that is only reserved is never written, so a large frame's pages
    // are touched once, by the receive, and an announced length alone costs no memory.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t filled_ = 0;  // bytes received into the buffer
    std::size_t offset_ = 0;  // where the next frame begins
    std::uint32_t cutAt_ = 0; // the limit under which the frame at offset_ was cut; 0: none
};

}  // namespace pf::wire
