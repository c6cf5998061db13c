#pragma once
#include "midtier/TlsChannel.h"

#include <QSslSocket>

#include <string>

// The encrypted twin of SocketLink: the same one-request-one-reply exchange, over TLS, with the
// server's certificate checked against the given CA file and the host name the client dialled.
namespace pf::link {

class TlsLink final : public TlsChannel {
public:
    // Throws pf::Exception (Failure::Connect) when the connection or the handshake fails, or the
    // server's certificate is not one the CA file vouches for under that host name.
    // interrupt, when given, watches the socket from the moment it is connected (the handshake
    // and every exchange) to its close.
    TlsLink(const std::string& host, int port, const std::string& caFile, int timeoutMs, Interrupt* interrupt = nullptr);
    ~TlsLink() override;

    wire::Response Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where) override;
    bool Usable() override;

private:
    QSslSocket socket_;
    Interrupt* interrupt_;
};

}  // namespace pf::link
