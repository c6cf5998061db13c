// The server's request decoder: anything is refused with WireError or decoded; what decodes
// encodes again to bytes that decode to the same request.
#include "core/Wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pf::wire::Request request;
    try {
        request = pf::wire::DecodeRequest({reinterpret_cast<const char*>(data), size});
    } catch (const pf::wire::WireError&) {
        return 0;
    }
    // Compared as bytes: a NaN is not equal to itself as a value.
    const std::string bytes = pf::wire::EncodeRequest(request);
    if (pf::wire::EncodeRequest(pf::wire::DecodeRequest(bytes)) != bytes) std::abort();
    return 0;
}
