// The three report actions through the screen's real buttons: the checks in their order, one
// message at most, and the base screen's action only when every check passes.
#include "CriteriaFixture.h"
#include "CriteriaState.h"
#include "ReportWatch.h"

#include "core/Cp1252.h"

namespace dgx::test {
namespace {

using ReportActionsTest = CriteriaTest;

// A pointer to member lets the table exist before any form does; it is bound to the open form with
// f.*b.button.
struct Button {
    pf::TButtonFlat* TfrmDevGerRel::*button;
    const char* opens;  // what the base screen's action opens first
};
// The preview and edit entries are the beginnings of window titles, while printer is the word the
// watch records for the print dialog.
const Button kReportButtons[] = {
    {&TfrmDevGerRel::sbtPreview, "Visualizar: DGX512 - "},
    {&TfrmDevGerRel::sbtPrint, "printer"},
    {&TfrmDevGerRel::sbtReportEdit, "Editar relatório: DGX512"},
};

TEST_F(ReportActionsTest, EachActionRunsTheChecksInOrderAndStopsAtTheFirstFault)
{
    // Every row leaves every later check at fault too, so that a check that did not stop the
    // click would let the next one speak.
    struct Case {
        CriteriaState state;
        const char* message;  // nullptr: every check passes
        const char* focus;
    };
    // The rows follow the order of the checks: branch given, branch known, budget range, date
    // range, clients, departments. In the third row 9 is greater than 1, and behind that wait a
    // missing last date and two empty lists. The row with 29/12/1899 has its dates in the right
    // order, so the lower limit is what stops it. The two passing rows cover both ends, nothing
    // but a branch and everything filled, and keep the focus where Apply put it.
    const Case cases[] = {
        {{"", "0000000009", "0000000001", "02/02/2024", "", true, "", true, ""}, "Filial deve ser informada.", "medCdFilial"},
        {{"9999", "0000000009", "0000000001", "02/02/2024", "", true, "", true, ""}, "Filial não cadastrada.", "medCdFilial"},
        {{"3", "0000000009", "0000000001", "02/02/2024", "", true, "", true, ""},
         "Orçamento inicial da devolução deve ser menor ou igual ao Orçamento final.", "medIniNrOrca"},
        {{"3", "0000000001", "", "02/02/2024", "", true, "", true, ""}, "Orçamento final da devolução deve ser informado.",
         "medFinNrOrca"},
        {{"3", "", "0000000001", "02/02/2024", "", true, "", true, ""},
         "Orçamento inicial da devolução deve ser informado.", "medIniNrOrca"},
        {{"3", "", "", "02/02/2024", "", true, "", true, ""}, "Data final da expedição deve ser informada.", "depFinDtExp"},
        {{"3", "", "", "02/02/2024", "01/02/2024", true, "", true, ""},
         "Data inicial da expedição deve ser menor ou igual a data final.", "depIniDtExp"},
        {{"3", "", "", "29/12/1899", "01/02/2024", true, "", true, ""}, "A data deve ser maior que 30/12/1899.", "depIniDtExp"},
        {{"3", "", "", "", "", true, "", true, ""}, "Cliente deve ser informado.", "rdbLClie"},
        {{"3", "", "", "", "", true, "'00000001'", true, ""}, "Departamento deve ser informado.", "rdbLDep"},
        {{"3", "", "", "", "", false, "", false, ""}, nullptr, "rdbTClie"},
        {{"3", "0000000001", "0000000009", "01/02/2024", "29/02/2024", true, "'00000001'", true, "'001'"}, nullptr, "rdbTClie"},
    };
    // Read from the database, so the test does not depend on a particular name; at() throws if the
    // branch has no row.
    const std::string name3 = Db().Rows("SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = '0003'").at(0).at(0);
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        ReportWatch watch(f);
        for (const Button& b : kReportButtons) {
            for (const auto& c : cases) {
                SCOPED_TRACE(std::string((f.*b.button)->Name()) + ": " + (c.message ? c.message : "all pass"));
                Apply(f, c.state);
                // A wrong name is planted so that finding the right one afterwards proves a lookup
                // by this click.
                f.edtNmFilial->SetText("stale");
                watch.Forget();
                // Called to discard whatever was said before the click.
                NewMessages();
                Click(f.*b.button);
                EXPECT_EQ(NewMessages(), Said(c.message));
                EXPECT_EQ(Focused(f), c.focus);
                if (c.message) {
                    // A request would mean that the action had already begun to collect its
                    // parameters.
                    EXPECT_TRUE(watch.requests.empty()) << "the base screen's action ran";
                    EXPECT_TRUE(watch.opened.empty());
                } else {
                    EXPECT_EQ(watch.requests.size(), 1u);
                    ASSERT_EQ(watch.opened.size(), 1u);
                    EXPECT_EQ(watch.opened[0].rfind(b.opens, 0), 0u) << watch.opened[0];
                }
                // The branch was looked up by this very click, before anything else.
                if (std::string(c.state.branch) == "3") {
                    // The typed 3 comes back filled to four digits, also in rows where a later
                    // check stops the click.
                    EXPECT_EQ(f.medCdFilial->Text(), "0003");
                    EXPECT_EQ(U(f.edtNmFilial->Text()), name3);
                }
            }
        }
    });
}

TEST_F(ReportActionsTest, ABranchLookupTheServerRefusesEndsTheClickWithTheServersWords)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        ReportWatch watch(f);
        // Everything but the branch keeps its default, which passes the later checks, so the
        // lookup is the one thing that can fail.
        Apply(f, {"3"});
        // Created after the entry has done its own branch lookup, so it is the click that meets
        // the refusal. It lasts until the callback returns.
        TableAway away(Db(), "FILIAL", false);
        Click(f.sbtPreview);
        EXPECT_EQ(Focused(f), "medCdFilial");
        EXPECT_TRUE(watch.requests.empty());
        EXPECT_TRUE(watch.opened.empty());
    });
    // Collected after the screen has closed, so the single message stands for the whole visit. The
    // wording is the server's, hence the test looks just for the table name.
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("FILIAL"), std::string::npos) << shown[0];
}

TEST_F(ReportActionsTest, PrinterSetupAndSaveAsRunWithoutAnyCheck)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        ReportWatch watch(f);
        // Every criterion at fault: a check before these actions would speak.
        Apply(f, {"", "0000000009", "0000000001", "02/02/2024", "", true, "", true, ""});
        Click(f.sbtConfigImpr);
        EXPECT_EQ(watch.opened, std::vector<std::string>{"printer setup"});
        EXPECT_TRUE(NewMessages().empty());

        // The answer is queued before the click, because the prompt opens during it. Cancelling
        // ends the action at the prompt.
        pf::DialogTestHooks::AnswerNext(pf::DialogAnswer{pf::mrCancel, "", false});
        Click(f.sbtSalvarComo);
        EXPECT_EQ(NewMessages(), std::vector<std::string>{"Informe o título do relatório:"});
        // Neither action collects query parameters, and this covers both clicks.
        EXPECT_TRUE(watch.requests.empty());
        EXPECT_EQ(Focused(f), "rdbTClie");
    });
}

}  // namespace
}  // namespace dgx::test
