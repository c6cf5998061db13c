#include "forms/EditMask.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

namespace {

// Masks of the screen and of the registration numbers of natural and legal persons.
constexpr const char* kBranch = "9999;0; ";
constexpr const char* kBudget = "cccccccccc;0; ";
constexpr const char* kNatural = "999.999.999-99;0;_";
constexpr const char* kLegal = "99.999.999/9999-99;0;_";
constexpr const char* kDate = "99/99/9999;1;_";
constexpr const char* kPhone = "(99) 9999-9999;1;_";

// The layout of a mask as one string: 'x' literal, 'R' required, 'o' optional.
std::string layoutOf(const pf::EditMask& mask)
{
    std::string layout;
    for (std::size_t i = 0; i < mask.Length(); ++i)
        layout += mask.IsLiteral(i) ? 'x' : mask.IsRequired(i) ? 'R' : 'o';
    return layout;
}

// Case values become test names, so bytes that would upset a name or a list are written as hex.
std::string readable(const char* text)
{
    std::string out = "'";
    for (const char* p = text; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b >= 0x7F || *p == ';' || *p == '\\' || *p == '\'') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += *p;
        }
    }
    return out + "'";
}
std::string readable(char c)
{
    const char text[2] = {c, 0};
    return c ? readable(text) : "NUL";
}

struct ParseCase {
    const char* mask;
    const char* layout;
    bool saveLiterals;
    char blank;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << readable(c.mask); }

class EditMaskParse : public testing::TestWithParam<ParseCase> {};

TEST_P(EditMaskParse, ReadsPositionsAndFields)
{
    const ParseCase& c = GetParam();
    const pf::EditMask mask(c.mask);
    EXPECT_EQ(layoutOf(mask), c.layout);
    EXPECT_EQ(mask.SaveLiterals(), c.saveLiterals);
    EXPECT_EQ(mask.Blank(), c.blank);
    EXPECT_EQ(mask.IsEmpty(), std::string(c.layout).empty());
}

INSTANTIATE_TEST_SUITE_P(Masks, EditMaskParse, testing::Values(
    ParseCase{kBranch, "oooo", false, ' '},
    ParseCase{kNatural, "oooxoooxoooxoo", false, '_'},
    ParseCase{"00\\-LL;1;*", "RRxRR", true, '*'},
    ParseCase{">aA<>cC<lL", "oRoRoR", true, '_'},          // case marks take no place
    ParseCase{"99\\;9;0;_", "ooxo", false, '_'},
    ParseCase{"!99/99/9999;1;_", "ooxooxoooo", true, '_'},   // '!' takes no place
    ParseCase{"\\!9", "xo", true, '_'},           // an escaped ';' is a literal
    ParseCase{"\\9\\\\9", "xxo", true, '_'},               // escaped mask character and backslash
    ParseCase{"99\\", "oox", true, '_'},                   // a closing backslash stands for itself
    ParseCase{"99;;", "oo", true, '_'},                    // empty fields keep the defaults
    ParseCase{"99;0;;", "oo", false, ';'},                 // the blank may be a ';'
    ParseCase{"99;1", "oo", true, '_'},
    ParseCase{"", "", true, '_'},
    ParseCase{";0; ", "", false, ' '}));

struct FormatCase {
    const char* mask;
    const char* value;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << readable(c.mask) << " " << readable(c.value); }

class FormatMaskTextTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatMaskTextTable, PlacesValueAsTheEditShowsIt)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(pf::FormatMaskText(c.mask, c.value), c.expected) << "mask " << c.mask << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(Values, FormatMaskTextTable, testing::Values(
    FormatCase{kNatural, "12345678901", "123.456.789-01"},
    FormatCase{kLegal, "12345678000195", "12.345.678/0001-95"},
    FormatCase{kNatural, "1234", "123.4__.___-__"},            // short value: blanks remain
    FormatCase{kNatural, "", "___.___.___-__"},
    FormatCase{kNatural, "123.456.789-01", "123.456.789-01"},  // already formatted: punctuation skipped
    FormatCase{kLegal, "12.345.678/0001-95", "12.345.678/0001-95"},
    FormatCase{kNatural, "12a3 4", "123.4__.___-__"},          // refused characters are skipped
    FormatCase{kNatural, "123456789012345", "123.456.789-01"}, // the mask's length is the limit
    FormatCase{kLegal, "12345678901", "12.345.678/901_-__"},   // a natural person's number under the legal mask
    FormatCase{kBranch, "12", "12  "},
    FormatCase{kBranch, "12345", "1234"},
    FormatCase{kBudget, "abc 12", "abc 12    "},
    FormatCase{kBudget, "12345678901", "1234567890"},
    FormatCase{kPhone, "1133334444", "(11) 3333-4444"},         // saved literals left out of the value
    FormatCase{kPhone, "(11) 3333-4444", "(11) 3333-4444"},
    FormatCase{kDate, "1/2/2024", "1_/2_/2024"},                // an early literal ends a short part
    FormatCase{"999-999", "123-4", "123-4__"},                 // no fields: literals saved, blank '_'
    FormatCase{">LL<ll", "abCD", "ABcd"},
    FormatCase{">L<>L", "ab", "Ab"},
    FormatCase{">LLLL", "Jo\xE3o", "JO\xC3O"},                  // accented letters change case too
    FormatCase{"\\999;0;_", "12", "912"},
    FormatCase{"#99;0;_", "-12", "-12"},
    FormatCase{"cccc;0;_", "a\tb\n", "ab__"},                  // control characters never enter
    FormatCase{"", "free text", "free text"}));

// Display and Text are each other's inverse for the texts Text gives.
struct RoundTripCase {
    const char* mask;
    const char* display;
    const char* text;
};

void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << readable(c.mask) << " " << readable(c.display); }

class DisplayTextRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(DisplayTextRoundTrip, TextAndDisplayMatch)
{
    const RoundTripCase& c = GetParam();
    const pf::EditMask mask(c.mask);
    EXPECT_EQ(mask.Text(c.display), c.text) << "mask " << c.mask << " display '" << c.display << "'";
    EXPECT_EQ(mask.Display(c.text), c.display) << "mask " << c.mask << " text '" << c.text << "'";
}

INSTANTIATE_TEST_SUITE_P(Texts, DisplayTextRoundTrip, testing::Values(
    RoundTripCase{kBranch, "12  ", "12"},
    RoundTripCase{kBranch, "    ", ""},
    RoundTripCase{kBranch, "1234", "1234"},
    RoundTripCase{kBudget, "AB CD     ", "AB CD"},          // a typed inner space survives
    RoundTripCase{kBudget, " 12       ", " 12"},
    RoundTripCase{kBudget, "          ", ""},
    RoundTripCase{kNatural, "123.456.789-01", "12345678901"},
    RoundTripCase{kNatural, "123.4__.___-__", "1234"},
    RoundTripCase{kDate, "01/02/2024", "01/02/2024"},
    RoundTripCase{kDate, "1_/2_/2024", "1/2/2024"},
    RoundTripCase{kDate, "01/0_/____", "01/0"},
    RoundTripCase{kDate, "__/__/____", ""},                 // untouched field reads as empty
    RoundTripCase{kPhone, "(1_) ____-____", "(1"},
    RoundTripCase{"999%;1;_", "123%", "123%"},              // closing literal of a full mask kept
    RoundTripCase{"999%;1;_", "12_%", "12"},
    RoundTripCase{"cc-cc;1; ", "A -B ", "A -B"},
    RoundTripCase{"", "anything", "anything"}));

TEST(EditMaskText, HolesInsideAPartCloseUp)
{
    const pf::EditMask mask("999;0;_");
    EXPECT_EQ(mask.Text("1_3"), "13");
    EXPECT_EQ(mask.Display(mask.Text("1_3")), "13_");
}

TEST(EditMaskText, ShortDisplayCountsAsUnfilled)
{
    const pf::EditMask mask("000.000;0;_");
    EXPECT_EQ(mask.Text("123.4"), "1234");
}

