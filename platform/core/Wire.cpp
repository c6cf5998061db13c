/*
 * Encodes and decodes the protocol's messages, adds their length prefixes and cuts an incoming
 * byte stream back into payloads. On the receiving side bytes enter a FrameReader, through Feed or
 * through Room and Received, and Next or NextView hands out each payload. ReplyAssembler::Take
 * then decodes a whole reply, or passes pieces to a PacketReceiver until the closing response
 * arrives. Both classes keep state between calls, so one stream's bytes and one reply's frames
 * must reach them in order.
 */
#include "core/Wire.h"

#include "core/Cp1252.h"
#include "core/DataPacket.h"
#include "core/VariantCodec.h"

#include <algorithm>
#include <cstring>

namespace pf::wire {
namespace {

using detail::MsgPacker;
using detail::MsgReader;
using detail::StringSink;
using detail::VariantWriter;

// Message tags: the first element of every request and response array.
constexpr std::int64_t kTagOpen = 0;
constexpr std::int64_t kTagCall = 1;
// Response tags are numbered apart from request tags: 0 is an open in a request and a success in a
// response, so the decoder must be chosen by direction.
constexpr std::int64_t kTagOk = 0;
constexpr std::int64_t kTagError = 1;
// Tags 2 and 3 are understood by ReplyAssembler::Take only; DecodeResponse refuses them as
// unknown. The piece frames write these tags as one raw byte, which is valid MessagePack only for
// values up to 127.
constexpr std::int64_t kTagPacketStart = 2;
constexpr std::int64_t kTagPacketRows = 3;
constexpr std::int64_t kTagPacketEnd = 4;

// A message being written: the packer writes into out, the frame's payload.
struct Encoder {
    // The order of the members matters: each one is built on those before it. They also point at
    // one another, so an Encoder has to stay where it was made.
    std::string out;
    StringSink sink{&out};
    MsgPacker pk{sink};
    VariantWriter w{pk, sink};
};

[[noreturn]] void failMessage(const std::string& what, std::size_t position)
{
    throw WireError(cp("Mensagem inválida do protocolo (byte ") + std::to_string(position) + "): " + what + ".");
}

void expectCount(MsgReader& r, std::uint32_t have, std::uint32_t want, const char* message)
{
    if (have != want)
        r.Fail(cp(message) + cp(" com ") + std::to_string(have) + cp(" elementos, esperados ") +
               std::to_string(want));
}

// Items start at depth 1 because the argument list is itself a level of nesting; readArgs counts
// the same way.
void writeArgs(MsgPacker& pk, VariantWriter& w, const std::vector<Variant>& values)
{
    pk.pack_array(static_cast<std::uint32_t>(values.size()));
    for (const Variant& v : values) w.Write(v, 1);
}

std::vector<Variant> readArgs(MsgReader& r)
{
    const std::uint32_t n = r.ReadArray();
    std::vector<Variant> values;
    values.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) values.push_back(detail::ReadVariant(r, 1));
    return values;
}

}  // namespace

std::string EncodeRequest(const Request& request)
{
    Encoder e;
    MsgPacker& pk = e.pk;
    VariantWriter& w = e.w;
    if (const auto* open = std::get_if<OpenRequest>(&request)) {
        // The element count alone tells the reader whether a token follows, so it must agree with
        // the condition on the token below.
        pk.pack_array(open->token.empty() ? 3 : 4);
        pk.pack_int64(kTagOpen);
        w.WriteText(open->serverName, "o nome do servidor");
        pk.pack_int64(open->version);
        if (!open->token.empty()) w.WriteText(open->token, "o token");
    } else {
        const auto& call = std::get<CallRequest>(request);
        pk.pack_array(3);
        pk.pack_int64(kTagCall);
        w.WriteText(call.method, "o nome do método");
        writeArgs(pk, w, call.args);
    }
    // A member is not moved out by a plain return, so without std::move the whole message would be
    // copied.
    return std::move(e.out);
}

