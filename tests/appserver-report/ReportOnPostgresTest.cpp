// The report method on PostgreSQL gives the rows it gives on SQLite, for the same seed. Runs
// only where a database is provided: DGX_TEST_PG_DBNAME (and DGX_TEST_PG_HOST, _PORT, _USER,
// _PASSWORD as needed). That database's data is replaced with the demo data; a second database
// beside it, <name>_icu, is made and dropped again.
#include "ReportParams.h"
#include "RunProgram.h"
#include "ServerProcess.h"
#include "TestPostgres.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Cases name only what they change; designated initializers leave the rest to its defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace report_test;
using Rows = std::vector<std::vector<std::string>>;
using dgx::test::TestPostgres;

// Every value of every row as text; numbers and dates as their digits.
Rows RowsOf(const pf::DataPacket& p)
{
    Rows rows;
    for (std::size_t r = 0; r < p.RowCount(); ++r) {
        rows.emplace_back();
        for (std::size_t f = 0; f < p.Fields().size(); ++f)
            rows.back().push_back(p.Fields()[f].type == pf::FieldType::String ? std::string(p.Text(r, f))
                                                                                : std::to_string(p.Number(r, f)));
    }
    return rows;
}

TEST(ReportOnPostgres, GivesTheRowsItGivesOnSqlite)
{
    const TestPostgres database = TestPostgres::FromEnvironment();
    if (!database.Given()) GTEST_SKIP() << "DGX_TEST_PG_DBNAME is not set";
    dgx::test::ServerProcess sqlite, postgres;
    sqlite.Start();
    database.WriteSettings(postgres);
    const ProgramRun seed = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--config",
                                        postgres.SettingsFile(), "--seed-large", "3000"});
    ASSERT_EQ(seed.exitCode, 0) << seed.err;
    postgres.Start();
    WireClient a(sqlite.Host(), sqlite.Port()), b(postgres.Host(), postgres.Port());
    ASSERT_TRUE(a.Open().ok);
    ASSERT_TRUE(b.Open().ok);

    std::vector<std::string> many;
    for (int i = 1; i <= 1500; ++i) many.push_back(std::string(8 - std::to_string(i).size(), '0') + std::to_string(i));
    const Criteria cases[] = {
        {"all unrestricted"},
        {.label = "budget and dates", .budget = {{"1", "9999999999"}}, .dates = {{Day(2024, 2, 1), Day(2024, 5, 31)}}},
        {.label = "client list bound", .clients = std::vector<std::string>(many.begin(), many.begin() + 60)},
        {.label = "client list matched on the server", .dates = {{Day(2023, 6, 1), Day(2023, 6, 30)}}, .clients = many},
        {.label = "department list", .processBranch = "", .departments = std::vector<std::string>{"001", "004"}},
    };
    for (const Criteria& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<Variant> args = {Variant("DGX512"), Variant(Params(c)), Variant(ReportOrder())};
        Rows fromSqlite = RowsOf(AcceptedPacket(a.Call("GetRelDevolucao", args)));
        Rows fromPostgres = RowsOf(AcceptedPacket(b.Call("GetRelDevolucao", args)));
        EXPECT_FALSE(fromSqlite.empty());
        // Name order depends on the database's collation; the rows may not.
        std::sort(fromSqlite.begin(), fromSqlite.end());
        std::sort(fromPostgres.begin(), fromPostgres.end());
        EXPECT_EQ(fromSqlite, fromPostgres);
    }
}

