#pragma once
#include "midtier/LinkFailure.h"
#include "midtier/LinkInterrupt.h"
#include "core/Wire.h"

#include <QDeadlineTimer>

#include <span>
#include <string>
#include <sys/types.h>

// A connected socket that exchanges one request frame for one reply frame at a time, always
// synchronously: system calls bounded by a deadline, never an event loop, so that nothing else
// can run while a call is under way. A plain descriptor: Qt's socket would add its engine,
// notifiers and buffers to a link that uses none of them.
namespace pf::link {

class SocketLink {
public:
    // Throws pf::Exception (Failure::Connect) when the connection cannot be made in time.
    // interrupt, when given, watches the socket from its creation to its close.
    SocketLink(const std::string& host, int port, int timeoutMs, Interrupt* interrupt = nullptr);
    ~SocketLink();
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    // Sends the payload and waits for the whole reply, at most timeoutMs from the start of the
    // sending. Any failure throws pf::Exception through Throw; the link is unusable afterwards.
    wire::Response Exchange(const std::string& payload, std::uint32_t maxFrame, const Where& where);

    // Whether the link can take a request: the peer has not closed it and has sent nothing
    // unasked (a late reply, say, which must never be read as the next answer).
    bool Usable();

private:
    // One receive that waits for data until the deadline; what recv gave (0: the peer closed).
    ssize_t ReceiveWaiting(std::span<char> room, const QDeadlineTimer& deadline, const Where& where);

    int fd_ = -1;
    Interrupt* interrupt_;
    int receiveTimeoutMs_ = -1;  // the socket's receive timeout as last set; -1: none
};

}  // namespace pf::link