Request DecodeRequest(std::string_view payload)
{
    MsgReader r(payload, failMessage);
    const std::uint32_t n = r.ReadArray();
    if (n == 0) r.Fail(cp("pedido vazio"));
    const std::int64_t tag = r.ReadInt();
    Request result;
    if (tag == kTagOpen) {
        if (n != 4) expectCount(r, n, 3, "pedido de abertura");
        OpenRequest open;
        open.serverName = detail::ReadText(r);
        const std::int64_t version = r.ReadInt();
        // Tested before narrowing to int: 4294967299 would otherwise turn into 3 and pass for a
        // real version.
        if (version < INT32_MIN || version > INT32_MAX) r.Fail(cp("versão do protocolo fora dos limites"));
        open.version = static_cast<int>(version);
        if (n == 4) open.token = detail::ReadText(r);
        result = std::move(open);
    } else if (tag == kTagCall) {
        expectCount(r, n, 3, "chamada");
        CallRequest call;
        call.method = detail::ReadText(r);
        call.args = readArgs(r);
        result = std::move(call);
    } else {
        r.Fail(cp("tipo de pedido desconhecido (") + std::to_string(tag) + ")");
    }
    // Bytes left over after the array make the message invalid, even when its elements were all
    // read.
    r.ExpectEnd();
    return result;
}

namespace {
void writeResponse(Encoder& e, const Response& response)
{
    MsgPacker& pk = e.pk;
    VariantWriter& w = e.w;
    // What counts is that packetRows is set, not its value: a packet without rows has 0 here and
    // still ends its pieces.
    if (response.ok && response.packetRows) {
        // Without values after the packet the end is the one every client of pieces reads.
        const bool after = !response.afterPacket.empty();
        pk.pack_array(after ? 4 : 3);
        pk.pack_int64(kTagPacketEnd);
        pk.pack_uint32(*response.packetRows);
        writeArgs(pk, w, response.byRef);
        if (after) writeArgs(pk, w, response.afterPacket);
    } else if (response.ok) {
        pk.pack_array(3);
        pk.pack_int64(kTagOk);
        w.Write(response.result);
        writeArgs(pk, w, response.byRef);
    } else {
        // A message is only shown, so a byte without a character must not cost the user the
        // whole message: it travels as U+FFFD.
        const std::string utf8 = toUtf8(response.errorMessage);
        pk.pack_array(2);
        pk.pack_int64(kTagError);
        pk.pack_str(static_cast<std::uint32_t>(utf8.size()));
        pk.pack_str_body(utf8.data(), static_cast<std::uint32_t>(utf8.size()));
    }
}

std::string tooLarge(std::size_t payload, std::uint32_t maxFrame)
{
    return cp("Mensagem de ") + std::to_string(payload) + cp(" bytes acima do limite de ") + std::to_string(maxFrame) +
           cp(" bytes do protocolo.");
}
}  // namespace

std::string EncodeResponse(const Response& response)
{
    Encoder e;
    writeResponse(e, response);
    return std::move(e.out);
}

// The message is written behind four placeholder bytes that are filled in last, since its length
// is known only after encoding. The limit is therefore checked after the whole reply has been
// built, and it applies to the payload without the prefix.
std::string EncodeResponseFrame(const Response& response, std::uint32_t maxFrame)
{
    Encoder e;
    e.out.append(4, '\0');  // the length, once it is known
    writeResponse(e, response);
    const std::size_t n = e.out.size() - 4;
    if (n > maxFrame) throw WireError(tooLarge(n, maxFrame));
    // Highest byte first: a payload of 300 bytes, 0x12C, gives 00 00 01 2C.
    for (int i = 0; i < 4; ++i) e.out[i] = static_cast<char>(n >> (8 * (3 - i)));
    return std::move(e.out);
}

