#pragma once
#include "core/Variant.h"
#include "midtier/Wire.h"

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

}  // namespace appserver
