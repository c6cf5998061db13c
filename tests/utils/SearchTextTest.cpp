/*
 * Checks the text helpers behind searching and pasting: folding text for comparison, splitting a
 * pasted block into codes, and taking the digits out of a masked number. Each test runs a table of
 * inputs against expected results and prints the input when a row fails. The folding tests rely on
 * both sides of a comparison being folded, so a match ignores case and accents alike.
 */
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
    // An empty needle is found in whatever text there is, while an empty haystack holds no letter.
    for (const Case& c : cases) {
        const bool found = pf::FoldForSearch(QString::fromUtf8(c.haystack))
                               .contains(pf::FoldForSearch(QString::fromUtf8(c.needle)));
        EXPECT_EQ(found, c.found) << c.haystack << " / " << c.needle;
    }
}

// Latin-1 texts take a quicker way than other texts; a character outside Latin-1 added at the
// end sends the same text the general way, and both ways must fold it alike.
TEST(SearchTextTest, FoldsLatin1AsAnyOtherText)
{
    const QString omega = QString::fromUtf8("Ω");
    // Only the last character is cut off, so a letter that folds to several still compares whole.
    // This needs the omega to fold to exactly one character, which the assertion below makes sure
    // of first.
    const auto byGeneralWay = [&](const QString& text) { return pf::FoldForSearch(text + omega).chopped(1); };
    ASSERT_EQ(pf::FoldForSearch(omega).size(), 1);
    // A 16-bit counter can reach 256 and end the loop; an 8-bit one would wrap round to 0.
    for (char16_t c = 1; c < 256; ++c) {
        const QString one(QChar{c});
        EXPECT_EQ(pf::FoldForSearch(one), byGeneralWay(one)) << int(c);
    }
    for (const char* text : {"Confecções Pôr do Sol EIRELI", "ÓTICA SILVA LTDA.", "Glória Romão Sá ß ½ ª", "570.703.386-60"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(pf::FoldForSearch(t), byGeneralWay(t)) << text;
    }
}

TEST(SearchTextTest, SplitsPastedCodes)
{
    using Codes = std::vector<std::string>;
    struct Case {
        std::string text;
        Codes codes;
    };
    // A run of separators counts as one, so " 001 , 002 ,, ;" gives two codes and no empty ones.
    // Column headings come through as codes too.
    const Case cases[] = {
        {"001\n002\n003", {"001", "002", "003"}},
        {"001\r\n002\r\n", {"001", "002"}},
        {"001,002;003\t004", {"001", "002", "003", "004"}},
        {" 001 , 002 ,, ;\n\n", {"001", "002"}},
        {"", {}},
        {"O'Brien", {"O'Brien"}},
        {"A B", {"A", "B"}},
        {"Código\tCPF\r\n1946\t570.703.386-60\r\n52\t44947415908\r\n", {"Código", "CPF", "1946", "570.703.386-60", "52", "44947415908"}},
        {"1946 52  498", {"1946", "52", "498"}},
    };
    for (const Case& c : cases) EXPECT_EQ(pf::SplitPastedCodes(c.text), c.codes) << c.text;
}

TEST(SearchTextTest, NumbersGiveTheirDigitsWithOrWithoutMask)
{
    // One letter or space rejects the whole text: "Loja 12" gives nothing, not "12". Leading zeros
    // stay.
    const std::pair<std::string, std::string> cases[] = {
        {"570.703.386-60", "57070338660"},
        {"12.345.678/0001-99", "12345678000199"},
        {"57070338660", "57070338660"},
        {"00001946", "00001946"},
        {"Loja 12", ""},
        {"CPF", ""},
        {"12a", ""},
        {".-/", ""},
        {"", ""},
    };
    for (const auto& [text, digits] : cases) {
        EXPECT_EQ(pf::DigitsOfNumber(text), digits) << text;
        EXPECT_EQ(pf::DigitsOfNumber(QString::fromStdString(text)).toStdString(), digits) << text;
    }
}

}  // namespace