// For the end of a packet in pieces this returns with packetRows set and result still Empty; Take
// fills in the result. A caller that decodes payloads directly has to expect that form.
Response DecodeResponse(std::string_view payload)
{
    MsgReader r(payload, failMessage);
    const std::uint32_t n = r.ReadArray();
    if (n == 0) r.Fail(cp("resposta vazia"));
    const std::int64_t tag = r.ReadInt();
    Response response;
    if (tag == kTagOk) {
        expectCount(r, n, 3, "resposta");
        response.ok = true;
        response.result = detail::ReadVariant(r);
        response.byRef = readArgs(r);
    } else if (tag == kTagError) {
        expectCount(r, n, 2, "resposta de falha");
        response.ok = false;
        response.errorMessage = detail::ReadText(r, /*lossy=*/true);
    } else if (tag == kTagPacketEnd) {
        if (n != 4) expectCount(r, n, 3, "fim de pacote em partes");
        const std::int64_t rows = r.ReadInt();
        // The count is read as a signed 64-bit number, so both ends are tested before it is
        // narrowed to 32 bits.
        if (rows < 0 || rows > UINT32_MAX) r.Fail(cp("número de linhas inválido (") + std::to_string(rows) + ")");
        response.packetRows = static_cast<std::uint32_t>(rows);
        response.byRef = readArgs(r);
        if (n == 4) {
            response.afterPacket = readArgs(r);
            // An empty list would be a second way to say "nothing after": one form only.
            if (response.afterPacket.empty()) r.Fail(cp("fim de pacote em partes com uma lista vazia após o pacote"));
        }
    } else {
        r.Fail(cp("tipo de resposta desconhecido (") + std::to_string(tag) + ")");
    }
    r.ExpectEnd();
    return response;
}

namespace {
void writePrefix(char* at, std::size_t n)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<char>(n >> (8 * (3 - i)));
}
}  // namespace

std::string PacketStartFrame(std::string_view fields, std::uint32_t maxFrame)
{
    // The 2 covers the array header and the tag. With 10 bytes of fields n is 12 and the frame 16
    // bytes: prefix in 0 to 3, header at 4, tag at 5, fields from 6.
    const std::size_t n = 2 + fields.size();
    if (n > maxFrame) throw WireError(tooLarge(n, maxFrame));
    std::string out(4 + n, '\0');
    writePrefix(out.data(), n);
    out[4] = static_cast<char>(0x92);  // array of 2
    out[5] = static_cast<char>(kTagPacketStart);
    std::memcpy(out.data() + 6, fields.data(), fields.size());
    return out;
}

// The header is written over the six free bytes at the front, so the rows stay where they are. A
// caller that moves its piece in avoids copying them; one that passes an lvalue pays for a copy.
std::string PacketPieceFrame(std::string piece, std::uint32_t maxFrame)
{
    static_assert(kPieceHeadroom == 6);
    // Without this test a piece shorter than 4 bytes would make the unsigned subtraction below
    // wrap to a huge length.
    if (piece.size() < kPieceHeadroom) throw WireError(cp("Parte de pacote sem espaço para o cabeçalho."));
    const std::size_t n = piece.size() - 4;
    if (n > maxFrame) throw WireError(tooLarge(n, maxFrame));
    writePrefix(piece.data(), n);
    piece[4] = static_cast<char>(0x92);  // array of 2
    piece[5] = static_cast<char>(kTagPacketRows);
    return piece;
}

struct ReplyAssembler::Impl {
    std::uint32_t maxPacket;
    std::unique_ptr<PacketReceiver> receiver;  // while a packet's pieces are arriving
    std::size_t received = 0;                  // their bytes so far
};

ReplyAssembler::ReplyAssembler(std::uint32_t maxPacket) : d_(std::make_unique<Impl>())
{
    d_->maxPacket = maxPacket;
}

ReplyAssembler::~ReplyAssembler() = default;

