#include "network/ClientSession.h"

#include "network/Reclaimer.h"

#include "Log.h"
#include "module/Replies.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <QHostAddress>

#include <cerrno>
#include <new>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace appserver {
namespace {

// Qt reads ahead only this much, one TLS record: beyond it the peer waits, so no client can fill
// our memory, and Qt decrypts no more for a connection at a time than it has room for.
constexpr qint64 kReadAhead = 16 * 1024;

// Nothing more is read from a peer while this much of its replies wait for it to read them:
// pipelined requests then wait in the kernel, not as replies in our memory.
constexpr std::size_t kBacklog = 1 << 20;

// Qt and the TLS library each keep a copy of what they were given to encrypt until the peer has
// taken it, and the library keeps the room it once needed: a TLS connection gets a long reply
// this much at a time, the rest waiting in our own buffer, counted in the budget.
constexpr std::size_t kTlsSlice = 256 * 1024;

// What one connection may have read in one turn of its worker's event loop before the other
// connections of that worker get theirs: a peer streaming a long request cannot hold up the
// calls of the rest. A turn of 16 KiB (with a read-ahead as long) costs the worker a tenth of a
// millisecond; with 256 KiB a good client's p99 under 64 peers streaming long requests was
// 4.3 to 5.1 times its quiet one, against 3.5 to 4.3 times.
constexpr std::size_t kTurnBytes = 16 * 1024;

// A long request is admitted into the budget this much ahead of what has arrived of it: a peer
// the budget cannot hold is closed before it has sent that much more, instead of once its part
// already read has filled the budget. Peers announcing long requests together are thus turned
// away at their start, and the server does not read and decrypt, only to drop, what each of
// them sends until the budget runs out (64 peers sending 60 MiB requests made the server read
// 1 GiB/s). Never more than the rest of the request, so one that fits the budget whole still
// fits.
constexpr std::size_t kAdmitAhead = 16u << 20;

// A connection that held this much at some time has its freed memory handed back when it goes.
constexpr std::size_t kReturnAfter = 4u << 20;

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

ClientSession::ClientSession(qintptr descriptor, std::string address, RdmDevolucao& module,
                             const SessionLimits& limits, QObject* parent)
    : QObject(parent),
      reader_(std::min(kUnopenedMaxFrame, limits.maxFrameBytes)),
      handler_(module),
      limits_(limits),
      address_(std::move(address)),
      share_(limits.budget.get())
{
    // A piece goes out as soon as it is made, ahead of the response that ends it.
    pieces_.send = [this](std::string frame) { Write(frame.data(), frame.size()); };
    pieces_.maxBytes = limits_.maxFrameBytes;
    frameTimer_.setSingleShot(true);
    idleTimer_.setSingleShot(true);
    connect(&frameTimer_, &QTimer::timeout, this, [this] {
        Close("a request stayed incomplete for " + std::to_string(limits_.callTimeoutMs) + " ms", false);
    });
    connect(&idleTimer_, &QTimer::timeout, this, [this] {
        Close("idle for " + std::to_string(limits_.idleTimeoutS) + " s", true);
    });
    // Whatever state it is in (no first byte, a handshake under way, no open, an open without
    // a token being refused), a connection that has not opened by then goes.
    openTimer_.setSingleShot(true);
    connect(&openTimer_, &QTimer::timeout, this, [this] {
        CloseNow("not opened within " + std::to_string(limits_.openTimeoutMs) + " ms (open_timeout_ms)");
    });
    openTimer_.start(limits_.openTimeoutMs);
    // Replies that wait for a peer that has stopped reading them: the last state with no
    // deadline of its own.
    unreadTimer_.setSingleShot(true);
    connect(&unreadTimer_, &QTimer::timeout, this, [this] {
        CloseNow("replies unread for " + std::to_string(limits_.callTimeoutMs) + " ms (call_timeout_ms)");
    });

    if (!limits_.admission->tls) {
        AdoptPlain(static_cast<int>(descriptor));
        return;
    }
    // The socket goes to TLS only once its first byte shows a handshake: a plain client is told
    // in its own terms why it is refused, instead of meeting a handshake it cannot read.
    pendingFd_ = static_cast<int>(descriptor);
    peer_ = PeerOf(pendingFd_);
    LogLine("open " + peer_);
    tls_ = std::make_unique<QSslSocket>();
    connect(tls_.get(), &QTcpSocket::readyRead, this, [this] { Guarded([this] { Process(); }); });
    // Replies wait while the peer does not read them; go on once they have drained.
    const auto wrote = [this] {
        Guarded([this] {
            FeedTls();
            WatchUnread(true);
            Budgeted();
            if (!Backlogged() && tls_->bytesAvailable() + static_cast<qint64>(reader_.Buffered()) > 0) Process();
        });
    };
    connect(tls_.get(), &QTcpSocket::bytesWritten, this, wrote);
    connect(tls_.get(), &QSslSocket::encryptedBytesWritten, this, wrote);
    connect(tls_.get(), &QTcpSocket::disconnected, this, &ClientSession::Finished);
    greeting_ = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
    connect(greeting_.get(), &QSocketNotifier::activated, this, [this] { Guarded([this] { Greeted(); }); });
    connect(tls_.get(), &QSslSocket::encrypted, this, [this] {
        frameTimer_.stop();
        if (limits_.idleTimeoutS > 0) idleTimer_.start(limits_.idleTimeoutS * 1000);
        Guarded([this] { Process(); });
    });
    connect(tls_.get(), &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && !tls_->isEncrypted())
            Close("TLS handshake failed: " + tls_->errorString().toStdString(), false);
    });
    frameTimer_.start(limits_.callTimeoutMs);
}

