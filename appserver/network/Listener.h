#pragma once
#include "network/ConnectionGate.h"
#include "network/ThrottledLog.h"
#include "network/WorkerPool.h"

#include <QSocketNotifier>
#include <QTcpServer>
#include <QTimer>

#include <memory>

namespace appserver {

// Accepts connections on the main thread and passes each socket on to the worker pool, once
// the gate lets it in; beyond the caps a connection is closed at once. A failed accept (out of
// descriptors) is logged and accepting resumes shortly after, when some may have been freed.
// QTcpServer only binds and listens: it retries an accept that found no descriptor at once, in
// a loop that takes a core and tells nobody, so the accepting is done here.
class Listener : public QTcpServer {
public:
    Listener(WorkerPool& pool, std::shared_ptr<ConnectionGate> gate);

    // Listens and starts accepting; false with errorString() when the address cannot be had.
    bool Listen(const QHostAddress& address, quint16 port);
    // Takes no more connections and closes the listening socket.
    void Stop();

private:
    void AcceptAll();
    void Take(int fd);
    void AcceptFailed(int error);

    WorkerPool& pool_;
    std::shared_ptr<ConnectionGate> gate_;
    ThrottledLog overCap_{"closed new connections over the cap of unopened ones"};
    ThrottledLog acceptFailures_{"cannot accept connections"};
    std::unique_ptr<QSocketNotifier> incoming_;
    QTimer flush_;
    QTimer resume_;
    QTimer returnMemory_;  // freed memory asked back while a return had just been made
};

}  // namespace appserver
