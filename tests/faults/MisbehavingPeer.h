#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in server on a free loopback port that accepts the open of any server object and
// answers every call with the bytes the test gives it, well-formed or not.
namespace faults {

class MisbehavingPeer {
public:
    MisbehavingPeer();
    ~MisbehavingPeer();
    MisbehavingPeer(const MisbehavingPeer&) = delete;
    MisbehavingPeer& operator=(const MisbehavingPeer&) = delete;

    std::uint16_t Port() const { return port_; }
    // The bytes sent for every later call (a frame or anything else); closeAfter closes the
    // connection once they are sent.
    void Answer(std::string bytes, bool closeAfter = false);
    int Calls() const { return calls_; }

private:
    void AcceptLoop();
    void Serve(int fd);

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> calls_{0};
    mutable std::mutex mutex_;
    std::string answer_;
    bool closeAfter_ = false;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace faults