ClientSession::~ClientSession()
{
    if (fd_ >= 0) ClosePlain();
    if (unopened_ && limits_.gate) limits_.gate->Leave(address_);
    if (heldPeak_ < kReturnAfter || !limits_.budget) return;
    // What a connection that held much used goes back once its buffers are freed, and it counts
    // in the budget until then.
    tls_.reset();  // a socket goes in its own thread; its buffers are small
    struct Held {
        pf::wire::FrameReader reader;
        OutgoingQueue outgoing;
        BudgetShare share;
    };
    try {
        auto free = [held = std::make_shared<Held>(Held{std::move(reader_), std::move(outgoing_), std::move(share_)}),
                     budget = limits_.budget]() mutable {
            held.reset();
            budget->ReturnFreedMemory();
        };
        if (limits_.reclaimer) {
            limits_.reclaimer->Post(std::move(free));
            return;
        }
    } catch (const std::bad_alloc&) {
        // No room to hand them over: they have been freed here, as the job would have.
    }
    limits_.budget->ReturnFreedMemory();
}

template <class Step>
void ClientSession::Guarded(Step&& step)
{
    try {
        step();
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
}

void ClientSession::OutOfMemory()
{
    try {
        Close(std::string("out of memory while ") + stage_ + "; this connection only is closed", false);
    } catch (const std::bad_alloc&) {
        // Not even the log line fits: the connection goes without one, the server stays.
        closing_ = true;
        if (fd_ >= 0) ClosePlain();
        if (pendingFd_ >= 0) ::close(pendingFd_);
        pendingFd_ = -1;
        if (tls_) tls_->abort();
        finished_ = true;
        deleteLater();
    }
    if (limits_.budget) limits_.budget->ReturnFreedMemory();
}

void ClientSession::Opened()
{
    unopened_ = false;
    openTimer_.stop();
    if (limits_.gate) limits_.gate->Leave(address_);
    reader_.SetMaxFrame(limits_.maxFrameBytes);
}

void ClientSession::WatchUnread(bool progressed)
{
    if (Pending() == 0) unreadTimer_.stop();
    else if (progressed || !unreadTimer_.isActive()) unreadTimer_.start(limits_.callTimeoutMs);
}

bool ClientSession::Budgeted(std::size_t extra)
{
    // What Qt has read ahead for a TLS connection is held too.
    const std::size_t readAhead = tls_ && fd_ < 0 ? static_cast<std::size_t>(tls_->bytesAvailable()) : 0;
    const std::size_t held = reader_.Buffered() + Pending() + readAhead;
    heldPeak_ = std::max(heldPeak_, held);
    if (share_.Hold(held + std::min(reader_.Awaited(), kAdmitAhead) + extra)) return true;
    Close(OverBudget(), false);
    return false;
}

std::string ClientSession::OverBudget() const
{
    const std::size_t mib = 1024 * 1024;
    return "over the memory budget (memory_budget_mib " + std::to_string(limits_.budget->Bytes() / mib) +
           ": all connections hold " + std::to_string(limits_.budget->Used() / mib) + " MiB, this one " +
           std::to_string(share_.Held() / mib) + " MiB and asked for more)";
}

void ClientSession::AdoptPlain(int fd)
{
    fd_ = fd;
    const int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    peer_ = PeerOf(fd_);
    LogLine("open " + peer_);
    readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, [this] { Guarded([this] { Process(); }); });
    if (limits_.idleTimeoutS > 0) idleTimer_.start(limits_.idleTimeoutS * 1000);
}

