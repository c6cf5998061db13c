#pragma once
#include "core/Api.h"

#include <string>
#include <string_view>
#include <vector>

// The code list of a multi-select list: each code in single quotes, an inner quote doubled,
// separated by commas, no blanks between ("'001','0''2'"); empty text for no codes. The list
// travels as text; whoever uses it parses it back into values and binds them one by one, so a
// code never becomes part of a command.
namespace pf {

PF_API std::string FormatCodeList(const std::vector<std::string>& codes);

// Appends one more code to a code list being formed, in the same format.
PF_API void AppendToCodeList(std::string& list, std::string_view code);

// The codes of a list in their order. Strict: anything but the format above (a missing quote,
// a blank between codes, a trailing comma...) throws pf::Exception saying where.
PF_API std::vector<std::string> ParseCodeList(std::string_view text);

}  // namespace pf
