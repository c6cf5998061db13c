/*
 * Gates the requests of one connection: an open with a supported version and the registered name
 * has to succeed before a call reaches the module. That open also fixes how later calls may reply,
 * in takesPieces_ here and in valuesAfter of the caller's PieceSender. Failures found here return
 * as protocol failures, while IsRefusal lets the log recognise both a failed response and a reply
 * that carries its own refusal.
 */
#include "network/RequestHandler.h"

#include "core/Cp1252.h"
#include "module/Replies.h"

namespace appserver {
namespace {

// A text holding a NUL is no code, no list and no name: PostgreSQL's driver would end it at
// the NUL and find what its first part names.
bool HoldsNul(const pf::Variant& v)
{
    if (v.kind() == pf::Variant::Kind::Text) return v.asText().find('\0') != std::string::npos;
    if (v.kind() != pf::Variant::Kind::Array) return false;
    // Arrays may nest, so the search goes down to every depth; an empty array holds no NUL.
    for (const pf::Variant& item : v.asArray())
        if (HoldsNul(item)) return true;
    return false;
}

}  // namespace

pf::wire::Response RequestHandler::Handle(const pf::wire::Request& request, PieceSender* pieces)
{
    if (auto open = std::get_if<pf::wire::OpenRequest>(&request)) {
        // A refused open returns before any state changes: a connection opened earlier stays open,
        // with the settings of its earlier version.
        if (open->version < pf::wire::kOldestProtocolVersion || open->version > pf::wire::kProtocolVersion)
            return ProtocolFailure(pf::cp("Versão de protocolo ") + std::to_string(open->version) +
                                   pf::cp(" não suportada; este servidor fala as versões ") +
                                   std::to_string(pf::wire::kOldestProtocolVersion) + " a " +
                                   std::to_string(pf::wire::kProtocolVersion) + ".");
        // The message quotes at most 64 bytes of the name, so its size does not grow with what the
        // peer sent.
        if (open->serverName != RdmDevolucao::kServerName)
            return ProtocolFailure(pf::cp("Objeto de servidor desconhecido: \"") + open->serverName.substr(0, 64) +
                                   pf::cp("\". Este servidor registra apenas \"") + RdmDevolucao::kServerName +
                                   "\".");
        open_ = true;
        takesPieces_ = open->version >= pf::wire::kPiecesProtocolVersion;
        if (pieces) pieces->valuesAfter = open->version >= pf::wire::kValuesAfterPiecesProtocolVersion;
        return {};
    }
    if (!open_)
        return ProtocolFailure(pf::cp("Nenhum objeto de servidor foi aberto nesta conexão; abra \"") +
                               RdmDevolucao::kServerName + pf::cp("\" antes de chamar métodos."));
    const auto& call = std::get<pf::wire::CallRequest>(request);
    for (std::size_t i = 0; i < call.args.size(); ++i)
        if (HoldsNul(call.args[i]))
            return ProtocolFailure(pf::cp("O argumento ") + std::to_string(i + 1) + pf::cp(" de ") +
                                   call.method.substr(0, 64) +
                                   pf::cp(" contém o caractere NUL, que nenhum código ou texto do sistema admite."));
    // A client that opened with a version below the pieces one gets a null sender here, even when
    // the caller supplied one.
    return module_.Call(call, takesPieces_ ? pieces : nullptr);
}

std::string RequestHandler::Describe(const pf::wire::Request& request)
{
    if (auto open = std::get_if<pf::wire::OpenRequest>(&request))
        return "open " + pf::toUtf8(open->serverName.substr(0, 64));
    return "call " + pf::toUtf8(std::get<pf::wire::CallRequest>(request).method.substr(0, 64));
}

bool IsRefusal(const pf::wire::Response& response, std::string& message)
{
    if (!response.ok) {
        message = response.errorMessage;
        return true;
    }
    if (response.result.kind() != pf::Variant::Kind::Array) return false;
    const auto& reply = response.result.asArray();
    // The pair [false, "x"] is a refusal with message "x", and [false, 7] one with an empty
    // message. An array starting with true, or of another length, is an ordinary result and leaves
    // message untouched.
    if (reply.size() == 2 && reply[0].kind() == pf::Variant::Kind::Bool && !reply[0].asBool()) {
        message = reply[1].kind() == pf::Variant::Kind::Text ? reply[1].asText() : std::string();
        return true;
    }
    return false;
}

}  // namespace appserver
