#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

// Plain blocking loopback sockets with nothing on top: the floor our own link is measured
// against.
namespace bench {

// Connects to host:port with TCP_NODELAY; throws std::runtime_error naming the address.
int RawConnect(const std::string& host, int port);
void RawClose(int fd);
void SendAll(int fd, const char* data, std::size_t size);
void ReceiveExact(int fd, char* data, std::size_t size);
// Sends a whole frame and reads back one reply frame (4-byte big-endian length, payload).
std::string RawExchange(int fd, const std::string& frame);

// A child process that accepts loopback connections one after another and, on each, answers
// every requestBytes it reads with replyBytes of its own, running beforeReply (in the child)
// first when given. Started before any thread exists (it forks); stopped by the destructor.
class EchoServer {
public:
    EchoServer(std::size_t requestBytes, std::size_t replyBytes, std::function<void()> beforeReply = {});
    ~EchoServer();
    EchoServer(const EchoServer&) = delete;
    EchoServer& operator=(const EchoServer&) = delete;
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace bench
