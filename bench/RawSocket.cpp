/*
 * Blocking TCP over IPv4 for exchanging ready-made frames, and a server in a forked child that
 * answers fixed-size requests with fixed-size replies. Failures are thrown as std::runtime_error,
 * which the child also uses to notice that a client has gone.
 */
#include "RawSocket.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

void noDelay(int fd)
{
    // Without this, a small write may be held back until earlier data is acknowledged, which would
    // add to a round trip.
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

int RawConnect(const std::string& host, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) fail("socket: cannot create");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) fail("not an IPv4 address: " + host);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        fail("cannot connect to " + host + ":" + std::to_string(port));
    }
    noDelay(fd);
    return fd;
}

void RawClose(int fd) { close(fd); }

void SendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        // The kernel may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a
        // closed peer into an error instead of a SIGPIPE that ends the process.
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) fail("send failed");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void ReceiveExact(int fd, char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = recv(fd, data, size, 0);
        // Covers both the end of the stream (0) and an error (negative).
        if (n <= 0) fail("the peer closed the connection");
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

std::string RawExchange(int fd, const std::string& frame)
{
    SendAll(fd, frame.data(), frame.size());
    unsigned char prefix[4];
    ReceiveExact(fd, reinterpret_cast<char*>(prefix), 4);
    // The length is big-endian and does not count the prefix: bytes 0, 0, 1, 2 mean 258 more, so
    // the reply holds 262.
    const std::size_t n = (std::size_t{prefix[0]} << 24) | (std::size_t{prefix[1]} << 16) |
                          (std::size_t{prefix[2]} << 8) | prefix[3];
    std::string reply(4 + n, '\0');
    std::copy(prefix, prefix + 4, reply.begin());
    ReceiveExact(fd, reply.data() + 4, n);
    return reply;
}

EchoServer::EchoServer(std::size_t requestBytes, std::size_t replyBytes, std::function<void()> beforeReply)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 64) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        fail("echo server: cannot listen on 127.0.0.1");
    // The port was bound as 0, so the system chose one, and getsockname has put it in a.
    port_ = ntohs(a.sin_port);
    // Forked after listen, so a client may connect at once; it waits in the queue until the child
    // accepts.
    pid_ = fork();
    if (pid_ < 0) fail("echo server: cannot fork");
    if (pid_ == 0) {
        // The child stays in this block until killed, serving one connection at a time. What
        // beforeReply changes in memory is not seen by the parent.
        std::vector<char> request(requestBytes), reply(replyBytes, 'x');
        for (;;) {
            const int fd = accept(listener, nullptr, nullptr);
            if (fd < 0) continue;
            noDelay(fd);
            try {
                for (;;) {
                    ReceiveExact(fd, request.data(), request.size());
                    if (beforeReply) beforeReply();
                    SendAll(fd, reply.data(), reply.size());
                }
            } catch (const std::exception&) {
                close(fd);
            }
        }
    }
    // Closes just the parent's copy; the child's keeps the port open.
    close(listener);
}

EchoServer::~EchoServer()
{
    if (pid_ > 0) {
        // The child has no way out of its loop, so it is killed, then waited for so that no zombie
        // remains.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace bench
