#include "basescreen/ReportFetch.h"

#include "basescreen/ReportProgress.h"
#include "core/Cp1252.h"
#include "core/Exceptions.h"
#include "utils/ClientSettings.h"
#include "utils/Errors.h"
#include "utils/NetConnection.h"
#include "utils/ServerReply.h"

#include <QThread>

#include <memory>

namespace pf {
namespace {

// A call on its own thread that never outlives the fetch, whatever ends it.
struct CallThread {
    TNetConnection& connection;
    std::unique_ptr<QThread> thread;
    ~CallThread()
    {
        if (!thread->isRunning()) return;
        connection.Interrupt();
        thread->wait();
    }
};

}  // namespace

DataPacket FetchReportRows(const ReportDefinition& def, const TParams& params, ReportProgress& progress)
{
    if (def.source.serverName.empty() || def.source.method.empty())
        MensErroAbort(cp("A definição do relatório '") + def.code +
                      cp("' não informa de onde vêm os dados (chave 'source' com 'server' e 'method')."));
    std::vector<Variant> pairs;
    for (const TParam& p : params) pairs.push_back(Variant(std::vector<Variant>{Variant(p.Name()), p.Value()}));
    std::vector<Variant> order;
    for (const ReportSort& s : def.RowOrder())
        order.push_back(Variant(std::vector<Variant>{Variant(s.field), Variant(s.descending)}));
    const std::string failed = cp("Não foi possível obter os dados do relatório '") + def.code + "': ";

    // The connection is used by the worker alone; this thread only interrupts it. Failures come
    // back as text, to be shown here: the worker touches no window.
    TNetConnection connection;
    connection.SetServerName(def.source.serverName);
    connection.SetThrowException(true);
    try {
        connection.SetHost(WebURL());
        connection.SetPort(WebPort());
    } catch (const Exception& e) {
        MensErroAbort(failed + e.message());
    }
    Variant reply;
    std::string failure;
    CallThread call{connection, std::unique_ptr<QThread>(QThread::create([&] {
        try {
            connection.Open();
            reply = connection.AppServer().Call(def.source.method, {Variant(def.code), Variant(pairs), Variant(order)});
        } catch (const std::exception& e) {
            failure = e.what();
        }
        // The link goes with the thread that made it (a TLS socket belongs to its thread).
        connection.Close();
    }))};
    progress.Stage(cp("Buscando os dados do relatório no servidor de aplicação..."),
                   cp("Busca dos dados cancelada."));
    if (!progress.Wait(*call.thread)) {
        connection.Interrupt();
        call.thread->wait();
        progress.EndCancelled();
    }
    if (!failure.empty()) MensErroAbort(failed + failure);
    const Variant packet = CheckResultServ(std::move(reply), true, 0);
    try {
        return DataPacket::Of(packet.asBytes());
    } catch (const Exception& e) {
        MensErroAbort(cp("Os dados do relatório '") + def.code + cp("' chegaram danificados: ") + e.message());
    }
}

}  // namespace pf
