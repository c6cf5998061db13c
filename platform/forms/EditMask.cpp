#include "forms/EditMask.h"

// The engine is being written; this file keeps the target building meanwhile.
namespace pf {
EditMask::EditMask(std::string_view) {}
bool EditMask::IsLiteral(std::size_t) const { return false; }
bool EditMask::IsRequired(std::size_t) const { return false; }
bool EditMask::Accepts(std::size_t, char) const { return true; }
char EditMask::Convert(std::size_t, char c) const { return c; }
std::string EditMask::Display(std::string_view text) const { return std::string(text); }
std::string EditMask::Text(std::string_view display) const { return std::string(display); }
bool EditMask::IsComplete(std::string_view) const { return true; }
std::string FormatMaskText(std::string_view, std::string_view value) { return std::string(value); }
}  // namespace pf
