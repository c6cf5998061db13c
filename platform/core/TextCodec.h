#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Text conversion on the wire path: UTF-8 outside, Windows-1252 inside. Unlike the general
// conversions of the core library these append to a buffer the caller keeps, so that decoding
// a data packet writes every text straight into its one buffer.
namespace pf::wire::detail {

enum class TextResult { Ok, Malformed, Unmappable };

// Appends the Windows-1252 form of utf8 to out. With lossy, a character Windows-1252 cannot
// hold becomes '?'; without it the result is Unmappable. Malformed UTF-8 (overlong forms,
// surrogates, cut sequences) is always refused. On failure out keeps what it held before.
TextResult AppendCp1252(std::string_view utf8, bool lossy, std::string& out);
// The same into raw room of at least utf8.size() bytes; written is the length of the result.
TextResult ToCp1252(std::string_view utf8, bool lossy, char* out, std::size_t& written);

// Appends the UTF-8 form of cp1252 to out; false (out unchanged) when the text holds one of
// the bytes that Windows-1252 leaves undefined.
bool AppendUtf8(std::string_view cp1252, std::string& out);

// Whether every byte is below 0x80: such a text is the same in UTF-8 and Windows-1252.
bool IsAscii(std::string_view text);

// Copies a text shorter than 32 bytes (most of a packet's texts) and tells whether it is plain
// ASCII, in one pass of whole words, the last overlapping the one before, never reading past
// the text. Inline: it is the whole cost of most values.
inline bool CopyShortText(char* to, const char* from, std::size_t n)
{
    std::uint64_t any = 0;
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, from + i, 8);
            any |= word;
            std::memcpy(to + i, &word, 8);
        }
        if (i < n) {
            std::uint64_t word;
            std::memcpy(&word, from + n - 8, 8);
            any |= word;
            std::memcpy(to + n - 8, &word, 8);
        }
    } else if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, from, 4);
        std::memcpy(&last, from + n - 4, 4);
        any = first | last;
        std::memcpy(to, &first, 4);
        std::memcpy(to + n - 4, &last, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            any |= static_cast<std::uint8_t>(from[i]);
            to[i] = from[i];
        }
    }
    return (any & 0x8080808080808080ull) == 0;
}

}  // namespace pf::wire::detail
