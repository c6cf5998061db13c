#pragma once
#include "core/DataPacket.h"
#include "core/Wire.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A blocking client over a plain socket, for tests that must also send what no well-behaved
// client would.
class WireClient {
public:
    WireClient(const std::string& host, std::uint16_t port);  // throws std::runtime_error
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    pf::wire::Response Send(const pf::wire::Request& request);
    pf::wire::Response Open(const std::string& serverName = "DGX51200.rdmDevolucao",
                            int version = pf::wire::kProtocolVersion);
    pf::wire::Response Call(const std::string& method, std::vector<pf::Variant> args = {});

    void SendRaw(std::string_view bytes);
    // Keeps the kernel from holding more than about this much of what the server sends.
    void LimitReceiveBuffer(int bytes);
    pf::wire::Response Receive();  // the next response, its pieces put together
    int FramesOfLastReply() const { return frames_; }
    // True when the server closes the connection within the timeout.
    bool ClosedWithin(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
    pf::wire::FrameReader reader_;
    int frames_ = 0;
};

// The data packet of an accepted reply [true, packet]; fails the test otherwise.
pf::DataPacket AcceptedPacket(const pf::wire::Response& response);
// The message of a reply that the server refused (a failed response).
std::string RefusalMessage(const pf::wire::Response& response);
// The connection still answers a well-formed call: branch 0002 is found.
void ExpectServes(WireClient& client);
