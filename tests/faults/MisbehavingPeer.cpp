/*
 * Runs an accept thread and one thread per connection, which collects received bytes into frames
 * and handles the requests in turn. Opens get a default response, other requests the bytes last
 * given to Answer, shared by all connections under the mutex.
 */
#include "MisbehavingPeer.h"

#include "LoopbackSocket.h"
#include "core/Wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace faults {

MisbehavingPeer::MisbehavingPeer()
{
    listenFd_ = ListenOnLoopback(port_);
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

MisbehavingPeer::~MisbehavingPeer()
{
    stop_ = true;
    // Joined first, since it is the thread that adds to threads_.
    acceptor_.join();
    for (auto& t : threads_) t.join();
    close(listenFd_);
}

void MisbehavingPeer::Answer(std::string bytes, bool closeAfter)
{
    std::lock_guard lock(mutex_);
    answer_ = std::move(bytes);
    closeAfter_ = closeAfter;
}

void MisbehavingPeer::AcceptLoop()
{
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) threads_.emplace_back([this, fd] {
            Serve(fd);
            close(fd);
        });
    }
}

void MisbehavingPeer::Serve(int fd)
{
    pf::wire::FrameReader reader;
    char buffer[16384];
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return;
        reader.Feed(buffer, static_cast<std::size_t>(n));
        while (auto payload = reader.Next()) {
            if (std::holds_alternative<pf::wire::OpenRequest>(pf::wire::DecodeRequest(*payload))) {
                const std::string opened = pf::wire::Frame(pf::wire::EncodeResponse(pf::wire::Response{}));
                SendAll(fd, opened.data(), opened.size());
                continue;
            }
            // Counted before answering, so a test can see a call that is still waiting.
            ++calls_;
            std::string bytes;
            bool closeAfter;
            {
                // Copied so that the lock is not held while a send blocks.
                std::lock_guard lock(mutex_);
                bytes = answer_;
                closeAfter = closeAfter_;
            }
            // Until Answer is called the bytes are empty: SendAll sends nothing and returns true,
            // so the connection stays open and the caller waits.
            if (!SendAll(fd, bytes.data(), bytes.size()) || closeAfter) return;
        }
    }
}

}  // namespace faults
