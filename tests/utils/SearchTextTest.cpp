#include "utils/SearchText.h"

#include "core/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchTextTest, FoldsCaseAndAccents)
{
    struct Case {
        const char* haystack;  // UTF-8
        const char* needle;
        bool found;
    };
    const Case cases[] = {
        {"São Paulo", "sao", true},   {"SÃO PAULO", "são", true}, {"Açúcar União", "ACUCAR UNIAO", true},
        {"Conceição", "ceicao", true}, {"José", "jose", true},     {"José", "josa", false},
        {"Ltda.", "LTDA", true},       {"abc", "", true},         {"", "a", false},
    };
    for (const Case& c : cases) {
        const bool found = pf::FoldForSearch(QString::fromUtf8(c.haystack))
                               .contains(pf::FoldForSearch(QString::fromUtf8(c.needle)));
        EXPECT_EQ(found, c.found) << c.haystack << " / " << c.needle;
    }
}

TEST(SearchTextTest, SplitsPastedCodes)
{
    using Codes = std::vector<std::string>;
    struct Case {
        std::string text;
        Codes codes;
    };
    const Case cases[] = {
        {"001\n002\n003", {"001", "002", "003"}},
        {"001\r\n002\r\n", {"001", "002"}},
        {"001,002;003\t004", {"001", "002", "003", "004"}},
        {" 001 , 002 ,, ;\n\n", {"001", "002"}},
        {"", {}},
        {"O'Brien", {"O'Brien"}},
        {"A B", {"A B"}},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::SplitPastedCodes(c.text), c.codes) << c.text;
}

}  // namespace
