// Many hostile or careless clients at once: thousands of idle connections, half-sent frames,
// replies nobody reads, NULs and quotes in every argument. The server keeps its memory
// bounded and goes on serving everyone else.
#include "LoopbackSocket.h"
#include "ServerControl.h"
#include "ServerProcess.h"
#include "SharedServer.h"
#include "WireClient.h"
#include "core/Cp1252.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

using pf::Variant;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kMaxFrame = 4u << 20;

std::string Prefix(std::uint32_t length)
{
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
            static_cast<char>(length)};
}

// Enough descriptors for the crowd, in this process and in the server it starts.
int RaiseDescriptorLimit()
{
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20));
}

class HostileClients : public dgx::test::SharedServer<HostileClients> {
public:
    static std::vector<std::string> ServerArguments()
    {
        return {"--max-frame-bytes", std::to_string(kMaxFrame), "--call-timeout-ms", "60000"};
    }

protected:
    // The server inherits the limit and the sanitizer's options when it starts.
    static void SetUpTestSuite()
    {
        descriptors_ = RaiseDescriptorLimit();
#ifdef __SANITIZE_ADDRESS__
        // Freed blocks wait in AddressSanitizer's quarantine, which would count as growth.
        const char* options = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":quarantine_size_mb=0").c_str(), 1);
#endif
        SharedServer::SetUpTestSuite();
    }

    static inline int descriptors_ = 0;
};

TEST_F(HostileClients, ThousandsOfIdleConnectionsCostLittleAndOthersAreStillServed)
{
    const int crowd = std::min(3000, (descriptors_ - 200) / 2);
    ASSERT_GE(crowd, 1000) << "too few file descriptors for the crowd";
    auto bystander = OpenClient();
    ExpectServes(*bystander);
    const long before = faults::ResidentKiB(*server_);

    std::vector<std::unique_ptr<WireClient>> idle;
    for (int i = 0; i < crowd; ++i) {
        idle.push_back(std::make_unique<WireClient>(server_->Host(), server_->Port()));
        // Every third one opens, every third one leaves a frame half sent.
        if (i % 3 == 1) {
            EXPECT_TRUE(idle.back()->Open().ok);
        } else if (i % 3 == 2) {
            idle.back()->SendRaw(Prefix(1000) + std::string(10, '\x90'));
        }
    }
    ExpectServes(*bystander);
    ExpectServes(*OpenClient());
    const long perConnection = (faults::ResidentKiB(*server_) - before) * 1024 / crowd;
    EXPECT_LT(perConnection, 64 * 1024) << "bytes of server memory per idle connection";

    idle.clear();
    ExpectServes(*bystander);
}

// Past its limit of open files the server cannot take a new connection; once some go, it
// must take new ones again rather than stop listening for good.
TEST_F(HostileClients, AServerOutOfDescriptorsServesAgainOnceConnectionsGo)
{
#ifdef __SANITIZE_ADDRESS__
    // The sanitizers' runtime opens files and pipes of its own to check a type or print a
    // report; in a process out of descriptors it reports faults that are not there.
    GTEST_SKIP() << "not under the sanitizers: their runtime needs file descriptors of its own";
#endif
    dgx::test::ServerProcess server;
    server.Start();
    constexpr rlim_t kLimit = 256;
    const rlimit low{kLimit, kLimit};
    ASSERT_EQ(prlimit(faults::ServerPid(server), RLIMIT_NOFILE, &low, nullptr), 0);

    // A few more than it can hold; the kernel queues the rest, within the listening backlog.
    const int crowdSize = static_cast<int>(kLimit) - faults::OpenDescriptors(server) + 10;
    std::vector<std::unique_ptr<WireClient>> crowd;
    for (int i = 0; i < crowdSize; ++i)
        crowd.push_back(std::make_unique<WireClient>(server.Host(), server.Port()));
    std::this_thread::sleep_for(300ms);
    crowd.clear();

    try {
        WireClient late(server.Host(), server.Port());
        EXPECT_TRUE(late.Open().ok);
        const pf::DataPacket branch = AcceptedPacket(late.Call("getVd_Filial", {Variant("0002")}));
        EXPECT_EQ(branch.RowCount(), 1u);
    } catch (const std::exception& e) {
        const std::string log = server.Log();
        ADD_FAILURE() << e.what() << "; the server's log ends:\n" << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
    }    // The failed accepts are told, counted, in one line per interval rather than one each.
    const std::string log = server.Log();
    EXPECT_NE(log.find("cannot accept connections: "), std::string::npos) << log;
    EXPECT_NE(log.find("(EMFILE; this process may open 256 files"), std::string::npos) << log;
}

