/*
 * Checks how variants, numbers and dates become text, how typed dates are read and completed, and
 * how Dispatch handles errors. VarToStr is the yardstick for the formatters that write into a
 * caller's buffer, and both are compared with a plain printf version. Dates are counted in days
 * from 30/12/1899, and the date tests go from text to days and back. The last test installs a
 * global exception reporter and must remove it again.
 */
#include "core/DateUtils.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <string>

namespace {

TEST(Variant, ConvertsToTextTheStandardWay)
{
    const std::pair<pf::Variant, std::string> cases[] = {
        {pf::Variant(), ""},
        {pf::Variant::Null(), ""},
        {pf::Variant("123"), "123"},
        {pf::Variant(std::string("0000000123")), "0000000123"},
        {pf::Variant(123), "123"},
        {pf::Variant(std::int64_t{-42}), "-42"},
        {pf::Variant(12345678901LL), "12345678901"},
        {pf::Variant(2.5), "2.5"},
        {pf::Variant(true), "True"},
        {pf::Variant(pf::DateTime{0}), "30/12/1899"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(pf::VarToStr(v), text);
}

// A data packet writes the texts of its numbers and dates without VarToStr; they must be
// VarToStr's texts to the last digit: printf's six rounded decimals less the zeros at the end.
TEST(Variant, NumbersAndDatesWrittenInPlaceAreTheStandardTexts)
{
    // Whole numbers below 1e15 print as integers, so -0.0 gives "0". The rest keep the decimal
    // point even when the zeros after it are all dropped: 1e-7 prints as 0.000000 and ends as
    // "0.", and 1e15 ends in a point as well.
    auto printfText = [](double d) {
        if (std::floor(d) == d && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
        std::string s = std::to_string(d);
        while (!s.empty() && s.back() == '0') s.pop_back();
        return s;
    };
    for (const double d : {0.0, -0.0, 0.1, 2.5, -2.5, 1234.005, 2.675, 0.0000005, 0.0000015, 1e-7, -1e-7, 19.99,
                           123456789.123456789, 999999999999999.5, 1e15, 1e15 + 0.5, 1e20, -1e300, 4.35, 1.0 / 3})
    {
        SCOPED_TRACE(printfText(d));
        // The room must also hold the longest value of the list: -1e300 alone has 301 digits
        // before its point.
        char buf[pf::kNumberTextRoom];
        // The formatter returns the end of what it wrote, so the text is read by its length and
        // needs no closing zero.
        EXPECT_EQ(std::string(buf, pf::FormatNumberTo(buf, d)), printfText(d));
        EXPECT_EQ(pf::VarToStr(pf::Variant(d)), printfText(d));
    }
    // INT64_MIN is the hard one, as its positive counterpart does not fit in 64 bits.
    for (const std::int64_t v : {std::int64_t{0}, std::int64_t{-1}, INT64_MIN, INT64_MAX}) {
        char buf[pf::kNumberTextRoom];
        EXPECT_EQ(std::string(buf, pf::FormatNumberTo(buf, v)), std::to_string(v));
    }
    const std::pair<std::array<int, 3>, const char*> dates[] = {
        {{1, 1, 1}, "01/01/0001"}, {{999, 12, 31}, "31/12/0999"}, {{2024, 2, 29}, "29/02/2024"}, {{9999, 12, 31}, "31/12/9999"}};
    for (const auto& [ymd, text] : dates) {
        char buf[pf::kDateTextRoom];
        // EncodeDate gives an optional, dereferenced unchecked because the four dates above exist;
        // 29/02/2024 is in a leap year.
        const pf::DateTime day{*pf::EncodeDate(ymd[0], ymd[1], ymd[2])};
        EXPECT_EQ(std::string(buf, pf::FormatDateTo(buf, day)), text);
        EXPECT_EQ(pf::FormatDate(day), text);
    }
    // Days whose year has more digits than the room: the text is cut to the room, never past it.
    for (const double days : {-3.6e11, 3.6e11, -4e6}) {
        SCOPED_TRACE(days);
        // Eight characters more than the room, so a slight overrun would show in the check below
        // while still landing inside this array. The large day counts lead to years of nine
        // digits.
        char buf[pf::kDateTextRoom + 8];
        char* end = pf::FormatDateTo(buf, pf::DateTime{days});
        EXPECT_LT(end - buf, static_cast<std::ptrdiff_t>(pf::kDateTextRoom));
        EXPECT_EQ(std::string(buf, end), pf::FormatDate(pf::DateTime{days}));
    }
}

TEST(Variant, WrongKindAccessThrowsAClearError)
{
    pf::Variant v("abc");
    EXPECT_THROW(v.asInt(), pf::Exception);
    EXPECT_THROW(pf::Variant().asText(), pf::Exception);
    // An integer may be read as a double; a text is not converted to an integer on access.
    EXPECT_EQ(pf::Variant(7).asDouble(), 7.0);
    EXPECT_NE(pf::Variant("") , pf::Variant());  // empty text is not an empty variant
}

TEST(Dates, CountDaysFromTheEpoch)
{
    struct Case {
        const char* text;
        std::optional<double> days;
    };
    // Day 0 is 30/12/1899, so 01/01/1900 is day 2. Besides impossible days, a text without two
    // digits for day and month is refused, as is an unfilled mask.
    const Case cases[] = {
        {"30/12/1899", 0}, {"29/12/1899", -1}, {"31/12/1899", 1}, {"01/01/1900", 2},
        {"18/12/2026", 46374}, {"29/02/2024", 45351}, {"29/02/2023", std::nullopt},
        {"31/04/2024", std::nullopt}, {"00/01/2024", std::nullopt}, {"1/1/2024", std::nullopt},
        {"__/__/____", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = pf::ParseDate(c.text);
        // Must stop here on a mismatch, since the line that compares the days dereferences both
        // optionals.
        ASSERT_EQ(parsed.has_value(), c.days.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->days, *c.days);
            EXPECT_EQ(pf::FormatDate(*parsed), c.text);
        }
    }
}

// A year typed with two digits takes the century that puts the date nearest to the day of
// typing; every other text is left for the date check to judge.
TEST(Dates, ATwoDigitYearTakesTheCenturyNearestToday)
{
    struct Case {
        const char* today;
        const char* typed;
        std::optional<std::string> completed;
    };
    // The typed text is ten characters wide, with two blanks where a four-digit year would end. On
    // 19/12/2026, 19/12/76 is 18262 days back or 18263 ahead, so it becomes 1976; 18/12/76 is
    // 18263 back or 18262 ahead, so it becomes 2076.
    const Case cases[] = {
        {"19/12/2026", "01/01/24  ", "01/01/2024"}, {"19/12/2026", "01/01/90  ", "01/01/1990"},
        {"19/12/2026", "31/12/76  ", "31/12/1976"}, {"19/12/2026", "19/12/76  ", "19/12/1976"},
        {"19/12/2026", "18/12/76  ", "18/12/2076"}, {"01/01/2001", "31/12/99  ", "31/12/1999"},
        {"01/01/2001", "01/01/50  ", "01/01/2050"}, {"19/12/2026", "01/01/00  ", "01/01/2000"},
        // An impossible day keeps its year's century; the date check refuses it afterwards.
        {"19/12/2026", "29/02/23  ", "29/02/2023"},
        {"19/12/2026", "01/13/24  ", std::nullopt}, {"19/12/2026", "01/01/2024", std::nullopt},
        {"19/12/2026", "01/01/2   ", std::nullopt}, {"19/12/2026", "01/  /24  ", std::nullopt},
        {"19/12/2026", "  /  /    ", std::nullopt}, {"19/12/2026", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " on " + c.today);
        // Today is passed in, so the results do not change with the clock.
        EXPECT_EQ(pf::CompleteTwoDigitYear(c.typed, *pf::ParseDate(c.today)), c.completed);
    }
}

TEST(Dispatch, DropsTheAbortAndReportsOtherErrors)
{
    std::vector<std::string> reported;
    pf::SetExceptionReporter([&](const std::exception_ptr& e) { reported.push_back(pf::ExceptionMessage(e)); });
    EXPECT_FALSE(pf::Dispatch([] { pf::Abort(); }));
    EXPECT_FALSE(pf::Dispatch([] { throw pf::Exception("falhou"); }));
    EXPECT_FALSE(pf::Dispatch([] { throw 42; }));
    EXPECT_TRUE(pf::Dispatch([] {}));
    // The reporter holds a reference to the local list, so it must be removed before the test
    // returns.
    pf::SetExceptionReporter(nullptr);
    // Two entries for three failures: the abort leaves none, and the thrown 42, which is no
    // exception object, gets the general text.
    EXPECT_EQ(reported, (std::vector<std::string>{"falhou", "Erro desconhecido."}));
}

}  // namespace
