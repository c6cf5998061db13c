/*
 * Trims, zero-pads and tests short texts and picks edit masks; blankness is decided by IsBlank, so
 * a line break counts as content.
 */
#include "core/Text.h"

#include <algorithm>

namespace pf {

// The result points into the caller's characters, which must outlive it.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string Ajusta(std::string_view text, int width)
{
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed.empty()) return {};
    // "12" at width 5 gets three zeros, "00012"; zero or negative widths add none.
    const std::size_t missing =
        width > 0 && trimmed.size() < static_cast<std::size_t>(width) ? width - trimmed.size() : 0;
    return std::string(missing, '0') + std::string(trimmed);
}

bool EmptyString(std::string_view text) { return std::all_of(text.begin(), text.end(), IsBlank); }

std::string PictPess(std::string_view personType)
{
    if (personType == "F") return "999.999.999-99;0;_";
    if (personType == "J") return "99.999.999/9999-99;0;_";
    return {};
}

}  // namespace pf