void ClientSession::Adopt(qintptr descriptor)
{
    // TLS needs Qt's buffers: records are not frames.
    if (!tls_->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        LogLine("cannot take over a new connection: " + tls_->errorString().toStdString());
        Finished();
        return;
    }
    tls_->setReadBufferSize(kReadAhead);
    tls_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    tls_->setSslConfiguration(limits_.admission->tlsConfig);
    tls_->startServerEncryption();
}

ClientSession::Received ClientSession::ReadSome()
{
    // Shared by the sessions of one worker: thousands of idle connections keep no buffer each.
    thread_local std::vector<char> buffer(64 * 1024);
    Received r;
    std::size_t got = 0;
    if (fd_ < 0) {
        const qint64 n = tls_->read(buffer.data(), static_cast<qint64>(buffer.size()));
        if (n > 0) got = static_cast<std::size_t>(n);
    } else {
        ssize_t n;
        do n = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
            if (n < 0) closeReason_ = FailureReason();
            r.closed = true;
            return r;
        }
        if (n > 0) got = static_cast<std::size_t>(n);
    }
    r.drained = got < buffer.size();
    r.got = got;
    if (got > 0) {
        reader_.Feed(buffer.data(), got);
        if (limits_.idleTimeoutS > 0) idleTimer_.start(limits_.idleTimeoutS * 1000);
    }
    return r;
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
    const std::string frame = pf::wire::EncodeResponseFrame(ProtocolFailure(message), limits_.maxFrameBytes);
    (void)::send(pendingFd_, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(pendingFd_, SHUT_WR);
    Close("TLS required", false);
}

bool ClientSession::Admitted(const pf::wire::Request& request)
{
    const auto* open = std::get_if<pf::wire::OpenRequest>(&request);
    if (!open || !limits_.admission->TokenRequired() || limits_.admission->Accepts(open->token)) return true;
    Send(ProtocolFailure(open->token.empty()
                             ? pf::cp("Acesso negado: este servidor exige um token de cliente; configure "
                                      "[server] token no client.ini.")
                             : pf::cp("Acesso negado: o token de cliente não é aceito por este servidor; "
                                      "verifique [server] token no client.ini.")),
         open->token.empty() ? "open without a token" : "open with an unknown token");
    Close("no valid client token", true);
    return false;
}

std::size_t ClientSession::Pending() const
{
    return outgoing_.Bytes() + (fd_ >= 0 ? 0 : InTls());
}

std::size_t ClientSession::InTls() const
{
    // Both what waits to be encrypted and what waits, encrypted, for the peer to take it.
    return tls_ ? static_cast<std::size_t>(tls_->bytesToWrite() + tls_->encryptedBytesToWrite()) : 0;
}

void ClientSession::FeedTls()
{
    while (!outgoing_.Empty() && InTls() < kTlsSlice) {
        const std::size_t n = std::min(kTlsSlice, outgoing_.FrontSize());
        tls_->write(outgoing_.Front(), static_cast<qint64>(n));
        outgoing_.Consume(n);
    }
    if (!outgoing_.Empty()) return;
    if (flushing_) {
        flushing_ = false;
        tls_->disconnectFromHost();
    }
}

