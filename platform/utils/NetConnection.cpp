/*
 * Opens the screens' socket connection, applying the client settings to the base class before
 * handing over to its Open. A failure there, or while reading those settings, reaches one set of
 * handlers that rethrows it or tells the user and aborts.
 */
#include "utils/NetConnection.h"

#include "core/Cp1252.h"
#include "components/Layout.h"
#include "utils/ClientSettings.h"
#include "utils/Errors.h"

namespace pf {

PF_REGISTER_CLASS(TNetConnection)

TNetConnection::TNetConnection(TComponent* owner) : TSocketConnection(owner) {}

void TNetConnection::Open()
{
    if (Connected()) return;
    try {
        SetCallTimeoutMs(settings::CallTimeoutMs());
        SetMaxFrameSize(settings::MaxFrameBytes());
        LinkSecurity security;
        security.caFile = settings::ServerCaFile();
        // TLS is on exactly when a CA file is configured; without one the token is not even read.
        security.tls = !security.caFile.empty();
        if (security.tls) security.token = settings::ServerToken();
        SetSecurity(std::move(security));
        TSocketConnection::Open();
    } catch (const EAbort&) {
        // Caught first, so that a silent abort passes on without a message whatever
        // throwException_ says.
        throw;
    } catch (const Exception& e) {
        if (throwException_) throw;
        // The connection's message already names host and port and what to do; add only where
        // those settings come from.
        MensErroAbort(e.message() + cp("\n\nO endereço e a porta vêm de DGX_SERVER_HOST e DGX_SERVER_PORT, ou do "
                                       "arquivo client.ini."));
    }
}

void TNetConnection::ReadProperty(std::string_view name, const QJsonValue& value, LayoutContext& ctx)
{
    if (name == "ThrowException") {
        throwException_ = ctx.Bool(value);
        return;
    }
    TSocketConnection::ReadProperty(name, value, ctx);
}

}  // namespace pf
