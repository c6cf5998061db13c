// The client's response decoder: anything is refused with WireError or decoded; what decodes
// encodes again to bytes that decode to the same response.
#include "core/Wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pf::wire::Response response;
    try {
        response = pf::wire::DecodeResponse({reinterpret_cast<const char*>(data), size});
    } catch (const pf::wire::WireError&) {
        return 0;
    }
    // Compared as bytes: a NaN is not equal to itself as a value.
    const std::string bytes = pf::wire::EncodeResponse(response);
    std::string again;
    try {
        again = pf::wire::EncodeResponse(pf::wire::DecodeResponse(bytes));
    } catch (const pf::wire::WireError&) {
        // A failure message may have lost characters Windows-1252 lacks; nothing else may fail.
        if (response.ok) std::abort();
        return 0;
    }
    if (again != bytes) std::abort();
    return 0;
}
