/*
 * Converts the argument out of UTF-8 first, then checks its length and lastly picks number or
 * text, returning at the first failure.
 */
#include "BudgetArgument.h"

#include "core/Cp1252.h"

#include <algorithm>

namespace dgx::host {
namespace {
constexpr std::size_t kBudgetWidth = 10;
}

BudgetArgument ParseBudgetArgument(const std::optional<std::string>& utf8)
{
    if (!utf8) return {};
    const auto text = pf::fromUtf8(*utf8);
    if (!text) return {{}, "O número de orçamento '" + *utf8 + "' tem caracteres que a tela não aceita."};
    if (text->size() > kBudgetWidth)
        return {{}, "O número de orçamento '" + *utf8 + "' tem mais de 10 caracteres; informe no máximo 10."};
    // all_of is true for empty text, which would make stoll throw; ten digits at most always fit,
    // and "007" becomes 7.
    const bool digits = !text->empty() && std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) return {pf::Variant(static_cast<std::int64_t>(std::stoll(*text))), {}};
    return {pf::Variant(*text), {}};
}

}  // namespace dgx::host
