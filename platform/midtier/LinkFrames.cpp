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

std::optional<wire::Response> CompleteReply(wire::FrameReader& reader, const Where& where, bool moreArrived)
{
    std::optional<std::string_view> reply;
    try {
        reply = reader.NextView();
    } catch (const wire::WireError& e) {
        Throw(Failure::Invalid, where, e.message());
    }
    if (!reply) return std::nullopt;
    if (reader.Buffered() != 0 || moreArrived) Throw(Failure::Invalid, where, cp("bytes a mais depois da resposta"));
    try {
        return wire::DecodeResponse(*reply);
    } catch (const wire::WireError& e) {
        Throw(Failure::Invalid, where, e.message());
    }
}

int RemainingMs(const QDeadlineTimer& deadline)
{
    const qint64 ms = deadline.remainingTime();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

}  // namespace pf::link
