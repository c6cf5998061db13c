/*
 * Wraps the wire framing so that callers see LinkError and not WireError. A link sends what
 * FramedRequest returns, then alternates receiving into the reader with calls to CompleteReply
 * until a reply comes out, bounding its waits with RemainingMs.
 */
#include "midtier/LinkFrames.h"

#include "core/Cp1252.h"

namespace pf::link {

std::string FramedRequest(const std::string& payload, std::uint32_t maxFrame, const Where& where)
{
    try {
        return wire::Frame(payload, maxFrame);
    } catch (const wire::WireError& e) {
        Throw(Failure::TooLarge, where, e.message());
    }
}

std::optional<wire::Response> CompleteReply(wire::FrameReader& reader, wire::ReplyAssembler& assembler,
                                            const Where& where, bool moreArrived)
{
    for (;;) {
        std::optional<wire::Response> reply;
        try {
            // Each frame is taken in place, while the reader still holds it.
            const std::optional<std::string_view> payload = reader.NextView();
            // Pieces already taken stay in the assembler, so the caller must come back with the
            // same reader and assembler.
            if (!payload) return std::nullopt;
            reply = assembler.Take(*payload);
        } catch (const wire::WireError& e) {
            Throw(Failure::Invalid, where, e.message());
        }
        if (!reply) continue;  // a piece of a data packet: more follow
        if (reader.Buffered() != 0 || moreArrived) Throw(Failure::Invalid, where, cp("bytes a mais depois da resposta"));
        return reply;
    }
}

int RemainingMs(const QDeadlineTimer& deadline)
{
    const qint64 ms = deadline.remainingTime();
    // A deadline that never expires reports -1, so it too comes out as 0, as if already past.
    return ms < 0 ? 0 : static_cast<int>(ms);
}

}  // namespace pf::link
