#pragma once
#include "network/Admission.h"
#include "network/ConnectionGate.h"
#include "network/MemoryBudget.h"
#include "network/OutgoingQueue.h"
#include "network/RequestHandler.h"
#include "core/Wire.h"

#include <QObject>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

namespace appserver {

class Reclaimer;

struct SessionLimits {
    std::uint32_t maxFrameBytes = pf::wire::kDefaultMaxFrame;
    int callTimeoutMs = 30000;  // a request that has begun must be complete within this
    int idleTimeoutS = 0;       // 0: never closed for idleness
    int openTimeoutMs = 5000;   // from the accept to an accepted open
    std::shared_ptr<const Admission> admission = std::make_shared<Admission>();
    std::shared_ptr<ConnectionGate> gate;   // counts this connection until it has opened
    std::shared_ptr<MemoryBudget> budget;   // none: unbounded
    std::shared_ptr<Reclaimer> reclaimer;   // none: what a connection held is freed in its worker
};

// Before its open a connection sends one small frame (the open is under 1 KiB); a peer that
// has shown no token yet cannot make the server keep more.
inline constexpr std::uint32_t kUnopenedMaxFrame = 4096;

// One client connection, living in the thread of the worker that owns the module: reads
// frames, answers them in order, and closes the connection on input it cannot trust.
// Deletes itself once the connection is closed.
//
// A plain connection is read and written on its descriptor directly, watched by notifiers of
// its own: Qt's socket would ask the kernel how much there is to read before every read, and
// pass each through its buffers. TLS connections go through QSslSocket.
class ClientSession : public QObject {
public:
    // address: the peer's, as the gate counted it.
    ClientSession(qintptr descriptor, std::string address, RdmDevolucao& module, const SessionLimits& limits,
                  QObject* parent);
    ~ClientSession() override;

    // The server is stopping: reads no more, and closes once what is queued for the peer has gone.
    void Shutdown() { Close("the server is stopping", true); }

private:
    struct Received {
        bool drained = true;  // the kernel had nothing more to give
        bool closed = false;  // the peer closed or reset the connection
        std::size_t got = 0;
    };
    void Adopt(qintptr descriptor);
    void AdoptPlain(int fd);
    Received ReadSome();
    void Write(const char* data, std::size_t size);
    void Drain();
    void DrainSome();
    // Sends from data + sent as far as the kernel takes it, advancing sent; false when the
    // connection has failed (errno says how).
    bool SendSome(const char* data, std::size_t size, std::size_t& sent);
    // Sends what waits as far as the kernel takes it; false when the connection has failed.
    bool SendQueued();
    static std::string FailureReason();  // from errno
    std::size_t Pending() const;
    std::size_t InTls() const;  // what Qt holds of our replies
    // Hands Qt the next slices of what waits, as far as it has room.
    void FeedTls();
    void ClosePlain();
    void Greeted();
    void RefusePlain(const std::string& message);
    bool Admitted(const pf::wire::Request& request);
    void Process();
    // what names the request for the log; a request given names itself, only when logged.
    void Send(const pf::wire::Response& response, const std::string& what, const pf::wire::Request* request = nullptr);
    void Close(const std::string& reason, bool flush);
    // Closes at a deadline, whatever state the connection is in.
    void CloseNow(const std::string& reason);
    void Finished();
    bool Backlogged() const;
    void Opened();
    // Times replies waiting for the peer: started when they begin to wait, started anew when
    // some went (progressed), stopped once none waits.
    void WatchUnread(bool progressed);
    // Brings the connection's share of the memory budget to what it holds now; false (and the
    // connection closing) when the budget cannot take extra bytes more.
    bool Budgeted(std::size_t extra = 0);
    std::string OverBudget() const;
    // Runs one handler of the event loop; running out of memory there ends this connection only.
    template <class Step>
    void Guarded(Step&& step);
    void OutOfMemory();

    std::unique_ptr<QSslSocket> tls_;  // TLS connections only
    int fd_ = -1;        // a plain connection
    QSocketNotifier* readable_ = nullptr;  // children, deleted late: either may be signalling
    QSocketNotifier* writable_ = nullptr;  // made once a reply has to wait
    OutgoingQueue outgoing_;       // what the kernel (or, for TLS, Qt) has not taken yet
    bool flushing_ = false;        // closing once outgoing_ has gone
    std::unique_ptr<QSocketNotifier> greeting_;  // waits for a TLS client's first bytes
    int pendingFd_ = -1;                         // the connection until it is known to be TLS
    pf::wire::FrameReader reader_;
    RequestHandler handler_;
    SessionLimits limits_;
    PieceSender pieces_;
    QTimer frameTimer_;
    QTimer idleTimer_;
    QTimer openTimer_;
    QTimer unreadTimer_;
    std::string address_;
    bool unopened_ = true;  // counted by the gate
    BudgetShare share_;
    std::size_t heldPeak_ = 0;  // the most this connection held, without what was admitted ahead
    const char* stage_ = "reading a request";  // for the log, should memory run out
    std::string peer_;
    std::string closeReason_ = "closed by the client";
    bool closing_ = false;
    bool finished_ = false;
};

}  // namespace appserver