bool ClientSession::Backlogged() const { return Pending() > std::min<std::size_t>(kBacklog, limits_.maxFrameBytes); }

void ClientSession::Process()
{
    // A frame already buffered is answered before anything more is read; once the kernel has
    // given all it had, the notifier says when more comes.
    bool drained = false;
    bool yield = false;
    std::size_t readThisTurn = 0;
    while (!closing_ && !Backlogged()) {
        std::optional<std::string> payload;
        try {
            payload = reader_.Next();
        } catch (const std::exception&) {
            Close("unusable frame: " + pf::toUtf8(pf::ExceptionMessage(std::current_exception())), false);
            return;
        }
        if (!payload) {
            if (drained) break;
            if (readThisTurn >= kTurnBytes) {
                yield = true;
                break;
            }
            stage_ = "reading a request";
            const Received r = ReadSome();
            readThisTurn += r.got;
            if (r.closed) {
                Close(closeReason_, false);
                return;
            }
            if (!Budgeted()) return;
            drained = r.drained;
            continue;
        }
        stage_ = "running a request";
        pf::wire::Request request;
        try {
            request = pf::wire::DecodeRequest(*payload);
        } catch (const std::exception& e) {
            Send(ProtocolFailure(pf::cp("Pedido ilegível: ") + pf::ExceptionMessage(std::current_exception())),
                 "unreadable request");
            Close("unreadable request", true);
            return;
        }
        if (!Admitted(request)) return;
        const pf::wire::Response response = handler_.Handle(request, &pieces_);
        if (unopened_ && response.ok && std::holds_alternative<pf::wire::OpenRequest>(request)) Opened();
        Send(response, {}, &request);
    }
    if (closing_) return;
    if (!Budgeted()) return;
    WatchUnread(false);
    // The rest of what this peer sent waits for the next turn, after the other connections'.
    if (yield)
        QMetaObject::invokeMethod(this, [this] { Guarded([this] { Process(); }); }, Qt::QueuedConnection);
    // Replies waiting for a peer that does not read them: nothing more is read from it until
    // they have gone, or the level-triggered notifier would fire without end.
    if (readable_) readable_->setEnabled(!Backlogged());
    // Only the arrival of a request is timed, not a pause while our replies drain.
    if (reader_.Buffered() > 0 && !Backlogged()) {
        if (!frameTimer_.isActive()) frameTimer_.start(limits_.callTimeoutMs);
    } else {
        frameTimer_.stop();
    }
}

void ClientSession::Send(const pf::wire::Response& response, const std::string& what,
                         const pf::wire::Request* request)
{
    // What the request was is written out only for a log line.
    const auto described = [&] { return request ? RequestHandler::Describe(*request) : what; };
    std::string refusal;
    if (IsRefusal(response, refusal)) LogLine("refused " + peer_ + " " + described() + ": " + pf::toUtf8(refusal));
    stage_ = "sending a reply";
    std::string frame;
    try {
        frame = pf::wire::EncodeResponseFrame(response, limits_.maxFrameBytes);
    } catch (const pf::Exception& e) {
        LogLine("refused " + peer_ + " " + described() + ": reply over max_frame_bytes");
        frame = pf::wire::Frame(pf::wire::EncodeResponse(ProtocolFailure(OverFrameLimit(limits_.maxFrameBytes))), limits_.maxFrameBytes);
    }
    Write(frame.data(), frame.size());
}

