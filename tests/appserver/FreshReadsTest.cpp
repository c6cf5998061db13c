// Calls answered together may share one snapshot of the database; a call never sees data older
// than what was committed before the server last waited, and an idle server holds no snapshot
// that would keep the database's log from being checkpointed.
#include "module/RdmDevolucao.h"
#include "ServerProcess.h"
#include "database/SqliteDatabase.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using pf::Variant;

namespace {

std::size_t BranchRows(const pf::wire::Response& reply) { return AcceptedPacket(reply).RowCount(); }

void AddBranch(const std::string& path, const std::string& code)
{
    auto writer = appserver::OpenSqlite({path, false, false, 5000});
    auto insert = writer->Prepare("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES (?, 'FILIAL NOVA')");
    insert->BindText(1, code);
    insert->Step();
}

// (busy, log frames, checkpointed frames) of a checkpoint that must empty the log, which it can
// only do once no reader holds an older snapshot; waits for readers up to the busy timeout.
std::array<std::string, 3> TruncatingCheckpoint(const std::string& path)
{
    auto writer = appserver::OpenSqlite({path, false, false, 5000});
    auto checkpoint = writer->Prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    EXPECT_TRUE(checkpoint->Step());
    return {std::string(checkpoint->Text(0)), std::string(checkpoint->Text(1)), std::string(checkpoint->Text(2))};
}

class SharedReadModule : public ::testing::Test {
protected:
    // The server's own setup makes the schema and the demo rows; it then stops, unless a test
    // starts it again.
    void SetUp() override
    {
        server_.Start();
        server_.Stop();
        path_ = server_.DatabasePath();
    }

    dgx::test::ServerProcess server_;
    std::string path_;
};

TEST_F(SharedReadModule, AChangeCommittedBeforeTheSharedReadEndsIsSeenByTheNextCall)
{
    appserver::RdmDevolucao module([&] { return appserver::OpenSqlite({path_, false, true, 5000}); });
    const pf::wire::CallRequest lookup{"getVd_Filial", {Variant("0777")}};
    ASSERT_EQ(BranchRows(module.Call(lookup)), 0u);

    AddBranch(path_, "0777");
    module.EndSharedRead();
    EXPECT_EQ(BranchRows(module.Call(lookup)), 1u);

    // Ending a shared read that was never begun, or twice, is harmless.
    module.EndSharedRead();
    module.EndSharedRead();
    EXPECT_EQ(BranchRows(module.Call(lookup)), 1u);
}

TEST_F(SharedReadModule, AReportEndsTheSharedReadBeforeItsQuery)
{
    appserver::RdmDevolucao module([&] { return appserver::OpenSqlite({path_, false, true, 5000}); });
    ASSERT_EQ(BranchRows(module.Call({"getVd_Filial", {Variant("0001")}})), 1u);
    AddBranch(path_, "0779");  // something in the log, which a held snapshot would keep there
    module.Call({"GetRelDevolucao", {Variant("DGX512"), Variant(std::vector<Variant>{}), Variant(std::vector<Variant>{})}});
    // With no shared read left open, the log can be emptied.
    EXPECT_EQ(TruncatingCheckpoint(path_)[0], "0");
}

TEST_F(SharedReadModule, AnIdleServerSeesNewRowsAndLetsTheLogBeCheckpointed)
{
    server_.Start();
    WireClient client(server_.Host(), server_.Port());
    ASSERT_TRUE(client.Open().ok);
    ASSERT_EQ(BranchRows(client.Call("getVd_Filial", {Variant("0778")})), 0u);

    AddBranch(path_, "0778");
    const auto checkpoint = TruncatingCheckpoint(path_);
    EXPECT_EQ(checkpoint[0], "0") << "a reader of the server kept its snapshot while the server was idle";
    EXPECT_EQ(checkpoint[1], checkpoint[2]);
    EXPECT_EQ(BranchRows(client.Call("getVd_Filial", {Variant("0778")})), 1u);
}

}  // namespace
