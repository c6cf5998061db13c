/*
 * Runs one request and one reply at a time over a TLS socket, blocking while it waits. The
 * constructor connects and finishes the handshake or throws; Exchange writes a framed request and
 * feeds incoming bytes to a frame reader until a reply is whole; Usable tells whether the idle
 * connection can take another exchange. The waits of the constructor share one deadline, as do
 * those of an Exchange, so slow steps do not each get the full timeout.
 */
#include "tlslink/TlsLink.h"

#include "core/Api.h"

#include "core/Cp1252.h"
#include "midtier/LinkFrames.h"

#include <QDeadlineTimer>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace pf::link {
namespace {

// The handshake errors joined with "; ", or the socket's own error text when there are none, as
// with a refused connection.
std::string handshakeErrors(const QSslSocket& s)
{
    std::string text;
    for (const QSslError& e : s.sslHandshakeErrors()) {
        if (!text.empty()) text += "; ";
        text += fromQStringLossy(e.errorString());
    }
    return text.empty() ? fromQStringLossy(s.errorString()) : text;
}

}  // namespace

TlsLink::TlsLink(const std::string& host, int port, const std::string& caFile, int timeoutMs, Interrupt* interrupt)
    : interrupt_(interrupt)
{
    const Where where{host, port, {}, timeoutMs};
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(toQString(caFile));
    if (authorities.isEmpty())
        Throw(Failure::Connect, where,
              cp("o arquivo de autoridades certificadoras ") + caFile +
                  cp(" não existe ou não tem certificado PEM ([server] ca_file)"));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Only our own authority vouches for the server, never the system's list.
    config.setCaCertificates(authorities);
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    socket_.setSslConfiguration(config);
    // Started once for the name lookup, the connection and the handshake: 4000 ms spent connecting
    // out of 15000 leave 11000 for the handshake.
    const QDeadlineTimer deadline(timeoutMs);
    socket_.connectToHostEncrypted(toQString(host), static_cast<quint16>(port));
    // The descriptor exists once the name is resolved and the connection made; from then on the
    // handshake can be interrupted.
    if (interrupt_ && socket_.waitForConnected(RemainingMs(deadline))) interrupt_->Watch(int(socket_.socketDescriptor()));
    if (!socket_.waitForEncrypted(RemainingMs(deadline))) {
        // The reason is read before abort() resets the socket. Unwatch is needed on this path
        // because the destructor does not run when a constructor throws.
        const std::string why = socket_.error() == QAbstractSocket::SocketTimeoutError
                                    ? cp("sem resposta em ") + Seconds(timeoutMs)
                                    : cp("conexão segura (TLS) recusada: ") + handshakeErrors(socket_);
        if (interrupt_) interrupt_->Unwatch();
        socket_.abort();
        Throw(Failure::Connect, where, why);
    }
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

TlsLink::~TlsLink()
{
    // Unwatched before the abort closes the descriptor, whose number the system may then give to
    // another socket.
    if (interrupt_) interrupt_->Unwatch();
    socket_.abort();
}

bool TlsLink::Usable()
{
    // Unread bytes with no request pending would be taken for the start of the next reply, so they
    // rule the connection out just as a disconnection does.
    if (socket_.state() != QAbstractSocket::ConnectedState || socket_.bytesAvailable() > 0) return false;
    // Whatever arrived unasked, or a close, shows up within a zero wait.
    socket_.waitForReadyRead(0);
    return socket_.state() == QAbstractSocket::ConnectedState && socket_.bytesAvailable() == 0;
}

wire::Response TlsLink::Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where)
{
    const std::string frame = FramedRequest(payload, maxFrame, where);
    const QDeadlineTimer deadline(where.timeoutMs);
    // The order of the tests picks the failure: a lost connection is Closed even when the deadline
    // has passed too, and Network is what remains.
    const auto failed = [&] {
        if (socket_.state() != QAbstractSocket::ConnectedState) Throw(Failure::Closed, where);
        if (deadline.hasExpired() || socket_.error() == QAbstractSocket::SocketTimeoutError)
            Throw(Failure::Timeout, where);
        Throw(Failure::Network, where, fromQStringLossy(socket_.errorString()));
    };
    if (socket_.write(frame.data(), static_cast<qint64>(frame.size())) != static_cast<qint64>(frame.size()))
        failed();
    // Both counters matter: bytesToWrite covers plain bytes not yet encrypted,
    // encryptedBytesToWrite those encrypted but not yet sent.
    while (socket_.encryptedBytesToWrite() > 0 || socket_.bytesToWrite() > 0)
        if (!socket_.waitForBytesWritten(RemainingMs(deadline))) failed();

    wire::FrameReader reader(maxFrame);
    wire::ReplyAssembler assembler(maxFrame);
    for (;;) {
        if (std::optional<wire::Response> reply = CompleteReply(reader, assembler, where, socket_.bytesAvailable() > 0))
            return std::move(*reply);
        // Waits only when nothing is buffered: a reply that already came in during the writes may
        // bring no further data, and waiting for more would run into the deadline.
        if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(RemainingMs(deadline))) failed();
        const QByteArray data = socket_.readAll();
        reader.Feed(data.constData(), static_cast<std::size_t>(data.size()));
    }
}

}  // namespace pf::link

// What OpenTlsChannel looks up once the library is loaded.
extern "C" PF_API pf::link::TlsChannel* pf_open_tls_channel(const std::string& host, int port, const std::string& caFile,
                                                            int timeoutMs, pf::link::Interrupt* interrupt)
{
    return new pf::link::TlsLink(host, port, caFile, timeoutMs, interrupt);
}
