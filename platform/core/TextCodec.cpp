#include "core/TextCodec.h"

#include "core/Cp1252.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace pf::wire::detail {
namespace {

// The code points of 0x80..0x9F, taken from the core conversion so that both agree; 0 marks
// the bytes Windows-1252 leaves undefined.
struct HighTable {
    std::array<char32_t, 32> codePoint{};
    HighTable()
    {
        for (int i = 0; i < 32; ++i) {
            const std::string utf8 = pf::toUtf8(std::string(1, static_cast<char>(0x80 + i)));
            char32_t cp = 0;
            if (utf8.size() == 2) cp = ((utf8[0] & 0x1F) << 6) | (utf8[1] & 0x3F);
            else if (utf8.size() == 3) cp = ((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F);
            codePoint[i] = cp == 0xFFFD ? 0 : cp;
        }
    }
};

const HighTable& high()
{
    static const HighTable table;
    return table;
}

// The Windows-1252 byte of a code point, or -1.
int toByte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    const auto& t = high().codePoint;
    for (int i = 0; i < 32; ++i)
        if (t[i] == cp) return 0x80 + i;
    return -1;
}

}  // namespace

TextResult ToCp1252(std::string_view utf8, bool lossy, char* out, std::size_t& written)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto* end = p + utf8.size();
    char* o = out;
    while (p != end) {
        // Most texts are plain ASCII: copy runs of it eight bytes at a time, a word holding a
        // byte that is not up to that byte, then byte by byte what is left. The output is never
        // ahead of the input and the room is as long as the input, so a whole word fits.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            std::memcpy(o, &word, 8);
            if (const std::uint64_t high = word & 0x8080808080808080ull) {
                const int ascii = (std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                               : std::countl_zero(high)) / 8;
                p += ascii;
                o += ascii;
                break;
            }
            p += 8;
            o += 8;
        }
        while (p != end && *p < 0x80) *o++ = static_cast<char>(*p++);
        if (p == end) break;
        const std::uint8_t b = *p;
        // U+00A0..U+00FF (the accented letters of Portuguese names among them) are the same
        // byte in Windows-1252: two bytes that become one, apart from the general case below.
        if (end - p >= 2 && (p[1] & 0xC0) == 0x80 && (b == 0xC3 || (b == 0xC2 && p[1] >= 0xA0))) {
            *o++ = static_cast<char>(b == 0xC3 ? (0xC0 | (p[1] & 0x3F)) : p[1]);
            p += 2;
            continue;
        }
        char32_t cp;
        int extra;
        char32_t min;
        if (b >= 0xC2 && b <= 0xDF) { cp = b & 0x1F; extra = 1; min = 0x80; }
        else if (b >= 0xE0 && b <= 0xEF) { cp = b & 0x0F; extra = 2; min = 0x800; }
        else if (b >= 0xF0 && b <= 0xF4) { cp = b & 0x07; extra = 3; min = 0x10000; }
        else return TextResult::Malformed;
        if (end - p <= extra) return TextResult::Malformed;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return TextResult::Malformed;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return TextResult::Malformed;
        p += extra + 1;
        const int mapped = toByte(cp);
        if (mapped < 0 && !lossy) return TextResult::Unmappable;
        *o++ = mapped < 0 ? '?' : static_cast<char>(mapped);
    }
    written = static_cast<std::size_t>(o - out);
    return TextResult::Ok;
}

TextResult AppendCp1252(std::string_view utf8, bool lossy, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + utf8.size());
    std::size_t written = 0;
    const TextResult result = ToCp1252(utf8, lossy, out.data() + start, written);
    out.resize(result == TextResult::Ok ? start + written : start);
    return result;
}

bool AppendUtf8(std::string_view cp1252, std::string& out)
{
    for (unsigned char c : cp1252)
        if (c >= 0x80 && c < 0xA0 && high().codePoint[c - 0x80] == 0) return false;
    out += pf::toUtf8(cp1252);
    return true;
}

bool IsAscii(std::string_view text)
{
    const char* p = text.data();
    std::size_t n = text.size();
    std::uint64_t any = 0;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        any |= word;
    }
    for (; n > 0; ++p, --n) any |= static_cast<std::uint8_t>(*p);
    return (any & 0x8080808080808080ull) == 0;
}

}  // namespace pf::wire::detail
