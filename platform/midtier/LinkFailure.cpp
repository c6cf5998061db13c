#include "midtier/LinkFailure.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

namespace pf::link {

std::string Seconds(int ms)
{
    std::string n = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        const int tenths = (ms % 1000 + 99) / 100;
        n = tenths == 10 ? std::to_string(ms / 1000 + 1) : n + "," + std::to_string(tenths);
    }
    return n + (ms < 2000 ? " segundo" : " segundos");
}

void Throw(Failure failure, const Where& w, const std::string& detail)
{
    const std::string server = cp("o servidor de aplicação em ") + w.host + ":" + std::to_string(w.port);
    const std::string Server = cp("O servidor de aplicação em ") + w.host + ":" + std::to_string(w.port);
    const std::string seconds = Seconds(w.timeoutMs);
    const std::string why = detail.empty() ? std::string() : " (" + detail + ")";
    switch (failure) {
    case Failure::NotConfigured:
        throw LinkError(failure, cp("Endereço do servidor de aplicação não configurado (endereço '") + w.host + cp("', porta ") +
                        std::to_string(w.port) + cp("). Verifique as configurações de endereço e porta."));
    case Failure::Connect:
        throw LinkError(failure, cp("Não foi possível conectar ao servidor de aplicação em ") + w.host + ":" +
                        std::to_string(w.port) + why +
                        cp(". Verifique se o servidor está no ar e as configurações de endereço e porta."));
    case Failure::Timeout:
        throw LinkError(failure, Server + cp(" não respondeu em ") + seconds + cp(" (") + w.operation +
                        cp("). A conexão foi encerrada; tente novamente e, se o problema continuar, verifique se o servidor está no ar."));
    case Failure::Closed:
        throw LinkError(failure, Server + cp(" encerrou a conexão antes de responder (") + w.operation +
                        cp("). Tente novamente; se o problema continuar, verifique o servidor."));
    case Failure::Network:
        throw LinkError(failure, cp("A comunicação com ") + server + cp(" falhou (") + w.operation + ")" + why +
                        cp(". A conexão foi encerrada; tente novamente e, se o problema continuar, verifique a rede e o servidor."));
    case Failure::Invalid:
        throw LinkError(failure, Server + cp(" enviou uma resposta inválida (") + w.operation + ")" + why +
                        cp(". A conexão foi encerrada; verifique se o endereço e a porta são mesmo os do servidor de aplicação."));
    case Failure::TooLarge:
        throw LinkError(failure, cp("Não foi possível enviar a ") + w.operation + cp(" a ") + server + why + ".");
    case Failure::Refused:
        throw LinkError(failure, Server + cp(" recusou a ") + w.operation + why +
                        cp(". Verifique o nome do servidor configurado e se ele está registrado no servidor de aplicação."));
    case Failure::Cancelled:
        throw LinkError(failure, cp("Operação cancelada pelo usuário (") + w.operation + cp(", servidor de aplicação em ") + w.host +
                        ":" + std::to_string(w.port) + ").");
    }
    throw LinkError(failure, Server + ": " + detail);
}

}  // namespace pf::link
