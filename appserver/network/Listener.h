#pragma once
#include "network/ConnectionGate.h"
#include "network/ThrottledLog.h"
#include "network/WorkerPool.h"

#include <QTcpServer>
#include <QTimer>

#include <memory>

namespace appserver {

// Accepts connections on the main thread and passes each socket on to the worker pool, once
// the gate lets it in; beyond the caps a connection is closed at once. A failed accept (out of
// descriptors) is logged and accepting resumes shortly after, when some may have been freed.
class Listener : public QTcpServer {
public:
    Listener(WorkerPool& pool, std::shared_ptr<ConnectionGate> gate);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void AcceptFailed();

    WorkerPool& pool_;
    std::shared_ptr<ConnectionGate> gate_;
    ThrottledLog overCap_{"closed new connections over the cap of unopened ones"};
    ThrottledLog acceptFailures_{"cannot accept connections"};
    QTimer flush_;
    QTimer resume_;
    QTimer returnMemory_;  // freed memory asked back while a return had just been made
};

}  // namespace appserver
