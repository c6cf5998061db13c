/*
 * Fixes how a parameter list and a single parameter behave: lookup ignores letter case and nothing
 * else, a name is taken once, entries keep the order they were created in, and a stored value
 * brings its own type along. The list tests start from the same two null entries and grow or query
 * them. The single-parameter tests declare one type and then store values of several kinds, so
 * that a type left over from the declaration would show.
 */
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "reportkit/Params.h"

#include <gtest/gtest.h>

namespace {

pf::TParams twoParams()
{
    pf::TParams p;
    p.CreateParam(pf::TFieldType::ftString, "P_CDCLIENTE");
    p.CreateParam(pf::TFieldType::ftDateTime, "P_INIDTENTRSAID");
    return p;
}

TEST(TParamsTest, LookupsByName)
{
    struct Case {
        const char* name;
        bool declared;
    };
    const Case cases[] = {
        {"P_CDCLIENTE", true},
        {"p_cdcliente", true},  // names match without regard to case
        {"P_INIDTENTRSAID", true},
        {"P_TCDCLIENTE", false},
        {"P_CDCLIENTE ", false},  // no trimming: a near name is another name
        {"", false},
    };
    pf::TParams params = twoParams();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pf::ExistParam(params, c.name), c.declared);
        EXPECT_EQ(params.FindParam(c.name) != nullptr, c.declared);
        if (c.declared) {
            // Comparing addresses, not values, shows that both lookups give the list's own entry
            // and not a copy, so a value set through either one reaches the list.
            EXPECT_EQ(&params.ParamByName(c.name), params.FindParam(c.name));
        } else {
            try {
                params.ParamByName(c.name);
                // ADD_FAILURE records the failure without throwing, so the handler below cannot
                // mistake it for the expected exception.
                ADD_FAILURE() << "ParamByName did not fail";
            } catch (const pf::Exception& e) {
                EXPECT_EQ(e.message(), pf::cp("Parâmetro '") + c.name + pf::cp("' não encontrado."));
            }
        }
    }
}

TEST(TParamsTest, KeepsOrderAndRefusesARepeatedName)
{
    pf::TParams params = twoParams();
    {
        // A hundred additions would make storage kept in one block move several times, which would
        // leave this reference dangling. Callers may hold an entry while others are still being
        // created.
        pf::TParam& first = params.ParamByName("P_CDCLIENTE");
        for (int i = 0; i < 100; ++i) params.CreateParam(pf::TFieldType::ftString, "X" + std::to_string(i));
        first.SetAsString("1;2");  // a reference taken before the list grew still works
    }
    EXPECT_EQ(params.Count(), 102);
    EXPECT_EQ(params[0].Name(), "P_CDCLIENTE");
    EXPECT_EQ(params[0].AsString(), "1;2");
    EXPECT_EQ(params[1].Name(), "P_INIDTENTRSAID");
    // The name differs from the first entry only in case, so it counts as repeated; the unchanged
    // count of 102 afterwards shows that the refused call added nothing.
    EXPECT_THROW(params.CreateParam(pf::TFieldType::ftString, "p_cdcliente"), pf::Exception);
    EXPECT_EQ(params.Count(), 102);
    int seen = 0;
    for (const pf::TParam& p : params) seen += p.IsNull() ? 1 : 0;
    // Of the 2 + 100 entries only P_CDCLIENTE was given a value, which leaves 101 null.
    EXPECT_EQ(seen, 101);
}

TEST(TParamTest, StartsNullWithItsDeclaredType)
{
    pf::TParam p("P_INIDTENTRSAID", pf::TFieldType::ftDateTime);
    EXPECT_TRUE(p.IsNull());
    EXPECT_TRUE(p.Value().isNull());
    EXPECT_EQ(p.DataType(), pf::TFieldType::ftDateTime);
    EXPECT_EQ(p.AsString(), "");
}

TEST(TParamTest, SetAsStringAndSetAsVariantStoreKindAndValue)
{
    struct Case {
        const char* label;
        // When false, the value's text goes through SetAsString, so such a case needs a text
        // value.
        bool viaVariant;
        pf::Variant value;
        pf::Variant::Kind kind;
        pf::TFieldType type;
        const char* asString;
    };
    const Case cases[] = {
        {"empty text by string", false, pf::Variant(""), pf::Variant::Kind::Text, pf::TFieldType::ftString, ""},
        {"flag by string", false, pf::Variant("T"), pf::Variant::Kind::Text, pf::TFieldType::ftString, "T"},
        {"empty text by variant", true, pf::Variant(""), pf::Variant::Kind::Text, pf::TFieldType::ftString, ""},
        {"code list by variant", true, pf::Variant("'1','2'"), pf::Variant::Kind::Text, pf::TFieldType::ftString,
         "'1','2'"},
        {"date by variant", true, pf::Variant(pf::DateTime{45292.0}), pf::Variant::Kind::Date,
         pf::TFieldType::ftDateTime, "01/01/2024"},
        {"integer by variant", true, pf::Variant(7), pf::Variant::Kind::Int, pf::TFieldType::ftInteger, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Declared as a date so that every set visibly takes the kind of its value.
        pf::TParam p("P", pf::TFieldType::ftDateTime);
        if (c.viaVariant) p.SetAsVariant(c.value);
        else p.SetAsString(c.value.asText());
        // Holds for the empty text as well: "" is a value, and only a null variant makes the
        // parameter null.
        EXPECT_FALSE(p.IsNull());
        EXPECT_EQ(p.Value().kind(), c.kind);
        EXPECT_EQ(p.Value(), c.value);
        EXPECT_EQ(p.DataType(), c.type);
        EXPECT_EQ(p.AsString(), c.asString);
    }
}

TEST(TParamTest, NullVariantClearsAndListsAreRefused)
{
    pf::TParam p("P", pf::TFieldType::ftString);
    p.SetAsString("x");
    p.SetAsVariant(pf::Variant::Null());
    EXPECT_TRUE(p.IsNull());
    p.SetAsString("x");
    EXPECT_THROW(p.SetAsVariant(pf::Variant(std::vector<pf::Variant>{1, 2})), pf::Exception);
    EXPECT_EQ(p.AsString(), "x");  // a refused value leaves the old one
}

}  // namespace
