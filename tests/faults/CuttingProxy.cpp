/*
 * Gives each accepted client its own upstream connection and relay thread. A relay polls both
 * sockets, has client bytes parsed for calls before forwarding them, and applies a pending cut
 * when server bytes arrive. All relays share the cut, an atomic, and the call counts, under the
 * mutex.
 */
#include "CuttingProxy.h"

#include "LoopbackSocket.h"
#include "core/Wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace faults {

CuttingProxy::CuttingProxy(std::string upstreamHost, std::uint16_t upstreamPort)
    : upstreamHost_(std::move(upstreamHost)), upstreamPort_(upstreamPort)
{
    listenFd_ = ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

CuttingProxy::~CuttingProxy()
{
    stop_ = true;
    // The accept thread alone appends to relays_, so it must end before the loop walks them.
    acceptor_.join();
    for (auto& t : relays_) t.join();
    close(listenFd_);
}

void CuttingProxy::CutNextReplyAfter(std::size_t bytes) { cutAfter_ = static_cast<long long>(bytes); }

int CuttingProxy::Calls(const std::string& method) const
{
    std::lock_guard lock(mutex_);
    const auto it = calls_.find(method);
    return it == calls_.end() ? 0 : it->second;
}

void CuttingProxy::AcceptLoop()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const int client = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ++connections_;
        relays_.emplace_back([this, client] { Relay(client); });
    }
}

// Counts the calls among the request frames that have come whole so far.
void CuttingProxy::Count(const std::string& bytes, std::string& pending)
{
    pending += bytes;
    pf::wire::FrameReader reader;
    reader.Feed(pending.data(), pending.size());
    try {
        while (auto payload = reader.Next()) {
            const pf::wire::Request request = pf::wire::DecodeRequest(*payload);
            if (const auto* call = std::get_if<pf::wire::CallRequest>(&request)) {
                std::lock_guard lock(mutex_);
                ++calls_[call->method];
            }
        }
    } catch (const std::exception&) {
        pending.clear();  // not ours to judge: the server refuses it
        return;
    }
    // Keeps the unfinished tail for the next read: with 50 bytes pending and two whole frames of
    // 20, Buffered() is 10 and the first 40 go.
    pending.erase(0, pending.size() - reader.Buffered());
}

void CuttingProxy::Relay(int client)
{
    const int server = ConnectTo(upstreamHost_, upstreamPort_);
    std::string pending;
    char buffer[16384];
    while (server >= 0 && !stop_) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (poll(p, 2, 20) <= 0) continue;
        if (p[0].revents) {
            const ssize_t n = recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            // Counted before forwarding, so a client that has its reply already finds the call in
            // Calls().
            Count(std::string(buffer, static_cast<std::size_t>(n)), pending);
            if (!SendAll(server, buffer, static_cast<std::size_t>(n))) break;
        }
        if (p[1].revents) {
            const ssize_t n = recv(server, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            // Taking the value resets it to -1, so one request cuts one link, whichever relay gets
            // server data first. The limit applies to this single read: with 1000 set, a read of
            // 16384 passes 1000 and one of 300 passes 300.
            const long long cut = cutAfter_.exchange(-1);
            if (cut >= 0) {
                SendAll(client, buffer, std::min(static_cast<std::size_t>(cut), static_cast<std::size_t>(n)));
                break;
            }
            if (!SendAll(client, buffer, static_cast<std::size_t>(n))) break;
        }
    }
    if (server >= 0) close(server);
    close(client);
}

}  // namespace faults
