// The data-packet decoder: anything is refused with pf::Exception or decoded into values that
// can all be read, each text within its field's size.
#include "core/DataPacket.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pf::DataPacket packet;
    try {
        packet = pf::DataPacket::Decode({reinterpret_cast<const char*>(data), size});
    } catch (const pf::Exception&) {
        return 0;
    }
    const auto& fields = packet.Fields();
    std::size_t bytes = 0;
    for (std::size_t r = 0; r < packet.RowCount(); ++r)
        for (std::size_t f = 0; f < fields.size(); ++f) {
            if (packet.IsNull(r, f)) continue;
            if (fields[f].type == pf::FieldType::String) {
                const std::string_view text = packet.Text(r, f);
                if (text.size() > static_cast<std::size_t>(fields[f].size)) std::abort();
                bytes += text.size();
            } else {
                (void)packet.Number(r, f);
            }
        }
    if (bytes > size) std::abort();
    return 0;
}
