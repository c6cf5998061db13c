// Calls answered together may share one snapshot of the database; a call never sees data older
// than what was committed before the server last waited, and an idle server holds no snapshot
// that would keep the database's log from being checkpointed.
#include "module/RdmDevolucao.h"
#include "ServerProcess.h"
#include "database/SqliteDatabase.h"
#include "database/SqliteSharedRead.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include <unistd.h>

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

// A connection of SQLite's own interface, for what the server's code does not offer: a writer
// that commits without waiting for the disk (so that a reader's snapshot is still young when
// the commit is done), a checkpoint, a database in another journal mode.
class RawSqlite {
public:
    explicit RawSqlite(const std::string& path)
    {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawSqlite() { sqlite3_close_v2(db_); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    sqlite3* Handle() const { return db_; }
    void Execute(const std::string& sql)
    {
        char* error = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        if (rc != SQLITE_OK) throw std::runtime_error(sql + ": " + message);
    }
    int Count(const std::string& table)
    {
        sqlite3_stmt* statement = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db_, ("SELECT count(*) FROM " + table).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            n = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        return n;
    }

private:
    sqlite3* db_ = nullptr;
};

struct BetweenTwoReads {
    const char* what;
    std::function<void(RawSqlite& writer)> act;
    bool renewed;  // the reader had to take a new snapshot
    int added;     // branches the second read sees more than the first
};

TEST_F(SharedReadModule, AKeptSnapshotSeesEveryCommitOfAnotherConnection)
{
    const BetweenTwoReads cases[] = {
        {"nothing", [](RawSqlite&) {}, false, 0},
        {"a commit", [](RawSqlite& w) { w.Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0901', 'X')"); },
         true, 1},
        {"two commits",
         [](RawSqlite& w) {
             w.Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0902', 'X')");
             w.Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0903', 'X')");
         },
         true, 2},
        {"a write rolled back",
         [](RawSqlite& w) {
             w.Execute("BEGIN IMMEDIATE");
             w.Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0904', 'X')");
             w.Execute("ROLLBACK");
         },
         false, 0},
        // Copies committed pages into the database file: no change a reader can see.
        {"a checkpoint", [](RawSqlite& w) { w.Execute("PRAGMA wal_checkpoint(PASSIVE)"); }, false, 0},
        {"a commit, then a checkpoint",
         [](RawSqlite& w) {
             w.Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('0905', 'X')");
             w.Execute("PRAGMA wal_checkpoint(PASSIVE)");
         },
         true, 1},
    };
    RawSqlite reader(path_), writer(path_);
    reader.Execute("PRAGMA query_only = ON");
    writer.Execute("PRAGMA synchronous = OFF");
    appserver::SqliteSharedRead shared(reader.Handle());
    // The first two reads learn what the log's index looks like; from then on it is known.
    shared.Begin();
    reader.Count("FILIAL");
    shared.Begin();
    for (const BetweenTwoReads& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = reader.Count("FILIAL");
        const std::uint64_t opened = shared.Opened();
        c.act(writer);
        shared.Begin();
        EXPECT_EQ(reader.Count("FILIAL"), before + c.added);
        EXPECT_EQ(shared.Opened() - opened, c.renewed ? 1u : 0u);
    }
    shared.End();
    // Nothing of the reader's is left to hold the log back.
    RawSqlite checkpointer(path_);
    sqlite3_stmt* checkpoint = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(checkpointer.Handle(), "PRAGMA wal_checkpoint(TRUNCATE)", -1, &checkpoint, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(checkpoint), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(checkpoint, 0), 0) << "busy: the ended snapshot still held the log";
    sqlite3_finalize(checkpoint);
}

TEST(SharedReadOfARollbackJournal, TakesAFreshSnapshotForEachReadAndMakesNoSharedIndex)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("dgx-shared-read-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "rollback.db").string();
    {
        RawSqlite writer(path);
        writer.Execute("PRAGMA journal_mode = DELETE");
        writer.Execute("CREATE TABLE T (X)");
        RawSqlite reader(path);
        appserver::SqliteSharedRead shared(reader.Handle());
        for (int i = 1; i <= 3; ++i) {
            shared.Begin();
            EXPECT_EQ(reader.Count("T"), i - 1);
            shared.End();
            writer.Execute("INSERT INTO T VALUES (1)");
        }
        shared.Begin();
        EXPECT_EQ(reader.Count("T"), 3);
        shared.Begin();
        EXPECT_EQ(shared.Opened(), 5u);
        EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    }
    std::filesystem::remove_all(folder);
}

TEST_F(SharedReadModule, EachCallSeesWhatAnotherProcessCommittedJustBeforeIt)
{
    server_.Start();
    WireClient client(server_.Host(), server_.Port());
    ASSERT_TRUE(client.Open().ok);
    RawSqlite writer(path_);
    // Committed without waiting for the disk, so that the server's snapshot of the call before
    // is still young enough to be kept when the next call comes.
    writer.Execute("PRAGMA synchronous = OFF");
    for (int i = 0; i < 200; ++i) {
        const std::string code = std::to_string(5000 + i);
        ASSERT_EQ(BranchRows(client.Call("getVd_Filial", {Variant("0001")})), 1u);
        writer.Execute("INSERT INTO FILIAL (CDFILIAL, NMFILIAL) VALUES ('" + code + "', 'NOVA')");
        ASSERT_EQ(BranchRows(client.Call("getVd_Filial", {Variant(code)})), 1u) << "call " << i << " missed " << code;
    }
}

}  // namespace
