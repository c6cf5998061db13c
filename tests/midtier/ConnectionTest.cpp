/*
 * Tests TSocketConnection against a scripted server on loopback: opening, calls, server failures,
 * broken or late replies, frame limits, packets that arrive whole or in pieces, cancelling from
 * another thread, and setup from a layout file. The fixture points its connection at the peer
 * through BeforeConnect, and the tests compare what the client reports with the peer's own counts
 * of connections, openings and calls. A recurring distinction is between a failure the server
 * reports, which leaves the connection open, and a broken exchange, which drops it.
 */
#include "ScriptedPeer.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "midtier/TClientDataSet.h"
#include "midtier/TSocketConnection.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace pf;
using codec_test::ScriptedPeer;

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Host and port come from BeforeConnect at every opening, as the screen sets them.
class ConnectionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QCoreApplication keeps references to argc and argv, so they must outlive it; hence the
        // statics. The application is created once and left alive for the whole process.
        static int argc = 1;
        static char name[] = "test_midtier_connection";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    void SetUp() override
    {
        net.SetServerName("DGX51200.rdmDevolucao");
        // Short, so that the tests of a silent server end quickly; the "0,4 segundo" expected
        // further down is this value.
        net.SetCallTimeoutMs(400);
        // The handler reads port when the connection opens, not here, so a test can change port
        // after SetUp and still affect the next opening.
        net.SetBeforeConnect([this](TComponent*) {
            ++beforeConnect;
            net.SetHost("127.0.0.1");
            net.SetPort(port);
        });
    }

    std::string where() const { return "127.0.0.1:" + std::to_string(port); }

    // The message of the exception the call throws.
    std::string failure(const std::string& method)
    {
        try {
            net.AppServer().Call(method, {});
        } catch (const Exception& e) {
            return e.what();
        }
        ADD_FAILURE() << method << " did not fail";
        return {};
    }

    // Order matters: port is initialised from peer, and net, declared last, is destroyed first,
    // while the peer still exists.
    ScriptedPeer peer;
    int port = peer.Port();
    int beforeConnect = 0;
    TSocketConnection net;
};

TEST_F(ConnectionTest, OpenRaisesBeforeConnectAndOpensTheServerObject)
{
    net.Open();
    EXPECT_TRUE(net.Connected());
    EXPECT_EQ(beforeConnect, 1);
    EXPECT_EQ(peer.Opens(), 1);
    net.Open();  // already open: nothing happens
    EXPECT_EQ(beforeConnect, 1);
    net.Close();
    EXPECT_FALSE(net.Connected());
}

TEST_F(ConnectionTest, CallSendsArgumentsAndWritesByReferenceValuesBack)
{
    Variant branch("0001");
    const Variant result = net.AppServer().Call("echo", {Variant("x"), ByRef(branch), 7});
    // The reply shows the value as it was sent, "0001", while the variable passed by reference
    // ends up with the peer's changed "0001!".
    EXPECT_EQ(result, Variant(std::vector<Variant>{Variant("x"), Variant("0001"), Variant(7)}));
    EXPECT_EQ(branch, Variant("0001!"));
    EXPECT_EQ(peer.Opens(), 1);  // the call opened the connection by itself
}

TEST_F(ConnectionTest, AServerFailureIsThrownWithItsMessageAndKeepsTheConnection)
{
    net.Open();
    // The comparison is exact: the server's own words arrive without the address or method name
    // that connection errors carry.
    EXPECT_EQ(failure("fail"), "Falha no servidor.");
    EXPECT_TRUE(net.Connected());
    net.AppServer().Call("echo", {});
    // Still one connection after the second call, so the failure neither closed nor replaced it.
    EXPECT_EQ(peer.Connections(), 1);
}

TEST_F(ConnectionTest, ARefusedServerNameSaysWhereAndWhy)
{
    net.SetServerName("DGX51200.outro");
    try {
        net.Open();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(contains(e.what(), where())) << e.what();
        EXPECT_TRUE(contains(e.what(), cp("Objeto 'DGX51200.outro' não registrado."))) << e.what();
    }
    EXPECT_FALSE(net.Connected());
}

