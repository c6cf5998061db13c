// The report method GetRelDevolucao of DGX51200.rdmDevolucao against a real server on a demo
// database with extra rows whose codes hold quotes, commas and SQL metacharacters. Every
// expected result is computed by the test's own query on the server's SQLite file.
#include "ReportParams.h"
#include "SharedServer.h"
#include "TestDatabase.h"
#include "WireClient.h"

#include "core/Cp1252.h"
#include "core/DateUtils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

// Cases name only what they change; designated initializers leave the rest to its defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using pf::Variant;

namespace {

using namespace report_test;
using dgx::test::TestDatabase;

using Rows = std::vector<std::vector<std::string>>;

// Clients and departments of branch 0001 whose codes would break a query that spliced them.
const std::vector<std::string> kHostileClients = {"O'Brien,01", "x') OR 1=1 --", "a,'b'',c", "%_;\"\\*", "Ação'X"};
// AddHostileRows adds one ordinary department to these two, so each hostile client gets three
// returns. The inner loop's length decides which returns go through which ordering branch, so
// adding a code here shifts that too.
const std::vector<std::string> kHostileDepartments = {"';,", "%_\""};

// The date as text in the form the inserts below use, such as 2024-02-02. Text of this fixed width
// orders as the dates do, so it can serve both as a bound of BETWEEN and as the value compared
// with a row. A time of day in the fraction is not printed.
std::string Iso(double days)
{
    int y, m, d;
    pf::DecodeDate(pf::DateTime{days}, y, m, d);
    char b[16];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
    return b;
}

// Left-pads with zeros to the width, counted in bytes: "1" at width 4 gives "0001". Longer text
// comes back whole, and empty text becomes "0000", so a caller for whom empty means no restriction
// must test for it first.
std::string Fitted(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

// The tests share one server and one set of added rows, and each opens a connection of its own.
// Expected asks the database file directly while Report goes through the server, and both end as
// Rows with the same columns in the same order, so a test can compare them whole. The tests only
// read, which keeps them independent of the order they run in.
class ReportMethod : public dgx::test::SharedServer<ReportMethod> {
protected:
    static void SetUpTestSuite()
    {
        // This function hides the base's, so it has to call it, and first: the path of the
        // database comes from server_. The hostile rows go in before the odd budgets, which take
        // the lowest client and department codes found at that time.
        SharedServer::SetUpTestSuite();
        db_ = new TestDatabase(server_->DatabasePath());
        AddHostileRows();
        AddOddBudgetRows();
    }
    static void TearDownTestSuite()
    {
        delete db_;
        db_ = nullptr;
        SharedServer::TearDownTestSuite();
    }

    static void AddHostileRows()
    {
        // Read before the hostile departments go in. In SQLite's default byte order '%' sorts
        // before the digits, so a later MIN could return a hostile code and no return would be
        // left under an ordinary department.
        const std::string usual = db_->Rows("SELECT MIN(CDDEPTO) FROM DEPARTAMENTO WHERE CDFILIAL = '0001'")[0][0];
        // The codes are bound, not spliced, so quotes and commas reach the table unchanged.
        for (std::size_t i = 0; i < kHostileDepartments.size(); ++i)
            db_->Execute("INSERT INTO DEPARTAMENTO (CDFILIAL, CDDEPTO, NMDEPTO) VALUES ('0001', ?, ?)",
                         {kHostileDepartments[i], "Depto Hostil " + std::to_string(i + 1)});
        std::vector<std::string> departments = kHostileDepartments;
        departments.push_back(usual);
        // Runs on across both loops: five clients by three departments give the numbers 9900000001
        // to 9900000015. Cases of the tests name bounds inside this block, such as 9900000003 to
        // 9900000011.
        int budget = 0;
        for (std::size_t i = 0; i < kHostileClients.size(); ++i) {
            db_->Execute("INSERT INTO CLIENTE (CDCLIENTE, NMCLIENTE, IDTPIJURCLIE, NRINSJURCLIE) VALUES (?, ?, 'F', ?)",
                         {kHostileClients[i], "Cliente Hostil " + std::to_string(i), "HOSTIL" + std::to_string(i)});
            for (std::size_t d = 0; d < departments.size(); ++d) {
                ++budget;
                char nr[24], day[24];
                std::snprintf(nr, sizeof nr, "99000000%02d", budget);
                // The day stays within 1 to 28, so it exists in each month. Number 1 falls on
                // 2024-02-02, the date of the one-day case, and number 12 on 2024-01-13.
                std::snprintf(day, sizeof day, "2024-%02d-%02d", 1 + budget % 12, 1 + budget % 28);
                // Multiples of 3 are ordered through branch 0002. With three departments to a
                // client these are just the returns of the ordinary department, the last of the
                // list: O'Brien's 1 and 2 go through 0001 and his 3 through 0002. The amounts all
                // differ, number 7 being worth 70.25.
                db_->Execute("INSERT INTO DEVOLUCAO (CDFILIAL, NRORCA, CDFILIPEDORC, DTENTRSAID, CDCLIENTE, CDDEPTO, "
                             "QTDEVOLVIDA, VRDEVOLVIDO) VALUES ('0001', ?, ?, ?, ?, ?, ?, ?)",
                             {nr, budget % 3 ? "0001" : "0002", day, kHostileClients[i], departments[d],
                              std::to_string(budget), std::to_string(budget * 10) + ".25"});
            }
        }
    }

    // Returns of branch 0001 under the budget numbers of every kind, most ordered through it.
    static void AddOddBudgetRows()
    {
        const std::string client = db_->Rows("SELECT MIN(CDCLIENTE) FROM CLIENTE")[0][0];
        const std::string department = db_->Rows("SELECT MIN(CDDEPTO) FROM DEPARTAMENTO WHERE CDFILIAL = '0001'")[0][0];
        // Every fourth return, from index 0 on, is ordered through 0002. A test that wants all the
        // odd budgets must therefore leave the ordering branch open.
        for (std::size_t i = 0; i < kOddBudgets.size(); ++i)
            db_->Execute("INSERT INTO DEVOLUCAO (CDFILIAL, NRORCA, CDFILIPEDORC, DTENTRSAID, CDCLIENTE, CDDEPTO, "
                         "QTDEVOLVIDA, VRDEVOLVIDO) VALUES ('0001', ?, ?, '2024-06-15', ?, ?, ?, '1.50')",
                         {kOddBudgets[i], i % 4 ? "0001" : "0002", client, department, std::to_string(i + 1)});
    }

    // What the report must hold, from the test's own query; the budget range is applied here,
    // comparing the Windows-1252 bytes, not by the database.
    static Rows Expected(const Criteria& c)
    {
        // The columns stand in the order of the names in Received, and code relies on their
        // positions: row[0] is the budget number in the range filter and [7] the amount in the
        // order test. The amount is printed with two decimals because Received writes it so. The
        // joins are inner, so a return lacking its client, department or branch gives no row.
        std::string sql =
            "SELECT D.NRORCA, D.CDCLIENTE, C.NMCLIENTE, D.CDDEPTO, P.NMDEPTO, D.DTENTRSAID, D.QTDEVOLVIDA, "
            "printf('%.2f', D.VRDEVOLVIDO), F.NMFILIAL FROM DEVOLUCAO D, CLIENTE C, DEPARTAMENTO P, FILIAL F "
            "WHERE C.CDCLIENTE = D.CDCLIENTE AND P.CDFILIAL = D.CDFILIAL AND P.CDDEPTO = D.CDDEPTO "
            "AND F.CDFILIAL = D.CDFILIAL AND D.CDFILIAL = ?";
        // The placeholders are positional, so each condition added to the text below must push its
        // values in the same step and the same order.
        std::vector<std::string> args = {Fitted(c.branch, 4)};
        // Empty means any ordering branch. The test comes before the padding, which would turn
        // empty into "0000" and match that code instead.
        if (!c.processBranch.empty()) {
            sql += " AND D.CDFILIPEDORC = ?";
            args.push_back(Fitted(c.processBranch, 4));
        }
        if (c.dates) {
            sql += " AND D.DTENTRSAID BETWEEN ? AND ?";
            args.push_back(Iso(c.dates->first));
            args.push_back(Iso(c.dates->second));
        }
        // An absent list adds no condition. A present one adds a placeholder for each code, so two
        // codes give IN (?, ?). An empty list would give IN (), which SQLite accepts and which
        // matches nothing.
        auto in = [&](const char* column, const Codes& codes) {
            if (!codes) return;
            sql += std::string(" AND ") + column + " IN (";
            for (std::size_t i = 0; i < codes->size(); ++i) {
                sql += i ? ", ?" : "?";
                args.push_back((*codes)[i]);
            }
            sql += ")";
        };
        in("D.CDCLIENTE", c.clients);
        in("D.CDDEPTO", c.departments);
        // The tests compare row by row, so ties must break here as they do in the report under
        // ReportOrder(). A change to one order needs the same change to the other.
        sql += " ORDER BY D.CDDEPTO, C.NMCLIENTE, D.CDCLIENTE, D.DTENTRSAID, D.CDFILIAL, D.NRORCA";
        Rows rows = db_->Rows(sql, args);
        if (c.budget)
            std::erase_if(rows, [&](const std::vector<std::string>& row) { return !InBudgetRange(row[0], *c.budget); });
        return rows;
    }

    // Turns a packet into the form Expected returns. Fields are found by name, so their order in
    // the packet does not matter, while the order of the names here must stay that of the query's
    // columns.
    static Rows Received(const pf::DataPacket& p)
    {
        const char* names[] = {"NRORCA", "CDCLIENTE", "NMCLIENTE", "CDDEPTO", "NMDEPTO", "DTENTRSAID",
                               "QTDEVOLVIDA", "VRDEVOLVIDO", "NMFILIAL"};
        Rows rows;
        for (std::size_t r = 0; r < p.RowCount(); ++r) {
            rows.emplace_back();
            for (const char* name : names) {
                const int f = p.FieldIndex(name);
                EXPECT_GE(f, 0) << name;
                // EXPECT_GE lets the test go on, so the function has to leave before a negative
                // index is used. The rows gathered so far then also fail the caller's comparison
                // with complete ones.
                if (f < 0) return rows;
                std::string v;
                // The packet's type decides the text: dates as in the database, floats with two
                // decimals so that rounding noise does not count, and the rest changed from
                // Windows-1252 to the UTF-8 that the database holds.
                switch (p.Fields()[f].type) {
                case pf::FieldType::Date: v = Iso(p.Number(r, f)); break;
                case pf::FieldType::Float: {
                    char b[32];
                    std::snprintf(b, sizeof b, "%.2f", p.Number(r, f));
                    v = b;
                    break;
                }
                default: v = pf::toUtf8(p.Text(r, f));
                }
                rows.back().push_back(v);
            }
        }
        return rows;
    }

    // Returns the raw response, so one helper serves both the tests that expect a packet and those
    // that expect a refusal. It always sends three arguments; tests of another number call the
    // client themselves.
    pf::wire::Response Report(std::vector<Variant> params, std::vector<Variant> order = ReportOrder(),
                              Variant code = Variant("DGX512"))
    {
        return client_->Call("GetRelDevolucao", {std::move(code), Variant(std::move(params)), Variant(std::move(order))});
    }

    // The message of a reply [false, message], as UTF-8.
    static std::string Rejection(const pf::wire::Response& r)
    {
        // A refusal is a successful call whose result says false, so an error of the call itself
        // fails here. Any other shape gives an empty text, in which the callers' searches for a
        // part of the message find nothing.
        EXPECT_TRUE(r.ok) << pf::toUtf8(r.errorMessage);
        if (!r.ok || r.result.kind() != Variant::Kind::Array || r.result.asArray().size() != 2) return {};
        const auto& reply = r.result.asArray();
        EXPECT_EQ(reply[0], Variant(false));
        return reply[1].kind() == Variant::Kind::Text ? pf::toUtf8(reply[1].asText()) : std::string();
    }

    void SetUp() override
    {
        client_ = Connect();
        // A fatal failure in SetUp keeps the test's body from running on a connection that did not
        // open.
        ASSERT_TRUE(client_->Open().ok);
    }

    std::unique_ptr<WireClient> client_;
    // Static because the suite's set-up fills it before any fixture object exists, and the static
    // helpers use it.
    static inline TestDatabase* db_ = nullptr;
};

TEST_F(ReportMethod, RowsEqualTheIndependentQueryForEachCriterionRestrictedAndNot)
{
    std::vector<std::string> everyClient;
    for (const auto& row : db_->Rows("SELECT CDCLIENTE FROM CLIENTE")) everyClient.push_back(row[0]);
    ASSERT_GT(everyClient.size(), 1000u);  // a list matched past the bound parameters

    const std::pair<double, double> spring{Day(2024, 3, 1), Day(2024, 6, 30)};
    // Each case is answered twice, by Expected and by the report. The codes range from a few,
    // through one that matches nothing, to the whole client table. In the last case all criteria
    // apply at once, and the hostile returns that fit its department are numbers 2, 5, 8, 11 and
    // 14.
    const Criteria cases[] = {
        {"all unrestricted"},
        {.label = "branch and budget unfitted", .branch = "1", .processBranch = "1", .budget = {{"1", "9900000009"}}},
        {.label = "budget range", .budget = {{"9900000003", "9900000011"}}},
        {.label = "shipping dates", .dates = spring},
        {.label = "one day, the time of day ignored", .dates = {{Day(2024, 2, 2), Day(2024, 2, 2)}}},
        {.label = "hostile client codes", .clients = std::vector<std::string>{kHostileClients[0], kHostileClients[1],
                                                                          kHostileClients[4]}},
        {.label = "a client code that matches nothing", .clients = std::vector<std::string>{"' OR ''='"}},
        {.label = "hostile department codes", .departments = kHostileDepartments},
        {.label = "every client, matched on the server", .dates = spring, .clients = everyClient},
        {.label = "any ordering branch", .processBranch = ""},
        {.label = "everything restricted",
         .budget = {{"1", "9900000020"}},
         .dates = {{Day(2023, 1, 1), Day(2024, 12, 31)}},
         .clients = kHostileClients,
         .departments = std::vector<std::string>{kHostileDepartments[1]}},
    };
    for (const Criteria& c : cases) {
        SCOPED_TRACE(c.label);
        const Rows expected = Expected(c);
        const Rows received = Received(AcceptedPacket(Report(Params(c))));
        EXPECT_EQ(received, expected);
        // Two empty results would be equal and prove nothing, so a short client list must find
        // rows, except the one meant to match none. The optional is tested first because reading
        // an absent list is undefined.
        if (c.clients && c.clients->size() < 10 && (*c.clients)[0] != "' OR ''='") {
            EXPECT_FALSE(expected.empty());
        }
    }
    // The hostile codes changed nothing in the database.
    EXPECT_EQ(db_->Rows("SELECT COUNT(*) FROM CLIENTE")[0][0], std::to_string(everyClient.size()));
}

TEST_F(ReportMethod, TheOrderAskedForIsFollowedThenBranchAndBudget)
{
    Criteria c{.label = "dates", .dates = {{Day(2024, 1, 1), Day(2024, 1, 31)}}};
    const Rows rows = Received(AcceptedPacket(Report(Params(c), {Key("VRDEVOLVIDO", true)})));
    ASSERT_GT(rows.size(), 2u);
    // Compared as numbers, since as text "90.25" would come after "100.25". Equal neighbours are
    // allowed. The check on the size above makes sure there are at least two pairs to compare.
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_GE(std::stod(rows[i - 1][7]), std::stod(rows[i][7]));
}

TEST_F(ReportMethod, RefusesWhatItCannotReadWithAMessageAndKeepsServing)
{
    struct Case {
        const char* label;
        std::vector<Variant> params;
        std::vector<Variant> order;
        std::string message;  // UTF-8, a part of the refusal
    };
    // Works on its own copy, so the shared parameters stay intact and calls can be nested to
    // change two of them. It only replaces: a name not in the list changes nothing. The value is
    // moved on the first match, so a name must occur once.
    auto with = [](std::vector<Variant> p, const char* name, Variant value) {
        for (Variant& v : p)
            if (v.asArray()[0].asText() == name) v = Pair(name, std::move(value));
        return p;
    };
    const auto all = Params(Criteria{"all"});
    // Where a criterion's value is under test, its P_T flag is emptied along with it, as the value
    // counts only when the criterion is not left at all. The sixth row is completed by its
    // position below, so new rows belong after it.
    const Case cases[] = {
        {"code list cut short", with(with(all, "P_TCDCLIENTE", ""), "P_CDCLIENTE", "'001','0"), ReportOrder(),
         "Lista de códigos inválida na posição"},
        {"code list with a blank", with(with(all, "P_TCDDEPTO", ""), "P_CDDEPTO", "'001', '002'"), ReportOrder(),
         "lista de departamentos"},
        {"list chosen without codes", with(with(all, "P_TCDCLIENTE", ""), "P_CDCLIENTE", ""), ReportOrder(),
         "Nenhum código na lista de clientes"},
        {"sort field not of the report", all, {Key("NMCLIENTE; DROP TABLE CLIENTE")}, "para ordenar"},
        {"sort key of the wrong shape", all, {Variant("NMCLIENTE")}, "[campo, descendente]"},
        {"unknown parameter", with(all, "P_CDFILIAL", "0001"), ReportOrder(), ""},
        {"flag neither T nor empty", with(all, "P_TDTENTRSAID", "X"), ReportOrder(), "\"T\" ou vazio"},
        {"date given as text", with(with(all, "P_TDTENTRSAID", ""), "P_INIDTENTRSAID", "01/01/2024"), ReportOrder(),
         "deve ser uma data"},
        {"date off the calendar", with(with(all, "P_TDTENTRSAID", ""), "P_INIDTENTRSAID", Variant(pf::DateTime{1e12})),
         ReportOrder(), "fora do calendário"},
        {"budget of 11 characters", with(with(all, "P_TNRORCAEVENTO", ""), "P_INIORCA", "00000000ABC"), ReportOrder(),
         "um orçamento tem até 10"},
        {"branch missing", with(all, "P_CDFILIAL", ""), ReportOrder(), "filial do relatório deve ser informada"},
    };
    std::vector<Case> table(std::begin(cases), std::end(cases));
    // An extra parameter has to be appended, which the helper above cannot do. The row's message
    // was empty until now, and an empty text is found in any message, so the case would have
    // passed on whatever refusal came.
    table[5].params.push_back(Pair("P_EXTRA", Variant("1")));
    table[5].message = "Parâmetro desconhecido \"P_EXTRA\"";
    for (const Case& c : table) {
        SCOPED_TRACE(c.label);
        const std::string message = Rejection(Report(c.params, c.order));
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    EXPECT_NE(Rejection(Report(all, ReportOrder(), Variant("DGX999"))).find("DGX999"), std::string::npos);
    EXPECT_NE(RefusalMessage(client_->Call("GetRelDevolucao", {Variant("DGX512")})).find("3 argumentos"),
              std::string::npos);
    // The connection still answers.
    EXPECT_GT(AcceptedPacket(Report(all)).RowCount(), 0u);
}

// The range is the screen's: any characters, ordered by their Windows-1252 bytes, although the
// database holds UTF-8, whose byte order puts € Š “ – after Ç.
TEST_F(ReportMethod, BudgetRangesOfAnyCharactersFollowTheScreensOrder)
{
    // Counts the ranges for which UTF-8 order selects another number of rows. A range that selects
    // different rows but equally many is not counted, so the true number may be higher.
    int partingFromUtf8 = 0;
    for (const auto& range : kOddBudgetRanges) {
        SCOPED_TRACE(range.first + " .. " + range.second);
        // The ordering branch is left open because the odd budgets are spread over two of them and
        // the count in UTF-8 order below does not filter on it. With a branch set, the two numbers
        // could differ for that reason alone.
        const Criteria c{.label = "odd budgets", .processBranch = "", .budget = range};
        const Rows expected = Expected(c);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(Received(AcceptedPacket(Report(Params(c)))), expected);
        const auto inUtf8Order = db_->Rows("SELECT COUNT(*) FROM DEVOLUCAO WHERE CDFILIAL = '0001' AND NRORCA BETWEEN ? AND ?",
                                           {pf::toUtf8(FittedBudget(range.first)), pf::toUtf8(FittedBudget(range.second))});
        partingFromUtf8 += inUtf8Order[0][0] != std::to_string(expected.size());
    }
    EXPECT_GE(partingFromUtf8, 3) << "the cases must tell the screen's order from UTF-8's";
}

// A value the report refuses is named as the criteria screen shows its criterion.
TEST_F(ReportMethod, ARefusedValueIsNamedByItsCriterionOnTheScreen)
{
    struct Case {
        const char* name;
        Variant value;
        const char* flag;
        std::string criterion;  // UTF-8
    };
    // Each row spoils one value. The branch parameters have no flag to empty, so theirs is an
    // empty name that is not among the parameters, and only the value changes.
    const Case cases[] = {
        {"P_INIORCA", Variant("00000000ABC"), "P_TNRORCAEVENTO", "\"Nr. Orçamento de\""},
        {"P_FINORCA", Variant("12345678901"), "P_TNRORCAEVENTO", "\"Nr. Orçamento até\""},
        {"P_CDFILIAL", Variant("00001"), "", "\"Filial\""},
        {"P_CDFILIPEDORC", Variant("12345"), "", "\"Filial do pedido\""},
        {"P_INIDTENTRSAID", Variant(pf::DateTime{-1e9}), "P_TDTENTRSAID", "\"Data da Expedição de\""},
        {"P_CDCLIENTE", Variant("'001','0"), "P_TCDCLIENTE", "\"Cliente\""},
        {"P_CDDEPTO", Variant(""), "P_TCDDEPTO", "\"Departamento\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Variant> params = Params(Criteria{"all"});
        for (Variant& p : params) {
            // A copy, not a reference: p may be replaced on the next line, which would destroy the
            // text while the flag is still to be compared.
            const std::string name = p.asArray()[0].asText();
            if (name == c.name) p = Pair(c.name, c.value);
            if (name == c.flag) p = Pair(c.flag, Variant(""));
        }
        const std::string message = Rejection(Report(params));
        EXPECT_NE(message.find(c.criterion), std::string::npos) << message;
        // The message must speak the screen's language alone, so no parameter name may appear in
        // it, not even beside the right criterion.
        EXPECT_EQ(message.find("P_"), std::string::npos) << message;
    }
}

// Asked for them, the reply carries the names of the criteria's codes after the rows, also
// when there are no rows; a client that does not ask gets the reply it always got.
TEST_F(ReportMethod, TheNamesOfTheCriteriasCodesComeAfterTheRowsWhenAskedFor)
{
    // Throws when the code has no row, so it suits only codes that must exist, here the branches.
    // Clients and departments that may be missing are looked up with Rows and tested for empty.
    const auto name = [](const char* sql, const std::string& code) { return db_->Rows(sql, {code}).at(0).at(0); };
    const char* branchName = "SELECT NMFILIAL FROM FILIAL WHERE CDFILIAL = ?";
    const char* clientName = "SELECT NMCLIENTE FROM CLIENTE WHERE CDCLIENTE = ?";
    std::vector<std::string> clients;
    for (const auto& row : db_->Rows("SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE DESC LIMIT 150")) clients.push_back(row[0]);
    // The list becomes first client, O'Brien, NO SUCH CLIENT, first client again, then the rest.
    // The special codes stand at the front so that they fall within the first 100, which the 150
    // clients go well beyond.
    clients.insert(clients.begin() + 1, kHostileClients[0]);
    clients.insert(clients.begin() + 2, "NO SUCH CLIENT");
    clients.insert(clients.begin() + 3, clients[0]);  // twice
    struct Case {
        Criteria criteria;
        bool rows;
    };
    const Case cases[] = {
        {{.label = "rows, ordering branch of its own",
          .processBranch = "2",
          .dates = {{Day(2024, 1, 1), Day(2024, 12, 31)}},
          .departments = std::vector<std::string>{kHostileDepartments[0], "001", "999"}},
         true},
        {{.label = "no rows, clients beyond those named",
          .branch = "3",
          .dates = {{Day(1990, 1, 1), Day(1990, 1, 31)}},
          .clients = clients},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.criteria.label);
        const auto response = client_->Call("GetRelDevolucao", {Variant("DGX512"), Variant(Params(c.criteria)),
                                                                Variant(ReportOrder()),
                                                                Variant(std::vector<Variant>{Variant("nomes")})});
        ASSERT_TRUE(response.ok);
        const auto& reply = response.result.asArray();
        ASSERT_EQ(reply.size(), 3u);
        EXPECT_EQ(reply[0], Variant(true));
        EXPECT_EQ(Received(pf::DataPacket::Of(reply[1].asBytes())), Expected(c.criteria));
        // Makes sure the case is what its label says. Without this, a change in the demo data
        // could leave the case without rows no longer testing names beside an empty packet.
        EXPECT_EQ(!Expected(c.criteria).empty(), c.rows);
        const pf::DataPacket names = pf::DataPacket::Of(reply[2].asBytes());
        std::vector<std::string> received;
        // Each row becomes one text of parameter, code and name, so a single comparison covers the
        // contents, the order and the number of names.
        for (std::size_t r = 0; r < names.RowCount(); ++r)
            received.push_back(pf::toUtf8(std::string(names.Text(r, names.FieldIndex("CDPARAM"))) + " " +
                                          std::string(names.Text(r, names.FieldIndex("CDVALOR"))) + " " +
                                          std::string(names.Text(r, names.FieldIndex("NMVALOR")))));
        // The independent answer: each code of the criteria that the database holds, once, in
        // the order of the criteria and of their lists, the first 100 of a list.
        const std::string branch = Fitted(c.criteria.branch, 4), ordering = Fitted(c.criteria.processBranch, 4);
        std::vector<std::string> expected = {"P_CDFILIAL " + branch + " " + name(branchName, branch),
                                             "P_CDFILIPEDORC " + ordering + " " + name(branchName, ordering)};
        std::vector<std::string> seen;
        for (const std::string& code : c.criteria.clients.value_or(std::vector<std::string>{})) {
            // Repeats are skipped before the limit is tested, so they use up none of the 100. An
            // unknown code does use one, as it is noted before the lookup: with NO SUCH CLIENT
            // among the first 100, at most 99 client names are expected.
            if (std::find(seen.begin(), seen.end(), code) != seen.end()) continue;
            if (seen.size() == 100) break;
            seen.push_back(code);
            const auto found = db_->Rows(clientName, {code});
            if (!found.empty()) expected.push_back("P_CDCLIENTE " + code + " " + found[0][0]);
        }
        for (const std::string& code : c.criteria.departments.value_or(std::vector<std::string>{})) {
            // A department's code is looked up within the report's branch, not the ordering
            // branch. The list in the cases is short and has no repeats, so this loop needs
            // neither the limit nor the check for codes already seen.
            const auto found = db_->Rows("SELECT NMDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = ? AND CDDEPTO = ?", {branch, code});
            if (!found.empty()) expected.push_back("P_CDDEPTO " + code + " " + found[0][0]);
        }
        EXPECT_EQ(received, expected);
        // The two branches alone give two names, so at least two more must come from the lists of
        // codes.
        EXPECT_GT(received.size(), 3u);
    }
    // Without the fourth argument, or asking only for parts it does not know, the reply is the pair.
    const Criteria all{"all"};
    EXPECT_GT(AcceptedPacket(Report(Params(all))).RowCount(), 0u);
    EXPECT_GT(AcceptedPacket(client_->Call("GetRelDevolucao",
                                           {Variant("DGX512"), Variant(Params(all)), Variant(ReportOrder()),
                                            Variant(std::vector<Variant>{Variant("cores")})}))
                  .RowCount(),
              0u);
}

}  // namespace
