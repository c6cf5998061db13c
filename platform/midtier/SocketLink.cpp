#include "midtier/SocketLink.h"

#include "core/Cp1252.h"
#include "midtier/LinkFrames.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace pf::link {
namespace {

std::string socketError(const QTcpSocket& s) { return fromQStringLossy(s.errorString()); }

}  // namespace

SocketLink::SocketLink(const std::string& host, int port, int timeoutMs)
{
    // Unbuffered: the request reaches the kernel within write() and the reply is read
    // straight from it, with no notifier turned on and off around each call.
    socket_.connectToHost(toQString(host), static_cast<quint16>(port), QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (!socket_.waitForConnected(timeoutMs)) {
        const std::string why = socket_.error() == QAbstractSocket::SocketTimeoutError
                                    ? cp("sem resposta em ") + Seconds(timeoutMs)
                                    : socketError(socket_);
        socket_.abort();
        Throw(Failure::Connect, Where{host, port, {}, timeoutMs}, why);
    }
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The reply's first bytes are waited for inside the receive itself, bounded by the call
    // timeout (SO_RCVTIMEO), rather than by a poll before it: one system call fewer per call.
    // Every other send and receive asks not to wait.
    const int fd = static_cast<int>(socket_.socketDescriptor());
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

SocketLink::~SocketLink() { socket_.abort(); }

bool SocketLink::SetReceiveTimeout(int fd, int timeoutMs)
{
    if (timeoutMs <= 0) return false;
    if (receiveTimeoutMs_ == timeoutMs) return true;
    const timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) != 0) return false;
    receiveTimeoutMs_ = timeoutMs;
    return true;
}

bool SocketLink::Usable()
{
    if (socket_.state() != QAbstractSocket::ConnectedState) return false;
    // A close, or bytes that came in since the last reply, show as something to read.
    pollfd p{static_cast<int>(socket_.socketDescriptor()), POLLIN, 0};
    const int ready = ::poll(&p, 1, 0);
    return ready == 0;
}

wire::Response SocketLink::Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where)
{
    const std::string frame = FramedRequest(payload, maxFrame, where);
    const QDeadlineTimer deadline(where.timeoutMs);
    // The socket's own descriptor, without Qt's buffers or notifiers: a call is one send and one
    // or a few receives, each waiting at most until the deadline.
    const int fd = static_cast<int>(socket_.socketDescriptor());
    const auto wait = [&](short events, const char* stage) {
        pollfd p{fd, events, 0};
        for (;;) {
            const int ready = ::poll(&p, 1, RemainingMs(deadline));
            if (ready > 0) return;
            if (ready == 0) Throw(Failure::Timeout, where);
            if (errno != EINTR) Throw(Failure::Network, where, cp(stage) + ": " + std::strerror(errno));
        }
    };
    bool sendWaited = false;
    for (std::size_t sent = 0; sent < frame.size();) {
        const ssize_t n = ::send(fd, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wait(POLLOUT, "envio");
            sendWaited = true;
        } else if (errno == EPIPE || errno == ECONNRESET) {
            Throw(Failure::Closed, where);
        } else if (errno != EINTR) {
            Throw(Failure::Network, where, cp("envio: ") + std::strerror(errno));
        }
    }

    wire::FrameReader reader(maxFrame);
    // The reply is not there the moment the request has gone: wait for it before the first
    // receive, and again whenever a receive did not fill the room (nothing more was waiting).
    bool waitFirst = true;
    // After a send that had to wait, the time left is less than the whole timeout.
    bool blockingFirst = !sendWaited && SetReceiveTimeout(fd, where.timeoutMs);
    for (;;) {
        if (std::optional<wire::Response> reply = CompleteReply(reader, where)) return std::move(*reply);
        // Received straight into the reader's buffer: a large reply is not copied on the way.
        const std::span<char> room = reader.Room();
        ssize_t n;
        if (blockingFirst) {
            blockingFirst = false;
            n = ::recv(fd, room.data(), room.size(), 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) Throw(Failure::Timeout, where);
        } else {
            if (waitFirst) wait(POLLIN, "recebimento");
            n = ::recv(fd, room.data(), room.size(), MSG_DONTWAIT);
        }
        waitFirst = n < static_cast<ssize_t>(room.size());
        if (n > 0) {
            reader.Received(static_cast<std::size_t>(n));
        } else if (n == 0 || errno == ECONNRESET) {
            Throw(Failure::Closed, where);
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            Throw(Failure::Network, where, cp("recebimento: ") + std::strerror(errno));
        }
    }
}

}  // namespace pf::link
