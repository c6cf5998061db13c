// The client and department lists: "Todos" or "Lista", the multi-select list fetched from the
// server each time it opens (by its button or F9), the code lists it leaves in the unit, and the
// check that refuses "Lista" without codes.
#include "CriteriaFixture.h"

#include "core/Cp1252.h"

#include <QApplication>
#include <QTest>

#include <map>
#include <memory>
#include <set>

namespace dgx::test {
namespace {

using Cli_dgx51200::stClie;
using Cli_dgx51200::stDep;

// One of the two groups, as the tests drive it.
struct Group {
    // Labels the group in traces and failure messages, since one test body runs for both groups.
    const char* name;
    // Pointers to members rather than to controls: the table exists before any form does, and each
    // Enter hands the test a form to apply them to, as in f.*g.list.
    pf::TRadioButton* TfrmDevGerRel::*all;
    pf::TRadioButton* TfrmDevGerRel::*list;
    pf::TButtonFlat* TfrmDevGerRel::*search;
    // Points at the unit's own variable, not at something in the form, so a test can set and read
    // the codes without going through the screen.
    std::string* codes;
};
const Group kGroups[] = {
    {"clients", &TfrmDevGerRel::rdbTClie, &TfrmDevGerRel::rdbLClie, &TfrmDevGerRel::sbtPesqClie, &stClie},
    {"departments", &TfrmDevGerRel::rdbTDep, &TfrmDevGerRel::rdbLDep, &TfrmDevGerRel::sbtPesqDep, &stDep},
};

// The registration number as a person's (CPF) or a company's (CNPJ) is written.
std::string Masked(const std::string& number, const std::string& type)
{
    // Eleven digits, cut 3-3-3-2: "12345678901" gives "123.456.789-01".
    if (type == "F" && number.size() == 11)
        return number.substr(0, 3) + "." + number.substr(3, 3) + "." + number.substr(6, 3) + "-" + number.substr(9);
    // Fourteen digits, cut 2-3-3-4-2: "12345678000195" gives "12.345.678/0001-95".
    if (type == "J" && number.size() == 14)
        return number.substr(0, 2) + "." + number.substr(2, 3) + "." + number.substr(5, 3) + "/" +
               number.substr(8, 4) + "-" + number.substr(12);
    // A wrong type or length yields text that no mask produces, so the comparison fails and its
    // output shows the offending type and number.
    return "unexpected " + type + " " + number;
}

using ListsTest = CriteriaTest;

TEST_F(ListsTest, ListaEnablesTheSearchAndTodosDisablesItKeepingTheCodes)
{
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const Group& g : kGroups) {
            SCOPED_TRACE(g.name);
            *g.codes = "'001'";
            Click(f.*g.list);
            EXPECT_TRUE((f.*g.list)->Checked());
            EXPECT_TRUE((f.*g.search)->Enabled());
            Click(f.*g.all);
            EXPECT_TRUE((f.*g.all)->Checked());
            EXPECT_FALSE((f.*g.search)->Enabled());
            EXPECT_EQ(*g.codes, "'001'");
        }
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ListsTest, F9OnTheListRadioOpensTheListWhateverIsHeldOrChosen)
{
    // One key press and whether it must open the list. The modifiers vary only with F9, to show
    // that they make no difference.
    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool opens;
    };
    const Key keys[] = {
        {Qt::Key_F9, Qt::NoModifier, true},
        {Qt::Key_F9, Qt::ShiftModifier, true},
        {Qt::Key_F9, Qt::ControlModifier, true},
        {Qt::Key_F9, Qt::AltModifier, true},
        {Qt::Key_F9, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::Key_F8, Qt::NoModifier, false},
        {Qt::Key_F10, Qt::NoModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
    };
    // Every list opened in the key loop is cancelled at once, so that the loop can go on to its
    // next key.
    DriveLists([](pf::ListPickDialog& d) { d.reject(); });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const Group& g : kGroups) {
            // "Lista" chosen: F9 opens the list as the button does.
            Click(f.*g.list);
            for (const Key& k : keys) {
                // QTest::toString hands over a new[] string.
                const std::unique_ptr<char[]> keyName(QTest::toString(k.key));
                SCOPED_TRACE(std::string(g.name) + " " + keyName.get() + " " + std::to_string(k.modifiers.toInt()));
                // ListsShown runs on across openings, so each press is judged by the difference.
                // That also catches a key that opens the list twice.
                const int before = ListsShown();
                WindowBack(f);
                // The key goes to whichever widget holds the focus, looked up afresh for each
                // press, as a user's key would.
                QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
                EXPECT_EQ(ListsShown() - before, k.opens ? 1 : 0);
                // The focus has to be on the list radio again once the list closes; the next key
                // of the loop would otherwise go to another control.
                EXPECT_EQ(Focused(f), (f.*g.list)->Name());
            }
            // "Todos" chosen and the search button disabled, the list radio focused all the same:
            // F9 opens the list, which starts from an emptied code list.
            Click(f.*g.all);
            *g.codes = "'001'";
            // No list can report -1 marked rows, so the 0 expected below also proves that the
            // handler ran.
            int marked = -1;
            DriveLists([&](pf::ListPickDialog& d) {
                marked = d.Model().MarkedCount();
                d.reject();
            });
            (f.*g.list)->SetFocus();
            const int before = ListsShown();
            WindowBack(f);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
            EXPECT_EQ(ListsShown() - before, 1) << g.name;
            EXPECT_EQ(marked, 0) << g.name;
            // The codes are gone even though the list was cancelled. Under "Lista" a cancelled
            // list keeps them, as the next test checks.
            EXPECT_EQ(*g.codes, "") << g.name;
            EXPECT_TRUE((f.*g.all)->Checked()) << g.name;
            // The handler above holds a reference to marked, which ends with this pass of the
            // loop, so a handler without captures takes its place before then.
            DriveLists([](pf::ListPickDialog& d) { d.reject(); });
        }
    });
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ListsTest, EachOpeningFetchesTheClientsAnewAndOkKeepsTheMarkedCodes)
{
    // One entry per opening. The handler also uses the size of rows to tell the first opening,
    // where it marks rows, from later ones, which it cancels.
    std::vector<int> rows, markedOnEntry;
    DriveLists([&](pf::ListPickDialog& d) {
        rows.push_back(d.Model().rowCount());
        markedOnEntry.push_back(d.Model().MarkedCount());
        // Mark counts rows from 0 and SetRecNo from 1, so rows 0 and 2 here are records 1 and 3
        // below.
        if (rows.size() == 1) Mark(d, {0, 2});
        else d.reject();
    });
    // Counted before the form opens and before the insert below, so the second opening must show
    // exactly one row more.
    const int clients = std::stoi(Db().Rows("SELECT COUNT(*) FROM CLIENTE").at(0).at(0));
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        Click(f.rdbLClie);
        Click(f.sbtPesqClie);
        // A failed ASSERT leaves only this lambda; the expectations after Enter still run.
        ASSERT_EQ(rows.size(), 1u);
        f.cdsCliePesq->SetRecNo(1);
        const std::string first = f.cdsCliePesqCDCLIENTE->AsString();
        f.cdsCliePesq->SetRecNo(3);
        const std::string third = f.cdsCliePesqCDCLIENTE->AsString();
        // The codes are kept as a quoted list with commas and no spaces: marking A and C gives
        // 'A','C'.
        EXPECT_EQ(stClie, "'" + first + "','" + third + "'");

        // Inserted behind the open form's back. Only a new fetch can show this row; a list reusing
        // the rows already held would still count the old number.
        Db().Execute("INSERT INTO CLIENTE (CDCLIENTE, NMCLIENTE, IDTPIJURCLIE, NRINSJURCLIE) VALUES (?, ?, ?, ?)",
                     {"99999999", "Cliente Novo", "F", "11144477735"});
        Click(f.sbtPesqClie);
        EXPECT_EQ(stClie, "'" + first + "','" + third + "'") << "a cancelled list keeps the codes";
    });
    EXPECT_EQ(rows, (std::vector<int>{clients, clients + 1}));
    EXPECT_EQ(markedOnEntry, (std::vector<int>{0, 2})) << "the next opening starts from the codes picked";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ListsTest, RegistrationNumbersShowUnderTheMaskOfEachRowsPersonType)
{
    // The expected masks are built from the table itself, keyed by client code, so the test does
    // not depend on the order in which the list shows its rows.
    std::map<std::string, std::pair<std::string, std::string>> byCode;  // code -> number, type
    for (const auto& r : Db().Rows("SELECT CDCLIENTE, NRINSJURCLIE, IDTPIJURCLIE FROM CLIENTE"))
        byCode[r[0]] = {r[1], r[2]};
    std::vector<std::string> shown;
    DriveLists([&](pf::ListPickDialog& d) {
        shown = Column(d, "Nr. Inscrição");
        d.reject();
    });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        Click(f.rdbLClie);
        Click(f.sbtPesqClie);
        // Besides comparing the counts, this keeps shown[rec - 1] within bounds in the loop.
        ASSERT_EQ(static_cast<int>(shown.size()), f.cdsCliePesq->RecordCount());
        std::set<std::string> types;
        for (int rec = 1; rec <= f.cdsCliePesq->RecordCount(); ++rec) {
            f.cdsCliePesq->SetRecNo(rec);
            // A code that is not in the table makes at() throw, so an invented row cannot pass
            // unnoticed.
            const auto& [number, type] = byCode.at(f.cdsCliePesqCDCLIENTE->AsString());
            const std::string expected = Masked(number, type);
            // The same masked text is expected in three places: the list's column, the field's
            // display text and its editing text. Record 1 is matched with shown[0].
            ASSERT_EQ(shown[rec - 1], expected) << "row " << rec;
            ASSERT_EQ(f.cdsCliePesqNRINSJURCLIE->DisplayText(), expected) << "row " << rec;
            ASSERT_EQ(f.cdsCliePesqNRINSJURCLIE->Text(), expected) << "for editing, row " << rec;
            types.insert(type);
        }
        // Both person types must occur among the clients, or one of the two masks would go
        // untested.
        EXPECT_EQ(types, (std::set<std::string>{"F", "J"}));
    });
}

