#pragma once
#include "midtier/LinkFailure.h"
#include "midtier/LinkInterrupt.h"
#include "core/Wire.h"

#include <memory>
#include <string>

// The encrypted link to a server beyond this machine. It lives in a library of its own
// (libpf_tlslink.so), loaded when the first such link is opened: it stands on Qt Network and the
// system's TLS, proxy and Kerberos libraries, which a client of a loopback server never needs and
// would otherwise load and relocate at every start.
namespace pf::link {

class TlsChannel {
public:
    virtual ~TlsChannel() = default;
    // As SocketLink's.
    virtual wire::Response Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where) = 0;
    virtual bool Usable() = 0;
};

// Connects and completes the handshake, with the server's certificate checked against caFile and
// the host name dialled. Throws pf::Exception (Failure::Connect) when that fails, and when the
// library cannot be loaded.
std::unique_ptr<TlsChannel> OpenTlsChannel(const std::string& host, int port, const std::string& caFile, int timeoutMs,
                                           Interrupt* interrupt);

// The library's entry, by which OpenTlsChannel finds it.
using OpenTlsChannelEntry = TlsChannel* (*)(const std::string& host, int port, const std::string& caFile,
                                            int timeoutMs, Interrupt* interrupt);
inline constexpr char kTlsLibraryFile[] = "libpf_tlslink.so";
inline constexpr char kTlsLibraryEntry[] = "pf_open_tls_channel";

}  // namespace pf::link
