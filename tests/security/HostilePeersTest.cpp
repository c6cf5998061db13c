// A server on an address other machines reach, against peers that never show a token: every
// state before the open ends at the open deadline, connections not yet opened are capped per
// server and per address (but for a trusted balancer's), and the clients with a token go on
// being served. Real TLS, with certificates made for the test.
#include "ServerProcess.h"
#include "TestCertificates.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "midtier/TSocketConnection.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr const char* kRemoteAddress = "127.0.0.2";
constexpr const char* kToken = "hostile-peers-token-5e1f";

// A TCP connection to the server from a loopback address of the test's choice, sending nothing.
class Peer {
public:
    // Binding the source address before connecting makes the server see the peer as coming from
    // it, which is how the tests play several machines. The source port stays 0, so the system
    // chooses one and many peers can share an address.
    Peer(const std::string& from, std::uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &source.sin_addr);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(port);
        inet_pton(AF_INET, kRemoteAddress, &target.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
            ::connect(fd_, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
            throw std::runtime_error("cannot connect from " + from);
    }
    ~Peer() { ::close(fd_); }
    // MSG_NOSIGNAL keeps a send to a connection the server has already closed from killing the
    // test with SIGPIPE.
    void Send(const std::string& bytes) { (void)::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // The server closed it (an end of stream or a reset) within the time.
    bool ClosedWithin(std::chrono::milliseconds timeout)
    {
        // One fixed deadline for the whole wait: the time left is worked out anew in each round,
        // so bytes arriving from the server can't prolong it.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes round again, and the check of the time left
            // ends the loop.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char byte;
            const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
            // Zero is an orderly end of stream, and an error such as a reset counts as closed too.
            // EAGAIN and EINTR say nothing about the connection, and a received byte is dropped,
            // so the loop goes on.
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return true;
        }
    }

private:
    int fd_ = -1;
};

class HostilePeers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        certificates_ = std::make_unique<dgx::test::TestCertificates>(kRemoteAddress);
        std::ofstream(certificates_->Path("tokens"))
            << QCryptographicHash::hash(kToken, QCryptographicHash::Sha256).toHex().toStdString() << "\n";
    }
    static void TearDownTestSuite() { certificates_.reset(); }

    // Call it once per test, before Client, which needs the port. The server belongs to the single
    // test, so each one picks its own limits, while the certificates are shared by the suite.
    void Start(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--host", kRemoteAddress, "--tls-cert", certificates_->ServerCert(),
                                           "--tls-key", certificates_->ServerKey(), "--token-hashes-file",
                                           certificates_->Path("tokens")});
        server_.AddArguments(arguments);
        server_.Start();
    }

    // Returns a connection that is configured but not open; the first call through Served opens
    // it.
    std::unique_ptr<pf::TSocketConnection> Client()
    {
        auto c = std::make_unique<pf::TSocketConnection>();
        c->SetServerName("DGX51200.rdmDevolucao");
        c->SetHost(kRemoteAddress);
        c->SetPort(server_.Port());
        c->SetCallTimeoutMs(10000);
        c->SetSecurity({true, certificates_->CaFile(), kToken});
        return c;
    }

    // The branches listed, or the failure's message.
    static std::string Served(pf::TSocketConnection& c)
    {
        try {
            c.AppServer().Call("getFiliPesq", {});
            return "served";
        } catch (const pf::Exception& e) {
            return pf::toUtf8(e.message());
        }
    }

    bool LogHolds(const std::string& text)
    {
        // The server writes its log on its own time, so the text is looked for up to 250 times, 20
        // ms apart, or about 5 seconds.
        for (int i = 0; i < 250; ++i) {
            if (server_.Log().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    static inline std::unique_ptr<dgx::test::TestCertificates> certificates_;
    dgx::test::ServerProcess server_;
};

TEST_F(HostilePeers, EveryStateBeforeTheOpenEndsAtTheOpenDeadline)
{
    Start({"--open-timeout-ms", "800"});
    auto good = Client();
    ASSERT_EQ(Served(*good), "served");

    Peer silent("127.0.0.1", server_.Port());
    Peer halfHandshake("127.0.0.1", server_.Port());
    // The explicit length of 5 keeps the final zero byte, which a string built from the literal
    // alone would lose.
    halfHandshake.Send(std::string("\x16\x03\x01\x02\x00", 5));
    QSslSocket handshaken;
    // The server's certificate is made out to this IP address, so this is the name it has to be
    // checked against.
    handshaken.setPeerVerifyName(kRemoteAddress);
    QSslConfiguration config = handshaken.sslConfiguration();
    // The test's own authority takes the place of the system's list; without it the handshake
    // would fail and the state after it could not be tested.
    config.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(certificates_->CaFile())));
    handshaken.setSslConfiguration(config);
    handshaken.connectToHostEncrypted(kRemoteAddress, server_.Port());
    ASSERT_TRUE(handshaken.waitForEncrypted(5000)) << handshaken.errorString().toStdString();

    // The three deadlines run side by side, so 5 seconds for each wait is ample against the 800 ms
    // set above.
    EXPECT_TRUE(silent.ClosedWithin(5s)) << "a connection that sends nothing";
    EXPECT_TRUE(halfHandshake.ClosedWithin(5s)) << "a handshake left unfinished";
    // The state is looked at first because waitForDisconnected returns false on a socket that is
    // already unconnected.
    EXPECT_TRUE(handshaken.state() == QAbstractSocket::UnconnectedState || handshaken.waitForDisconnected(5000))
        << "a TLS connection that never opens";
    EXPECT_TRUE(LogHolds("not opened within 800 ms (open_timeout_ms)")) << server_.Log();
    // The client that opened in time stays, beyond the deadline.
    EXPECT_EQ(Served(*good), "served");
}

