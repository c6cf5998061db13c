/*
 * Turns link failures into the exception the user reads. Socket and name lookup codes are first
 * put into words by SystemErrorText and ResolverErrorText, and callers hand that text to Throw as
 * detail. Throw picks the sentence by Failure, fills in what it needs of host, port, operation and
 * timeout from Where, and raises a LinkError that carries the text and the Failure together.
 */
#include "midtier/LinkFailure.h"

#include "core/Cp1252.h"
#include "core/Exceptions.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>

namespace pf::link {

std::string SystemErrorText(int error)
{
    switch (error) {
    case ECONNREFUSED: return cp("conexão recusada: nenhum programa atende nessa porta");
    case ETIMEDOUT: return cp("tempo de espera esgotado");
    case EHOSTUNREACH: return cp("máquina inalcançável");
    case ENETUNREACH: return cp("rede inalcançável");
    case ENETDOWN: return cp("rede fora do ar");
    case ECONNRESET: return cp("conexão interrompida pelo outro lado");
    case ECONNABORTED: return cp("conexão abortada");
    case EPIPE: return cp("conexão já encerrada pelo outro lado");
    case EADDRNOTAVAIL: return cp("endereço indisponível nesta máquina");
    case EAFNOSUPPORT: return cp("tipo de endereço não suportado nesta máquina");
    case ENOBUFS:
    case ENOMEM: return cp("memória insuficiente para a conexão");
    case EMFILE:
    case ENFILE: return cp("arquivos abertos demais neste programa");
    case EACCES:
    case EPERM: return cp("conexão bloqueada pelo sistema (firewall?)");
    }
    // Reached by codes without a case above: EPROTO, 71 on Linux, begins "erro do sistema 71: "
    // and ends with strerror's words in quotes.
    return cp("erro do sistema ") + std::to_string(error) + ": \"" + std::strerror(error) + "\"";
}

// Takes getaddrinfo's return value, not an errno: the two number their errors separately, so a
// code given to the wrong function gets an unrelated text.
std::string ResolverErrorText(int code)
{
    switch (code) {
    case EAI_NONAME: return cp("nome de máquina desconhecido");
    case EAI_AGAIN: return cp("falha temporária ao procurar o nome da máquina; tente novamente");
    case EAI_FAIL: return cp("falha ao procurar o nome da máquina");
#ifdef EAI_NODATA
    // POSIX does not define this code and some systems' netdb.h leaves it out, hence the guard.
    case EAI_NODATA: return cp("o nome da máquina não tem endereço");
#endif
    case EAI_FAMILY: return cp("tipo de endereço não suportado nesta máquina");
    case EAI_MEMORY: return cp("memória insuficiente para procurar o nome da máquina");
    // Here the cause is in errno, so nothing may overwrite errno between getaddrinfo and this
    // call.
    case EAI_SYSTEM: return SystemErrorText(errno);
    }
    return cp("erro ao procurar o nome da máquina ") + std::to_string(code) + ": \"" + ::gai_strerror(code) + "\"";
}

std::string Seconds(int ms)
{
    std::string n = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        // Tenths are rounded up, so a short wait never reads as zero: 1 ms gives (1 + 99) / 100 =
        // 1, "0,1", and 400 ms gives 499 / 100 = 4, "0,4". Ten tenths carry into the seconds: 2950
        // ms gives 1049 / 100 = 10, hence "3" rather than "2,10".
        const int tenths = (ms % 1000 + 99) / 100;
        n = tenths == 10 ? std::to_string(ms / 1000 + 1) : n + "," + std::to_string(tenths);
    }
    return n + (ms < 2000 ? " segundo" : " segundos");
}

// Detail reaches the text for Connect, Network, Invalid, TooLarge and Refused; NotConfigured,
// Timeout, Closed and Cancelled leave it out. The operation is set into Portuguese sentences, so
// it has to be a noun phrase without its article, such as "chamada de ...".
void Throw(Failure failure, const Where& w, const std::string& detail)
{
    // The same words twice, for the middle and for the start of a sentence.
    const std::string server = cp("o servidor de aplicação em ") + w.host + ":" + std::to_string(w.port);
    const std::string Server = cp("O servidor de aplicação em ") + w.host + ":" + std::to_string(w.port);
    const std::string seconds = Seconds(w.timeoutMs);
    // Brings its own leading space and parentheses, so that an empty detail leaves no trace in the
    // sentence.
    const std::string why = detail.empty() ? std::string() : " (" + detail + ")";
    switch (failure) {
    case Failure::NotConfigured:
        // The quotes keep an empty host visible in the message.
        throw LinkError(failure, cp("Endereço do servidor de aplicação não configurado (endereço '") + w.host + cp("', porta ") +
                        std::to_string(w.port) + cp("). Verifique as configurações de endereço e porta."));
    case Failure::Connect:
        // Does not name the operation: SocketLink's constructor connects with that member empty.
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
        // "enviar a" here and "recusou a" below need a feminine operation, as "chamada" is.
        throw LinkError(failure, cp("Não foi possível enviar a ") + w.operation + cp(" a ") + server + why + ".");
    case Failure::Refused:
        throw LinkError(failure, Server + cp(" recusou a ") + w.operation + why +
                        cp(". Verifique o nome do servidor configurado e se ele está registrado no servidor de aplicação."));
    case Failure::Cancelled:
        throw LinkError(failure, cp("Operação cancelada pelo usuário (") + w.operation + cp(", servidor de aplicação em ") + w.host +
                        ":" + std::to_string(w.port) + ").");
    }
    // Every enumerator has thrown by now. A Failure added without a case would end here, which
    // keeps the [[noreturn]] promise.
    throw LinkError(failure, Server + ": " + detail);
}

}  // namespace pf::link
