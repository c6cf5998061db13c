// The server's memory across all its connections: one budget for what peers make it buffer, a
// peer that would go beyond it closed while the others are served, and running out of memory
// altogether ending one connection, never the server.
#include "ServerControl.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

using pf::Variant;
using namespace std::chrono_literals;

namespace {

std::string Prefix(std::uint32_t length)
{
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
            static_cast<char>(length)};
}

// A peer that has opened and then sends part of a long request, and nothing more.
std::unique_ptr<WireClient> PartOfALongRequest(const dgx::test::ServerProcess& server, std::uint32_t announced,
                                               std::size_t sent)
{
    auto peer = std::make_unique<WireClient>(server.Host(), server.Port());
    EXPECT_TRUE(peer->Open().ok);
    try {
        peer->SendRaw(Prefix(announced) + std::string(sent, '\x90'));
    } catch (const std::runtime_error&) {
        // Closed by the server on the way: what the test then looks at.
    }
    return peer;
}

bool LogHolds(const dgx::test::ServerProcess& server, const std::string& text)
{
    for (int i = 0; i < 250; ++i) {
        if (server.Log().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// 64 MiB in all: 56 for connections, of which 52 for any holding more than 1 MiB.
void StartWithSmallBudget(dgx::test::ServerProcess& server)
{
    server.AddArguments({"--memory-budget-mib", "64", "--max-frame-bytes", std::to_string(64u << 20)});
    server.Start();
}

TEST(ServerBudget, APeerThatWouldGoBeyondTheBudgetIsClosedAndTheOthersAreServed)
{
    dgx::test::ServerProcess server;
    StartWithSmallBudget(server);
    auto good = std::make_unique<WireClient>(server.Host(), server.Port());
    ASSERT_TRUE(good->Open().ok);

    auto first = PartOfALongRequest(server, 60u << 20, 30u << 20);
    auto second = PartOfALongRequest(server, 60u << 20, 30u << 20);
    EXPECT_TRUE(second->ClosedWithin(5s)) << "the peer past the budget stays";
    EXPECT_TRUE(LogHolds(server, "over the memory budget (memory_budget_mib 64")) << server.Log();
    EXPECT_FALSE(first->ClosedWithin(300ms)) << "the peer within the budget was closed";
    ExpectServes(*good);

    // What the first held goes back to the budget when it leaves.
    first.reset();
    std::this_thread::sleep_for(300ms);
    auto third = PartOfALongRequest(server, 60u << 20, 30u << 20);
    EXPECT_FALSE(third->ClosedWithin(500ms)) << server.Log();
    ExpectServes(*good);
}

// A long request is taken into the budget ahead of its bytes: a second peer announcing one goes
// at its start, not after the server has read and dropped what the budget could not hold.
TEST(ServerBudget, APeerAnnouncingALongRequestTheBudgetCannotHoldIsClosedAtItsStart)
{
    dgx::test::ServerProcess server;
    StartWithSmallBudget(server);
    auto good = std::make_unique<WireClient>(server.Host(), server.Port());
    ASSERT_TRUE(good->Open().ok);

    auto first = PartOfALongRequest(server, 60u << 20, 30u << 20);
    auto second = PartOfALongRequest(server, 60u << 20, 1024);
    EXPECT_TRUE(second->ClosedWithin(5s)) << "a peer that has sent 1 KiB of a request the budget cannot hold stays";
    EXPECT_TRUE(LogHolds(server, "over the memory budget (memory_budget_mib 64")) << server.Log();
    EXPECT_FALSE(first->ClosedWithin(300ms)) << "the peer within the budget was closed";
    // Short requests still fit beside the long one.
    ExpectServes(*good);
    // A request that fits the budget whole is read whole, however far ahead it was admitted.
    first.reset();
    std::this_thread::sleep_for(300ms);
    auto whole = std::make_unique<WireClient>(server.Host(), server.Port());
    ASSERT_TRUE(whole->Open().ok);
    const std::string call = pf::wire::EncodeRequest(
        pf::wire::CallRequest{"getVd_Filial", {Variant(std::string(40u << 20, '1'))}});
    whole->SendRaw(pf::wire::Frame(call, 64u << 20));
    EXPECT_NO_THROW(whole->Receive()) << server.Log();
    const std::string log = server.Log();
    EXPECT_EQ(log.find("over the memory budget", log.find("over the memory budget") + 1), std::string::npos) << log;
    ExpectServes(*good);
}

TEST(ServerBudget, BeforeItsOpenAPeerCannotAnnounceMoreThanAnOpenNeeds)
{
    dgx::test::ServerProcess server;
    server.Start();
    WireClient peer(server.Host(), server.Port());
    try {
        peer.SendRaw(Prefix(59u << 20) + std::string(64 * 1024, '\x90'));
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(peer.ClosedWithin(5s));
    EXPECT_TRUE(LogHolds(server, "unusable frame")) << server.Log();
    WireClient good(server.Host(), server.Port());
    ASSERT_TRUE(good.Open().ok);
    ExpectServes(good);
}

// Replies waiting for a peer that reads nothing are the last state of a connection with no
// deadline of its own: once nothing of them has gone for the call timeout, the peer goes.
TEST(ServerBudget, RepliesLeftUnreadForTheCallTimeoutCloseTheConnection)
{
    dgx::test::ServerProcess server;
    server.AddArguments({"--call-timeout-ms", "800"});
    server.Start();
    WireClient greedy(server.Host(), server.Port());
    greedy.LimitReceiveBuffer(4096);
    ASSERT_TRUE(greedy.Open().ok);
    const std::string request = pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"GetCliePesq", {}}));
    std::string burst;
    for (int i = 0; i < 100; ++i) burst += request;
    greedy.SendRaw(burst);
    // Reading nothing meanwhile: any read would count as progress.
    std::this_thread::sleep_for(2500ms);
    EXPECT_TRUE(LogHolds(server, "(replies unread for 800 ms (call_timeout_ms))")) << server.Log();
    EXPECT_TRUE(greedy.ClosedWithin(5s));
    WireClient good(server.Host(), server.Port());
    ASSERT_TRUE(good.Open().ok);
    ExpectServes(good);
}

long VirtualKiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
    return 0;
}

TEST(ServerBudget, RunningOutOfMemoryWhileARequestIsReadClosesThatConnectionOnly)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not under the sanitizers: their runtime reserves far more address space than any limit leaves";
#endif
    dgx::test::ServerProcess server;
    // The budget would allow it: only the system says no.
    server.AddArguments({"--memory-budget-mib", "65536", "--max-frame-bytes", std::to_string(1u << 30)});
    server.Start();
    auto good = std::make_unique<WireClient>(server.Host(), server.Port());
    ASSERT_TRUE(good->Open().ok);
    ExpectServes(*good);
    const pid_t pid = faults::ServerPid(server);
    const rlim_t room = static_cast<rlim_t>(VirtualKiB(pid) + 256 * 1024) * 1024;
    const rlimit limit{room, room};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &limit, nullptr), 0);

    auto greedy = PartOfALongRequest(server, 900u << 20, 64 * 1024);
    EXPECT_TRUE(greedy->ClosedWithin(5s));
    EXPECT_TRUE(LogHolds(server, "out of memory while reading a request")) << server.Log();
    ExpectServes(*good);
    WireClient late(server.Host(), server.Port());
    ASSERT_TRUE(late.Open().ok);
    ExpectServes(late);
    EXPECT_TRUE(server.Running());
}

}  // namespace
