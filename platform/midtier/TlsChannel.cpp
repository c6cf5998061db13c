/*
 * Opens the encrypted channel through an entry point looked up in the on-demand library.
 */
#include "midtier/TlsChannel.h"

#include "core/Cp1252.h"
#include "core/OnDemandLibrary.h"

namespace pf::link {

std::unique_ptr<TlsChannel> OpenTlsChannel(const std::string& host, int port, const std::string& caFile, int timeoutMs,
                                           Interrupt* interrupt)
{
    // Looked up once and kept; if the lookup throws, the next call tries again.
    static const auto open = reinterpret_cast<OpenTlsChannelEntry>(
        OnDemandEntry(kTlsLibraryFile, kTlsLibraryEntry, cp("a conexão segura (TLS) com o servidor")));
    return std::unique_ptr<TlsChannel>(open(host, port, caFile, timeoutMs, interrupt));
}

}  // namespace pf::link
