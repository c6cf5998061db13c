#pragma once
#include "Admission.h"
#include "RequestHandler.h"
#include "midtier/Wire.h"

#include <QObject>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

namespace appserver {

struct SessionLimits {
    std::uint32_t maxFrameBytes = pf::wire::kDefaultMaxFrame;
    int callTimeoutMs = 30000;  // a request that has begun must be complete within this
    int idleTimeoutS = 0;       // 0: never closed for idleness
    std::shared_ptr<const Admission> admission = std::make_shared<Admission>();
};

// One client connection, living in the thread of the worker that owns the module: reads
// frames, answers them in order, and closes the connection on input it cannot trust.
// Deletes itself once the connection is closed.
class ClientSession : public QObject {
public:
    ClientSession(qintptr descriptor, RdmDevolucao& module, const SessionLimits& limits,
                  QObject* parent);

private:
    void Adopt(qintptr descriptor);
    void Greeted();
    void RefusePlain(const std::string& message);
    bool Admitted(const pf::wire::Request& request);
    void Process();
    void Send(const pf::wire::Response& response, const std::string& what);
    void Close(const std::string& reason, bool flush);
    void Finished();
    bool Backlogged() const;

    QSslSocket socket_;  // plain unless the admission asks for TLS
    std::unique_ptr<QSocketNotifier> greeting_;  // waits for a TLS client's first bytes
    int pendingFd_ = -1;                         // the connection until it is known to be TLS
    pf::wire::FrameReader reader_;
    RequestHandler handler_;
    SessionLimits limits_;
    QTimer frameTimer_;
    QTimer idleTimer_;
    std::string peer_;
    std::string closeReason_ = "closed by the client";
    bool closing_ = false;
    bool finished_ = false;
};

}  // namespace appserver
