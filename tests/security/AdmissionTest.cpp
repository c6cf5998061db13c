#include "ServerProcess.h"
#include "SharedServer.h"
#include "TestCertificates.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "core/DataPacket.h"
#include "midtier/TSocketConnection.h"

#include <QCryptographicHash>
#include <QProcess>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <memory>

namespace {

// 127.0.0.2 is reachable only from this machine, but the server treats every address other
// than 127.0.0.1 and ::1 as one that other machines reach.
constexpr const char* kRemoteAddress = "127.0.0.2";
// The wrong token used below differs only in its last character, and both begin with the text that
// the log check searches for.
constexpr const char* kToken = "t0ken-Segredo-9f3b2c";

std::string Sha256Hex(const std::string& text)
{
    return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex().toStdString();
}

class Admission : public dgx::test::SharedServer<Admission> {
public:
    static std::vector<std::string> ServerArguments()
    {
        // This dereferences certificates_, so the suite's set-up has to create it before the base
        // class starts the server.
        return {"--host", kRemoteAddress, "--tls-cert", certificates_->ServerCert(), "--tls-key",
                certificates_->ServerKey(), "--token-hashes-file", certificates_->Path("tokens")};
    }

protected:
    // The server reads its certificate and the clients' tokens when it starts.
    static void SetUpTestSuite()
    {
        certificates_ = std::make_unique<dgx::test::TestCertificates>(kRemoteAddress);
        // The file shows three kinds of line: a comment, a hash with a label, and a bare hash. The
        // test client's hash comes last, so it is found only if the lines before it are read past.
        // The temporary stream closes at the end of the statement, which completes the file before
        // the server starts.
        std::ofstream(certificates_->Path("tokens")) << "# the test's clients\n"
                                                     << Sha256Hex("another-client") << "  other\n"
                                                     << Sha256Hex(kToken) << "\n";
        SharedServer::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // The base class's tear-down goes first, because resetting certificates_ deletes the
        // temporary folder with the files the server was started on.
        SharedServer::TearDownTestSuite();
        certificates_.reset();
    }

    // Opens the server object and lists the branches; returns the failure's message, or "" when served.
    static std::string Attempt(const pf::LinkSecurity& security)
    {
        // Each attempt has its own connection, so no open link or refusal carries over from the
        // one before.
        pf::TSocketConnection connection;
        connection.SetServerName("DGX51200.rdmDevolucao");
        connection.SetHost(kRemoteAddress);
        connection.SetPort(server_->Port());
        connection.SetCallTimeoutMs(10000);
        connection.SetSecurity(security);
        try {
            // Opening and calling share one try block: whether the refusal surfaces while
            // connecting or at the first call, the caller gets its message. An exception that is
            // not a pf::Exception escapes and fails the test.
            connection.Open();
            connection.AppServer().Call("getFiliPesq", {});
            return {};
        } catch (const pf::Exception& e) {
            return pf::toUtf8(e.message());
        }
    }

