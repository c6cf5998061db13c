/*
 * Checks the conversions between Windows-1252 bytes and both UTF-8 and QString. The strict forms
 * return an empty optional for a character the code page lacks, while the lossy ones put a '?' in
 * its place. Fixed cases come first, then a sweep compares the QString path with the UTF-8 path
 * for each 16-bit character and each non-zero byte.
 */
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
    // "Orçamento" is split after \xE7 because a hex escape takes in every hex digit that follows,
    // and the 'a' would count as one.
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
    // The last three are malformed UTF-8: cut short, an overlong '/', an encoded surrogate.
    const char* cases[] = {"Ωmega", "日本", "emoji 😀", "\xC3", "a\xC0\xAF", "\xED\xA0\x80"};
    for (const char* utf8 : cases) {
        SCOPED_TRACE(utf8);
        EXPECT_FALSE(pf::fromUtf8(utf8).has_value());
    }
    // Ω is two bytes in UTF-8 but gives a single '?': marks count characters, not bytes.
    EXPECT_EQ(pf::fromUtf8Lossy("Ωmega ção"), "?mega \xE7\xE3o");
    EXPECT_EQ(pf::fromQStringLossy(QString::fromUtf8("😀")), "?");
}

// The QString conversions work unit by unit; glibc's converter, used for UTF-8, is the judge.
TEST(Cp1252, QStringConversionsAgreeWithTheUtf8OnesForEveryCharacter)
{
    for (char32_t cp = 1; cp <= 0xFFFF; ++cp) {
        const QString one(QChar(static_cast<char16_t>(cp)));
        const QString between = QStringLiteral("a") + one + QStringLiteral("b");
        // UTF-8 has no form for a lone surrogate, so the judge below cannot be asked about it.
        if (cp >= 0xD800 && cp <= 0xDFFF) {  // a lone surrogate is no character at all
            EXPECT_FALSE(pf::fromQString(one).has_value()) << std::hex << static_cast<unsigned>(cp);
            EXPECT_EQ(pf::fromQStringLossy(between), "a?b") << std::hex << static_cast<unsigned>(cp);
            continue;
        }
        const std::optional<std::string> judge = pf::fromUtf8(between.toStdString());
        const std::optional<std::string> got = pf::fromQString(between);
        // Has to stop the test on a mismatch, since *judge is read below whenever got holds a
        // value.
        ASSERT_EQ(got.has_value(), judge.has_value()) << std::hex << static_cast<unsigned>(cp);
        EXPECT_EQ(pf::fromQStringLossy(between), judge ? *judge : std::string("a?b")) << std::hex << static_cast<unsigned>(cp);
        if (!got) continue;
        ASSERT_EQ(*got, *judge) << std::hex << static_cast<unsigned>(cp);
        EXPECT_EQ(pf::toQString(*got), between) << std::hex << static_cast<unsigned>(cp);
    }
    // The other direction also covers bytes without a character, such as 0x81, which the loop
    // above cannot produce.
    for (int b = 1; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(pf::toQString(one), QString::fromStdString(pf::toUtf8(one))) << b;
    }
    // An emoji is two UTF-16 units, a surrogate pair, yet must give one '?' and not two.
    EXPECT_EQ(pf::fromQStringLossy(QString::fromUtf8("a😀b😀")), "a?b?");
    EXPECT_FALSE(pf::fromQString(QString::fromUtf8("a😀")).has_value());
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
    // This 0x81 is a code point, a control character, and not the byte: Windows-1252 has no place
    // for it.
    EXPECT_FALSE(pf::isCp1252(0x81));
    EXPECT_FALSE(pf::isCp1252(U'Ω'));
}

}  // namespace
