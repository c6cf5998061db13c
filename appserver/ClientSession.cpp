#include "ClientSession.h"

#include "Log.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QHostAddress>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace appserver {
namespace {

// Qt reads ahead only this much; beyond it the peer waits, so no client can fill our memory.
constexpr qint64 kReadAhead = 1 << 20;

// Every TLS connection starts with a handshake record; anything else is a plain client.
constexpr unsigned char kTlsHandshakeRecord = 0x16;

std::string PeerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) return "?";
    QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
    const int port = address.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port)
                                                   : ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    return host.toString().toStdString() + ":" + std::to_string(port);
}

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

    if (!limits_.admission->tls) {
        Adopt(descriptor);
        return;
    }
    // The socket goes to TLS only once its first byte shows a handshake: a plain client is told
    // in its own terms why it is refused, instead of meeting a handshake it cannot read.
    pendingFd_ = static_cast<int>(descriptor);
    peer_ = PeerOf(pendingFd_);
    LogLine("open " + peer_);
    greeting_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(greeting_.get(), &QSocketNotifier::activated, this, &ClientSession::Greeted);
    connect(&socket_, &QSslSocket::encrypted, this, [this] {
        frameTimer_.stop();
        if (limits_.idleTimeoutS > 0) idleTimer_.start(limits_.idleTimeoutS * 1000);
        Process();
    });
    connect(&socket_, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && !socket_.isEncrypted())
            Close("TLS handshake failed: " + socket_.errorString().toStdString(), false);
    });
    frameTimer_.start(limits_.callTimeoutMs);
}

void ClientSession::Adopt(qintptr descriptor)
{
    const bool tls = limits_.admission->tls;
    // Unbuffered: a reply goes to the kernel within write(), not at the next turn of the event
    // loop, and nothing is read ahead of the request being handled. TLS needs its own buffers.
    if (!socket_.setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState,
                                     tls ? QIODevice::ReadWrite : QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        LogLine("cannot take over a new connection: " + socket_.errorString().toStdString());
        Finished();
        return;
    }
    socket_.setReadBufferSize(kReadAhead);
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (tls) {
        socket_.setSslConfiguration(limits_.admission->tlsConfig);
        socket_.startServerEncryption();
        return;
    }
    peer_ = socket_.peerAddress().toString().toStdString() + ":" + std::to_string(socket_.peerPort());
    LogLine("open " + peer_);
    if (limits_.idleTimeoutS > 0) idleTimer_.start(limits_.idleTimeoutS * 1000);
}

void ClientSession::Greeted()
{
    unsigned char first = 0;
    const ssize_t n = ::recv(pendingFd_, &first, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    greeting_.reset();
    if (n <= 0) {
        Close("closed by the client", false);
        return;
    }
    if (first != kTlsHandshakeRecord) {
        RefusePlain(pf::cp("Este servidor aceita apenas conexões seguras (TLS) com token; configure "
                           "[server] tls, ca_file e token no client.ini do cliente."));
        return;
    }
    const int fd = pendingFd_;
    pendingFd_ = -1;
    Adopt(fd);
}

void ClientSession::RefusePlain(const std::string& message)
{
    LogLine("refused " + peer_ + ": a plain connection where TLS is required");
    // What the client sent is read first: closing over unread bytes would reset the connection
    // and could discard the refusal before the client reads it.
    char discard[4096];
    while (::recv(pendingFd_, discard, sizeof discard, MSG_DONTWAIT) > 0) {
    }
    pf::wire::Response refusal;
    refusal.ok = false;
    refusal.errorMessage = message;
    const std::string frame = pf::wire::EncodeResponseFrame(refusal, limits_.maxFrameBytes);
    (void)::send(pendingFd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(pendingFd_, SHUT_WR);
    Close("TLS required", false);
}

bool ClientSession::Admitted(const pf::wire::Request& request)
{
    const auto* open = std::get_if<pf::wire::OpenRequest>(&request);
    if (!open || !limits_.admission->TokenRequired() || limits_.admission->Accepts(open->token)) return true;
    pf::wire::Response refusal;
    refusal.ok = false;
    refusal.errorMessage = open->token.empty()
                               ? pf::cp("Acesso negado: este servidor exige um token de cliente; configure "
                                        "[server] token no client.ini.")
                               : pf::cp("Acesso negado: o token de cliente não é aceito por este servidor; "
                                        "verifique [server] token no client.ini.");
    Send(refusal, open->token.empty() ? "open without a token" : "open with an unknown token");
    Close("no valid client token", true);
    return false;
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
        if (!Admitted(request)) return;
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
    if (socket_.bytesToWrite() == 0 && !socket_.isEncrypted()) {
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
    if (pendingFd_ >= 0) {
        greeting_.reset();
        ::close(pendingFd_);
        pendingFd_ = -1;
        Finished();
        return;
    }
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
