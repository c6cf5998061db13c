#pragma once
#include "core/Api.h"
#include "core/Exceptions.h"

#include <string>

// The one place where a failing link to the application server becomes a message for the user.
namespace pf::link {

enum class Failure {
    NotConfigured,  // no host or no valid port
    Connect,        // the TCP connection could not be made
    Timeout,        // no whole reply within the call timeout
    Closed,         // the server closed the connection before the whole reply
    Network,        // another socket error while sending or receiving
    Invalid,        // the reply does not follow the protocol
    TooLarge,       // the request is over the frame limit (nothing was sent)
    Refused,        // the server refused to open the server object
    Cancelled,      // another thread gave up on the operation (TSocketConnection::Interrupt)
};

struct Where {
    std::string host;
    int port = 0;
    std::string operation;  // Windows-1252, e.g. "chamada de 'getVd_Filial'"
    int timeoutMs = 0;
};

// "15 segundos", "1 segundo", "0,4 segundo".
PF_API std::string Seconds(int ms);

// A socket error (errno) or a name resolution error (getaddrinfo's code) in Windows-1252, in
// the language of the message it goes into: the common ones in Portuguese, any other framed as
// the system's own words with its number, so that support can still look it up.
std::string SystemErrorText(int error);
std::string ResolverErrorText(int code);

// What Throw raises: the user's message, and which failure it was, for the connection to
// decide whether an opening may be tried again.
class PF_API LinkError : public Exception {
public:
    LinkError(Failure failure, std::string message) : Exception(std::move(message)), failure_(failure) {}
    Failure failure() const { return failure_; }

private:
    Failure failure_;
};

// Throws LinkError with the message for that failure; detail is Windows-1252.
[[noreturn]] PF_API void Throw(Failure failure, const Where& where, const std::string& detail = {});

}  // namespace pf::link