TEST_F(HostilePeers, UnopenedConnectionsAreCappedPerAddressExceptTrustedBalancersAndOnTheWholeServer)
{
    // The open timeout of 60 seconds keeps the deadline out of play, so a connection closed within
    // the 3-second waits below was closed by a cap.
    Start({"--max-unopened", "12", "--max-unopened-per-peer", "4", "--trusted-balancers", "127.0.0.3",
           "--open-timeout-ms", "60000"});
    auto good = Client();
    ASSERT_EQ(Served(*good), "served");

    std::vector<std::unique_ptr<Peer>> crowd;
    for (int i = 0; i < 4; ++i) crowd.push_back(std::make_unique<Peer>("127.0.0.5", server_.Port()));
    Peer fifth("127.0.0.5", server_.Port());
    EXPECT_TRUE(fifth.ClosedWithin(3s)) << "the fifth from one address";
    EXPECT_TRUE(LogHolds("closed new connections over the cap of unopened ones: 1 so far (latest: 127.0.0.5, 4 "
                         "connections not yet opened from it (max_unopened_per_peer"))
        << server_.Log();

    // Behind a balancer every client has its address: only the server's cap counts.
    for (int i = 0; i < 8; ++i) crowd.push_back(std::make_unique<Peer>("127.0.0.3", server_.Port()));
    Peer overTheServer("127.0.0.6", server_.Port());
    EXPECT_TRUE(overTheServer.ClosedWithin(3s)) << "one past the server's cap";
    // Waits 50 ms on each of the 12 peers, about 600 ms in all, and expects every wait to run out.
    for (auto& peer : crowd) EXPECT_FALSE(peer->ClosedWithin(50ms)) << "a connection within the caps was closed";

    // Those that opened are not counted, nor held back.
    EXPECT_EQ(Served(*good), "served");
    // Destroying the peers closes their sockets. The pause after it lets the server notice and
    // free the places, since a new client would otherwise still meet a full server.
    crowd.clear();
    std::this_thread::sleep_for(300ms);
    auto late = Client();
    EXPECT_EQ(Served(*late), "served");
}

TEST_F(HostilePeers, AConnectionClosedForIdlenessIsOpenedAnewAtTheNextCall)
{
    Start({"--idle-timeout-s", "1"});
    auto client = Client();
    ASSERT_EQ(Served(*client), "served");
    // Waiting for the log line makes sure the server has closed the connection before the next
    // call; without it the call might still find the old one open.
    EXPECT_TRUE(LogHolds("(idle for 1 s)")) << server_.Log();
    // The same object is used with no Open in between, so the connection has to come back by
    // itself.
    EXPECT_EQ(Served(*client), "served");
}

}  // namespace
