// The client's reply assembly: a stream of frames (a whole reply, or a data packet's start,
// pieces and end, the end perhaps with values after the packet) is refused with WireError or put
// together into a response; a packet decoded piece by piece can be read whole, each text within
// its field's size, and a packet that follows it decodes or is refused.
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
            // [true, packet] or, with values after the packet, [true, packet, names packet, ...].
            const auto& items = reply->result.asArray();
            if (items.size() < 2 || items[1].kind() != pf::Variant::Kind::Bytes || !items[1].asBytes().content) continue;
            readAll(pf::DataPacket::Of(items[1].asBytes()));
            // Bytes after the packet are still to be decoded: refused, or readable whole.
            for (std::size_t i = 2; i < items.size(); ++i) {
                if (items[i].kind() != pf::Variant::Kind::Bytes) continue;
                try {
                    readAll(pf::DataPacket::Of(items[i].asBytes()));
                } catch (const pf::Exception&) {
                }
            }
        }
    } catch (const pf::wire::WireError&) {
    }
    return 0;
}