// Returns nothing while pieces are arriving and a response once the reply is complete, after which
// the assembler is ready for the next reply.
std::optional<Response> ReplyAssembler::Take(std::string_view payload)
{
    Impl& d = *d_;
    MsgReader r(payload, failMessage);
    const std::uint32_t n = r.ReadArray();
    if (n == 0) r.Fail(cp("resposta vazia"));
    const std::int64_t tag = r.ReadInt();
    if (tag == kTagPacketStart || tag == kTagPacketRows) {
        expectCount(r, n, 2, tag == kTagPacketStart ? "começo de pacote em partes" : "parte de pacote");
        // The sum counts whole payloads, headers included, and is tested before the piece is
        // decoded, so a packet over the limit stops before more of it is built.
        d.received += payload.size();
        if (d.received > d.maxPacket)
            throw WireError(cp("Pacote de dados em partes acima do limite de ") + std::to_string(d.maxPacket) +
                            cp(" bytes do protocolo."));
        // The reader has passed the array header and the tag, so its position is where the fields
        // or rows begin.
        const std::string_view rest = payload.substr(r.Position());
        try {
            if (tag == kTagPacketStart) {
                if (d.receiver) r.Fail(cp("pacote em partes começado duas vezes"));
                d.receiver = std::make_unique<PacketReceiver>();
                d.receiver->Start(rest);
            } else {
                if (!d.receiver) r.Fail(cp("parte de pacote sem o seu começo"));
                d.receiver->Add(rest);
            }
        } catch (const WireError&) {
            throw;
        } catch (const Exception& e) {
            throw WireError(e.message());
        }
        return std::nullopt;
    }
    // Decoding starts again from the front of the payload with a reader of its own, since r is
    // already past the tag.
    Response response = DecodeResponse(payload);
    // The receiver leaves the shared state before the checks below, so a failing Finish cannot
    // leave a half-built packet for the next reply.
    std::unique_ptr<PacketReceiver> receiver = std::move(d.receiver);
    d.received = 0;
    if (!response.packetRows) return response;  // whole, or a refusal that ends the pieces early
    if (!receiver) failMessage(cp("fim de pacote em partes sem o seu começo"), 0);
    DataPacket packet;
    try {
        packet = receiver->Finish(*response.packetRows);
    } catch (const Exception& e) {
        throw WireError(e.message());
    }
    std::vector<Variant> reply;
    reply.reserve(2 + response.afterPacket.size());
    // Rebuilds the list a whole reply would have carried: true, the packet, then the values after
    // it. The blob has content and no bytes, so VariantWriter refuses to send this response on.
    reply.emplace_back(true);
    reply.emplace_back(Blob{std::make_shared<ReceivedPacket>(std::move(packet))});
    for (Variant& v : response.afterPacket) reply.push_back(std::move(v));
    response.afterPacket.clear();
    response.result = Variant(std::move(reply));
    // With the mark removed, the caller sees an ordinary successful response.
    response.packetRows.reset();
    return response;
}

std::string Frame(std::string_view payload, std::uint32_t maxFrame)
{
    if (payload.size() > maxFrame) throw WireError(tooLarge(payload.size(), maxFrame));
    const auto n = static_cast<std::uint32_t>(payload.size());
    std::string out;
    out.reserve(4 + payload.size());
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    out.append(payload);
    return out;
}

