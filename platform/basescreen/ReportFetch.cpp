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

// The part of the report method's reply that names the criteria's codes.
constexpr const char* kNamesPart = "nomes";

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

DataPacket FetchReportRows(const ReportDefinition& def, const TParams& params, ReportProgress& progress,
                           CriteriaNames* names)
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
            std::vector<Arg> args = {Variant(def.code), Variant(pairs), Variant(order)};
            if (names) args.push_back(Variant(std::vector<Variant>{Variant(kNamesPart)}));
            reply = connection.AppServer().Call(def.source.method, std::move(args));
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
    // An accepted reply with names is [true, rows, names]: the names are taken off, and the
    // rest is checked as any reply.
    Variant namesPacket;
    if (names && reply.kind() == Variant::Kind::Array && reply.asArray().size() == 3 &&
        reply.asArray()[0] == Variant(true)) {
        namesPacket = std::move(reply.asArray()[2]);
        reply.asArray().pop_back();
    }
    const Variant packet = CheckResultServ(std::move(reply), true, 0);
    try {
        DataPacket rows = DataPacket::Of(packet.asBytes());
        if (names) {
            *names = CriteriaNames();
            if (namesPacket.kind() == Variant::Kind::Bytes)
                *names = CriteriaNames::FromPacket(DataPacket::Of(namesPacket.asBytes()));
            else if (!namesPacket.isEmpty())
                throw Exception(cp("os nomes dos critérios vieram como ") + cp(KindName(namesPacket.kind())) + ".");
        }
        return rows;
    } catch (const Exception& e) {
        MensErroAbort(cp("Os dados do relatório '") + def.code + cp("' chegaram danificados: ") + e.message());
    }
}

}  // namespace pf
