#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP proxy on a free loopback port in front of a server, on threads of its own. It counts
// the calls that pass by method name, and cuts the stream when told: the next reply gets only
// its first bytes through, then both sides are closed, as when the server dies mid-reply.
namespace faults {

class CuttingProxy {
public:
    CuttingProxy(std::string upstreamHost, std::uint16_t upstreamPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    std::uint16_t Port() const { return port_; }
    // The next server-to-client data passes only up to this many bytes, then the link is cut.
    void CutNextReplyAfter(std::size_t bytes);
    // Calls of that method the client has sent so far.
    int Calls(const std::string& method) const;
    int Connections() const { return connections_; }

private:
    void AcceptLoop();
    void Relay(int client);
    void Count(const std::string& frameBytes, std::string& pending);

    std::string upstreamHost_;
    std::uint16_t upstreamPort_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> cutAfter_{-1};
    std::atomic<int> connections_{0};
    mutable std::mutex mutex_;
    std::map<std::string, int> calls_;
    std::vector<std::thread> relays_;
    std::thread acceptor_;
};

}  // namespace faults
