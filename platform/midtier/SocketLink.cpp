#include "midtier/SocketLink.h"

#include "core/Cp1252.h"
#include "midtier/LinkFrames.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace pf::link {
namespace {

// One attempt at one address: the connected descriptor, or -1 with why it failed.
int connectTo(const addrinfo& address, const QDeadlineTimer& deadline, int timeoutMs, Interrupt* interrupt,
              std::string& why)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) {
        why = SystemErrorText(errno);
        return -1;
    }
    if (interrupt) {
        interrupt->Watch(fd);
        // A socket shut down before it connects would still connect.
        if (interrupt->Triggered()) {
            interrupt->Unwatch();
            ::close(fd);
            why = cp("operação cancelada");
            return -1;
        }
    }
    int error = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            while ((ready = ::poll(&p, 1, RemainingMs(deadline))) < 0 && errno == EINTR) {
            }
            socklen_t size = sizeof error;
            if (ready == 0) error = ETIMEDOUT;
            else if (ready < 0) error = errno;
            else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        }
    }
    if (error != 0) {
        why = error == ETIMEDOUT ? cp("sem resposta em ") + Seconds(timeoutMs) : SystemErrorText(error);
        if (interrupt) interrupt->Unwatch();
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

SocketLink::SocketLink(const std::string& host, int port, int timeoutMs, Interrupt* interrupt) : interrupt_(interrupt)
{
    const Where where{host, port, {}, timeoutMs};
    const QDeadlineTimer deadline(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        Throw(Failure::Connect, where, ResolverErrorText(rc));
    std::string why;
    for (const addrinfo* a = found; a && fd_ < 0 && !deadline.hasExpired(); a = a->ai_next) fd_ = connectTo(*a, deadline, timeoutMs, interrupt_, why);
    ::freeaddrinfo(found);
    if (fd_ < 0) Throw(Failure::Connect, where, why.empty() ? cp("sem resposta em ") + Seconds(timeoutMs) : why);
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // Blocking from now on: the wait for a reply is then the receive itself, bounded by the
    // socket's own timeout, instead of a poll followed by a receive. Every other send and receive
    // says MSG_DONTWAIT.
    if (const int flags = ::fcntl(fd_, F_GETFL); flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

ssize_t SocketLink::ReceiveWaiting(std::span<char> room, const QDeadlineTimer& deadline, const Where& where)
{
    for (;;) {
        const int left = RemainingMs(deadline);
        if (left == 0) Throw(Failure::Timeout, where);
        // The timeout is set again only when it would end more than a millisecond away from the
        // deadline: a call of the usual size finds it as the last call left it.
        if (receiveTimeoutMs_ < left - 1 || receiveTimeoutMs_ > left + 1) {
            const timeval tv{left / 1000, (left % 1000) * 1000};
            if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0)
                Throw(Failure::Network, where, cp("recebimento: ") + SystemErrorText(errno));
            receiveTimeoutMs_ = left;
        }
        const ssize_t n = ::recv(fd_, room.data(), room.size(), 0);
        // The socket's timeout passed, or a signal came: the deadline says whether to wait on.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        return n;
    }
}

SocketLink::~SocketLink()
{
    if (interrupt_ && fd_ >= 0) interrupt_->Unwatch();
    ::close(fd_);
}

bool SocketLink::Usable()
{
    // A close, or bytes that came in since the last reply, show as something to read.
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    return ready == 0;
}

wire::Response SocketLink::Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where)
{
    const std::string frame = FramedRequest(payload, maxFrame, where);
    if (interrupt_ && interrupt_->Triggered()) Throw(Failure::Closed, where);
    const QDeadlineTimer deadline(where.timeoutMs);
    // A call is one send and one or a few receives, each waiting at most until the deadline.
    const int fd = fd_;
    const auto wait = [&](short events, const char* stage) {
        pollfd p{fd, events, 0};
        for (;;) {
            const int ready = ::poll(&p, 1, RemainingMs(deadline));
            if (ready > 0) return;
            if (ready == 0) Throw(Failure::Timeout, where);
            if (errno != EINTR) Throw(Failure::Network, where, cp(stage) + ": " + SystemErrorText(errno));
        }
    };
    for (std::size_t sent = 0; sent < frame.size();) {
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait(POLLOUT, "envio");
        } else if (errno == EPIPE || errno == ECONNRESET) {
            Throw(Failure::Closed, where);
        } else if (errno != EINTR) {
            Throw(Failure::Network, where, cp("envio: ") + SystemErrorText(errno));
        }
    }

    wire::FrameReader reader(maxFrame);
    wire::ReplyAssembler assembler(maxFrame);
    // The reply is not there the moment the request has gone: the first receive waits for it,
    // and so does the next whenever a receive did not fill the room (nothing more was waiting).
    bool waitFirst = true;
    for (;;) {
        if (std::optional<wire::Response> reply = CompleteReply(reader, assembler, where)) return std::move(*reply);
        // Received straight into the reader's buffer: a large reply is not copied on the way.
        const std::span<char> room = reader.Room();
        const ssize_t n = waitFirst ? ReceiveWaiting(room, deadline, where)
                                    : ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
        waitFirst = n < static_cast<ssize_t>(room.size());
        if (n > 0) {
            reader.Received(static_cast<std::size_t>(n));
        } else if (n == 0 || errno == ECONNRESET) {
            Throw(Failure::Closed, where);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Throw(Failure::Network, where, cp("recebimento: ") + SystemErrorText(errno));
        }
    }
}

}  // namespace pf::link
