/*
 * Pins down three text helpers through tables of input and expected result: fitting a code to a
 * width, telling blank texts, and choosing an input mask by person type.
 */
#include "core/Text.h"

#include <gtest/gtest.h>

namespace {

struct AjustaCase {
    const char* text;
    int width;
    const char* expected;
};

class AjustaTest : public ::testing::TestWithParam<AjustaCase> {};

TEST_P(AjustaTest, FitsTheTrimmedTextToTheWidth)
{
    const AjustaCase& c = GetParam();
    EXPECT_EQ(pf::Ajusta(c.text, c.width), c.expected) << "text '" << c.text << "' width " << c.width;
}

// Blanks at both ends go first, then zeros fill from the left: " 12 " at 4 gives "0012". A blank
// text stays empty and gets no zeros, and a text longer than the width is kept whole.
INSTANTIATE_TEST_SUITE_P(
    Cases, AjustaTest,
    ::testing::Values(AjustaCase{"", 4, ""}, AjustaCase{"    ", 4, ""}, AjustaCase{" \t ", 10, ""},
                      AjustaCase{"1", 4, "0001"}, AjustaCase{" 12 ", 4, "0012"}, AjustaCase{"\t7", 4, "0007"},
                      AjustaCase{"1234", 4, "1234"}, AjustaCase{"12345", 4, "12345"},
                      AjustaCase{"  123456  ", 4, "123456"}, AjustaCase{"AB1", 10, "0000000AB1"},
                      AjustaCase{"1 2", 4, "01 2"}, AjustaCase{"5", 0, "5"}));

TEST(EmptyStringTest, TrueOnlyForTextsOfBlanks)
{
    struct Case {
        const char* text;
        bool empty;
    };
    // Spaces and tabs count as blank; the separators of an unfilled date mask do not.
    const Case cases[] = {{"", true},     {" ", true},     {"\t", true}, {"  \t  ", true},
                          {"0", false},   {" a ", false},  {"''", false}, {"  /  /    ", false},
                          {"'0001'", false}};
    for (const Case& c : cases) EXPECT_EQ(pf::EmptyString(c.text), c.empty) << "'" << c.text << "'";
}

TEST(PictPessTest, GivesTheMaskOfThePersonType)
{
    EXPECT_EQ(pf::PictPess("F"), "999.999.999-99;0;_");
    EXPECT_EQ(pf::PictPess("J"), "99.999.999/9999-99;0;_");
    // The match is exact, so lower case or a longer text gets no mask.
    for (const char* other : {"", "f", "j", "X", "FJ", " "}) EXPECT_EQ(pf::PictPess(other), "") << other;
}

}  // namespace
