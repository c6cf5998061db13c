// The branch: fitted and looked up on the server when the code field is left, named, picked from
// the branch search, and refused with the focus back in the code field.
#include "CriteriaFixture.h"

#include "core/Cp1252.h"

#include <QApplication>
#include <QTest>

namespace dgx::test {
namespace {

using BranchTest = CriteriaTest;

TEST_F(BranchTest, LeavingTheCodeByTabFitsItAndLooksItUp)
{
    struct Case {
        const char* typed;
        const char* code;      // in the field afterwards
        const char* name;      // UTF-8
        const char* message;   // UTF-8, or nullptr for none
        const char* focus;
        const char* looked;    // CDFILIAL of the latest lookup's reply, "-" when it holds no row
    };
    const std::string name3 = Db().Rows("SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = '0003'").at(0).at(0);
    const Case cases[] = {
        // Empty: nothing is said and nothing asked; the reply of the creation's lookup stays.
        {"", "", "", nullptr, "medIniNrOrca", "0001"},
        {"3", "0003", name3.c_str(), nullptr, "medIniNrOrca", "0003"},
        {"0003", "0003", name3.c_str(), nullptr, "medIniNrOrca", "0003"},
        // Unknown: the fitted code stays, and the budget field never counts as entered, so its own
        // exit handler (which would fit "5" and copy it) does not run.
        {"77", "0077", "", "Filial não cadastrada.", "medCdFilial", "-"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            f.medCdFilial->SetFocus();
            f.medCdFilial->SetText("");
            f.medIniNrOrca->SetText("5");
            f.medFinNrOrca->SetText("9");
            NewMessages();
            TypeInto(f.medCdFilial, c.typed);
            Tab();
            EXPECT_EQ(f.medCdFilial->Text(), c.code);
            EXPECT_EQ(U(f.edtNmFilial->Text()), c.name);
            EXPECT_EQ(NewMessages(), Said(c.message));
            EXPECT_EQ(Focused(f), c.focus);
            EXPECT_EQ(f.cdsVd_Filial->IsEmpty() ? "-" : f.cdsVd_FilialCDFILIAL->AsString(), c.looked);
            EXPECT_EQ(f.medIniNrOrca->Text(), "5");
            EXPECT_EQ(f.medFinNrOrca->Text(), "9");
        }
    });
}

TEST_F(BranchTest, AnyChangeOfTheCodeEmptiesTheNameAtOnce)
{
    struct Case {
        const char* what;
        std::function<void(TfrmDevGerRel&)> edit;
    };
    const Case cases[] = {
        {"Backspace", [](TfrmDevGerRel& f) { QTest::keyClick(f.medCdFilial->Widget(), Qt::Key_Backspace); }},
        {"a digit typed", [](TfrmDevGerRel& f) {
             QTest::keyClick(f.medCdFilial->Widget(), Qt::Key_Home);
             QTest::keyClick(f.medCdFilial->Widget(), Qt::Key_Delete);
             QTest::keyClicks(f.medCdFilial->Widget(), "2");
         }},
        {"the program's write", [](TfrmDevGerRel& f) { f.medCdFilial->SetText("0002"); }},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            f.medCdFilial->SetText("0001");
            f.edtNmFilial->SetText("Matriz");
            TypeInto(f.medCdFilial, "");
            c.edit(f);
            EXPECT_NE(f.medCdFilial->Text(), "0001");
            EXPECT_EQ(f.edtNmFilial->Text(), "");
        }
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BranchTest, TheSearchOffersTheBranchesAsTheServerHasThemNowAndWritesTheChoiceWithoutALookup)
{
    std::vector<std::vector<std::string>> offered;
    DriveLists([&](pf::ListPickDialog& d) {
        offered.push_back(Column(d, "Código"));
        if (offered.size() == 1) {
            d.reject();
            return;
        }
        const auto& codes = offered.back();
        Choose(d, static_cast<int>(std::find(codes.begin(), codes.end(), "0099") - codes.begin()));
    });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        QTest::mouseClick(f.btnPesqFili->Widget(), Qt::LeftButton);
        // A branch added meanwhile is in the next opening: the list is fetched each time.
        Db().Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, ?)", {"0099", "Filial Três Pontas"});
        QTest::mouseClick(f.btnPesqFili->Widget(), Qt::LeftButton);
        EXPECT_EQ(f.medCdFilial->Text(), "0099");
        EXPECT_EQ(U(f.edtNmFilial->Text()), "Filial Três Pontas");
        EXPECT_EQ(f.cdsVd_FilialCDFILIAL->AsString(), "0001") << "the choice is not looked up";
        EXPECT_EQ(Focused(f), "medCdFilial");
    });
    ASSERT_EQ(offered.size(), 2u);
    std::vector<std::string> before, after;
    for (const auto& row : Db().Rows("SELECT CDFILIAL FROM FILIAL WHERE CDFILIAL <> '0099' ORDER BY CDFILIAL"))
        before.push_back(row[0]);
    after = before;
    after.push_back("0099");
    EXPECT_EQ(offered[0], before);
    EXPECT_EQ(offered[1], after);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(BranchTest, AfterTheSearchTheScreenIsActiveWithTheFocusInTheCode)
{
    // Without a window manager nobody but the platform layer gives the screen its activation
    // back when the list closes; the next key must reach the code field.
    DriveLists([&](pf::ListPickDialog& d) { Choose(d, 2); });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        QTest::mouseClick(f.btnPesqFili->Widget(), Qt::LeftButton);
        EXPECT_TRUE(f.Widget()->isActiveWindow());
        EXPECT_EQ(QApplication::focusWidget(), f.medCdFilial->Widget());
    });
}