TEST_F(ListsTest, DepartmentsAreThoseOfTheProcessBranchWhateverBranchTheScreenShows)
{
    // Set before the form is opened, because the form is expected to start with this branch.
    qputenv("DGX_PROCESS_BRANCH", "0003");
    std::vector<std::string> codes, names;
    DriveLists([&](pf::ListPickDialog& d) {
        codes = Column(d, "Código");
        names = Column(d, "Nome");
        Mark(d, {1});
    });
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        ASSERT_EQ(f.medCdFilial->Text(), "0003");
        // Leaving the field pads "5" to "0005", so the screen now shows another branch than the
        // process has. A fetch that followed the screen would return the departments of 0005.
        f.medCdFilial->SetText("5");
        f.medCdFilial->SetFocus();
        Tab();
        ASSERT_EQ(f.medCdFilial->Text(), "0005");
        Click(f.rdbLDep);
        Click(f.sbtPesqDep);
    });
    std::vector<std::string> dbCodes, dbNames;
    // The vectors are compared item by item, so ORDER BY makes the test check the list's order as
    // well as its contents.
    for (const auto& r : Db().Rows("SELECT CDDEPTO, NMDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = '0003' ORDER BY CDDEPTO")) {
        dbCodes.push_back(r[0]);
        dbNames.push_back(r[1]);
    }
    ASSERT_FALSE(dbCodes.empty());
    EXPECT_NE(dbCodes.size(), Db().Rows("SELECT 1 FROM DEPARTAMENTO WHERE CDFILIAL = '0005'").size())
        << "the two branches must differ for the test to tell them apart";
    EXPECT_EQ(codes, dbCodes);
    EXPECT_EQ(names, dbNames);
    // Row 1 counted from 0 is the second department; at() throws if the branch has only one.
    EXPECT_EQ(stDep, "'" + dbCodes.at(1) + "'");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ListsTest, TheCheckRefusesListaWithoutCodesAndTheClientsSpeakFirst)
{
    struct Case {
        bool clientList;
        const char* clients;
        bool departmentList;
        const char* departments;
        const char* message;  // nullptr: the check passes
        const char* focus;
    };
    const Case cases[] = {
        {false, "", false, "", nullptr, nullptr},
        {false, "'1'", false, "'2'", nullptr, nullptr},
        {true, "'1'", true, "'2'", nullptr, nullptr},
        {true, "", true, "", "Cliente deve ser informado.", "rdbLClie"},
        {true, "", false, "", "Cliente deve ser informado.", "rdbLClie"},
        {true, "'1'", true, "", "Departamento deve ser informado.", "rdbLDep"},
        {false, "", true, "", "Departamento deve ser informado.", "rdbLDep"},
    };
    Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.clientList ? "Lista " : "Todos ") + c.clients + " / " +
                         (c.departmentList ? "Lista " : "Todos ") + c.departments);
            (c.clientList ? f.rdbLClie : f.rdbTClie)->SetChecked(true);
            (c.departmentList ? f.rdbLDep : f.rdbTDep)->SetChecked(true);
            // Written straight into the unit's variables after the radios are set, so the check
            // meets exactly the codes of the case.
            stClie = c.clients;
            stDep = c.departments;
            // Starts from a field that neither message points to, so a move to rdbLClie or rdbLDep
            // can be told from no move at all.
            f.medCdFilial->SetFocus();
            ExpectCheck(f, [&] { f.Vd_Clie_Dpto(); }, c.message, c.focus, "medCdFilial");
            EXPECT_EQ(stClie, c.clients);
            EXPECT_EQ(stDep, c.departments);
        }
    });
}

