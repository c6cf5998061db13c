#pragma once
#include "module/RdmDevolucao.h"
#include "core/Wire.h"

#include <string>

namespace appserver {

// The protocol state of one connection: a connection first opens the server object by its
// registered name, then calls its methods.
class RequestHandler {
public:
    explicit RequestHandler(RdmDevolucao& module) : module_(module) {}

    // pieces: how this connection could send a long list in pieces; used only once the client
    // has opened with a protocol version that takes them, which the open also marks in it.
    pf::wire::Response Handle(const pf::wire::Request& request, PieceSender* pieces = nullptr);
    // What a request asked for, for the log: "open NAME" or the method's name (UTF-8).
    static std::string Describe(const pf::wire::Request& request);

private:
    RdmDevolucao& module_;
    bool open_ = false;
    bool takesPieces_ = false;
};

// Whether a response refused the request, and why (Windows-1252), for the log.
bool IsRefusal(const pf::wire::Response& response, std::string& message);

}  // namespace appserver
