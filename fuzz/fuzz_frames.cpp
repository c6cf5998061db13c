// The frame reader over a byte stream that arrives in pieces of any size: it must never read
// outside what it was given, never give a payload over its limit, and never keep more than
// one frame's worth of bytes beyond what it was fed.
#include "core/Wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    // The first byte cuts the rest into pieces, the second sets a small limit.
    const std::size_t piece = data[0] % 17 + 1;
    const std::uint32_t limit = 1u + data[1] * 64u;
    data += 2;
    size -= 2;
    pf::wire::FrameReader reader(limit);
    std::size_t fed = 0;
    try {
        while (fed < size) {
            const std::size_t n = std::min(piece, size - fed);
            reader.Feed(reinterpret_cast<const char*>(data + fed), n);
            fed += n;
            while (auto payload = reader.Next())
                if (payload->size() > limit) std::abort();
            if (reader.Buffered() > fed) std::abort();
        }
    } catch (const pf::wire::WireError&) {
    }
    return 0;
}
