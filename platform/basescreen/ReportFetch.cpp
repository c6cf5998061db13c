#include "basescreen/ReportFetch.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "utils/ClientSettings.h"
#include "utils/Errors.h"
#include "utils/NetConnection.h"
#include "utils/ServerReply.h"

namespace pf {

DataPacket FetchReportRows(const ReportDefinition& def, const TParams& params)
{
    if (def.source.serverName.empty() || def.source.method.empty())
        MensErroAbort(cp("A definição do relatório '") + def.code +
                      cp("' não informa de onde vêm os dados (chave 'source' com 'server' e 'method')."));
    std::vector<Variant> pairs;
    for (const TParam& p : params) pairs.push_back(Variant(std::vector<Variant>{Variant(p.Name()), p.Value()}));
    std::vector<Variant> order;
    for (const ReportSort& s : def.RowOrder())
        order.push_back(Variant(std::vector<Variant>{Variant(s.field), Variant(s.descending)}));

    TNetConnection connection;
    connection.SetServerName(def.source.serverName);
    Variant reply;
    try {
        connection.SetHost(WebURL());
        connection.SetPort(WebPort());
        connection.Open();
        reply = connection.AppServer().Call(def.source.method, {Variant(def.code), Variant(pairs), Variant(order)});
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        MensErroAbort(cp("Não foi possível obter os dados do relatório '") + def.code + "': " + e.message());
    }
    const Variant packet = CheckResultServ(std::move(reply), true, 0);
    try {
        return DataPacket::Of(packet.asBytes());
    } catch (const Exception& e) {
        MensErroAbort(cp("Os dados do relatório '") + def.code + cp("' chegaram danificados: ") + e.message());
    }
}

}  // namespace pf
