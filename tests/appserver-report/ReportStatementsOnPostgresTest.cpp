// Thousands of reports of every shape on PostgreSQL leave the worker's back end no bigger than a
// few of them do: the statements the report prepares are reused or freed. Runs only where a
// database is provided (DGX_TEST_PG_DBNAME ...) on this machine, whose back end's memory the
// test reads from /proc.
#include "ReportParams.h"
#include "RunProgram.h"
#include "ServerProcess.h"
#include "TestPostgres.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace report_test;
using dgx::test::TestPostgres;

// The back end's private memory in kB (RssAnon): its plans and caches, not the shared buffers.
long PrivateMemoryKb(const std::string& pid)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

std::vector<std::string> Column(const TestPostgres& db, const std::string& sql)
{
    std::vector<std::string> out;
    for (const auto& row : db.Rows(sql)) out.push_back(row.at(0));
    return out;
}

// A report of a random shape: each filter on or off, lists of any length up to past the bound
// limit (1,000), and a random order.
std::vector<Variant> RandomReport(std::mt19937& random, const std::vector<std::string>& clients,
                                  const std::vector<std::string>& departments)
{
    auto chance = [&random](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto some = [&random](const std::vector<std::string>& codes, std::size_t most) {
        const std::size_t n = 1 + random() % std::min(most, codes.size());
        const std::size_t from = random() % (codes.size() - n + 1);
        return std::vector<std::string>(codes.begin() + static_cast<long>(from), codes.begin() + static_cast<long>(from + n));
    };
    Criteria c{.label = "random"};
    if (chance(30)) c.processBranch = "";
    if (chance(40)) c.budget = {{std::to_string(random() % 5000), chance(50) ? "9999999999" : ""}};
    if (chance(50)) c.dates = {{Day(2023, 1 + static_cast<int>(random() % 12), 1), Day(2024, 12, 31)}};
    // Mostly short lists, as users mark a few clients; now and then up to the bound limit and
    // past it.
    if (chance(60)) c.clients = some(clients, chance(10) ? clients.size() : chance(15) ? 1000 : 60);
    if (chance(40)) c.departments = some(departments, departments.size());
    static const char* const fields[] = {"CDDEPTO", "NMCLIENTE", "CDCLIENTE", "DTENTRSAID", "VRDEVOLVIDO", "NRORCA"};
    std::vector<Variant> order;
    for (const char* field : fields)
        if (chance(40)) order.push_back(Key(field, chance(50)));
    return {Variant("DGX512"), Variant(Params(c)), Variant(std::move(order))};
}

TEST(ReportOnPostgres, ThousandsOfReportsKeepTheBackEndsMemoryBounded)
{
    const TestPostgres database = TestPostgres::FromEnvironment();
    if (!database.Given()) GTEST_SKIP() << "DGX_TEST_PG_DBNAME is not set";
    dgx::test::ServerProcess server;
    database.WriteSettings(server);
    const ProgramRun seed = RunProgram({dgx::test::ServerProcess::Executable("appserver"), "--config",
                                        server.SettingsFile(), "--seed-large", "3000"});
    ASSERT_EQ(seed.exitCode, 0) << seed.err;
    server.AddArguments({"--workers", "1"});
    server.Start();
    WireClient client(server.Host(), server.Port());
    ASSERT_TRUE(client.Open().ok);
    ExpectServes(client);
    // The worker's session: the one back end of the server's application name left once the
    // start-up connection has gone.
    std::vector<std::string> pids;
    for (int i = 0; i < 100; ++i) {
        pids = Column(database, "SELECT pid FROM pg_stat_activity WHERE application_name = 'dgx51200-appserver' "
                                "AND datname = current_database()");
        if (pids.size() == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(pids.size(), 1u);
    const std::string backEnd = pids.front();
    if (PrivateMemoryKb(backEnd) < 0)
        GTEST_SKIP() << "/proc/" << backEnd << "/status of the PostgreSQL back end is not readable here "
                     << "(PostgreSQL on another machine, or under a user whose processes this one cannot read)";

    const auto clients = Column(database, "SELECT CDCLIENTE FROM CLIENTE ORDER BY CDCLIENTE LIMIT 1300");
    const auto departments = Column(database, "SELECT CDDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = '0001'");
    std::mt19937 random(51200);
    auto run = [&](int reports) {
        for (int i = 0; i < reports; ++i) {
            const pf::wire::Response response = client.Call("GetRelDevolucao", RandomReport(random, clients, departments));
            ASSERT_TRUE(response.ok) << "report " << i;
            AcceptedPacket(response);
        }
    };
    // Enough for the kept statements to fill up and the back end's caches to settle.
    run(200);
    const long settled = PrivateMemoryKb(backEnd);
    run(1200);
    const long after = PrivateMemoryKb(backEnd);
    // Unbounded, each report's statement stays behind with its plan: some 50 kB each.
    EXPECT_LT(after - settled, 16 * 1024) << "back end grew from " << settled << " kB to " << after << " kB";
}

}  // namespace
