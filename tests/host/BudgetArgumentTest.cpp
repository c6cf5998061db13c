/*
 * Runs a table of optional texts through ParseBudgetArgument and compares the resulting variant or
 * the refusal. Digits alone become a 64-bit integer, other text stays text in the screen's
 * one-byte encoding, and a missing argument gives an empty variant.
 */
#include "BudgetArgument.h"

#include <gtest/gtest.h>

namespace {

TEST(BudgetArgument, BecomesTheVariantThePackageExpects)
{
    struct Case {
        std::optional<std::string> argument;
        pf::Variant value;
        bool refused;
    };
    // Ten characters is the limit: 9999999999 passes, though 32 bits could not hold it, and
    // 12345678901 is refused.
    const Case cases[] = {
        {std::nullopt, pf::Variant(), false},
        {"123", pf::Variant(std::int64_t{123}), false},
        {"9999999999", pf::Variant(std::int64_t{9999999999}), false},
        {"A12", pf::Variant("A12"), false},
        {"12 3", pf::Variant("12 3"), false},
        {"", pf::Variant(""), false},
        {"Orçamento", pf::Variant(std::string("Or\xE7" "amento")), false},
        {"12345678901", pf::Variant(), true},   // longer than the field: refused, never cut
        {"ABCDEFGHIJK", pf::Variant(), true},
        {"Ωmega", pf::Variant(), true},          // not representable in the screen's texts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument.value_or("(none)"));
        const auto parsed = dgx::host::ParseBudgetArgument(c.argument);
        EXPECT_EQ(!parsed.error.empty(), c.refused) << parsed.error;
        if (!c.refused) {
            EXPECT_EQ(parsed.value, c.value);
        }
    }
}

}  // namespace
