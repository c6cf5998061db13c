// Input no client of ours would send. The offending connection is closed; the server and its
// other clients go on.
#include "SharedServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using pf::Variant;
using namespace std::chrono_literals;

namespace {

constexpr int kMaxFrame = 65536;

// Four bytes, highest first: kMaxFrame + 1 is 65537 and gives 00 01 00 01. Built from a list of
// chars, the string keeps its zero bytes, where a C string would end at the first.
std::string Prefix(std::uint32_t length)
{
    return {static_cast<char>(length >> 24), static_cast<char>(length >> 16), static_cast<char>(length >> 8),
            static_cast<char>(length)};
}

class HostileInput : public dgx::test::SharedServer<HostileInput> {
public:
    static std::vector<std::string> ServerArguments()
    {
        return {"--call-timeout-ms", "500", "--max-frame-bytes", std::to_string(kMaxFrame)};
    }
};

struct RawCase {
    const char* what;
    std::string bytes;
    // True sends the bytes on a session already opened; false makes them the first thing the
    // connection carries.
    bool openFirst;
};

TEST_F(HostileInput, UnusableBytesCloseThatConnectionOnly)
{
    const std::string wellFormedOpen = pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::OpenRequest{"DGX51200.rdmDevolucao", pf::wire::kProtocolVersion, {}}));
    // In the last case the five bytes kept are the length and one byte of the open's body, so the
    // four that follow count as more of that body, not as a new length.
    const RawCase cases[] = {
        {"text instead of frames", "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", false},
        {"largest length prefix", Prefix(0xFFFFFFFFu), false},
        {"prefix one over the limit", Prefix(kMaxFrame + 1) + std::string(100, 'x'), true},
        {"frame of bytes that are no value", Prefix(8) + std::string(8, '\xC1'), false},
        {"frame holding a number, not a request", Prefix(1) + "\x2a", true},
        {"frame holding a truncated value", Prefix(3) + "\x93\x01\xA5", false},
        {"empty frame", Prefix(0), true},
        {"request after a half open", wellFormedOpen.substr(0, 5) + Prefix(0xFFFFFFF0u), false},
    };
    // Opened before the first case and called after each one, so a session already in use has to
    // survive them all.
    auto bystander = OpenClient();
    for (const RawCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto attacker = c.openFirst ? OpenClient() : Connect();
        attacker->SendRaw(c.bytes);
        EXPECT_TRUE(attacker->ClosedWithin(5s));
        ExpectServes(*bystander);
    }
}

TEST_F(HostileInput, FrameThatNeverCompletesIsClosedInBoundedTime)
{
    auto bystander = OpenClient();
    auto stalled = OpenClient();
    // Promise 100 bytes, deliver 10, then trickle so that the connection never looks idle.
    stalled->SendRaw(Prefix(100) + std::string(10, '\x90'));
    const auto start = std::chrono::steady_clock::now();
    bool closed = false;
    // Ten bytes are sent and at most 40 more follow, one a pass, so the frame stops at 50 of its
    // promised 100 and cannot complete. Each pass waits up to 100 ms for the close.
    for (int i = 0; i < 40 && !closed; ++i) {
        try {
            stalled->SendRaw(std::string(1, '\x90'));
        } catch (const std::runtime_error&) {
            // A send can fail because the server has already closed its end, which is the outcome
            // wanted here.
            closed = true;
            break;
        }
        closed = stalled->ClosedWithin(100ms);
    }
    EXPECT_TRUE(closed || stalled->ClosedWithin(5s));
    // A time limit that started afresh with every byte would not run out during the trickle, and
    // this bound would be missed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    ExpectServes(*bystander);
    // The server writes the line after it has closed the connection; on a slow machine (or
    // under the sanitizers) that may come a moment later.
    std::string log = server_->Log();
    // Up to 250 waits of 20 ms, about 5 s in all.
    for (int i = 0; i < 250 && log.find("incomplete") == std::string::npos; ++i) {
        std::this_thread::sleep_for(20ms);
        log = server_->Log();
    }
    EXPECT_NE(log.find("incomplete"), std::string::npos) << log;
}

TEST_F(HostileInput, RequestsSentTogetherAreAnsweredInOrder)
{
    auto client = Connect();
    std::string burst = pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::OpenRequest{"DGX51200.rdmDevolucao", pf::wire::kProtocolVersion, {}}));
    for (const char* code : {"0003", "0004", "0005"})
        burst += pf::wire::Frame(pf::wire::EncodeRequest(pf::wire::CallRequest{"getVd_Filial", {Variant(code)}}));
    // The last three bytes go separately, so the final call may reach the server in two pieces,
    // behind three whole requests.
    client->SendRaw(burst.substr(0, burst.size() - 3));
    client->SendRaw(burst.substr(burst.size() - 3));
    // The first reply belongs to the open; the branches must then come back in the order asked.
    EXPECT_TRUE(client->Receive().ok);
    for (const char* code : {"0003", "0004", "0005"}) {
        const pf::DataPacket branch = AcceptedPacket(client->Receive());
        ASSERT_EQ(branch.RowCount(), 1u);
        EXPECT_EQ(branch.Text(0, 0), code);
    }
}

TEST_F(HostileInput, ManyClientsAtOnceAreAllServed)
{
    constexpr int kClients = 50, kCalls = 40;
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t)
        threads.emplace_back([&, t] {
            try {
                WireClient client(server_->Host(), server_->Port());
                if (!client.Open().ok) return;
                char code[8];
                // Codes run from 0001 to 0012 and repeat: thread 13 gives 13 % 12 + 1 = 2, so
                // "0002". Each must match exactly one branch for its calls to count.
                std::snprintf(code, sizeof code, "%04d", t % 12 + 1);
                for (int i = 0; i < kCalls; ++i) {
                    const auto r = client.Call("getVd_Filial", {Variant(code)});
                    // A refused call or a wrong row count is just not counted. Exceptions end the
                    // thread's loop quietly, as one leaving a std::thread would terminate the
                    // program; the total below shows the loss.
                    if (r.ok && pf::DataPacket::Of(r.result.asArray().at(1).asBytes()).RowCount() == 1)
                        ++served;
                }
            } catch (const std::exception&) {
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(served.load(), kClients * kCalls);
}

}  // namespace
