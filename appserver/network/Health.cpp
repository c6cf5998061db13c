/*
 * Probes a server by making one real client call and reporting the outcome as a single line.
 * CheckHealth splits the address, opens a connection under the given timeout and calls
 * getFiliPesq. A malformed address, a pf::Exception, a refusal or a reply of another shape each
 * give an unhealthy result.
 */
#include "network/Health.h"

#include "module/RdmDevolucao.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "midtier/TSocketConnection.h"

namespace appserver {
namespace {

// "host:port", "[v6]:port"; false when the text is not one.
bool SplitAddress(const QString& address, QString& host, int& port)
{
    // The last colon splits off the port, so "[::1]:47512" gives "[::1]", then "::1" once the
    // brackets go, and 47512.
    const qsizetype colon = address.lastIndexOf(u':');
    // Stops both text without a colon (-1) and an empty host such as ":80" (0).
    if (colon <= 0) return false;
    host = address.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    bool ok = false;
    port = address.mid(colon + 1).toInt(&ok);
    return ok && !host.isEmpty() && port >= 1 && port <= 65535;
}

}  // namespace

HealthResult CheckHealth(const QString& address, int timeoutMs)
{
    QString host;
    int port = 0;
    if (!SplitAddress(address, host, port))
        return {false, QStringLiteral("\"%1\" is not HOST:PORT (e.g. 127.0.0.1:47512)").arg(address)};
    pf::TSocketConnection connection;
    connection.SetServerName(RdmDevolucao::kServerName);
    connection.SetHost(host.toStdString());
    connection.SetPort(port);
    connection.SetCallTimeoutMs(timeoutMs);
    try {
        connection.Open();
        const pf::Variant reply = connection.AppServer().Call("getFiliPesq", {});
        const auto& parts = reply.asArray();
        // The size is tested first, so parts[0] and parts[1] exist wherever they are read below.
        if (parts.size() != 2 || parts[0].kind() != pf::Variant::Kind::Bool)
            return {false, QStringLiteral("%1: getFiliPesq gave a reply of an unknown form").arg(address)};
        if (!parts[0].asBool())
            return {false, QStringLiteral("%1: getFiliPesq refused: %2")
                               .arg(address, pf::toQString(pf::VarToStr(parts[1])))};
    } catch (const pf::Exception& e) {
        return {false, QStringLiteral("%1: %2").arg(address, pf::toQString(e.what()))};
    }
    return {true, QStringLiteral("%1: %2 answers").arg(address, QString::fromLatin1(RdmDevolucao::kServerName))};
}

}  // namespace appserver
