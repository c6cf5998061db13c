// What the server refuses: unknown server objects, calls before opening, unknown methods and
// wrong arguments. Each refusal is a clear message and the connection goes on serving.
#include "SharedServer.h"

#include <gtest/gtest.h>

#include <memory>

using pf::Variant;

namespace {

class ServerProtocol : public SharedServer<ServerProtocol> {};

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
    const std::string message = RefusalMessage(client->Send(pf::wire::OpenRequest{"DGX51200.rdmDevolucao", 99}));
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