void ClientSession::Write(const char* data, std::size_t size)
{
    // A connection that failed while a list went out in pieces takes nothing more.
    if (closing_) return;
    if (!Budgeted(size)) return;
    if (fd_ < 0) {
        outgoing_.Push(data, size);
        FeedTls();
        if (Budgeted()) WatchUnread(false);
        return;
    }
    // What the kernel takes goes out now; the rest waits, and everything after it queues
    // behind it, to keep the order.
    std::size_t sent = 0;
    if (Pending() > 0) {
        // What waits goes first, as far as the kernel takes it now: the pieces of a long list
        // come while its method still runs, and would otherwise all wait for the event loop.
        if (!SendQueued()) {
            Close(FailureReason(), false);
            return;
        }
    }
    if (Pending() == 0 && !SendSome(data, size, sent)) {
        Close(FailureReason(), false);
        return;
    }
    if (sent == size) {
        Budgeted();
        return;
    }
    outgoing_.Push(data + sent, size - sent);
    if (!Budgeted()) return;
    WatchUnread(false);
    // Made on first need: most connections never fill the kernel's buffer.
    if (!writable_) {
        writable_ = new QSocketNotifier(fd_, QSocketNotifier::Write, this);
        connect(writable_, &QSocketNotifier::activated, this, &ClientSession::Drain);
    }
    writable_->setEnabled(true);
}

void ClientSession::Drain()
{
    Guarded([this] { DrainSome(); });
}

void ClientSession::DrainSome()
{
    stage_ = "sending a reply";
    const std::size_t before = outgoing_.Bytes();
    const bool alive = SendQueued();
    if (alive) WatchUnread(outgoing_.Bytes() < before);
    if (!alive) {
        // The connection is gone: closed at once, even where it was being flushed.
        flushing_ = false;
        if (!closing_) {
            Close(FailureReason(), false);
        } else {
            ClosePlain();
            Finished();
        }
        return;
    }
    if (!outgoing_.Empty()) {
        Budgeted();
        return;  // the notifier says when there is room again
    }
    Budgeted();
    writable_->setEnabled(false);
    if (flushing_) {
        ClosePlain();
        Finished();
        return;
    }
    // Replies have drained: requests that waited meanwhile are answered now.
    if (!closing_) Process();
}

bool ClientSession::SendQueued()
{
    while (!outgoing_.Empty()) {
        std::size_t sent = 0;
        const std::size_t size = outgoing_.FrontSize();
        if (!SendSome(outgoing_.Front(), size, sent)) return false;
        outgoing_.Consume(sent);
        if (sent < size) break;  // the kernel takes no more for now
    }
    return true;
}

bool ClientSession::SendSome(const char* data, std::size_t size, std::size_t& sent)
{
    while (sent < size) {
        const ssize_t n = ::send(fd_, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
            return true;  // the kernel takes no more for now
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

std::string ClientSession::FailureReason() { return std::string("connection failed: ") + std::strerror(errno); }

void ClientSession::ClosePlain()
{
    // The notifiers stop watching before the descriptor goes; they are deleted later, since
    // this may run inside one of their signals.
    for (QSocketNotifier** n : {&readable_, &writable_}) {
        if (!*n) continue;
        (*n)->setEnabled(false);
        (*n)->deleteLater();
        *n = nullptr;
    }
    ::close(fd_);
    fd_ = -1;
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
    if (fd_ >= 0) {
        readable_->setEnabled(false);
        if (flush && Pending() > 0) {
            flushing_ = true;  // Drain closes it once the replies have gone
            return;
        }
        if (!flush) {
            // What the peer has not taken is dropped with a reset, not left to the kernel to
            // hold for a peer that may never read it.
            const linger reset{1, 0};
            ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        ClosePlain();
        Finished();
        return;
    }
    if (flush && !outgoing_.Empty()) {
        flushing_ = true;  // FeedTls closes it once the replies have gone to Qt
        return;
    }
    if (flush) tls_->disconnectFromHost();
    else tls_->abort();
    if (tls_->state() == QAbstractSocket::UnconnectedState) Finished();
}

void ClientSession::CloseNow(const std::string& reason)
{
    if (finished_) return;
    // Also a connection closing once its last replies have gone to a peer that reads nothing
    // (a refused open, say): it goes now, the rest unsent.
    closing_ = false;
    flushing_ = false;
    Close(reason, false);
}

void ClientSession::Finished()
{
    if (finished_) return;
    finished_ = true;
    if (!peer_.empty()) LogLine("close " + peer_ + " (" + closeReason_ + ")");
    deleteLater();
}

}  // namespace appserver
