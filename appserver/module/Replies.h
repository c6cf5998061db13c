#pragma once
#include "core/Cp1252.h"
#include "core/Variant.h"
#include "core/Wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The replies a call can get. Each kind is built here and nowhere else, so that it has one
// shape on the wire whichever part of the server sends it.
namespace appserver {

namespace detail {
// Moved in, item by item: built from a braced list the values would be copied, and a packet
// may be megabytes.
inline pf::wire::Response MethodReply(bool accepted, pf::Variant value, pf::Variant* second = nullptr)
{
    std::vector<pf::Variant> items;
    items.reserve(second ? 3 : 2);
    items.emplace_back(accepted);
    items.push_back(std::move(value));
    if (second) items.push_back(std::move(*second));
    pf::wire::Response r;
    r.result = pf::Variant(std::move(items));
    return r;
}
}  // namespace detail

// The method answered: [true, data packet].
inline pf::wire::Response MethodPacket(pf::Blob packet)
{
    return detail::MethodReply(true, pf::Variant(std::move(packet)));
}

// The method answered with a second packet after the data, [true, data packet, packet] (the
// report method's names, for a client that asked for them).
inline pf::wire::Response MethodPackets(pf::Blob packet, pf::Blob second)
{
    pf::Variant after(std::move(second));
    return detail::MethodReply(true, pf::Variant(std::move(packet)), &after);
}

// The end of a data packet sent in pieces of this many rows, standing for [true, data packet]
// or, with a second packet, [true, data packet, packet] (the report's names).
inline pf::wire::Response MethodPiecesEnd(std::uint32_t rows, std::optional<pf::Blob> second = std::nullopt)
{
    pf::wire::Response r;
    r.packetRows = rows;
    if (second) r.afterPacket.emplace_back(std::move(*second));
    return r;
}

// The method ran and says no, [false, message]: the call itself worked, and the client shows the
// message to the user as the reason the operation ends. Windows-1252.
inline pf::wire::Response MethodRefusal(std::string message)
{
    return detail::MethodReply(false, pf::Variant(std::move(message)));
}

// The call could not be taken (an unsupported protocol, no object open, an unknown method,
// arguments of the wrong number or kind, a request that cannot be read, no valid token, a reply
// over the frame limit): ok=false with the message, which the client's connection raises as
// the call's failure. Windows-1252.
inline pf::wire::Response ProtocolFailure(std::string message)
{
    pf::wire::Response r;
    r.ok = false;
    r.errorMessage = std::move(message);
    return r;
}

// Why a reply over the server's frame limit was not sent: the client hears it instead of waiting.
inline std::string OverFrameLimit(std::uint32_t maxFrameBytes)
{
    return pf::cp("A resposta excede o limite de ") + std::to_string(maxFrameBytes) +
           pf::cp(" bytes do servidor (max_frame_bytes).");
}

}  // namespace appserver
