// A report long enough to go in pieces, from a real server process: its rows and names arrive
// as they do whole, an older caller gets the reply it always got, and a report that fails once
// pieces have gone leaves the connection serving.
#include "ReportParams.h"
#include "SeedLarge.h"
#include "ServerProcess.h"
#include "TestDatabase.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <optional>

#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using namespace report_test;

// Enough returns in branch 0001 for a report of several pieces.
constexpr int kClients = 40000;

using Cells = std::vector<std::optional<std::string>>;

Cells CellsOf(const pf::DataPacket& p)
{
    Cells all;
    for (std::size_t r = 0; r < p.RowCount(); ++r)
        for (std::size_t f = 0; f < p.Fields().size(); ++f) {
            if (p.IsNull(r, f)) all.push_back(std::nullopt);
            else if (p.Fields()[f].type == pf::FieldType::String) all.push_back(std::string(p.Text(r, f)));
            else all.push_back(std::to_string(p.Number(r, f)));
        }
    return all;
}

// The criteria of every return of branch 0001, naming each of its departments.
std::vector<Variant> EveryReturnNamed(dgx::test::TestDatabase& db)
{
    std::vector<std::string> departments;
    for (const auto& row : db.Rows("SELECT CDDEPTO FROM DEPARTAMENTO WHERE CDFILIAL = '0001' ORDER BY CDDEPTO"))
        departments.push_back(row[0]);
    return Params(Criteria{.label = "every return, named", .processBranch = "", .departments = departments});
}

std::vector<Variant> ReportArgs(std::vector<Variant> params, bool names)
{
    std::vector<Variant> args = {Variant("DGX512"), Variant(std::move(params)), Variant(ReportOrder())};
    if (names) args.push_back(Variant(std::vector<Variant>{Variant("nomes")}));
    return args;
}

// The accepted reply's packets: the rows, then the names when there are three elements.
std::vector<pf::DataPacket> Packets(const pf::wire::Response& response, std::size_t elements)
{
    EXPECT_TRUE(response.ok) << pf::toUtf8(response.errorMessage);
    if (!response.ok || response.result.kind() != Variant::Kind::Array) return {};
    const auto& reply = response.result.asArray();
    EXPECT_EQ(reply.size(), elements);
    if (reply.size() != elements || reply[0] != Variant(true)) return {};
    std::vector<pf::DataPacket> packets;
    for (std::size_t i = 1; i < reply.size(); ++i) packets.push_back(pf::DataPacket::Of(reply[i].asBytes()));
    return packets;
}

TEST(ReportInPieces, RowsAndNamesInPiecesEqualTheWholeReplyAndOlderCallersGetTheirOwn)
{
    dgx::test::ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(SeedLarge(server, kClients));
    server.Start();
    dgx::test::TestDatabase db(server.DatabasePath());
    const std::vector<Variant> params = EveryReturnNamed(db);

    WireClient older(server.Host(), server.Port());
    ASSERT_TRUE(older.Open("DGX51200.rdmDevolucao", pf::wire::kOldestProtocolVersion).ok);
    const auto whole = Packets(older.Call("GetRelDevolucao", ReportArgs(params, true)), 3);
    EXPECT_EQ(older.FramesOfLastReply(), 1);
    ASSERT_EQ(whole.size(), 2u);
    ASSERT_GT(whole[1].RowCount(), 3u);  // the branches and departments are named

    WireClient current(server.Host(), server.Port());
    ASSERT_TRUE(current.Open().ok);
    const auto inPieces = Packets(current.Call("GetRelDevolucao", ReportArgs(params, true)), 3);
    EXPECT_GT(current.FramesOfLastReply(), 3);  // a start, pieces, an end
    ASSERT_EQ(inPieces.size(), 2u);
    EXPECT_EQ(inPieces[0].RowCount(), whole[0].RowCount());
    EXPECT_EQ(CellsOf(inPieces[0]), CellsOf(whole[0]));
    EXPECT_EQ(CellsOf(inPieces[1]), CellsOf(whole[1]));

    // A client of protocol 2 takes pieces but no values after them: the names come with the rows
    // whole, as they did before protocol 3.
    WireClient pieced(server.Host(), server.Port());
    ASSERT_TRUE(pieced.Open("DGX51200.rdmDevolucao", pf::wire::kPiecesProtocolVersion).ok);
    const auto wholeToPieced = Packets(pieced.Call("GetRelDevolucao", ReportArgs(params, true)), 3);
    EXPECT_EQ(pieced.FramesOfLastReply(), 1);
    ASSERT_EQ(wholeToPieced.size(), 2u);
    EXPECT_EQ(CellsOf(wholeToPieced[0]), CellsOf(whole[0]));
    EXPECT_EQ(CellsOf(wholeToPieced[1]), CellsOf(whole[1]));

    // Three arguments: the pair, in pieces to a client that takes them, whole to one that does not.
    for (WireClient* client : {&current, &pieced, &older}) {
        const auto rows = Packets(client->Call("GetRelDevolucao", ReportArgs(params, false)), 2);
        EXPECT_EQ(client->FramesOfLastReply() > 1, client != &older);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(CellsOf(rows[0]), CellsOf(whole[0]));
    }
    ExpectServes(current);
    ExpectServes(pieced);
    ExpectServes(older);
}

TEST(ReportInPieces, AReportThatFailsAfterItsPiecesIsRefusedAndTheConnectionStillServes)
{
    struct Case {
        const char* label;
        std::vector<std::string> serverArguments;
        bool badName;          // the department that sorts last has a name too long for its field
        bool methodsRefusal;   // [false, message] rather than a failed response
        const char* message;   // a part of the message
    };
    const Case cases[] = {
        {"a value that does not fit, found late", {}, true, true, "NMDEPTO"},
        {"pieces over the frame limit", {"--max-frame-bytes", "400000"}, false, false, "max_frame_bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        dgx::test::ServerProcess server;
        ASSERT_NO_FATAL_FAILURE(SeedLarge(server, kClients));
        dgx::test::TestDatabase db(server.DatabasePath());
        if (c.badName)
            db.Execute("UPDATE DEPARTAMENTO SET NMDEPTO = ? WHERE CDFILIAL = '0001' AND CDDEPTO = "
                       "(SELECT MAX(CDDEPTO) FROM DEVOLUCAO WHERE CDFILIAL = '0001')",
                       {std::string(40, 'Z')});
        server.AddArguments(c.serverArguments);
        server.Start();
        const std::vector<Variant> params = EveryReturnNamed(db);
        WireClient client(server.Host(), server.Port());
        ASSERT_TRUE(client.Open().ok);
        const pf::wire::Response reply = client.Call("GetRelDevolucao", ReportArgs(params, true));
        if (c.badName) {
            EXPECT_GE(client.FramesOfLastReply(), 3);  // a start, a piece at least, the refusal
        }
        std::string message;
        if (c.methodsRefusal) {
            ASSERT_TRUE(reply.ok);
            const std::vector<Variant>& pair = reply.result.asArray();
            ASSERT_EQ(pair.size(), 2u);
            EXPECT_FALSE(pair[0].asBool());
            message = pair[1].asText();
        } else {
            ASSERT_FALSE(reply.ok);
            message = reply.errorMessage;
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        ExpectServes(client);
    }
}

}  // namespace