struct AcceptsCase {
    const char* mask;
    std::size_t pos;
    char c;
    bool accepted;
};

void PrintTo(const AcceptsCase& c, std::ostream* os)
{
    *os << readable(c.mask) << " at " << c.pos << " " << readable(c.c);
}

class EditMaskAccepts : public testing::TestWithParam<AcceptsCase> {};

TEST_P(EditMaskAccepts, TakesOnlyWhatThePositionAllows)
{
    const AcceptsCase& c = GetParam();
    EXPECT_EQ(pf::EditMask(c.mask).Accepts(c.pos, c.c), c.accepted)
        << "mask " << c.mask << " pos " << c.pos << " char " << int(static_cast<unsigned char>(c.c));
}

INSTANTIATE_TEST_SUITE_P(Characters, EditMaskAccepts, testing::Values(
    AcceptsCase{kBranch, 0, '5', true},
    AcceptsCase{kBranch, 0, 'a', false},
    AcceptsCase{kBranch, 0, ' ', false},
    AcceptsCase{kBranch, 3, '9', true},
    AcceptsCase{kBranch, 4, '1', false},         // no fifth digit
    AcceptsCase{kBudget, 9, 'x', true},
    AcceptsCase{kBudget, 10, 'x', false},        // no eleventh character
    AcceptsCase{kBudget, 0, ' ', true},
    AcceptsCase{kBudget, 0, '/', true},
    AcceptsCase{kBudget, 0, '\xE7', true},       // ç
    AcceptsCase{kBudget, 0, '\t', false},
    AcceptsCase{kBudget, 0, '\x81', false},      // undefined in Windows-1252
    AcceptsCase{"LL", 0, 'a', true},
    AcceptsCase{"LL", 0, '\xC9', true},          // É
    AcceptsCase{"LL", 0, '1', false},
    AcceptsCase{"LL", 0, '\xD7', false},         // the multiplication sign is no letter
    AcceptsCase{"AA", 0, '1', true},
    AcceptsCase{"AA", 0, '\xE3', true},          // ã
    AcceptsCase{"AA", 0, '-', false},
    AcceptsCase{"#", 0, '+', true},
    AcceptsCase{"#", 0, '-', true},
    AcceptsCase{"#", 0, '7', true},
    AcceptsCase{"#", 0, '*', false},
    AcceptsCase{"99-99", 2, '-', true},          // a literal place takes only its literal
    AcceptsCase{"99-99", 2, '1', false},
    AcceptsCase{"", 0, 'x', true},               // no mask: free text
    AcceptsCase{"", 5, '\n', false}));

struct ConvertCase {
    const char* mask;
    char in;
    char out;
};

void PrintTo(const ConvertCase& c, std::ostream* os) { *os << readable(c.mask) << " " << readable(c.in); }

class EditMaskConvert : public testing::TestWithParam<ConvertCase> {};

TEST_P(EditMaskConvert, AppliesThePositionsCase)
{
    const ConvertCase& c = GetParam();
    EXPECT_EQ(pf::EditMask(c.mask).Convert(0, c.in), c.out);
}

INSTANTIATE_TEST_SUITE_P(Cases, EditMaskConvert, testing::Values(
    ConvertCase{">c", 'a', 'A'},
    ConvertCase{">c", '\xE7', '\xC7'},   // ç to Ç
    ConvertCase{">c", '\xFF', '\x9F'},   // ÿ to Ÿ, which sits outside Latin-1
    ConvertCase{">c", '\xDF', '\xDF'},   // ß has no single upper case
    ConvertCase{">c", '\xB5', '\xB5'},   // µ's upper case is not in Windows-1252
    ConvertCase{">c", '1', '1'},
    ConvertCase{"<c", '\xC1', '\xE1'},   // Á to á
    ConvertCase{"<c", '\x8A', '\x9A'},   // Š to š
    ConvertCase{"<>c", 'a', 'a'},
    ConvertCase{"c", 'a', 'a'},
    ConvertCase{">-", 'a', 'a'}));       // literals are never converted

}  // namespace