TEST_F(ListsTest, AFailedFetchShowsNoListAndKeepsTheCodesAndTheRows)
{
    struct Case {
        const char* what;
        // Refers to an entry of kGroups, which lives as long as the program, so the reference
        // stays valid.
        const Group& group;
        bool serverGone;  // else the server refuses: its table is away
        const char* table;
    };
    const Case cases[] = {
        {"clients refused", kGroups[0], false, "CLIENTE"},
        {"departments, server gone", kGroups[1], true, "DEPARTAMENTO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriveLists([](pf::ListPickDialog& d) { d.reject(); });
        const int before = ListsShown();
        Enter(pf::Variant(), [&](TfrmDevGerRel& f) {
            Click(f.*c.group.list);
            // This first fetch succeeds and fills the dataset; without it there would be no rows
            // for the failed fetch to keep.
            Click(f.*c.group.search);
            ASSERT_EQ(ListsShown() - before, 1);
            // The address of the code list identifies the group, and with it the dataset to watch.
            pf::TClientDataSet* rows = c.group.codes == &stClie ? f.cdsCliePesq : f.cdsDepPesq;
            const int held = rows->RecordCount();
            ASSERT_GT(held, 0);
            *c.group.codes = "'001'";
            // Called for its effect: messages up to here are taken out, so the count below covers
            // the failed fetch alone.
            NewMessages();
            {
                // The table is renamed back when this block ends, before the expectations run.
                // With the server killed the pointer stays null and nothing is renamed.
                std::unique_ptr<TableAway> away;
                if (c.serverGone) Server().Kill();
                else away = std::make_unique<TableAway>(Db(), c.table, false);
                Click(f.*c.group.search);
            }
            EXPECT_EQ(ListsShown() - before, 1) << "no list without its rows";
            EXPECT_EQ(NewMessages().size(), 1u);
            EXPECT_EQ(*c.group.codes, "'001'");
            EXPECT_EQ(rows->RecordCount(), held);
            EXPECT_TRUE((f.*c.group.list)->Checked());
        });
        // Done after the form has been left, so that whatever runs next finds a server again.
        if (c.serverGone) Server().Restart();
    }
}

}  // namespace
}  // namespace dgx::test
