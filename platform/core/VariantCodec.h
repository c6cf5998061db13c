#pragma once
#include "core/Variant.h"
#include "core/MsgReader.h"
#include "core/MsgWriter.h"

#include <string>
#include <string_view>

// Variants on the wire. Texts become UTF-8 and come back as Windows-1252; a text that cannot
// make the trip exactly is refused rather than changed.
namespace pf::wire::detail {

// Arrays nest at most this deep, so that hostile input cannot exhaust the stack.
constexpr int kMaxNesting = 32;

class VariantWriter {
public:
    VariantWriter(MsgPacker& pk, StringSink& sink) : pk_(pk), sink_(sink) {}
    void Write(const Variant& v, int depth = 0);
    // A Windows-1252 text as a MessagePack str; WireError when it holds an undefined byte.
    void WriteText(std::string_view cp1252, const char* what);

private:
    MsgPacker& pk_;
    StringSink& sink_;
    std::string scratch_;
};

Variant ReadVariant(MsgReader& r, int depth = 0);
// A str read as Windows-1252; refused when it cannot be held exactly (lossy: '?' instead).
std::string ReadText(MsgReader& r, bool lossy = false);

}  // namespace pf::wire::detail
