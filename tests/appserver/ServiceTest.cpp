// The server as a service: it stops on SIGTERM and SIGINT after finishing the replies under way,
// and tells the service manager (systemd's notification socket, here the test's own) when it is
// ready, that it is alive, and that it stops.
#include "ServerProcess.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(Service, StopSignalsAreLoggedAndEndTheServerCleanly)
{
    for (const int signal : {SIGTERM, SIGINT}) {
        const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
        SCOPED_TRACE(name);
        dgx::test::ServerProcess server;
        server.Start();
        WireClient idle(server.Host(), server.Port());
        ASSERT_TRUE(idle.Open().ok);
        ExpectServes(idle);
        EXPECT_EQ(server.SignalAndWait(signal, 5s), 0) << server.Log();
        EXPECT_TRUE(idle.ClosedWithin(1s));
        const std::string log = server.Log();
        EXPECT_NE(log.find(name + ": stopping"), std::string::npos) << log;
        EXPECT_NE(log.find("stopped after"), std::string::npos) << log;
    }
}

// Lists the client reads slowly are still going out when the stop comes, more than the kernel's
// buffers hold: they arrive whole, and only then is the connection closed.
TEST(Service, AStopFinishesTheRepliesUnderWay)
{
    dgx::test::ServerProcess server;
    server.Start();
    WireClient reader(server.Host(), server.Port());
    reader.LimitReceiveBuffer(64 * 1024);
    ASSERT_TRUE(reader.Open().ok);
    constexpr int kLists = 40;  // some 12 MB
    std::string calls;
    for (int i = 0; i < kLists; ++i) calls += pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"GetCliePesq", {}}));
    reader.SendRaw(calls);
    std::this_thread::sleep_for(300ms);  // the server has written what the kernel takes, the rest waits
    ::kill(server.Pid(), SIGTERM);
    std::this_thread::sleep_for(200ms);
    // The server reads a peer's requests only while little of its replies waits; what it has
    // taken is answered whole, what it had not yet read is not taken any more.
    int answered = 0;
    try {
        for (; answered < kLists; ++answered) ASSERT_EQ(AcceptedPacket(reader.Receive()).RowCount(), 3000u) << "list " << answered;
    } catch (const std::exception&) {
    }
    EXPECT_GE(answered, 4) << "more than the kernel's buffers held when the signal came";
    EXPECT_TRUE(reader.ClosedWithin(2s));
    EXPECT_EQ(server.SignalAndWait(0, 5s), 0) << server.Log();
    EXPECT_NE(server.Log().find("stopped after"), std::string::npos) << server.Log();
}

// A client that never reads its replies does not hold the stop: its unread replies close its
// connection at call_timeout_ms, as they would without a stop, and the server ends cleanly.
TEST(Service, AClientThatNeverReadsDoesNotHoldTheStop)
{
    dgx::test::ServerProcess server;
    server.AddArguments({"--call-timeout-ms", "100"});
    server.Start();
    WireClient stuck(server.Host(), server.Port());
    stuck.LimitReceiveBuffer(64 * 1024);
    ASSERT_TRUE(stuck.Open().ok);
    std::string calls;
    for (int i = 0; i < 40; ++i) calls += pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"GetCliePesq", {}}));
    stuck.SendRaw(calls);
    std::this_thread::sleep_for(50ms);
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(server.SignalAndWait(SIGTERM, 10s), 0) << server.Log();
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 3s);
    EXPECT_NE(server.Log().find("stopped after"), std::string::npos) << server.Log();
}

// The test's stand-in for the service manager: a datagram socket the server is told of by
// NOTIFY_SOCKET.
class NotifySocket {
public:
    explicit NotifySocket(const std::string& path) : path_(path)
    {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot bind the notification socket " + path);
    }
    ~NotifySocket()
    {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    // The messages that come within the time, each whole.
    std::vector<std::string> Receive(std::chrono::milliseconds within)
    {
        std::vector<std::string> messages;
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return messages;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) messages.emplace_back(buffer, static_cast<std::size_t>(n));
        }
    }

private:
    std::string path_;
    int fd_ = -1;
};

int Count(const std::vector<std::string>& messages, const std::string& part)
{
    int n = 0;
    for (const std::string& m : messages) n += m.find(part) != std::string::npos;
    return n;
}

TEST(Service, TellsTheServiceManagerItIsReadyAliveAndStopping)
{
    dgx::test::ServerProcess server;
    NotifySocket manager(server.Folder() + "/notify");
    server.SetEnvironment("NOTIFY_SOCKET", server.Folder() + "/notify");
    server.SetEnvironment("WATCHDOG_USEC", "200000");
    server.Start();
    const std::vector<std::string> first = manager.Receive(1s);
    ASSERT_EQ(Count(first, "READY=1"), 1) << ::testing::PrintToString(first);
    EXPECT_EQ(Count(first, "STATUS=serving on " + server.Host() + ":" + std::to_string(server.Port())), 1);
    // Every 100 ms, half the interval asked for.
    EXPECT_GE(Count(first, "WATCHDOG=1"), 5) << ::testing::PrintToString(first);
    WireClient client(server.Host(), server.Port());
    ASSERT_TRUE(client.Open().ok);
    ExpectServes(client);
    EXPECT_EQ(server.SignalAndWait(SIGTERM, 5s), 0);
    EXPECT_EQ(Count(manager.Receive(200ms), "STOPPING=1"), 1);
}

}  // namespace
