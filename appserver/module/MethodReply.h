#pragma once
#include "core/Cp1252.h"
#include "core/Variant.h"
#include "core/Wire.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace appserver {

// A method's reply, [ok, value]. The value is moved in: built from a braced list it would be
// copied, and a packet may be megabytes.
inline pf::wire::Response MethodReply(bool ok, pf::Variant value)
{
    std::vector<pf::Variant> pair;
    pair.reserve(2);
    pair.emplace_back(ok);
    pair.push_back(std::move(value));
    pf::wire::Response r;
    r.result = pf::Variant(std::move(pair));
    return r;
}

// The failure sent instead of a reply over the server's frame limit: the client hears why
// instead of waiting.
inline pf::wire::Response ReplyOverLimit(std::uint32_t maxFrameBytes)
{
    pf::wire::Response r;
    r.ok = false;
    r.errorMessage = pf::cp("A resposta excede o limite de ") + std::to_string(maxFrameBytes) +
                     pf::cp(" bytes do servidor (max_frame_bytes).");
    return r;
}

}  // namespace appserver
