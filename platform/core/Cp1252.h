#pragma once
#include "core/Api.h"

#include <optional>
#include <string>
#include <string_view>

class QString;

// Inside the platform and the package every text is Windows-1252 bytes in a std::string.
// These are the only conversions, used where text meets Qt or the wire.
namespace pf {

// Windows-1252 to UTF-8 / QString. Bytes that Windows-1252 leaves undefined
// (0x81 0x8D 0x8F 0x90 0x9D) become U+FFFD.
PF_API std::string toUtf8(std::string_view cp1252);
PF_API QString toQString(std::string_view cp1252);

// UTF-8 / QString to Windows-1252: nullopt when a character has no Windows-1252 form
// (or the UTF-8 is malformed), so that callers can refuse the text instead of changing it.
PF_API std::optional<std::string> fromUtf8(std::string_view utf8);
PF_API std::optional<std::string> fromQString(const QString& text);

// The same, putting '?' for every character Windows-1252 cannot hold. For texts that are
// only shown (names, messages), never for codes.
PF_API std::string fromUtf8Lossy(std::string_view utf8);
PF_API std::string fromQStringLossy(const QString& text);

// A Windows-1252 text from a UTF-8 source literal: platform code writes its own texts in
// UTF-8 source files and converts them once here.
inline std::string cp(std::string_view utf8) { return fromUtf8Lossy(utf8); }

// Whether a single Unicode code point can be written in Windows-1252.
PF_API bool isCp1252(char32_t codePoint);

}  // namespace pf