// Clients that reset their connection before the server has taken it over leave nothing open.
TEST_F(HostileClients, ConnectionsResetAtOnceLeaveNoDescriptorBehind)
{
#ifdef __SANITIZE_ADDRESS__
    // The count of the server's descriptors is the measure here, and the sanitizers' runtime
    // opens files and pipes of its own in the server at moments of its choosing.
    GTEST_SKIP() << "not under the sanitizers: their runtime opens descriptors of its own";
#endif
    auto bystander = OpenClient();
    ExpectServes(*bystander);
    const int before = faults::SettledDescriptors(*server_);
    for (int round = 0; round < 20; ++round) {
        std::vector<int> resets;
        for (int i = 0; i < 50; ++i) resets.push_back(faults::ConnectTo(server_->Host(), server_->Port()));
        for (int fd : resets) {
            const linger reset{1, 0};  // close sends a reset instead of a goodbye
            setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(fd);
        }
    }
    ExpectServes(*bystander);
    int after = 0;
    // A loaded machine may take the server a while to see every reset.
    for (int i = 0; i < 500 && (after = faults::OpenDescriptors(*server_)) > before; ++i) std::this_thread::sleep_for(20ms);
    EXPECT_LE(after, before) << "descriptors left open by 1000 reset connections";
}

TEST_F(HostileClients, RepliesNobodyReadsDoNotPileUpInTheServer)
{
    auto bystander = OpenClient();
    ExpectServes(*bystander);
    auto reader = OpenClient();
    const std::size_t replyBytes = pf::wire::Frame(pf::wire::EncodeResponse(reader->Call("GetCliePesq"))).size();
    const long before = faults::ResidentKiB(*server_);

    // Far more replies than any buffer holds: the server must stop reading requests instead.
    auto greedy = OpenClient();
    const std::string request = pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"GetCliePesq", {}}));
    const std::size_t asked = 8 * (kMaxFrame / replyBytes + 1) * 4;
    std::thread sender([&] {
        std::string burst;
        for (std::size_t i = 0; i < asked; ++i) burst += request;
        try {
            greedy->SendRaw(burst);  // blocks once the server stops reading
        } catch (const std::runtime_error&) {
        }
    });
    std::this_thread::sleep_for(1500ms);
    ExpectServes(*bystander);
    const long grown = faults::ResidentKiB(*server_) - before;
    // What waits is bounded by the frame limit, a reply and the socket buffers, not by the asking.
    EXPECT_LT(grown * 1024, static_cast<long>(asked * replyBytes / 4))
        << "server grew by " << grown << " KiB for " << asked << " unread replies of " << replyBytes << " bytes";
    EXPECT_LT(grown, 3 * static_cast<long>(kMaxFrame) / 1024 + 64 * 1024);
    greedy.reset();  // the sender's send fails once the socket is gone
    sender.join();
    ExpectServes(*bystander);
}

TEST_F(HostileClients, NulsQuotesAndMetacharactersInEveryArgumentAreRefusedOrTakenAsValues)
{
    const std::string nul(1, '\0');
    const std::vector<std::string> texts = {
        nul, "0001" + nul, nul + "0001", "00" + nul + "1", "'", "\"", "0001'--", "'; DROP TABLE FILIAL; --",
        "\\", "%", "_", "0001 OR 1=1", std::string(300, '\''), pf::cp("ção'\""), "\x1b[2J\x1b]0;owned\x07"};
    auto client = OpenClient();
    for (const std::string& text : texts) {
        SCOPED_TRACE(pf::toUtf8(text));
        // The server object's name.
        {
            auto opener = std::make_unique<WireClient>(server_->Host(), server_->Port());
            EXPECT_FALSE(opener->Open("DGX51200.rdmDevolucao" + text).ok);
            EXPECT_FALSE(opener->Open(text).ok);
        }
        // The method's name.
        EXPECT_FALSE(client->Call("getVd_Filial" + text, {Variant("0001")}).ok);
        EXPECT_FALSE(client->Call(text, {}).ok);
        // Each argument of each method that takes one: a code that is no branch finds nothing.
        for (const char* method : {"getVd_Filial", "GetDepPesq"}) {
            const pf::wire::Response r = client->Call(method, {Variant(text)});
            if (r.ok) EXPECT_EQ(AcceptedPacket(r).RowCount(), 0u) << method;
            else EXPECT_FALSE(RefusalMessage(r).empty());
        }
        // The methods without arguments refuse any.
        for (const char* method : {"getFiliPesq", "GetCliePesq"}) EXPECT_FALSE(client->Call(method, {Variant(text)}).ok);
        ExpectServes(*client);
    }
    // The refusals are logged with the peer's text, never with what a terminal would act on.
    const std::string log = server_->Log();
    EXPECT_NE(log.find("refused"), std::string::npos);
    for (char control : {'\0', '\x1b', '\x07'}) EXPECT_EQ(log.find(control), std::string::npos) << int(control);
}

}  // namespace
