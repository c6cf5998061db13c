// The report method on PostgreSQL gives the rows it gives on SQLite, for the same seed. Runs
// only where a database is provided: DGX_TEST_PG_DBNAME (and DGX_TEST_PG_HOST, _PORT, _USER,
// _PASSWORD as needed). That database's data is replaced with the demo data.
#include "ReportParams.h"
#include "RunProgram.h"
#include "ServerProcess.h"
#include "TestPostgres.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <algorithm>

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

}  // namespace
