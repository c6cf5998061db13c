// The client's reply assembly: a stream of frames (a whole reply, or a data packet's start,
// pieces and end) is refused with WireError or put together into a response; a packet decoded
// piece by piece can be read whole, each text within its field's size.
#include "core/DataPacket.h"
#include "core/Wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void readAll(const pf::DataPacket& packet)
{
    const auto& fields = packet.Fields();
    for (std::size_t r = 0; r < packet.RowCount(); ++r)
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (packet.IsNull(r, f)) continue;
            if (fields[f].type == pf::FieldType::String) {
                if (packet.Text(r, f).size() > static_cast<std::size_t>(fields[f].size)) std::abort();
            } else {
                (void)packet.Number(r, f);
            }
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pf::wire::FrameReader reader;
    pf::wire::ReplyAssembler assembler;
    try {
        reader.Feed(reinterpret_cast<const char*>(data), size);
        while (auto payload = reader.NextView()) {
            std::optional<pf::wire::Response> reply = assembler.Take(*payload);
            if (!reply) continue;
            if (!reply->ok || reply->result.kind() != pf::Variant::Kind::Array) continue;
            const auto& pair = reply->result.asArray();
            if (pair.size() == 2 && pair[1].kind() == pf::Variant::Kind::Bytes && pair[1].asBytes().content)
                readAll(pf::DataPacket::Of(pair[1].asBytes()));
        }
    } catch (const pf::wire::WireError&) {
    }
    return 0;
}
