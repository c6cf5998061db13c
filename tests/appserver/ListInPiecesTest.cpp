// A list long enough to go in pieces, from a real server process: what a client that takes
// pieces receives, what an older client receives, and a list that fails half way.
#include "SeedLarge.h"
#include "ServerProcess.h"
#include "TestDatabase.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Enough clients for a list of several pieces.
constexpr int kClients = 12000;

std::vector<std::optional<std::string>> Cells(const pf::DataPacket& p)
{
    std::vector<std::optional<std::string>> all;
    for (std::size_t r = 0; r < p.RowCount(); ++r)
        for (std::size_t f = 0; f < p.Fields().size(); ++f)
            all.push_back(p.IsNull(r, f) ? std::nullopt : std::optional(std::string(p.Text(r, f))));
    return all;
}

TEST(ListInPieces, GoesInPiecesToANewClientAndWholeToAnOldOneWithTheSameRows)
{
    dgx::test::ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(SeedLarge(server, kClients));
    server.Start();

    WireClient current(server.Host(), server.Port());
    ASSERT_TRUE(current.Open().ok);
    const pf::DataPacket inPieces = AcceptedPacket(current.Call("GetCliePesq"));
    EXPECT_GT(current.FramesOfLastReply(), 3);  // a start, pieces, an end
    ASSERT_EQ(inPieces.RowCount(), static_cast<std::size_t>(kClients));
    AcceptedPacket(current.Call("getFiliPesq"));
    EXPECT_EQ(current.FramesOfLastReply(), 1);  // a short list goes whole

    WireClient older(server.Host(), server.Port());
    ASSERT_TRUE(older.Open("DGX51200.rdmDevolucao", pf::wire::kOldestProtocolVersion).ok);
    const pf::DataPacket whole = AcceptedPacket(older.Call("GetCliePesq"));
    EXPECT_EQ(older.FramesOfLastReply(), 1);
    EXPECT_EQ(Cells(inPieces), Cells(whole));
    ExpectServes(current);
    ExpectServes(older);
}

TEST(ListInPieces, AListThatFailsHalfWayIsRefusedAndTheConnectionStillServes)
{
    dgx::test::ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(SeedLarge(server, kClients));
    // The name that sorts last, too long for its field: found only once pieces have gone.
    dgx::test::TestDatabase(server.DatabasePath())
        .Execute("UPDATE CLIENTE SET NMCLIENTE = ? WHERE CDCLIENTE = (SELECT MAX(CDCLIENTE) FROM CLIENTE)",
                 {std::string(60, 'Z')});
    server.Start();
    WireClient client(server.Host(), server.Port());
    ASSERT_TRUE(client.Open().ok);
    const pf::wire::Response reply = client.Call("GetCliePesq");
    EXPECT_GT(client.FramesOfLastReply(), 3);
    // The method's own refusal, [false, message], as for a list that fails before any piece.
    ASSERT_TRUE(reply.ok);
    const std::vector<pf::Variant>& pair = reply.result.asArray();
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_FALSE(pair[0].asBool());
    const std::string message = pair[1].asText();
    EXPECT_NE(message.find("NMCLIENTE"), std::string::npos) << message;
    ExpectServes(client);
}

TEST(ListInPieces, PiecesOverTheFrameLimitEndInTheLimitsMessage)
{
    dgx::test::ServerProcess server;
    ASSERT_NO_FATAL_FAILURE(SeedLarge(server, kClients));
    server.AddArguments({"--max-frame-bytes", "400000"});  // above one piece, below the list
    server.Start();
    WireClient client(server.Host(), server.Port());
    ASSERT_TRUE(client.Open().ok);
    const pf::wire::Response reply = client.Call("GetCliePesq");
    ASSERT_FALSE(reply.ok);
    EXPECT_NE(reply.errorMessage.find("max_frame_bytes"), std::string::npos) << reply.errorMessage;
    ExpectServes(client);
}

}  // namespace
