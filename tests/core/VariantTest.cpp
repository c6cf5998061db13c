#include "core/DateUtils.h"
#include "core/Exceptions.h"
#include "core/Variant.h"

#include <gtest/gtest.h>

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

TEST(Variant, WrongKindAccessThrowsAClearError)
{
    pf::Variant v("abc");
    EXPECT_THROW(v.asInt(), pf::Exception);
    EXPECT_THROW(pf::Variant().asText(), pf::Exception);
    EXPECT_EQ(pf::Variant(7).asDouble(), 7.0);
    EXPECT_NE(pf::Variant("") , pf::Variant());  // empty text is not an empty variant
}

TEST(Dates, CountDaysFromTheEpoch)
{
    struct Case {
        const char* text;
        std::optional<double> days;
    };
    const Case cases[] = {
        {"30/12/1899", 0}, {"29/12/1899", -1}, {"31/12/1899", 1}, {"01/01/1900", 2},
        {"18/12/2026", 46374}, {"29/02/2024", 45351}, {"29/02/2023", std::nullopt},
        {"31/04/2024", std::nullopt}, {"00/01/2024", std::nullopt}, {"1/1/2024", std::nullopt},
        {"__/__/____", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = pf::ParseDate(c.text);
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
    pf::SetExceptionReporter(nullptr);
    EXPECT_EQ(reported, (std::vector<std::string>{"falhou", "Erro desconhecido."}));
}

}  // namespace
