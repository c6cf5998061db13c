#pragma once
#include "core/Api.h"

#include <string>
#include <string_view>

// Small text helpers of the screens: fitting codes, emptiness, registration-number masks.
namespace pf {

// The text without leading and trailing blanks (spaces and tabs), padded on the left with "0"
// up to width. A blank text gives empty text; a text longer than width stays whole, because
// cutting it would silently turn it into another code.
PF_API std::string Ajusta(std::string_view text, int width);

// True when the text holds nothing but blanks (spaces and tabs), the empty text included.
PF_API bool EmptyString(std::string_view text);

// The edit mask of a registration number for a person type: "F" (a person), "J" (a company);
// any other type has no mask (empty text).
PF_API std::string PictPess(std::string_view personType);

// True for a blank character (space or tab).
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text without leading and trailing blanks.
PF_API std::string_view TrimBlanks(std::string_view text);

}  // namespace pf
