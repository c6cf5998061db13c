#include "core/Cp1252.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    const char* utf8;
    const char* cp1252;
};

TEST(Cp1252, ConvertsBothWaysExactly)
{
    const RoundTrip cases[] = {
        {"", ""},
        {"Filial", "Filial"},
        {"Devolução", "Devolu\xE7\xE3o"},
        {"Orçamento até", "Or\xE7" "amento at\xE9"},
        {"€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ",
         "\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E \x91 \x92 \x93 \x94 \x95 "
         "\x96 \x97 \x98 \x99 \x9A \x9B \x9C \x9E \x9F"},
        {"ÿ", "\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(pf::toUtf8(c.cp1252), c.utf8);
        ASSERT_TRUE(pf::fromUtf8(c.utf8).has_value());
        EXPECT_EQ(*pf::fromUtf8(c.utf8), c.cp1252);
        EXPECT_EQ(pf::toQString(c.cp1252), QString::fromUtf8(c.utf8));
        EXPECT_EQ(*pf::fromQString(QString::fromUtf8(c.utf8)), c.cp1252);
    }
}

TEST(Cp1252, RefusesWhatItCannotHoldAndLossyMarksIt)
{
    const char* cases[] = {"Ωmega", "日本", "emoji 😀", "\xC3"};  // the last is malformed UTF-8
    for (const char* utf8 : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_FALSE(pf::fromUtf8(utf8).has_value());
    }
    EXPECT_EQ(pf::fromUtf8Lossy("Ωmega ção"), "?mega \xE7\xE3o");
    EXPECT_EQ(pf::fromQStringLossy(QString::fromUtf8("😀")), "?");
}

TEST(Cp1252, UndefinedBytesShowAsReplacementCharacter)
{
    EXPECT_EQ(pf::toQString("a\x81" "b"), QString::fromUtf8("a\xEF\xBF\xBD" "b"));
}

TEST(Cp1252, KnowsWhichCodePointsFit)
{
    EXPECT_TRUE(pf::isCp1252(U'a'));
    EXPECT_TRUE(pf::isCp1252(U'ç'));
    EXPECT_TRUE(pf::isCp1252(U'€'));
    EXPECT_FALSE(pf::isCp1252(0x81));
    EXPECT_FALSE(pf::isCp1252(U'Ω'));
}

}  // namespace
