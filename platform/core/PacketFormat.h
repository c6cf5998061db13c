#pragma once
#include "core/DataPacket.h"

#include <cstdint>
#include <string_view>

// What the packet writer and the packet decoder agree on besides the MessagePack itself.
namespace pf::packet {

constexpr std::int64_t kVersion = 1;

// A name is only shown, so a character Windows-1252 lacks may become '?' there; every other
// text must arrive exactly.
inline bool IsNameField(std::string_view fieldName) { return fieldName.substr(0, 2) == "NM"; }

inline const char* TypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return "texto";
    case FieldType::Integer: return "inteiro";
    case FieldType::Float: return "número";
    case FieldType::Date: return "data";
    }
    return "?";
}

inline bool IsAsciiName(std::string_view name)
{
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (c < 0x21 || c > 0x7e) return false;
    return true;
}

}  // namespace pf::packet
