// What the server refuses: unknown server objects, calls before opening, unknown methods and
// wrong arguments. Each refusal is a clear message and the connection goes on serving.
#include "SharedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using pf::Variant;

namespace {

class ServerProtocol : public dgx::test::SharedServer<ServerProtocol> {};

TEST_F(ServerProtocol, UnknownServerObjectIsRefusedNamingTheRegisteredOne)
{
    for (const char* name : {"DGX51200.rdmOutro", "", "dgx51200.rdmdevolucao", "DGX51200.rdmDevolucao "}) {
        SCOPED_TRACE(name);
        auto client = Connect();
        const std::string message = RefusalMessage(client->Open(name));
        EXPECT_NE(message.find("DGX51200.rdmDevolucao"), std::string::npos) << message;
        // Nothing was opened, so nothing can be called.
        RefusalMessage(client->Call("getFiliPesq"));
        // The right name still opens it on the same connection.
        ASSERT_TRUE(client->Open().ok);
        ExpectServes(*client);
    }
}

TEST_F(ServerProtocol, CallBeforeOpeningIsRefused)
{
    auto client = Connect();
    const std::string message = RefusalMessage(client->Call("getVd_Filial", {Variant("0001")}));
    EXPECT_NE(message.find("DGX51200.rdmDevolucao"), std::string::npos) << message;
}

TEST_F(ServerProtocol, UnsupportedProtocolVersionIsRefused)
{
    auto client = Connect();
    const std::string message = RefusalMessage(client->Send(pf::wire::OpenRequest{"DGX51200.rdmDevolucao", 99, {}}));
    EXPECT_NE(message.find("99"), std::string::npos) << message;
}

struct BadCall {
    const char* method;
    std::vector<Variant> args;
    const char* mentioned;  // the message names this
};

TEST_F(ServerProtocol, UnknownMethodsAndWrongArgumentsAreRefusedAndTheConnectionServesOn)
{
    const BadCall cases[] = {
        // Method names are matched exactly, case included.
        {"GetVd_Filial", {Variant("0001")}, "GetVd_Filial"},
        {"getfilipesq", {}, "getfilipesq"},
        {"getCliePesq", {}, "getCliePesq"},
        {"", {}, "getVd_Filial"},
        {"DROP TABLE FILIAL", {}, "DROP TABLE FILIAL"},
        // Argument counts.
        {"getVd_Filial", {}, "getVd_Filial"},
        {"getVd_Filial", {Variant("0001"), Variant("0002")}, "getVd_Filial"},
        {"getFiliPesq", {Variant("0001")}, "getFiliPesq"},
        {"GetCliePesq", {Variant("x")}, "GetCliePesq"},
        {"GetDepPesq", {}, "GetDepPesq"},
        // Argument types: the codes are texts.
        {"getVd_Filial", {Variant(1)}, "getVd_Filial"},
        {"getVd_Filial", {Variant::Null()}, "getVd_Filial"},
        {"GetDepPesq", {Variant(std::vector<Variant>{Variant("0001")})}, "GetDepPesq"},
        {"GetDepPesq", {Variant(pf::Blob{"0001"})}, "GetDepPesq"},
        {"GetDepPesq", {Variant(true)}, "GetDepPesq"},
    };
    auto client = Connect();
    ASSERT_TRUE(client->Open().ok);
    for (const BadCall& c : cases) {
        SCOPED_TRACE(c.method);
        const std::string message = RefusalMessage(client->Call(c.method, c.args));
        EXPECT_NE(message.find(c.mentioned), std::string::npos) << message;
        ExpectServes(*client);
    }
    const std::string log = server_->Log();
    EXPECT_NE(log.find("refused 127.0.0.1:"), std::string::npos) << log;
}

}  // namespace

namespace {

// A frame limit small enough that the replies asked at once outgrow it: the server then stops
// reading until they have gone.
class PipelinedRequests : public dgx::test::SharedServer<PipelinedRequests> {
public:
    static std::vector<std::string> ServerArguments() { return {"--max-frame-bytes", "1000000"}; }
};

// Requests sent at once, with replies far larger than the socket buffers hold: the server
// queues what the kernel cannot take and stops reading until it has gone, and still answers
// every request, whole and in the order asked, once the client reads.
TEST_F(PipelinedRequests, AreAllAnsweredInOrderThoughTheRepliesOutgrowTheBuffers)
{
    auto client = OpenClient();
    client->LimitReceiveBuffer(64 * 1024);
    const std::size_t clients = AcceptedPacket(client->Call("GetCliePesq")).RowCount();
    const std::vector<Variant> branches = {Variant("0003"), Variant("0001"), Variant("0002")};
    std::string burst;
    constexpr int kRounds = 40;  // each round a client list of some hundred kilobytes, then a branch
    for (int i = 0; i < kRounds; ++i) {
        burst += pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"GetCliePesq", {}}));
        burst += pf::wire::Frame(
            pf::wire::EncodeRequest(pf::wire::CallRequest{"getVd_Filial", {branches[i % branches.size()]}}));
    }
    client->SendRaw(burst);
    // The client reads only later: the server meets a full socket and stops reading meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < kRounds; ++i) {
        SCOPED_TRACE("round " + std::to_string(i));
        ASSERT_EQ(AcceptedPacket(client->Receive()).RowCount(), clients);
        const pf::DataPacket branch = AcceptedPacket(client->Receive());
        ASSERT_EQ(branch.RowCount(), 1u);
        EXPECT_EQ(branch.Text(0, branch.FieldIndex("CDFILIAL")), branches[i % branches.size()].asText());
    }
    ExpectServes(*client);
}

}  // namespace
