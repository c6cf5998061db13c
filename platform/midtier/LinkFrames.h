#pragma once
#include "core/Api.h"
#include "midtier/LinkFailure.h"
#include "core/Wire.h"

#include <QDeadlineTimer>

#include <cstdint>
#include <optional>
#include <string>

// What the plain and the TLS link do alike around one exchange: frame the request, take the
// reply out of what has come, and say what went wrong in the terms of LinkFailure.
namespace pf::link {

// The request framed; a request over the frame limit is Failure::TooLarge.
PF_API std::string FramedRequest(const std::string& payload, std::uint32_t maxFrame, const Where& where);

// The reply once the reader has given all of its frames to the assembler, else nothing yet.
// A frame that breaks the protocol, a reply that does not decode, or bytes after the reply
// (moreArrived: bytes the reader has not been given) are Failure::Invalid.
PF_API std::optional<wire::Response> CompleteReply(wire::FrameReader& reader, wire::ReplyAssembler& assembler,
                                            const Where& where, bool moreArrived = false);

// Milliseconds left before the deadline, never negative.
PF_API int RemainingMs(const QDeadlineTimer& deadline);

}  // namespace pf::link
