// Entering, reusing and closing the screen.
#include "ScreenFixture.h"

#include "forms/Screen.h"

#include <QApplication>
#include <QTest>

namespace dgx::test {
namespace {

using Cli_dgx51200::bostcriado;
using Cli_dgx51200::frmDevGerRel;

// Counts matches that may overlap, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
    return n;
}

TEST_F(ScreenTest, EntryPresetsBothBudgetFieldsFittedAndLooksTheProcessBranchUp)
{
    // An empty variant leaves both fields blank, while a number or a short text is filled with
    // zeros on the left up to ten characters: 123 becomes 0000000123 and A12 becomes 0000000A12. A
    // value that already has ten characters comes through as it is.
    struct Case {
        pf::Variant budget;
        const char* shown;
    };
    const Case cases[] = {
        {pf::Variant(), ""},
        {pf::Variant(std::int64_t{123}), "0000000123"},
        {pf::Variant("A12"), "0000000A12"},
        {pf::Variant("0000000010"), "0000000010"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The checks run inside the callback because they need the open screen; once the entry
        // returns, the form pointer is empty again.
        Enter(c.budget, [&](TfrmDevGerRel& f) {
            EXPECT_EQ(f.medIniNrOrca->Text(), c.shown);
            EXPECT_EQ(f.medFinNrOrca->Text(), c.shown);
            EXPECT_EQ(f.medCdFilial->Text(), "0001");
            EXPECT_FALSE(f.edtNmFilial->Text().empty());
            EXPECT_EQ(f.depIniDtExp->Text(), "");
            EXPECT_EQ(f.depFinDtExp->Text(), "");
            EXPECT_TRUE(f.medCdFilial->Focused()) << (f.ActiveControl() ? f.ActiveControl()->Name() : "none") << " "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "no focus widget");
            EXPECT_TRUE(bostcriado);
            EXPECT_EQ(pf::Screen().Cursor(), pf::TCursor::crDefault) << "the modal show runs with the normal cursor";
        });
        EXPECT_TRUE(Messages().empty());
    }
}

TEST_F(ScreenTest, ClosingReleasesTheScreenAndItsConnection)
{
    // The log is cumulative and may already hold closes, so the test compares against this
    // starting count instead of expecting a fixed number.
    const int closedBefore = Count(Server().Log(), "appserver: close ");
    Enter(pf::Variant("5"), [](TfrmDevGerRel& f) { EXPECT_TRUE(f.netDevGerRel->Connected()); });
    EXPECT_FALSE(frmDevGerRel);
    EXPECT_FALSE(bostcriado);
    EXPECT_EQ(pf::Screen().Cursor(), pf::TCursor::crDefault);
    // The server saw the connection go.
    for (int i = 0; i < 100 && Count(Server().Log(), "appserver: close ") == closedBefore; ++i) QTest::qWait(10);
    // The wait above polls up to 100 times at 10 ms, about one second, since the server logs the
    // close on its own time.
    EXPECT_GT(Count(Server().Log(), "appserver: close "), closedBefore) << Server().Log();
}

TEST_F(ScreenTest, ANewVisitStartsAfreshWhileTheCodeListsStay)
{
    Enter(pf::Variant("7"), [](TfrmDevGerRel& f) {
        f.rdbLClie->SetChecked(true);
        f.rdbLDep->SetChecked(true);
        f.medCdFilial->SetText("0002");
        // The code lists are variables of the unit and not members of the form, so they outlive
        // this visit although the radios and the branch do not.
        Cli_dgx51200::stClie = "'C1','C2'";
        Cli_dgx51200::stDep = "'001'";
    });
    // This visit gets a freshly built form: both groups are back on their default radios, the
    // search buttons are disabled again and the branch is the process branch, not the 0002 typed
    // before.
    Enter(pf::Variant("8"), [](TfrmDevGerRel& f) {
        EXPECT_TRUE(f.rdbTClie->Checked());
        EXPECT_TRUE(f.rdbTDep->Checked());
        EXPECT_FALSE(f.sbtPesqClie->Enabled());
        EXPECT_FALSE(f.sbtPesqDep->Enabled());
        EXPECT_EQ(f.medCdFilial->Text(), "0001");
        EXPECT_EQ(f.medIniNrOrca->Text(), "0000000008");
    });
    EXPECT_EQ(Cli_dgx51200::stClie, "'C1','C2'");
    EXPECT_EQ(Cli_dgx51200::stDep, "'001'");
}

TEST_F(ScreenTest, AnEntryWhileAScreenIsStillOpenReusesIt)
{
    // A screen hidden without being closed stays created: the next entry shows it again.
    TfrmDevGerRel* first = nullptr;
    // Hiding the widget ends the visit without the close that would release the form, which gives
    // the second entry something to reuse.
    Enter(pf::Variant("1"), [&](TfrmDevGerRel& f) {
        first = &f;
        f.rdbLClie->SetChecked(true);
        f.SetWindowState(pf::TWindowState::wsMinimized);
        f.Widget()->hide();
    });
    ASSERT_TRUE(frmDevGerRel);
    ASSERT_TRUE(bostcriado);
    const int opensBefore = Count(Server().Log(), "appserver: open ");
    // Without at least one logged open, the equality after the second visit would also hold for a
    // log text that matches nothing.
    ASSERT_GT(opensBefore, 0) << Server().Log();
    Enter(pf::Variant("2"), [&](TfrmDevGerRel& f) {
        // The address shows that the same object came back; the checked radio below shows that its
        // state was not reset, while the budget fields do take the new value.
        EXPECT_EQ(&f, first);
        EXPECT_EQ(f.WindowState(), pf::TWindowState::wsNormal);
        EXPECT_EQ(f.medIniNrOrca->Text(), "0000000002");
        EXPECT_EQ(f.medFinNrOrca->Text(), "0000000002");
        EXPECT_TRUE(f.rdbLClie->Checked()) << "the other criteria stay";
    });
    EXPECT_EQ(Count(Server().Log(), "appserver: open "), opensBefore) << "no second connection";
    EXPECT_FALSE(frmDevGerRel);
}

TEST_F(ScreenTest, AnUnknownProcessBranchLeavesTheBranchEmptyWithoutAWord)
{
    // Set before the entry, because the branch is looked up while the screen opens.
    qputenv("DGX_PROCESS_BRANCH", "9999");
    Enter(pf::Variant(), [](TfrmDevGerRel& f) {
        EXPECT_EQ(f.medCdFilial->Text(), "");
        EXPECT_EQ(f.edtNmFilial->Text(), "");
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ScreenTest, AnUnreachableServerIsReportedAndTheScreenStillOpens)
{
    // The server has to be down before the entry, so that the connection made on opening is the
    // one that fails. The budget is still preset, as it needs no server.
    Server().Kill();
    Enter(pf::Variant("3"), [](TfrmDevGerRel& f) {
        EXPECT_EQ(f.medCdFilial->Text(), "");
        EXPECT_EQ(f.edtNmFilial->Text(), "");
        EXPECT_EQ(f.medIniNrOrca->Text(), "0000000003");
        EXPECT_TRUE(f.medCdFilial->Focused());
    });
    const auto shown = Messages();
    // The size is asserted and not just expected, because the next line reads the first element.
    ASSERT_EQ(shown.size(), 1u) << "reported once";
    EXPECT_NE(shown[0].find(Server().Host() + ":" + std::to_string(Server().Port())), std::string::npos) << shown[0];
    Server().Restart();
}

}  // namespace
}  // namespace dgx::test