TEST_F(ConnectionTest, NoServerListeningSaysWhereAndWhatToDo)
{
    // The temporary peer has a port of its own and is destroyed when the lambda returns, which
    // leaves a port with no listener. where() then names this new port too.
    port = [] {
        ScriptedPeer gone;
        return gone.Port();
    }();
    try {
        net.Open();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(contains(e.what(), cp("Não foi possível conectar ao servidor de aplicação em ") + where())) << e.what();
        EXPECT_TRUE(contains(e.what(), cp("Verifique se o servidor está no ar"))) << e.what();
        // The system's reason reads in the message's own language.
        EXPECT_TRUE(contains(e.what(), cp("(conexão recusada: nenhum programa atende nessa porta)"))) << e.what();
        EXPECT_FALSE(contains(e.what(), "refused")) << e.what();
    }
    EXPECT_FALSE(net.Connected());
}

TEST_F(ConnectionTest, MissingAddressIsReportedBeforeAnyConnection)
{
    // Without the handler nothing sets host or port, so the opening has no address to use.
    net.SetBeforeConnect({});
    try {
        net.Open();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(contains(e.what(), cp("Verifique as configurações de endereço e porta"))) << e.what();
    }
    EXPECT_EQ(peer.Connections(), 0);
}

TEST_F(ConnectionTest, MisbehavingServersGiveAClearMessageAndDropTheConnection)
{
    const struct {
        const char* method;
        const char* says;
    } cases[] = {
        {"hang", "não respondeu em 0,4 segundo"},
        {"closeMid", "encerrou a conexão"},
        {"garbage", "resposta inválida"},
        {"oversized", "resposta inválida"},
        {"piecesCut", "resposta inválida"},
        {"piecesMiscount", "resposta inválida"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Each case ends with the connection dropped, so the next one has to open it again.
        net.Open();
        const std::string message = failure(c.method);
        EXPECT_TRUE(contains(message, where())) << message;
        EXPECT_TRUE(contains(message, cp(c.says))) << message;
        EXPECT_TRUE(contains(message, std::string("'") + c.method + "'")) << message;
        EXPECT_FALSE(net.Connected());
        EXPECT_EQ(peer.Calls(c.method), 1);  // never sent again behind the caller's back
    }
}

TEST_F(ConnectionTest, TheCallAfterADropReopensAndReadsHostAndPortAnew)
{
    net.Open();
    failure("hang");
    ASSERT_FALSE(net.Connected());
    const Variant r = net.AppServer().Call("echo", {Variant("again")});
    EXPECT_EQ(r, Variant(std::vector<Variant>{Variant("again")}));
    // One opening for Open and one for the echo that followed the drop; the call that failed is
    // not repeated, as the count of "hang" shows.
    EXPECT_EQ(beforeConnect, 2);
    EXPECT_EQ(peer.Opens(), 2);
    EXPECT_EQ(peer.Calls("hang"), 1);
}

TEST_F(ConnectionTest, ALateReplyIsNeverTakenForTheNextAnswer)
{
    // 700 ms is past the 400 ms call timeout, so the client gives up before the peer's answer is
    // due. The echo that follows must get its own value, not the stale one.
    peer.lateMs = 700;
    failure("late");
    const Variant r = net.AppServer().Call("echo", {Variant("mine")});
    EXPECT_EQ(r, Variant(std::vector<Variant>{Variant("mine")}));
}

TEST_F(ConnectionTest, AnUnaskedSecondReplyIsNeverTakenForTheNextAnswer)
{
    try {
        net.AppServer().Call("twice", {Variant("first")});
    } catch (const Exception&) {
        // Either refused at once as bytes beyond the reply, or noticed before the next call.
    }
    const Variant r = net.AppServer().Call("echo", {Variant("second")});
    EXPECT_EQ(r, Variant(std::vector<Variant>{Variant("second")}));
}

TEST_F(ConnectionTest, ARequestOverTheFrameLimitIsNotSent)
{
    net.SetMaxFrameSize(64);
    // Opened separately so that the exception caught below can only come from the call; it also
    // shows that the opening itself fits in 64 bytes.
    net.Open();
    try {
        // The 100 characters alone exceed the 64-byte limit, and the peer's count of 0 shows that
        // the request was stopped on the client's side.
        net.AppServer().Call("echo", {Variant(std::string(100, 'x'))});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(contains(e.what(), "limite")) << e.what();
    }
    EXPECT_EQ(peer.Calls("echo"), 0);
}

TEST_F(ConnectionTest, AReplyOverTheFrameLimitIsRefused)
{
    net.SetMaxFrameSize(64);
    const std::string message = [&] {
        try {
            // With 50 characters the request still passes the limit and it is the reply that
            // breaks it, so the error speaks of an invalid reply and the connection is dropped.
            net.AppServer().Call("echo", {Variant(std::string(50, 'x'))});
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    }();
    EXPECT_TRUE(contains(message, cp("resposta inválida"))) << message;
    EXPECT_FALSE(net.Connected());
}

TEST_F(ConnectionTest, APacketReplyLoadsIntoADataset)
{
    // The reply the methods give: [true, packet].
    PacketWriter w({{"CDFILIAL", FieldType::String, 4}, {"NMFILIAL", FieldType::String, 30}});
    // Values are added in the order of the columns declared above: first CDFILIAL, then NMFILIAL.
    w.AddText("0001");
    w.AddText("Matriz São Paulo");
    const Variant packet(Blob{w.Finish()});
    const Variant reply = net.AppServer().Call("echo", {Variant(true), packet});
    ASSERT_EQ(reply.kind(), Variant::Kind::Array);
    TClientDataSet cds;
    TStringField name(&cds);
    name.SetFieldName("NMFILIAL");
    name.SetSize(30);
    name.SetDataSet(&cds);
    // Element 0 is the success flag and element 1 the packet. Only NMFILIAL has a field object
    // here; the packet's other column needs none for the load to work.
    cds.SetData(reply.asArray()[1]);
    EXPECT_EQ(name.AsString(), cp("Matriz São Paulo"));
}

TEST_F(ConnectionTest, APacketInPiecesLoadsIntoADatasetAndKeepsTheConnection)
{
    TClientDataSet cds;
    TStringField code(&cds);
    code.SetFieldName("CDCLIENTE");
    code.SetSize(6);
    code.SetDataSet(&cds);
    TStringField name(&cds);
    name.SetFieldName("NMCLIENTE");
    name.SetSize(40);
    name.SetDataSet(&cds);
    // Covers an empty packet, a single row and many rows. The same dataset takes all three, so
    // each load must replace the previous rows: the last count is 100, not 101.
    for (int rows : {0, 1, 100}) {
        SCOPED_TRACE(rows);
        const Variant reply = net.AppServer().Call("pieces", {Variant(std::int64_t{rows})});
        ASSERT_EQ(reply.kind(), Variant::Kind::Array);
        ASSERT_TRUE(reply.asArray()[0].asBool());
        cds.SetData(reply.asArray()[1]);
        ASSERT_EQ(cds.RecordCount(), rows);
        if (rows == 0) continue;
        // Record numbers start at 1, so this moves to the last row. With 100 rows the code is
        // 100000 + 99, "100099", and the name ends in "99 ç", which shows that the last piece
        // arrived intact.
        cds.SetRecNo(rows);
        EXPECT_EQ(code.AsString(), std::to_string(100000 + rows - 1));
        EXPECT_EQ(name.AsString(), cp("Cliente ") + std::to_string(rows - 1) + cp(" ç"));
    }
    EXPECT_TRUE(net.Connected());
    EXPECT_EQ(net.AppServer().Call("echo", {Variant(1)}), Variant(std::vector<Variant>{Variant(1)}));
    // One opening served the three packets and the echo.
    EXPECT_EQ(beforeConnect, 1);
}

TEST_F(ConnectionTest, ARefusalAfterSomePiecesIsTheReplyAndKeepsTheConnection)
{
    const Variant reply = net.AppServer().Call("piecesRefused", {});
    // A refusal halfway through comes back as an ordinary value, false and a message, not as an
    // exception. The echo afterwards shows that no leftover piece is taken for the next reply.
    EXPECT_EQ(reply, Variant(std::vector<Variant>{Variant(false), Variant(cp("Falha ao ler os clientes."))}));
    EXPECT_TRUE(net.Connected());
    EXPECT_EQ(net.AppServer().Call("echo", {Variant(2)}), Variant(std::vector<Variant>{Variant(2)}));
}

// A listener on a free loopback port that takes one connection and never answers it.
class SilentListener {
public:
    SilentListener()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port asks the system for any free one, and getsockname reads back which it
        // chose.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), size) != 0 || ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
            ADD_FAILURE() << "no listening socket";
        port_ = ntohs(a.sin_port);
    }
    ~SilentListener()
    {
        if (client_ >= 0) ::close(client_);
        ::close(listen_);
    }
    int Port() const { return port_; }
    // Accepts the connection and waits until the client has sent its first bytes.
    bool TakeRequest()
    {
        pollfd p{listen_, POLLIN, 0};
        // The system completes the client's connect from the listen queue even before accept. Each
        // of the two waits is limited to 10 seconds, so a client that never comes fails the test
        // instead of hanging it.
        if (::poll(&p, 1, 10000) != 1) return false;
        client_ = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        pollfd c{client_, POLLIN, 0};
        return client_ >= 0 && ::poll(&c, 1, 10000) == 1;
    }

private:
    int listen_ = -1;
    int client_ = -1;
    int port_ = 0;
};

// Another thread gives up on what the connection waits for, as a window whose user pressed
// Cancel does: the waiting call returns at once with the message of a cancelled operation (long
// before the call timeout, which would say something else), and the connection stays cancelled.
TEST_F(ConnectionTest, AnotherThreadInterruptsAWaitingOpeningOrCallAndTheConnectionStaysCancelled)
{
    SilentListener silent;
    const struct {
        const char* stage;
        int port;
        std::function<bool()> blocked;  // true once the connection waits for the server
        const char* operation;
    } cases[] = {
        {"opening", silent.Port(), [&] { return silent.TakeRequest(); }, "abertura de 'DGX51200.rdmDevolucao'"},
        {"call", port, [&] {
             // Polls for up to 10 seconds (1000 times 10 ms) until the peer has counted the call,
             // so that the interrupt arrives while the client waits for the answer and not during
             // the opening.
             for (int i = 0; i < 1000 && peer.Calls("hang") == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
             return peer.Calls("hang") == 1;
         }, "chamada de 'hang'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        TSocketConnection connection;
        connection.SetServerName("DGX51200.rdmDevolucao");
        connection.SetCallTimeoutMs(60000);
        connection.SetHost("127.0.0.1");
        connection.SetPort(c.port);
        std::string message;
        std::thread worker([&] {
            try {
                connection.AppServer().Call("hang", {});
            } catch (const Exception& e) {
                message = e.what();
            }
        });
        // The result is only stored here and checked after the join: Interrupt must run even if
        // the wait failed, or the worker could stay blocked until its 60-second timeout.
        const bool blocked = c.blocked();
        connection.Interrupt();
        // The worker writes message, so it may be read only after the join.
        worker.join();
        EXPECT_TRUE(blocked);
        EXPECT_TRUE(contains(message, cp("Operação cancelada"))) << message;
        EXPECT_TRUE(contains(message, c.operation)) << message;
        EXPECT_FALSE(connection.Connected());

        const int connections = peer.Connections();
        try {
            connection.AppServer().Call("echo", {});
            ADD_FAILURE() << "a cancelled connection called again";
        } catch (const Exception& e) {
            EXPECT_TRUE(contains(e.what(), cp("Operação cancelada"))) << e.what();
        }
        EXPECT_EQ(peer.Connections(), connections) << "nothing was sent";
    }
}

TEST_F(ConnectionTest, LayoutSetsTheConnection)
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/form.json";
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete when LoadLayouts reads it. The layout gives no host or port, which leaves them to
    // the handler.
    std::ofstream(path) << R"({"object": "frm", "class": "TComponent", "children": [
        {"object": "net", "class": "TSocketConnection", "ServerName": "DGX51200.rdmDevolucao",
         "BeforeConnect": "netBeforeConnect"}]})";
    TComponent form;
    int raised = 0;
    form.Handlers().Add<TNotifyEvent>("netBeforeConnect", [&](TComponent* sender) {
        ++raised;
        auto* connection = static_cast<TSocketConnection*>(sender);
        connection->SetHost("127.0.0.1");
        connection->SetPort(port);
    });
    LoadLayouts(form, {path});
    auto* c = form.FindAs<TSocketConnection>("net");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ServerName(), "DGX51200.rdmDevolucao");
    // Loading sets the properties without opening; the handler runs at Open, and only once.
    EXPECT_FALSE(c->Connected());
    c->Open();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(c->Connected());
}

}  // namespace
