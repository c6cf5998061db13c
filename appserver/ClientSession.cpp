#include "ClientSession.h"

#include "Log.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QHostAddress>

#include <sys/socket.h>

namespace appserver {
namespace {

// Qt reads ahead only this much; beyond it the peer waits, so no client can fill our memory.
constexpr qint64 kReadAhead = 1 << 20;

}  // namespace

ClientSession::ClientSession(qintptr descriptor, RdmDevolucao& module, const SessionLimits& limits,
                             QObject* parent)
    : QObject(parent), reader_(limits.maxFrameBytes), handler_(module), limits_(limits)
{
    frameTimer_.setSingleShot(true);
    idleTimer_.setSingleShot(true);
    connect(&socket_, &QTcpSocket::readyRead, this, &ClientSession::Process);
    // Replies wait while the peer does not read them; go on once they have drained.
    connect(&socket_, &QTcpSocket::bytesWritten, this, [this] {
        if (!Backlogged() && socket_.bytesAvailable() + static_cast<qint64>(reader_.Buffered()) > 0) Process();
    });
    connect(&socket_, &QTcpSocket::disconnected, this, &ClientSession::Finished);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        Close("a request stayed incomplete for " + std::to_string(limits_.callTimeoutMs) + " ms", false);
    });
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        Close("idle for " + std::to_string(limits_.idleTimeoutS) + " s", true);
    });

    // Unbuffered: a reply goes to the kernel within write(), not at the next turn of the event
    // loop, and nothing is read ahead of the request being handled.
    if (!socket_.setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                     QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        LogLine("cannot take over a new connection: " + socket_.errorString().toStdString());
        Finished();
        return;
    }
    socket_.setReadBufferSize(kReadAhead);
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    peer_ = socket_.peerAddress().toString().toStdString() + ":" + std::to_string(socket_.peerPort());
    LogLine("open " + peer_);
    if (limits_.idleTimeoutS > 0) idleTimer_.start(limits_.idleTimeoutS * 1000);
}

bool ClientSession::Backlogged() const
{
    return socket_.bytesToWrite() > static_cast<qint64>(limits_.maxFrameBytes);
}

void ClientSession::Process()
{
    while (!closing_ && !Backlogged()) {
        const QByteArray data = socket_.read(kReadAhead);
        if (!data.isEmpty()) {
            reader_.Feed(data.constData(), static_cast<std::size_t>(data.size()));
            if (limits_.idleTimeoutS > 0) idleTimer_.start(limits_.idleTimeoutS * 1000);
        }
        std::optional<std::string> payload;
        try {
            payload = reader_.Next();
        } catch (const std::exception&) {
            Close("unusable frame: " + pf::toUtf8(pf::ExceptionMessage(std::current_exception())), false);
            return;
        }
        if (!payload) {
            if (data.isEmpty()) break;
            continue;
        }
        pf::wire::Request request;
        try {
            request = pf::wire::DecodeRequest(*payload);
        } catch (const std::exception& e) {
            pf::wire::Response refusal;
            refusal.ok = false;
            refusal.errorMessage = pf::cp("Pedido ilegível: ") + pf::ExceptionMessage(std::current_exception());
            Send(refusal, "unreadable request");
            Close("unreadable request", true);
            return;
        }
        Send(handler_.Handle(request), RequestHandler::Describe(request));
    }
    if (closing_) return;
    // Only the arrival of a request is timed, not a pause while our replies drain.
    if (reader_.Buffered() > 0 && !Backlogged()) {
        if (!frameTimer_.isActive()) frameTimer_.start(limits_.callTimeoutMs);
    } else {
        frameTimer_.stop();
    }
}

void ClientSession::Send(const pf::wire::Response& response, const std::string& what)
{
    std::string refusal;
    if (IsRefusal(response, refusal)) LogLine("refused " + peer_ + " " + what + ": " + pf::toUtf8(refusal));
    std::string frame;
    try {
        frame = pf::wire::EncodeResponseFrame(response, limits_.maxFrameBytes);
    } catch (const pf::Exception& e) {
        // Too large for the frame limit: the client hears why instead of waiting.
        LogLine("refused " + peer_ + " " + what + ": reply over max_frame_bytes");
        pf::wire::Response tooLarge;
        tooLarge.ok = false;
        tooLarge.errorMessage = pf::cp("A resposta excede o limite de ") +
                                std::to_string(limits_.maxFrameBytes) +
                                pf::cp(" bytes do servidor (max_frame_bytes).");
        frame = pf::wire::Frame(pf::wire::EncodeResponse(tooLarge), limits_.maxFrameBytes);
    }
    // A reply that fits the kernel's buffer goes out here and now, instead of waiting in Qt's
    // buffer for the next turn of the event loop; only what the kernel cannot take waits there,
    // and once something waits every later byte queues behind it, to keep the order.
    std::size_t sent = 0;
    if (socket_.bytesToWrite() == 0) {
        const ssize_t n = ::send(static_cast<int>(socket_.socketDescriptor()), frame.data(), frame.size(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent = static_cast<std::size_t>(n);
    }
    if (sent < frame.size()) socket_.write(frame.data() + sent, static_cast<qint64>(frame.size() - sent));
}

void ClientSession::Close(const std::string& reason, bool flush)
{
    if (closing_) return;
    closing_ = true;
    closeReason_ = reason;
    frameTimer_.stop();
    idleTimer_.stop();
    if (flush) socket_.disconnectFromHost();
    else socket_.abort();
    if (socket_.state() == QAbstractSocket::UnconnectedState) Finished();
}

void ClientSession::Finished()
{
    if (finished_) return;
    finished_ = true;
    if (!peer_.empty()) LogLine("close " + peer_ + " (" + closeReason_ + ")");
    deleteLater();
}

}  // namespace appserver