TEST_F(BranchTest, AnEmptyBranchListIsSaidAndNothingIsChosen)
{
    DriveLists([](pf::ListPickDialog& d) { d.reject(); });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        TableAway away(Db(), "FILIAL", true);
        QTest::mouseClick(f.btnPesqFili->Widget(), Qt::LeftButton);
        EXPECT_EQ(f.medCdFilial->Text(), "0001");
        EXPECT_FALSE(f.edtNmFilial->Text().empty());
    });
    EXPECT_EQ(ListsShown(), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Não há filial cadastrada."});
}

TEST_F(BranchTest, TheCheckEndsByTheAbortWithTheFocusInTheCode)
{
    struct Case {
        const char* code;
        bool required;
        bool aborted;
        const char* message;  // nullptr: none
        const char* codeAfter;
        const char* focus;
    };
    const Case cases[] = {
        {"", true, true, "Filial deve ser informada.", "", "medCdFilial"},
        {"", false, false, nullptr, "", "depIniDtExp"},
        {"9999", true, true, "Filial não cadastrada.", "9999", "medCdFilial"},
        {"9999", false, true, "Filial não cadastrada.", "9999", "medCdFilial"},
        {"5", true, false, nullptr, "0005", "depIniDtExp"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.code) + (c.required ? " required" : ""));
            f.medCdFilial->SetText("");
            f.depIniDtExp->SetFocus();
            f.medCdFilial->SetText(c.code);
            NewMessages();
            const Outcome out = Run([&] { f.Vd_Filial(c.required); });
            EXPECT_EQ(out.aborted, c.aborted);
            EXPECT_FALSE(out.failed) << out.error;
            EXPECT_EQ(NewMessages(), Said(c.message));
            EXPECT_EQ(f.medCdFilial->Text(), c.codeAfter);
            EXPECT_EQ(Focused(f), c.focus);
        }
    });
}

TEST_F(BranchTest, AServerThatRefusesTheLookupIsHeardOutWithTheFocusBackInTheCode)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        f.medIniNrOrca->SetText("5");
        TableAway away(Db(), "FILIAL", false);
        TypeInto(f.medCdFilial, "");
        f.medCdFilial->SetText("");
        TypeInto(f.medCdFilial, "3");
        Tab();
        EXPECT_EQ(f.medCdFilial->Text(), "0003");
        EXPECT_EQ(f.edtNmFilial->Text(), "");
        EXPECT_EQ(Focused(f), "medCdFilial");
        EXPECT_EQ(f.medIniNrOrca->Text(), "5");
    });
    const auto shown = Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("FILIAL"), std::string::npos) << "the server's own words: " << shown[0];
}

TEST_F(BranchTest, AServerGoneEndsTheCheckWithItsOwnFailureAndTheFocusInTheCode)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        // Away from the code field first, so that its own exit asks nothing of the dead server.
        f.medCdFilial->SetText("");
        f.depIniDtExp->SetFocus();
        NewMessages();
        Server().Kill();
        f.medCdFilial->SetText("3");
        const Outcome check = Run([&] { f.Vd_Filial(false); });
        EXPECT_EQ(Focused(f), "medCdFilial");
        EXPECT_EQ(f.medCdFilial->Text(), "0003");
        // The connection's own failure goes on, neither swallowed nor turned into another: the
        // call on the broken link fails, or, when the connection saw the link go first, opening
        // it anew is refused with its message and the abort.
        const std::string server = Server().Host() + ":" + std::to_string(Server().Port());
        const auto told = NewMessages();
        EXPECT_TRUE(check.failed || check.aborted);
        if (check.failed) {
            EXPECT_NE(check.error.find("getVd_Filial"), std::string::npos) << check.error;
            EXPECT_NE(check.error.find(server), std::string::npos) << check.error;
            EXPECT_TRUE(told.empty());
        } else {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_NE(told[0].find(server), std::string::npos) << told[0];
        }

        // Leaving the field by Tab, the connection opened anew and refused: told once, and the
        // focus stays in the code.
        Tab();
        EXPECT_EQ(NewMessages().size(), 1u);
        EXPECT_EQ(Focused(f), "medCdFilial");
    });
    Server().Restart();
}

}  // namespace
}  // namespace dgx::test
