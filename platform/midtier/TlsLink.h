#pragma once
#include "midtier/LinkFailure.h"
#include "core/Wire.h"

#include <QSslSocket>

#include <string>

// The encrypted twin of SocketLink: the same one-request-one-reply exchange, over TLS, with the
// server's certificate checked against the given CA file and the host name the client dialled.
namespace pf::link {

class TlsLink {
public:
    // Throws pf::Exception (Failure::Connect) when the connection or the handshake fails, or the
    // server's certificate is not one the CA file vouches for under that host name.
    TlsLink(const std::string& host, int port, const std::string& caFile, int timeoutMs);
    ~TlsLink();

    wire::Response Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where);
    bool Usable();

private:
    QSslSocket socket_;
};

}  // namespace pf::link
