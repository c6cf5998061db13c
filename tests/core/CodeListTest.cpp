/*
 * Checks that a list of codes becomes a comma-separated run of quoted texts and parses back
 * unchanged, and that the parser takes that exact form only. A quote inside a code is doubled, so
 * commas, blanks and bytes above ASCII can all stand within one.
 */
#include "core/CodeList.h"

#include "core/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using Codes = std::vector<std::string>;

TEST(CodeListTest, FormatsAndParsesBackEveryList)
{
    struct Case {
        Codes codes;
        const char* text;
    };
    const Case cases[] = {
        {{}, ""},
        {{"001"}, "'001'"},
        {{"001", "002", "010"}, "'001','002','010'"},
        {{"O'Brien"}, "'O''Brien'"},
        {{"'"}, "''''"},
        {{"a,b", "c"}, "'a,b','c'"},
        {{""}, "''"},
        {{" 12 ", "x'); DROP TABLE t; --"}, "' 12 ','x''); DROP TABLE t; --'"},
        {{"\xC7\xE3o"}, "'\xC7\xE3o'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pf::FormatCodeList(c.codes), c.text);
        EXPECT_EQ(pf::ParseCodeList(c.text), c.codes) << c.text;
    }
}

TEST(CodeListTest, KeepsTheOrderGiven)
{
    EXPECT_EQ(pf::FormatCodeList({"3", "1", "2"}), "'3','1','2'");
}

TEST(CodeListTest, RefusesMalformedText)
{
    // In 'a'' the last two quotes read as one quote of content, so the code is never closed.
    for (const char* bad : {"001", "'001", "'001',", ",'001'", "'001' ,'002'", "'001','002'x", "'a''",
                            "'a'b'", " '001'", "'001';'002'", "'a',,'b'"}) {
        EXPECT_THROW(pf::ParseCodeList(bad), pf::Exception) << bad;
    }
}

TEST(CodeListTest, ErrorSaysWhere)
{
    try {
        pf::ParseCodeList("'001';'002'");
        FAIL() << "accepted a semicolon";
    } catch (const pf::Exception& e) {
        // '001' fills five characters, so the semicolon is the sixth. The text holds no 6 itself,
        // so the digit can only come from the position.
        EXPECT_NE(e.message().find("6"), std::string::npos) << e.message();
    }
}

}  // namespace
