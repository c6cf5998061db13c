// A database made before the report's index: the server adds the index once, at its setup,
// says so in its log and changes no value; the report's usual query then reads each
// department's rows apart rather than sorting the whole branch.
#include "ServerProcess.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dgx::test::ServerProcess;
using dgx::test::TestDatabase;

std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(ReportSchemaUpgrade, AnSqliteDatabaseMadeBeforeGetsTheReportsIndexOnceWithNoValueChanged)
{
    ServerProcess server;
    server.Start();
    server.Stop();
    const std::string everyReturn = "SELECT * FROM DEVOLUCAO ORDER BY CDFILIAL, NRORCA";
    const std::string hasIndex = "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'DEVOLUCAO_CDDEPTO'";
    std::vector<std::vector<std::string>> before;
    {
        TestDatabase db(server.DatabasePath());
        ASSERT_EQ(db.Rows(hasIndex).at(0).at(0), "1") << "a new database is made with the index";
        db.Execute("DROP INDEX DEVOLUCAO_CDDEPTO");
        before = db.Rows(everyReturn);
    }
    ASSERT_FALSE(before.empty());

    server.Restart();
    server.Stop();
    server.Restart();
    const std::string created = "(report index DEVOLUCAO_CDDEPTO created)";
    EXPECT_EQ(Occurrences(server.Log(), created), 1u) << server.Log();
    TestDatabase db(server.DatabasePath());
    EXPECT_EQ(db.Rows(hasIndex).at(0).at(0), "1");
    EXPECT_EQ(db.Rows(everyReturn), before);

    // The report's query for a branch and its ordering branch, in the report's order.
    std::string plan;
    for (const auto& row : db.Rows("EXPLAIN QUERY PLAN SELECT D.NRORCA, C.NMCLIENTE FROM DEVOLUCAO D "
                                   "JOIN CLIENTE C ON C.CDCLIENTE = D.CDCLIENTE "
                                   "WHERE D.CDFILIAL = ? AND D.CDFILIPEDORC = ? "
                                   "ORDER BY D.CDDEPTO, C.NMCLIENTE, D.CDCLIENTE, D.DTENTRSAID, D.CDFILIAL, D.NRORCA",
                                   {"0001", "0001"}))
        plan += row.back() + "\n";
    EXPECT_NE(plan.find("USING INDEX DEVOLUCAO_CDDEPTO"), std::string::npos) << plan;
    EXPECT_NE(plan.find("RIGHT PART OF ORDER BY"), std::string::npos) << plan;
}

}  // namespace