// On a database whose collation is linguistic (ICU's root: 'a' before 'B', '€' before 'A'), a
// range that leaned on it would be wrong; the report's is the screen's. The database is made as
// an earlier version made it, with the budget number in the database's collation and without
// the report's index: the server brings the column to byte order and adds the index when it
// starts, in one step, changing no value.
TEST(ReportOnPostgres, BudgetRangesFollowTheScreensOrderOnALinguisticDatabase)
{
    const TestPostgres given = TestPostgres::FromEnvironment();
    if (!given.Given()) GTEST_SKIP() << "DGX_TEST_PG_DBNAME is not set";
    const TestPostgres database = given.WithDatabase(given.dbname + "_icu");
    given.Execute("DROP DATABASE IF EXISTS " + database.dbname);
    given.Execute("CREATE DATABASE " + database.dbname +
                  " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C' LOCALE_PROVIDER icu ICU_LOCALE 'und-x-icu'");
    struct Dropped {
        const TestPostgres& given;
        std::string name;
        ~Dropped() { given.Execute("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)"); }
    } dropped{given, database.dbname};
    ASSERT_EQ(database.Rows("SELECT 'a' < 'B', '€' < 'A'").at(0), (std::vector<std::string>{"t", "t"}));

    dgx::test::ServerProcess server;
    database.WriteSettings(server);
    const ProgramRun seed = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--config",
                                        server.SettingsFile(), "--seed-large", "3000"});
    ASSERT_EQ(seed.exitCode, 0) << seed.err;
    database.Execute("ALTER TABLE DEVOLUCAO ALTER COLUMN NRORCA TYPE VARCHAR(10) COLLATE \"default\"");
    database.Execute("DROP INDEX DEVOLUCAO_CDDEPTO");
    const std::string client = database.Rows("SELECT MIN(CDCLIENTE) FROM CLIENTE").at(0).at(0);
    const std::string department = database.Rows("SELECT MIN(CDDEPTO) FROM DEPARTAMENTO WHERE CDFILIAL = '0001'").at(0).at(0);
    for (const std::string& budget : kOddBudgets)
        database.Execute("INSERT INTO DEVOLUCAO (CDFILIAL, NRORCA, CDFILIPEDORC, DTENTRSAID, CDCLIENTE, CDDEPTO, "
                         "QTDEVOLVIDA, VRDEVOLVIDO) VALUES ('0001', $1, '0001', '2024-06-15', $2, $3, 1, 1.5)",
                         {budget, client, department});

    const std::string everyReturn = "SELECT * FROM DEVOLUCAO ORDER BY CDFILIAL, NRORCA COLLATE \"C\"";
    const auto before = database.Rows(everyReturn);
    server.Start();
    EXPECT_NE(server.Log().find("now compared in byte order"), std::string::npos) << server.Log();
    // Both changes in the one step of the server's setup, and once.
    EXPECT_NE(server.Log().find("now compared in byte order; report index DEVOLUCAO_CDDEPTO created"),
              std::string::npos)
        << server.Log();
    server.Stop();
    server.Restart();
    const std::string created = "report index DEVOLUCAO_CDDEPTO created";
    EXPECT_EQ(server.Log().find(created), server.Log().rfind(created)) << server.Log();
    EXPECT_EQ(database.Rows("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'devolucao_cddepto'").at(0).at(0), "1");
    EXPECT_EQ(database.Rows(everyReturn), before);
    EXPECT_EQ(database.Rows("SELECT collation_name FROM information_schema.columns "
                            "WHERE table_name = 'devolucao' AND column_name = 'nrorca'")
                  .at(0)
                  .at(0),
              "C");
    WireClient client_(server.Host(), server.Port());
    ASSERT_TRUE(client_.Open().ok);

    const auto numbers = database.Rows("SELECT NRORCA FROM DEVOLUCAO WHERE CDFILIAL = '0001' AND CDFILIPEDORC = '0001'");
    int partingFromTheCollation = 0;
    for (const auto& range : kOddBudgetRanges) {
        SCOPED_TRACE(range.first + " .. " + range.second);
        std::vector<std::string> expected;
        for (const auto& row : numbers)
            if (InBudgetRange(row[0], range)) expected.push_back(row[0]);
        std::sort(expected.begin(), expected.end());
        const Criteria c{.label = "odd budgets", .budget = range};
        const pf::DataPacket packet = AcceptedPacket(
            client_.Call("GetRelDevolucao", {Variant("DGX512"), Variant(Params(c)), Variant(ReportOrder())}));
        std::vector<std::string> received;
        for (std::size_t r = 0; r < packet.RowCount(); ++r)
            received.push_back(pf::toUtf8(packet.Text(r, packet.FieldIndex("NRORCA"))));
        std::sort(received.begin(), received.end());
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(received, expected);
        const auto byCollation = database.Rows(
            "SELECT COUNT(*) FROM DEVOLUCAO WHERE CDFILIAL = '0001' AND CDFILIPEDORC = '0001' "
            "AND NRORCA COLLATE \"default\" BETWEEN $1 AND $2",
            {pf::toUtf8(FittedBudget(range.first)), pf::toUtf8(FittedBudget(range.second))});
        partingFromTheCollation += byCollation.at(0).at(0) != std::to_string(expected.size());
    }
    EXPECT_GE(partingFromTheCollation, 3) << "the cases must tell the screen's order from the database's";
    // A branch code beyond ASCII goes to the database as UTF-8: a report without rows, no failure.
    const Criteria accented{.label = "accented branch", .branch = "Ç1", .processBranch = "É1"};
    EXPECT_EQ(AcceptedPacket(client_.Call("GetRelDevolucao", {Variant("DGX512"), Variant(Params(accented)),
                                                              Variant(ReportOrder())}))
                  .RowCount(),
              0u);
}

}  // namespace
