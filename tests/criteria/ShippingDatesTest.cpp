// The shipping-date range: each date edit checks its own text when left; the check validates
// both texts, then refuses a half-filled or reversed range and dates before day 0 (30/12/1899).
#include "CriteriaFixture.h"

namespace dgx::test {
namespace {

using ShippingDatesTest = CriteriaTest;

TEST_F(ShippingDatesTest, LeavingADateChecksThatDateOnly)
{
    struct Case {
        bool leaveFirst;
        const char* ini;
        const char* fin;
        const char* message;  // nullptr: none
        const char* focus;
    };
    const Case cases[] = {
        {true, "01/02/2024", "31/02/2024", nullptr, "depFinDtExp"},
        {true, "", "31/02/2024", nullptr, "depFinDtExp"},
        {true, "31/04/2024", "31/02/2024", "Data inválida: 31/04/2024.", "depIniDtExp"},
        {false, "31/04/2024", "31/02/2024", "Data inválida: 31/02/2024.", "depFinDtExp"},
        {false, "31/04/2024", "", nullptr, "rdbTClie"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.leaveFirst ? "first" : "last") + " left, " + c.ini + " .. " + c.fin);
            // Emptied before the focus moves, or leaving a field would check what it held.
            f.depIniDtExp->SetText("");
            f.depFinDtExp->SetText("");
            f.medCdFilial->SetFocus();
            f.depIniDtExp->SetText(c.ini);
            f.depFinDtExp->SetText(c.fin);
            (c.leaveFirst ? f.depIniDtExp : f.depFinDtExp)->SetFocus();
            NewMessages();
            Tab();
            EXPECT_EQ(NewMessages(), Said(c.message));
            EXPECT_EQ(Focused(f), c.focus);
            EXPECT_EQ(f.depIniDtExp->Text(), c.ini);
            EXPECT_EQ(f.depFinDtExp->Text(), c.fin);
        }
    });
}

TEST_F(ShippingDatesTest, TheCheckValidatesBothTextsThenRunsItsTestsInOrder)
{
    struct Case {
        const char* ini;
        const char* fin;
        const char* message;  // nullptr: the check passes
        const char* focus;
    };
    const char* kNoLast = "Data final da expedição deve ser informada.";
    const char* kNoFirst = "Data inicial da expedição deve ser informada.";
    const char* kReversed = "Data inicial da expedição deve ser menor ou igual a data final.";
    const char* kBeforeDay0 = "A data deve ser maior que 30/12/1899.";
    const Case cases[] = {
        {"", "", nullptr, nullptr},
        {"01/02/2024", "01/02/2024", nullptr, nullptr},
        {"01/02/2024", "29/02/2024", nullptr, nullptr},
        {"01/02/2024", "", kNoLast, "depFinDtExp"},
        {"", "01/02/2024", kNoFirst, "depIniDtExp"},
        {"02/02/2024", "01/02/2024", kReversed, "depIniDtExp"},
        // Day 0 itself passes: the test is less than 0.
        {"30/12/1899", "30/12/1899", nullptr, nullptr},
        {"30/12/1899", "31/12/1899", nullptr, nullptr},
        {"29/12/1899", "31/12/1899", kBeforeDay0, "depIniDtExp"},
        {"29/12/1899", "30/12/1899", kBeforeDay0, "depIniDtExp"},
        // Both before day 0: the first is named first; reversed, the order test speaks first.
        {"28/12/1899", "29/12/1899", kBeforeDay0, "depIniDtExp"},
        {"29/12/1899", "28/12/1899", kReversed, "depIniDtExp"},
        {"01/01/0100", "01/01/0100", kBeforeDay0, "depIniDtExp"},
        // Both texts are validated before any test: the last date's fault comes before test 2.
        {"", "31/02/2024", "Data inválida: 31/02/2024.", "depFinDtExp"},
        {"31/02/2024", "", "Data inválida: 31/02/2024.", "depIniDtExp"},
        {"31/04/2024", "31/02/2024", "Data inválida: 31/04/2024.", "depIniDtExp"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.ini) + " .. " + c.fin);
            // Emptied before the focus moves, or leaving a field would check what it held.
            f.depIniDtExp->SetText("");
            f.depFinDtExp->SetText("");
            f.medCdFilial->SetFocus();
            f.depIniDtExp->SetText(c.ini);
            f.depFinDtExp->SetText(c.fin);
            ASSERT_EQ(f.depIniDtExp->Text(), c.ini);
            ASSERT_EQ(f.depFinDtExp->Text(), c.fin);
            ExpectCheck(f, [&] { f.Vd_DtExp(); }, c.message, c.focus, "medCdFilial");
            EXPECT_EQ(f.depIniDtExp->Text(), c.ini);
            EXPECT_EQ(f.depFinDtExp->Text(), c.fin);
        }
    });
}

}  // namespace
}  // namespace dgx::test