namespace {

// Room taken for a receive while no frame's length is known yet.
constexpr std::size_t kChunk = 256 * 1024;
// A reader left with more room than this once it has nothing buffered lets it go: a session
// that once received a large frame does not keep its room for good.
constexpr std::size_t kKeepAtMost = 1024 * 1024;

std::uint32_t prefixAt(const char* at)
{
    // Plain char may be signed; a byte such as 0xC8 would then extend to a negative number and
    // spoil the length.
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// Looks only at the frame at offset_. A set cutAt_ keeps the answer true even after SetMaxFrame
// raises the limit, because the rest of that frame was thrown away.
bool FrameReader::overLimit() const
{
    return Buffered() >= 4 && (cutAt_ != 0 || prefixAt(buffer_.get() + offset_) > maxFrame_);
}

std::size_t FrameReader::Awaited() const
{
    if (Buffered() < 4 || overLimit()) return 0;
    const std::size_t frame = 4 + std::size_t{prefixAt(buffer_.get() + offset_)};
    return frame > Buffered() ? frame - Buffered() : 0;
}

// Runs at the start of the next call and not when a payload is taken, because a view from NextView
// still points into the buffer until then.
void FrameReader::settle()
{
    if (offset_ != filled_) return;
    offset_ = filled_ = 0;
    if (capacity_ > kKeepAtMost) {
        buffer_.reset();
        capacity_ = 0;
    }
}

void FrameReader::grow(std::size_t room)
{
    // What is kept moves to the front of a buffer with the room asked for after it.
    const std::size_t kept = Buffered();
    // The size is exact, not doubled: Room asks for the whole rest of a known frame, so one move
    // is enough for it.
    const std::size_t capacity = kept + room;
    std::unique_ptr<char[]> bigger(new char[capacity]);  // left unwritten on purpose
    if (kept > 0) std::memcpy(bigger.get(), buffer_.get() + offset_, kept);
    buffer_ = std::move(bigger);
    capacity_ = capacity;
    filled_ = kept;
    offset_ = 0;
}

// The span is never empty and ends at the current frame's end once its length is known. With 100
// bytes buffered of a 1000-byte payload, the frame is 1004 bytes and the room 904. Received must
// not be given more than this span holds.
std::span<char> FrameReader::Room()
{
    settle();
    std::size_t room = kChunk;
    if (Buffered() >= 4 && !overLimit()) {
        const std::size_t frame = 4 + std::size_t{prefixAt(buffer_.get() + offset_)};
        if (frame > Buffered()) room = frame - Buffered();
    }
    if (capacity_ - filled_ < room) grow(room);
    return {buffer_.get() + filled_, room};
}

void FrameReader::Received(std::size_t size)
{
    filled_ += size;
    // Once the next prefix is known to be over the limit nothing more is kept: Next reports it.
    if (overLimit()) {
        // The four prefix bytes stay so that take can name the announced length in its error.
        filled_ = offset_ + 4;
        if (cutAt_ == 0) cutAt_ = maxFrame_;
    }
}

void FrameReader::Feed(const char* data, std::size_t size)
{
    settle();
    // Each pass copies what Room offers. A payload of 1000000 bytes fed at once with its prefix
    // takes 262144 bytes first, then the remaining 737860. Once the prefix is over the limit, the
    // rest of the input is dropped.
    while (size > 0 && !overLimit()) {
        const std::span<char> room = Room();
        const std::size_t n = std::min(size, room.size());
        std::memcpy(room.data(), data, n);
        Received(n);
        data += n;
        size -= n;
    }
}

std::optional<std::string_view> FrameReader::take()
{
    if (Buffered() < 4) return std::nullopt;
    const std::uint32_t n = prefixAt(buffer_.get() + offset_);
    if (n > maxFrame_ || cutAt_ != 0)
        throw WireError(cp("Quadro de ") + std::to_string(n) + cp(" bytes anunciado, acima do limite de ") +
                        std::to_string(cutAt_ != 0 ? cutAt_ : maxFrame_) + cp(" bytes do protocolo."));
    // The subtraction cannot wrap, as at least 4 bytes are buffered here. A length of 0 gives an
    // empty payload, which is not the same as no payload.
    if (Buffered() - 4 < n) return std::nullopt;
    const std::string_view payload(buffer_.get() + offset_ + 4, n);
    // Only the offset moves; the bytes stay in place, which keeps the returned view readable.
    offset_ += 4 + std::size_t{n};
    return payload;
}

// Copies the payload, so the result outlives later calls on the reader, unlike the view from
// NextView.
std::optional<std::string> FrameReader::Next()
{
    settle();
    if (const std::optional<std::string_view> payload = take()) return std::string(*payload);
    return std::nullopt;
}

std::optional<std::string_view> FrameReader::NextView()
{
    settle();
    return take();
}

}  // namespace pf::wire
