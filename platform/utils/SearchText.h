#pragma once
#include "core/Api.h"

#include <QString>

#include <string>
#include <vector>

// Texts as the list pickers compare them, and codes as the user pastes them.
namespace pf {

// The text folded for a contains-search that ignores case and accents ("São" and "SAO" match).
PF_API QString FoldForSearch(const QString& text);

// The codes of a pasted text: one per line, or separated by commas, semicolons or tabs; blanks
// around each code and empty entries are dropped. Quotes are kept as typed.
PF_API std::vector<std::string> SplitPastedCodes(const std::string& cp1252Text);

}  // namespace pf
