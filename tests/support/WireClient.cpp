/*
 * Speaks the server's wire protocol over a blocking TCP socket, so tests can send well-formed
 * requests or raw bytes. Open and Call build a request for Send, which frames it, writes it
 * through SendRaw and waits in Receive for the reply. The functions at the end check a reply and
 * report mismatches as test failures.
 */
#include "WireClient.h"

#include "core/Cp1252.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

WireClient::WireClient(const std::string& host, std::uint16_t port)
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // inet_pton takes a dotted IPv4 address only, so a host name ends in the exception.
    if (fd_ < 0 || inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // The destructor does not run when the constructor throws, so the socket is closed here.
        if (fd_ >= 0) close(fd_);
        throw std::runtime_error("cannot connect to " + host + ":" + std::to_string(port));
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // After 20 seconds without data recv fails, and Receive throws instead of hanging the test.
    timeval timeout{20, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

WireClient::~WireClient() { close(fd_); }

void WireClient::SendRaw(std::string_view bytes)
{
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop goes on with the rest. MSG_NOSIGNAL
        // turns a closed connection into an error return, where SIGPIPE would end the test
        // program.
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) throw std::runtime_error("send failed: the server closed the connection");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

pf::wire::Response WireClient::Send(const pf::wire::Request& request)
{
    SendRaw(pf::wire::Frame(pf::wire::EncodeRequest(request)));
    return Receive();
}

// Frames already buffered are used up before the socket is read, since one recv may bring several
// frames or part of one. The assembler lasts for one reply, but reader_ belongs to the client and
// keeps its state between calls. frames_ ends as the number of frames this reply took.
pf::wire::Response WireClient::Receive()
{
    pf::wire::ReplyAssembler assembler;
    frames_ = 0;
    for (;;) {
        while (auto payload = reader_.Next()) {
            ++frames_;
            if (auto response = assembler.Take(*payload)) return std::move(*response);
        }
        char buffer[65536];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n <= 0) throw std::runtime_error("no reply: the server closed the connection or timed out");
        reader_.Feed(buffer, static_cast<std::size_t>(n));
    }
}

pf::wire::Response WireClient::Open(const std::string& serverName, int version)
{
    return Send(pf::wire::OpenRequest{serverName, version, {}});
}

pf::wire::Response WireClient::Call(const std::string& method, std::vector<pf::Variant> args)
{
    return Send(pf::wire::CallRequest{method, std::move(args)});
}

void WireClient::LimitReceiveBuffer(int bytes)
{
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

// True only on end of file or a connection reset; a timeout gives false. Bytes read on the way are
// discarded, so a reply pending at the call is lost to Receive.
bool WireClient::ClosedWithin(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno == ECONNRESET)) return true;
        // Whatever the server said before closing is read past.
    }
}

// Expects an array of two: true, then the packet's bytes. A false flag is reported with the text
// beside it, if there is one; a response that is refused or has another shape gives an empty
// packet, so the caller goes on.
pf::DataPacket AcceptedPacket(const pf::wire::Response& response)
{
    EXPECT_TRUE(response.ok) << pf::toUtf8(response.errorMessage);
    if (!response.ok || response.result.kind() != pf::Variant::Kind::Array) return {};
    const auto& reply = response.result.asArray();
    EXPECT_EQ(reply.size(), 2u);
    if (reply.size() != 2) return {};
    EXPECT_EQ(reply[0], pf::Variant(true)) << (reply[1].kind() == pf::Variant::Kind::Text ? pf::toUtf8(reply[1].asText()) : "");
    if (reply[1].kind() != pf::Variant::Kind::Bytes) {
        ADD_FAILURE() << "the reply's data is no data packet";
        return {};
    }
    return pf::DataPacket::Of(reply[1].asBytes());
}

std::string RefusalMessage(const pf::wire::Response& response)
{
    EXPECT_FALSE(response.ok) << "the server accepted what it should refuse";
    return pf::toUtf8(response.errorMessage);
}

void ExpectServes(WireClient& client)
{
    const pf::DataPacket branch = AcceptedPacket(client.Call("getVd_Filial", {pf::Variant("0002")}));
    // ASSERT_EQ returns from the function on failure, so the cell below is not read from an empty
    // packet.
    ASSERT_EQ(branch.RowCount(), 1u);
    EXPECT_EQ(branch.Text(0, 0), "0002");
}
