#include "midtier/SocketLink.h"

#include "core/Cp1252.h"

#include <QDeadlineTimer>

namespace pf::link {
namespace {

std::string socketError(const QTcpSocket& s) { return fromQStringLossy(s.errorString()); }

int remaining(const QDeadlineTimer& deadline)
{
    const qint64 ms = deadline.remainingTime();
    return ms < 0 ? 0 : static_cast<int>(ms);
}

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
}

SocketLink::~SocketLink() { socket_.abort(); }

bool SocketLink::Usable()
{
    if (socket_.state() != QAbstractSocket::ConnectedState) return false;
    // Lets the socket notice a close or bytes that came in since the last reply.
    socket_.waitForReadyRead(0);
    return socket_.state() == QAbstractSocket::ConnectedState && socket_.bytesAvailable() == 0;
}

wire::Response SocketLink::Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where)
{
    std::string frame;
    try {
        frame = wire::Frame(payload, maxFrame);
    } catch (const wire::WireError& e) {
        Throw(Failure::TooLarge, where, e.message());
    }
    const QDeadlineTimer deadline(where.timeoutMs);
    const auto failed = [&](const char* stage) {
        if (deadline.hasExpired() || socket_.error() == QAbstractSocket::SocketTimeoutError) Throw(Failure::Timeout, where);
        if (socket_.error() == QAbstractSocket::RemoteHostClosedError || socket_.state() != QAbstractSocket::ConnectedState)
            Throw(Failure::Closed, where);
        Throw(Failure::Network, where, cp(stage) + ": " + socketError(socket_));
    };

    if (socket_.write(frame.data(), static_cast<qint64>(frame.size())) != static_cast<qint64>(frame.size()))
        failed("envio");
    while (socket_.bytesToWrite() > 0)
        if (!socket_.waitForBytesWritten(remaining(deadline))) failed("envio");

    wire::FrameReader reader(maxFrame);
    for (;;) {
        std::optional<std::string> reply;
        try {
            reply = reader.Next();
        } catch (const wire::WireError& e) {
            Throw(Failure::Invalid, where, e.message());
        }
        if (reply) {
            if (reader.Buffered() != 0) Throw(Failure::Invalid, where, cp("bytes a mais depois da resposta"));
            try {
                return wire::DecodeResponse(*reply);
            } catch (const wire::WireError& e) {
                Throw(Failure::Invalid, where, e.message());
            }
        }
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(remaining(deadline))) failed("recebimento");
        const QByteArray chunk = socket_.readAll();
        reader.Feed(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    }
}

}  // namespace pf::link
