#pragma once
#include "core/Variant.h"

#include <optional>
#include <string>

namespace dgx::host {

// The budget number from the command line as the variant the package is entered with: digits
// give a whole number, other text a text, nothing an empty variant. A number longer than the
// budget field's 10 characters, or one with characters the screen cannot hold, is refused with
// a message instead of being cut.
struct BudgetArgument {
    pf::Variant value;
    std::string error;  // UTF-8; empty when the argument is good
};

BudgetArgument ParseBudgetArgument(const std::optional<std::string>& utf8Argument);

}  // namespace dgx::host
