// The server on PostgreSQL gives what it gives on SQLite. Runs only where a database is
// provided: DGX_TEST_PG_DBNAME (and DGX_TEST_PG_HOST, _PORT, _USER, _PASSWORD as needed).
// That database's data is replaced with the demo data.
#include "RunProgram.h"
#include "database/PostgresDatabase.h"
#include "ServerProcess.h"
#include "TestPostgres.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <algorithm>

using pf::Variant;

namespace {

using dgx::test::TestPostgres;

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const pf::DataPacket& p)
{
    Rows rows;
    for (std::size_t r = 0; r < p.RowCount(); ++r) {
        rows.emplace_back();
        for (std::size_t f = 0; f < p.Fields().size(); ++f) rows.back().emplace_back(p.Text(r, f));
    }
    return rows;
}

class OnPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!database.Given()) GTEST_SKIP() << "DGX_TEST_PG_DBNAME is not set";
    }

    TestPostgres database = TestPostgres::FromEnvironment();
};

TEST_F(OnPostgres, MethodsGiveTheSameDataAsOnSqlite)
{
    dgx::test::ServerProcess sqlite, postgres;
    sqlite.Start();
    database.WriteSettings(postgres);
    // A large seed of the demo's size is the demo data.
    const ProgramRun seed = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--config",
                                        postgres.SettingsFile(), "--seed-large", "3000"});
    ASSERT_EQ(seed.exitCode, 0) << seed.err;
    postgres.Start();
    WireClient a(sqlite.Host(), sqlite.Port()), b(postgres.Host(), postgres.Port());
    ASSERT_TRUE(a.Open().ok);
    ASSERT_TRUE(b.Open().ok);
    const std::vector<std::pair<const char*, std::vector<Variant>>> calls = {
        {"getVd_Filial", {Variant("0004")}}, {"getVd_Filial", {Variant("1' OR '1'='1")}},
        {"getFiliPesq", {}},                 {"GetDepPesq", {Variant("0005")}},
        {"GetCliePesq", {}},
    };
    for (const auto& [method, args] : calls) {
        SCOPED_TRACE(method);
        Rows fromSqlite = RowsOf(AcceptedPacket(a.Call(method, args)));
        Rows fromPostgres = RowsOf(AcceptedPacket(b.Call(method, args)));
        // Name order depends on the database's collation; the rows may not.
        std::sort(fromSqlite.begin(), fromSqlite.end());
        std::sort(fromPostgres.begin(), fromPostgres.end());
        EXPECT_EQ(fromSqlite, fromPostgres);
    }
    const std::string password = database.password;
    if (!password.empty()) {
        EXPECT_EQ(postgres.Log().find(password), std::string::npos) << "password logged";
    }
}

// Rows read from PostgreSQL go in pieces too, and are all there.
TEST_F(OnPostgres, ALongListGoesInPieces)
{
    dgx::test::ServerProcess postgres;
    database.WriteSettings(postgres);
    const ProgramRun seed = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--config",
                                        postgres.SettingsFile(), "--seed-large", "12000"});
    ASSERT_EQ(seed.exitCode, 0) << seed.err;
    postgres.Start();
    WireClient client(postgres.Host(), postgres.Port());
    ASSERT_TRUE(client.Open().ok);
    EXPECT_EQ(AcceptedPacket(client.Call("GetCliePesq")).RowCount(), 12000u);
    EXPECT_GT(client.FramesOfLastReply(), 3);
    // The demo data back, for the tests that count on it.
    const ProgramRun demo = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--config",
                                        postgres.SettingsFile(), "--seed-large", "3000"});
    EXPECT_EQ(demo.exitCode, 0) << demo.err;
}

TEST_F(OnPostgres, WrongPasswordIsReportedWithoutThePassword)
{
    dgx::test::ServerProcess server;
    const std::string wrong = "wrong-Pa55word-for-the-test";
    database.password = wrong;
    database.WriteSettings(server);
    EXPECT_THROW(server.Start(), std::runtime_error);
    const std::string log = server.Log();
    EXPECT_NE(log.find("PostgreSQL"), std::string::npos) << log;
    EXPECT_EQ(log.find(wrong), std::string::npos) << log;
}

// Statements are kept for reuse and the least recently used are freed in the back end: a
// connection that prepares a new SQL text on every call stays at a bounded number of them, while
// one still in use keeps working.
TEST_F(OnPostgres, PreparedStatementsAreReusedAndFreed)
{
    appserver::PostgresOptions options{database.host, database.port, database.dbname, database.user,
                                       database.password};
    auto db = appserver::OpenPostgres(options);
    auto count = [&db] {
        auto s = db->Prepare("SELECT count(*) FROM pg_prepared_statements");
        s->Reset();
        EXPECT_TRUE(s->Step());
        return std::stoi(std::string(s->Text(0)));
    };
    auto held = db->Prepare("SELECT ? || '-held'");
    for (int i = 0; i < 500; ++i) {
        auto s = db->Prepare("SELECT ?::int + " + std::to_string(i));
        s->Reset();
        s->BindInt(1, 1000);
        ASSERT_TRUE(s->Step());
        ASSERT_EQ(s->Text(0), std::to_string(1000 + i));
    }
    const int kept = count();
    EXPECT_LE(kept, 40);
    for (int i = 0; i < 20; ++i) db->Prepare("SELECT ?::int + 499");
    EXPECT_EQ(count(), kept) << "the same SQL was prepared anew";
    held->Reset();
    held->BindText(1, "still");
    ASSERT_TRUE(held->Step());
    EXPECT_EQ(held->Text(0), "still-held");
}

}  // namespace