    static inline std::unique_ptr<dgx::test::TestCertificates> certificates_;
};

TEST_F(Admission, OnlyAClientWithTheServersAuthorityAndAKnownTokenIsServed)
{
    struct Case {
        const char* name;
        pf::LinkSecurity security;
        const char* refusal;  // part of the message; nullptr: served
    };
    // The good client is the yardstick for the refused ones. The wrong token ends in "d" where the
    // known one ends in "c", and absent.pem is never created, so that case fails on the client's
    // CA file although its token is right.
    const std::vector<Case> cases = {
        {"good client", {true, certificates_->CaFile(), kToken}, nullptr},
        {"plain connection", {false, "", kToken}, "apenas conexões seguras (TLS)"},
        {"no token", {true, certificates_->CaFile(), ""}, "exige um token de cliente"},
        {"wrong token", {true, certificates_->CaFile(), "t0ken-Segredo-9f3b2d"}, "não é aceito"},
        {"server certificate from another authority", {true, certificates_->OtherCaFile(), kToken},
         "conexão segura (TLS) recusada"},
        {"no CA file", {true, certificates_->Path("absent.pem"), kToken}, "autoridades certificadoras"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = Attempt(c.security);
        // An empty message means served, so the good client must match it exactly; for a refusal
        // only the fragment has to occur, and the full message is printed if it doesn't.
        if (!c.refusal) EXPECT_EQ(message, "");
        else EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
    }
    // The refused ones did not take the server down.
    EXPECT_EQ(Attempt({true, certificates_->CaFile(), kToken}), "");
}

TEST_F(Admission, ASessionOutlivesManyCallsAndSecretsStayOutOfTheLog)
{
    pf::TSocketConnection connection;
    connection.SetServerName("DGX51200.rdmDevolucao");
    connection.SetHost(kRemoteAddress);
    connection.SetPort(server_->Port());
    connection.SetSecurity({true, certificates_->CaFile(), kToken});
    // Open is not called here: the link comes up through the first call, and the other 49 use the
    // same connection object.
    for (int i = 0; i < 50; ++i) {
        // The code is passed by reference, so it is declared inside the loop: each round starts
        // from "0001" whatever the call before left in it.
        pf::Variant code("0001");
        EXPECT_NO_THROW(connection.AppServer().Call("getVd_Filial", {pf::ByRef(code)}));
    }
    // The result is dropped on purpose; this attempt is made to bring a refusal into the log, with
    // a token that has the searched-for beginning.
    Attempt({true, certificates_->CaFile(), "t0ken-Segredo-9f3b2d"});
    // The server writes its refusal to the log after it has answered; give it a moment.
    std::string log = server_->Log();
    // Polls up to 250 times at 20 ms, about 5 seconds, and stops as soon as the refusal shows.
    // Checking for secrets before that line is written would prove little.
    for (int i = 0; i < 250 && log.find("no valid client token") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = server_->Log();
    }
    EXPECT_NE(log.find("no valid client token"), std::string::npos) << log;
    // Searching for the common beginning covers both the accepted and the rejected token.
    EXPECT_EQ(log.find("t0ken-Segredo"), std::string::npos) << log;
    std::ifstream keyFile(certificates_->ServerKey());
    std::string keyLine;
    std::getline(keyFile, keyLine);  // the PEM header
    std::getline(keyFile, keyLine);
    // The first 32 characters of the key's body are enough to recognise it. If no line had been
    // read, the search for an empty string would give 0 instead of npos, and the check would fail
    // rather than pass unnoticed.
    EXPECT_EQ(log.find(keyLine.substr(0, 32)), std::string::npos);
}

// A list long enough to go in pieces travels whole inside the TLS stream: the server writes the
// pieces through its TLS socket while it reads, the client puts them together.
TEST_F(Admission, ALongListInPiecesArrivesWholeOverTls)
{
    // The shared server can't be used here, since the database has to be filled before the server
    // that reads it starts.
    dgx::test::ServerProcess server;
    const std::string config = server.Folder() + "/seed.ini";
    // Creates an empty file and closes it at once. The braces matter: with parentheses the
    // statement would declare a variable named config.
    std::ofstream{config};
    QProcess seed;
    // A separate run of the server program fills the database at server.DatabasePath() and must
    // exit with 0 before the real start, so the two don't use the file at the same time.
    seed.start(QString::fromStdString(dgx::test::ServerProcess::Executable("appserver")),
               {"--config", QString::fromStdString(config), "--sqlite-path", QString::fromStdString(server.DatabasePath()),
                "--seed-large", "12000"});
    ASSERT_TRUE(seed.waitForFinished(120000));
    ASSERT_EQ(seed.exitCode(), 0) << seed.readAllStandardError().toStdString();
    server.AddArguments({"--host", kRemoteAddress, "--tls-cert", certificates_->ServerCert(), "--tls-key",
                         certificates_->ServerKey(), "--token-hashes-file", certificates_->Path("tokens")});
    server.Start();

    pf::TSocketConnection connection;
    connection.SetServerName("DGX51200.rdmDevolucao");
    connection.SetHost(kRemoteAddress);
    connection.SetPort(server.Port());
    connection.SetCallTimeoutMs(20000);
    connection.SetSecurity({true, certificates_->CaFile(), kToken});
    const pf::Variant reply = connection.AppServer().Call("GetCliePesq", {});
    ASSERT_EQ(reply.kind(), pf::Variant::Kind::Array);
    ASSERT_TRUE(reply.asArray().at(0).asBool());
    const pf::Blob& packet = reply.asArray().at(1).asBytes();
    EXPECT_TRUE(packet.content);  // it came in pieces
    // The count must equal the 12000 given to --seed-large; a lost or repeated piece would change
    // it.
    EXPECT_EQ(pf::DataPacket::Of(packet).RowCount(), 12000u);
    // A further call on the same connection shows that the stream is still in step after the long
    // reply.
    pf::Variant code("0001");
    EXPECT_NO_THROW(connection.AppServer().Call("getVd_Filial", {pf::ByRef(code)}));
}

// A window that gives up on a report while the secure link is still being set up: the handshake
// waiting for a server that never answers returns at once, saying it was cancelled.
TEST_F(Admission, AnotherThreadInterruptsAWaitingHandshake)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one at bind; getsockname then writes it back
    // into this structure for the client to use.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, kRemoteAddress, &a.sin_addr);
    socklen_t size = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), size), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size), 0);

    pf::TSocketConnection connection;
    connection.SetServerName("DGX51200.rdmDevolucao");
    connection.SetHost(kRemoteAddress);
    connection.SetPort(ntohs(a.sin_port));
    // At 60 seconds the call timeout lies far beyond the waits below, so a quick end can come only
    // from Interrupt.
    connection.SetCallTimeoutMs(60000);
    connection.SetSecurity({true, certificates_->CaFile(), kToken});
    std::string message;
    std::thread worker([&] {
        try {
            connection.Open();
        } catch (const pf::Exception& e) {
            message = pf::toUtf8(e.message());
        }
    });
    // The client's first handshake message has come: it now waits for the server's.
    pollfd p{listener, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    pollfd hello{accepted, POLLIN, 0};
    EXPECT_EQ(::poll(&hello, 1, 10000), 1);
    // Called from the test's thread while the worker is still inside Open, which has had no byte
    // in reply.
    connection.Interrupt();
    // Joining comes before reading message: the worker writes it without a lock, and the join is
    // what orders the two accesses.
    worker.join();
    EXPECT_NE(message.find("Operação cancelada"), std::string::npos) << message;
    EXPECT_FALSE(connection.Connected());
    ::close(accepted);
    ::close(listener);
}

// A plain TEST without the fixture, because both servers here need arguments that differ from the
// shared one's.
TEST(AdmissionStart, AnAddressOtherMachinesReachNeedsTlsAndTokensUnlessTheNetworkIsTrusted)
{
    dgx::test::ServerProcess unguarded;
    unguarded.AddArguments({"--host", kRemoteAddress});
    try {
        // Start is expected to throw with the server's own explanation in the text, which must
        // name the three settings to fill in.
        unguarded.Start();
        ADD_FAILURE() << "the server listened on " << kRemoteAddress << " without TLS";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("set tls_cert, tls_key and token_hashes_file"), std::string::npos)
            << e.what();
    }

    dgx::test::ServerProcess trusted;
    trusted.AddArguments({"--host", kRemoteAddress, "--trusted-network", "true"});
    ASSERT_NO_THROW(trusted.Start());
    // No SetSecurity call: the connection's default is a plain link without a token, which this
    // server has to accept.
    pf::TSocketConnection connection;
    connection.SetServerName("DGX51200.rdmDevolucao");
    connection.SetHost(kRemoteAddress);
    connection.SetPort(trusted.Port());
    EXPECT_NO_THROW(connection.AppServer().Call("getFiliPesq", {}));
}

}  // namespace
