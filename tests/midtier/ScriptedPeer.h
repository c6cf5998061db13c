#pragma once
#include "core/Wire.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in application server on a free loopback port, on threads of its own. It answers as
// the wire says, and misbehaves when a call's method name asks it to:
//   echo       ok: result = the arguments, byRef = every text argument with "!" appended
//   fail       a failure response with a message
//   hang       never answers (until the client closes)
//   late       answers echo after lateMs
//   closeMid   sends part of a reply, then closes
//   garbage    a whole frame that is not a response
//   oversized  a length prefix of 2 GiB
//   twice      a reply followed by a second, unasked one
//   pieces     [true, packet] of args[0] rows (CDCLIENTE, NMCLIENTE), sent in pieces of 7 rows,
//              each piece written apart
//   piecesRefused  two pieces, then the refusal [false, "Falha ao ler os clientes."]
//   piecesCut  a piece cut short inside a row
//   piecesMiscount an end announcing one row more than the pieces held
// An open is refused unless it names acceptedServer.
namespace codec_test {

class ScriptedPeer {
public:
    ScriptedPeer();
    ~ScriptedPeer();

    int Port() const { return port_; }
    std::string acceptedServer = "DGX51200.rdmDevolucao";
    int lateMs = 600;

    int Connections() const { return connections_; }
    int Opens() const { return opens_; }
    int Calls(const std::string& method) const;

private:
    void acceptLoop();
    void serve(int fd);
    bool answer(int fd, const pf::wire::Request& request);

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> opens_{0};
    mutable std::mutex mutex_;
    std::map<std::string, int> calls_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace codec_test
