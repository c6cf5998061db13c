/*
 * Judges a remote method's reply and gives back its data packet or reports why there is none.
 * refusal makes the whole judgement and builds the message; the moving overload of CheckResultServ
 * acts on it, and the copying one goes through that overload.
 */
#include "utils/ServerReply.h"

#include "core/Cp1252.h"
#include "utils/Errors.h"

#include <optional>

namespace pf {
namespace {

std::string unexpected(const std::string& detail)
{
    return cp("Resposta do servidor de aplicação em formato inesperado (") + detail +
           cp("). Verifique se o servidor é da mesma versão deste sistema.");
}

// The message for the user when the reply is refused or malformed; nullopt when accepted.
std::optional<std::string> refusal(const Variant& reply)
{
    if (reply.kind() != Variant::Kind::Array) return unexpected(cp(KindName(reply.kind())));
    const auto& items = reply.asArray();
    // The size is tested first, so items[0] is not read from an empty list.
    if (items.size() != 2 || items[0].kind() != Variant::Kind::Bool)
        return unexpected("lista de " + std::to_string(items.size()) + cp(" itens"));
    if (items[0].asBool()) {
        if (items[1].kind() == Variant::Kind::Bytes) return std::nullopt;
        return unexpected(cp(std::string("dados do tipo ") + KindName(items[1].kind())));
    }
    if (items[1].kind() == Variant::Kind::Text && !items[1].asText().empty()) return items[1].asText();
    return cp("O servidor de aplicação recusou a operação sem informar o motivo.");
}

}  // namespace

Variant CheckResultServ(const Variant& reply, bool raise, int number)
{
    // The copy is an rvalue, so this call picks the moving overload and not itself.
    return CheckResultServ(Variant(reply), raise, number);
}

Variant CheckResultServ(Variant&& reply, bool raise, int /*number*/)
{
    if (auto message = refusal(reply)) {
        if (raise) MensErroAbort(*message);
        MensErro(*message, false);
        return Variant();
    }
    // By now refusal has established an array of two whose second element is Bytes.
    return std::move(reply.asArray()[1]);
}

}  // namespace pf
