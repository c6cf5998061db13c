#pragma once
#include "core/Api.h"

#include <QString>

#include <string>
#include <string_view>
#include <vector>

// Texts as the list pickers compare them, and codes as the user pastes them.
namespace pf {

// The text folded for a contains-search that ignores case and accents ("São" and "SAO" match).
PF_API QString FoldForSearch(const QString& text);
// The same, appended to out; texts folded one after the other fold as their concatenation does.
PF_API void AppendFoldedForSearch(std::u16string& out, const QString& text);
PF_API void AppendFoldedForSearch(std::u16string& out, std::string_view cp1252);

// The codes of a pasted text: one per line, or separated by commas, semicolons, tabs or spaces
// (a spreadsheet column or row, or codes typed in a line); empty entries are dropped. Quotes
// are kept as typed.
PF_API std::vector<std::string> SplitPastedCodes(const std::string& cp1252Text);

// The digits of a number written with or without a mask ("570.703.386-60", "12.345.678/0001-99",
// "57070338660"): digits and the mask's dots, dashes and slashes, nothing else. Empty for any
// other text, so that a name with a digit in it is never taken for a number.
PF_API std::string DigitsOfNumber(std::string_view text);
PF_API QString DigitsOfNumber(const QString& text);

}  // namespace pf
